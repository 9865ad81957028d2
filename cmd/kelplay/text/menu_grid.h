#pragma once

#include <array>

#include "internal/controls/buttons.h"

namespace kelplay {

inline constexpr int stockRows = 5;
inline constexpr int stockPageSize = 10;

// The cursor of a list shown as pages of two columns of five rows that scroll sideways by columns.
// `selected` is not limited to the list: it may rest on an empty cell of the last page, so ask onEntry
// before acting on the entry it names.
struct menuGrid {
  int selected = 0;     // in the whole list
  int firstColumn = 0;  // leftmost shown column; column c holds entries 5c to 5c + 4

  void update(int length, controls::Buttons pressed);
  bool onEntry(int length) const { return selected >= 0 && selected < length; }
  int first() const { return stockRows * firstColumn; }

  friend bool operator==(const menuGrid&, const menuGrid&) = default;
};

// The list cursors that the play session remembers between openings.
struct listCursors {
  int member = 0;
  menuGrid items;  // shared by the item menu, the shop's sell grid and the battle's item list
  std::array<menuGrid, 12> spells;  // by character number
  menuGrid destinations;

  // The character's spell cursor; a number outside 0 to 11 gets a fresh cursor that nothing keeps.
  menuGrid& spellsOf(int character);
  // Items and spells back to their first entry.
  void restartLists();
  void openMenu();

 private:
  menuGrid throwaway;
};

// Up and Down on a list of n rows, both applied when both are pressed.
void cycleMenuRow(int& row, int n, controls::Buttons pressed);

}  // namespace kelplay

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cmd/kelplay/play/menus/field_result.h"
#include "cmd/kelplay/text/menu_grid.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/travel.h"

namespace kelplay {

enum inventoryPage : std::uint8_t {
  inventoryItems = 0,
  inventoryActions = 1,
  inventoryTarget = 2,
  inventoryDiscard = 3,
  inventoryDestination = 4,
  inventoryResult = 5,
};

inline const std::array<std::string, 3> itemActions{"使う", "整理", "捨てる"};
inline const std::array<std::string, 2> discardActions{"捨てる", "やめる"};
inline constexpr int learnEffect = 18;
inline constexpr screenRect fieldInventoryBounds{188, 44, 596, 180};
inline constexpr char nothingHappened[] = "しかし何も起こらなかった！";

// The item menu over the field menu: the inventory as it was when the menu opened, and its pages.
struct fieldInventory {
  std::vector<kelmo::StockItem> items;
  std::vector<kelmo::Item> catalog;
  std::vector<kelmo::FieldSpell> spells;
  inventoryPage page = inventoryItems;
  menuGrid grid;
  int action = 0;  // 0 use, 1 arrange, 2 discard
  int target = 0;  // the member on the target page; on the discard page 0 discards, 1 keeps
  bool usesTarget = false;
  fieldResult result;
  bool closeField = false;  // the whole field menu closes with the result
  std::vector<kelmo::FieldDestination> destinations;
  menuGrid destGrid;

  // The definitions of an id and of the spell an item names; empty ones outside the lists.
  const kelmo::Item& item(int id) const { return kelmo::itemDefinition(catalog, id); }
  const kelmo::FieldSpell& spellOf(const kelmo::Item& item) const;
  // The id of the stack under the grid cursor, or -1 off the list.
  int selectedID() const;
};

}  // namespace kelplay

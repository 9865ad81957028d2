/*
 * Moves a list cursor within its ten-cell page and slides the page by one column when a sideways
 * press runs off it. listCursors lends its cursors by reference, so moves made through them last
 * until a restart.
 */
#include "cmd/kelplay/text/menu_grid.h"

namespace kelplay {

void menuGrid::update(int length, controls::Buttons pressed) {
  int cell = selected - first();
  if (pressed & controls::Up) cell = cell % stockRows == 0 ? cell + 4 : cell - 1;
  if (pressed & controls::Down) cell = (cell + 1) % stockRows == 0 ? cell - 4 : cell + 1;
  if (pressed & controls::Left) {
    if (cell >= stockRows) {
      cell -= stockRows;
    } else if (firstColumn > 0) {
      --firstColumn;
    }
  }
  if (pressed & controls::Right) {
    if (cell < stockRows) {
      cell += stockRows;
    } else if (length > first() + stockPageSize) {
      ++firstColumn;
    }
  }
  // A slide keeps the cell, so selected shifts by five: 6 at firstColumn 0 becomes 11 at
  // firstColumn 1.
  selected = first() + cell;
}

menuGrid& listCursors::spellsOf(int character) {
  if (character >= 0 && character < static_cast<int>(spells.size())) return spells[character];
  // Cleared on each such call, so an earlier write does not show.
  throwaway = menuGrid{};
  return throwaway;
}

void listCursors::restartLists() {
  items = menuGrid{};
  spells.fill(menuGrid{});
}

void listCursors::openMenu() {
  member = 0;
  restartLists();
}

void cycleMenuRow(int& row, int n, controls::Buttons pressed) {
  if (n <= 0) return;
  if (pressed & controls::Up) row = (row + n - 1) % n;
  if (pressed & controls::Down) row = (row + 1) % n;
}

}  // namespace kelplay

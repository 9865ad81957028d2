/*
 * Runs a grid menu in a window until the player answers, and builds the yes/no question on it.
 * choose writes the items, then loops over keys and directions, letting a frame pass whenever
 * neither has come. It answers with a place or with a code for a cancel or a page turn; yesNo
 * reduces that to a bool, and askEvent then clears the message and redraws.
 */
#include <algorithm>
#include <cassert>

#include "internal/classic/logic_task.h"

namespace classic {

int logicTask::choose(Window& window, const classic::menu& menu) {
  int rows = std::max(menu.rows, 1);
  assert(menu.columns >= 1);
  // Page codes would collide with places from 18 on.
  assert(!menu.paging || rows * menu.columns < 18);
  int columns = std::max(menu.columns, 1);
  int pitch = menu.width + 6;
  int origin = window.Left;
  // Items fill a column from top to bottom before the next one starts: with 3 rows, place 4 is row
  // 1 of column 1.
  for (std::size_t p = 0; p < menu.items.size(); ++p) {
    int r = static_cast<int>(p) % rows, c = static_cast<int>(p) / rows;
    window.put(menu.x + pitch * c + 2, menu.y + r, menu.items[p]);
  }
  int start = std::max(menu.initial, 0);
  int r = start % rows, c = start / rows;
  auto cursor = std::make_shared<Cursor>();
  cursor->Shown = true;
  window.Cursor = cursor;
  auto place = [&] {
    if (menu.show) menu.show(r + rows * c);
    // Relative to the window's place now, so a show that moves the window takes the cursor along.
    cursor->Column = menu.x + c * pitch + (window.Left - origin);
    cursor->Line = menu.y + r;
  };
  place();
  menuKeys keys = openMenuKeys();
  int blinkStart = clock;
  for (;;) {
    cursor->Shown = ((clock - blinkStart) / animationUpdates) % 2 == 0;
    int key = keys.next();
    if (key == confirmKey) {
      effect(confirmEffect);
      cursor->Shown = true;
      return r + rows * c;
    }
    if (key == cancelKey) {
      effect(cancelEffect);
      cursor->Shown = false;
      return menuCancelled;
    }
    auto dir = input.direction();
    if (!dir) {
      frame();
      continue;
    }
    effect(cursorEffect);
    switch (*dir) {
      case North:
        // Adding rows keeps the remainder from going negative: from row 0 of 3, (0 - 1 + 3) % 3 is
        // 2.
        r = (r - 1 + rows) % rows;
        break;
      case South:
        r = (r + 1) % rows;
        break;
      case East:
        // Returns before place(), so a page turn has sounded the cursor effect but does not call
        // show again.
        if (menu.paging && c == columns - 1) return (r + rows * c) - classic::nextPage;
        c = (c + 1) % columns;
        break;
      case West:
        if (menu.paging && c == 0) return -(r + rows * c) - (previousPage + 1);
        c = (c - 1 + columns) % columns;
        break;
    }
    place();
    // Counting the blink from the move keeps the cursor visible for a full period after it.
    blinkStart = clock;
    cursor->Shown = true;
    keys.moved();
  }
}

bool logicTask::yesNo(int x, int y) {
  for (;;) {
    windowPtr w = openWindow(x, y, x + 12, y + 3);
    int chosen = choose(
        *w, classic::menu{
                .items = {"はい　", "いいえ"}, .width = 6, .columns = 1, .rows = 2, .x = x + 2, .y = y + 1});
    if (chosen != menuCancelled) return chosen == 0;
    // Reached only on a cancel; without this comfort the loop opens the question again.
    if (comforts.cancelIsNo) return false;
    frame();
  }
}

bool logicTask::askEvent() {
  bool yes = yesNo(34, 7);
  closeMessage();
  redrawCells(rectangle{8, 5, 12, 9});
  drawAll();
  return yes;
}

void logicTask::showGold() {
  windowPtr w = openWindow(goldColumn, 13, 75, 14);
  w->put(goldColumn + 2, 14, goldText(State.Gold));
}

}  // namespace classic

#pragma once

// What the field menus keep between two uses: the last item, the help window and the save preview.

#include <cstdint>
#include <utility>

#include "internal/classic/windows.h"

namespace classic {

class menuRoom {
 public:
  // The stock lists open on the page and the place of the last item chosen from them.
  int stockFirst(int pageSize) const { return lastItem / pageSize * pageSize; }
  int stockPlace(int pageSize) const { return lastItem % pageSize; }
  void choseStock(int slot) { lastItem = static_cast<std::uint8_t>(slot); }

  // The field menu's help window while it is shown; one in its place hands back the one to take down,
  // and taking it leaves none.
  const windowPtr& help() const { return menuHelpWindow; }
  windowPtr replaceHelp(windowPtr window) { return std::exchange(menuHelpWindow, std::move(window)); }
  windowPtr takeHelp() { return std::exchange(menuHelpWindow, nullptr); }
  // The save preview while it is shown, kept as the help window is.
  const windowPtr& preview() const { return panel; }
  windowPtr replacePreview(windowPtr window) { return std::exchange(panel, std::move(window)); }
  windowPtr takePreview() { return std::exchange(panel, nullptr); }

 private:
  std::uint8_t lastItem = 0;
  windowPtr menuHelpWindow;
  windowPtr panel;

  friend struct taskProbe;
};

}  // namespace classic

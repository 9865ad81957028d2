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

  // The field menu's help window while it is shown.
  const windowPtr& help() const { return menuHelpWindow; }
  void setHelp(windowPtr window) { menuHelpWindow = std::move(window); }
  // The save preview while it is shown.
  const windowPtr& preview() const { return panel; }
  void setPreview(windowPtr window) { panel = std::move(window); }

 private:
  std::uint8_t lastItem = 0;
  windowPtr menuHelpWindow;
  windowPtr panel;

  friend struct taskProbe;
};

}  // namespace classic

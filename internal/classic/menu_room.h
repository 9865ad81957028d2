#pragma once

// What the field menus keep between two uses: the last item, the help window and the save preview.

#include <cstdint>

#include "internal/classic/windows.h"

namespace classic {

class menuRoom {
  std::uint8_t lastItem = 0;
  windowPtr menuHelpWindow;
  windowPtr panel;  // the save preview while it is shown

  friend class logicTask;
  friend struct taskProbe;
};

}  // namespace classic

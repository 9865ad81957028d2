#pragma once

// The window stack and the message window.

#include <vector>

#include "internal/classic/windows.h"

namespace classic {

class windowRoom {
  std::vector<windowPtr> windows;  // bottom first
  messageState message;

  friend class logicTask;
  friend struct taskProbe;
};

}  // namespace classic

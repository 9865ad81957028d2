#pragma once

// How the frame is shown: the fade, the shake, a screen's slide and the intro's scroll.

#include <memory>

#include "internal/classic/screen.h"

namespace classic {

class screenRoom {
  int fade = 0;
  int shake = 0;
  bool fieldCovered = false;
  bool blank = false;
  int scroll = 0;
  std::shared_ptr<slide> sliding;

  friend class logicTask;
  friend struct taskProbe;
};

}  // namespace classic

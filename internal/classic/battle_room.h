#pragma once

// The battle in progress and its wipe.

#include <memory>

namespace classic {

struct fight;

class battleRoom {
  std::shared_ptr<classic::fight> fight;
  int wiped = 0;

  friend class logicTask;
  friend struct taskProbe;
};

}  // namespace classic

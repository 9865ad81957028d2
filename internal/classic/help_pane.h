#pragma once

#include <functional>
#include <string>
#include <vector>

#include "internal/classic/windows.h"

namespace classic {

class logicTask;

// A help window's operations: show is told the entry under a list's cursor, done withdraws the window.
// Either may be empty.
struct helpHooks {
  std::function<void(int)> show;
  std::function<void()> done;
};

// A help window with its operations, held by the list it serves for as long as that list runs.
struct helpPane {
  logicTask* task = nullptr;
  windowPtr window;
  bool fit = false;

  void show(const std::vector<std::string>& lines) const;
  void done() const;
};

}  // namespace classic

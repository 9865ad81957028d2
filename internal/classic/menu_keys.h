#pragma once

namespace classic {

class logicTask;

// A chooser's key reader.
struct menuKeys {
  logicTask& task;
  int pending = 0;

  int next();
  void moved();
};

}  // namespace classic

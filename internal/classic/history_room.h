#pragma once

// The message history; whether it is kept is a comfort switch.

#include <string>
#include <vector>

namespace classic {

struct historyState {
  bool inEvent = false;
  bool pageShown = false;
  std::vector<std::vector<std::string>> history;
  int eventNumber = 0;
  int historyOf = 0;
  bool historyAsked = false;
  bool historyHeld = false;
  int askedAt = 0;
};

class historyRoom {
  classic::historyState historyState;

  friend class logicTask;
  friend struct taskProbe;
};

}  // namespace classic

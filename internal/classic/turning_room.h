#pragma once

// Which figures turn to the player, the looks already compared and the turns still held.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "internal/classic/traces.h"
#include "internal/classic/turning.h"

namespace classic {

class turningRoom {
  const turnTable* noTurnTable = &noTurn;
  std::set<std::uint8_t> noFigureSet;
  std::map<turnKey, turnLook> turnLooks;
  TurnTrace turnTrace;
  bool turnTraced = false;
  std::vector<turnHold> held;  // in the order the holds began

  friend class logicTask;
  friend struct taskProbe;
};

}  // namespace classic

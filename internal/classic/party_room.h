#pragma once

// The work's rules for the party: items, spells, levels and the battle song.

#include "internal/classic/state.h"

namespace classic {

class partyRoom {
  rules tables;

  friend class logicTask;
  friend struct taskProbe;
};

}  // namespace classic

#pragma once

// Test helper: the rooms of a scenario that the player never reaches.

#include "internal/kelmo/scenario.h"

namespace kelmo {

struct scenarioProbe {
  static screenEffects& effects(Scenario& s) { return s.effects; }
};

}  // namespace kelmo

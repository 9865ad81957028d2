#pragma once

// Test helper: the rooms of a scenario that the player never reaches.

#include "internal/kelmo/scenario.h"

namespace kelmo {

struct scenarioProbe {
  static eventMachine& machine(Scenario& s) { return s.machine; }
  // A script that shows one empty message runs on the scenario.
  static void busy(Scenario& s) {
    s.machine.start(base::Bytes{1, 0, 0}, s.machine.slot(), s.machine.originMap());
  }
  static screenEffects& effects(Scenario& s) { return s.effects; }
  static const dialogue& talk(const Scenario& s) { return s.talk; }
  static std::string moneyText(const Scenario& s) { return s.moneyText(); }
  static bool mustWaitForStep(const Scenario& s) { return s.mustWaitForStep(); }
  static base::Result<bool> eventCondition(const Scenario& s, base::ByteView data) {
    return s.eventCondition(data);
  }
  static base::Result<bool> eventTransfer(Scenario& s, std::uint8_t op, base::ByteView data) {
    return s.eventTransfer(op, data);
  }
  static void rest(Scenario& s, std::uint32_t cost) { s.rest(cost); }
  static const airshipFlight& flight(const Scenario& s) { return s.flight; }
  static fieldClock& clock(Scenario& s) { return s.clock; }
  static Walk* walk(Scenario& s) { return s.walk.get(); }
};

}  // namespace kelmo

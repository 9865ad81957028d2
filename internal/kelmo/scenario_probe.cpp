#include "internal/kelmo/scenario_probe.h"

#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field_clock.h"

// Out of line so that the program's tests reach these without compiling the rooms.
namespace kelmo {

void scenarioProbe::busy(Scenario& s) {
  s.machine->start(base::Bytes{1, 0, 0}, s.machine->slot(), s.machine->originMap());
}

int scenarioProbe::frame(const Scenario& s) { return s.clock->now(); }

}  // namespace kelmo

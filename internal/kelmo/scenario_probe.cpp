/*
 * Carries test calls into the parts a Scenario holds by pointer: its machine, clock, field and
 * roster. The functions add no checks of their own, so the caller must pass levels, points and
 * slots that the part accepts.
 */
#include "internal/kelmo/scenario_probe.h"

#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/party.h"

// Out of line so that the program's tests reach these without compiling the rooms.
namespace kelmo {

void scenarioProbe::busy(Scenario& s) {
  // The bytes are one whole command as takeCommand splits it: op 1, operand count 0, group 0.
  s.machine->start(base::Bytes{1, 0, 0}, s.machine->slot(), s.machine->originMap());
}

int scenarioProbe::frame(const Scenario& s) { return s.clock->now(); }

void scenarioProbe::putOccupant(Scenario& s, int level, Point p, int slot) {
  s.field->grid[level][s.field->index(p)] = static_cast<std::int16_t>(slot);
}

void scenarioProbe::clearBothLevels(Scenario& s, bool on) { s.field->clearsBothLevels = on; }

void scenarioProbe::replaceTerrain(Scenario& s, Map terrain) {
  // Swaps only the field's pointer; s.terrain and other holders of the old map keep what they had.
  s.field->map = std::make_shared<const Map>(std::move(terrain));
}

std::span<std::uint8_t> scenarioProbe::memberRecord(Scenario& s, int n) { return s.roster->record(n); }

std::span<const std::uint8_t> scenarioProbe::memberRecord(const Scenario& s, int n) {
  // Constness of s does not reach through roster, so as_const selects the const overload.
  return std::as_const(*s.roster).record(n);
}

base::Result<std::vector<Fighter>> scenarioProbe::loadParty(const Scenario& s, base::ByteView players) {
  return s.roster->fighters(players);
}

void scenarioProbe::refreshPoison(Scenario& s) { s.roster->refreshPoison(); }

void scenarioProbe::restoreMembers(Scenario& s, int member) { s.roster->restore(member); }

void scenarioProbe::storeFighter(Scenario& s, const Fighter& f) { s.roster->store(f); }

void scenarioProbe::storeAfterBattle(Scenario& s, const Fighter& f) { s.roster->storeAfterBattle(f); }

}  // namespace kelmo

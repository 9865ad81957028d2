#include "internal/kelmo/scenario.h"

namespace kelmo {

namespace {

bool parkedAt(const Scenario& s, int place, Point p) {
  if (!s.hasSave()) return false;
  return get16(s.saved, place) == s.Map && s.saved[place + 2] == p.X && s.saved[place + 3] == p.Y;
}

}  // namespace

std::uint8_t Scenario::vehicle() const {
  if (!hasSave() || saved[savedVehicle] > aboard) return onFoot;
  return saved[savedVehicle];
}

bool Scenario::shipAt(Point position) const { return parkedAt(*this, savedShip, position); }

bool Scenario::airshipAt(Point position) const { return parkedAt(*this, savedAirship, position); }

bool Scenario::canBoard(Direction) { return false; }

bool Scenario::canLeaveShip(Direction) { return false; }

void Scenario::leaveShip() {}

void Scenario::bump(Point) {}

}  // namespace kelmo

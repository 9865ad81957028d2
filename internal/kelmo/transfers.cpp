/*
 * Carries out script commands that move the party, park a vehicle, or give the player or an event
 * one movement command. A false result needs no wait; true follows a changed party position or a
 * wait handed to the machine, which later releases the commanded figure.
 */
#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/script.h"
#include "internal/kelmo/vehicles.h"

namespace kelmo {

// Indexed by command code, 0 to 17; zero means no wait. Code 5 gives 2, so its wait is 3 * 2 = 6.
const std::array<int, 18> commandTicks = {0, 0, 0, 4, 4, 2, 4, 4, 2, 4, 4, 2, 4, 4, 2, 12, 12, 8};

base::Result<bool> Scenario::eventTransfer(std::uint8_t op, base::ByteView data) {
  const int map = base::U16(data, 0);
  const Point at{data[2], data[3]};
  const bool sailingNow = hasSave() && saved[savedVehicle] == sailing;
  // The ship command parks the ship only while the party is not sailing; otherwise it moves the
  // party itself.
  if (op == code(opcode::moveAirship) || (op == code(opcode::moveShip) && !sailingNow)) {
    yard->park(op == code(opcode::moveAirship) ? savedAirship : savedShip, at, map);
    return false;
  }
  // Compared before Map is overwritten; a move within the same map keeps its events.
  if (map != Map) resetMapEvents();
  Map = map;
  Tile = at;
  steps = 0;
  return true;
}

base::Result<bool> Scenario::eventPlayerCommand(std::uint8_t op, std::uint8_t command) {
  if (op == code(opcode::playerMotion)) {
    commandPlayer(command);
    return false;
  }
  cancelMotions();
  commandPlayer(command);
  refreshActors();
  const int ticks = commandTicks[command];
  if (ticks == 0) {
    commandPlayer(0);
    return false;
  }
  machine->waitThen(3 * ticks, {afterWaitKind::releasePlayer, 0});
  return true;
}

base::Result<bool> Scenario::eventActorCommand(base::ByteView data) {
  if (Map != machine->originMap()) return false;
  const int target = machine->selectEvent(data[0]);
  const std::uint8_t code = data[1];
  machine->noteMoved(target);
  auto r = record(target);
  const bool unlocked = !r.empty() && r[recLock] == 1;
  cancelMotions();
  // Puts the lock byte back to 1 in case cancelling the motions changed it.
  if (unlocked) r[recLock] = 1;
  commandActor(target, code);
  refreshActors();
  const int ticks = commandTicks[code];
  if (ticks == 0) {
    commandActor(target, 0);
    return false;
  }
  machine->waitThen(3 * ticks, {afterWaitKind::releaseActor, target});
  return true;
}

}  // namespace kelmo

/*
 * Moves the player one tile at a time: start decides whether a step may begin and fixes its
 * target, advance counts its phases, and tile changes once the last phase has passed. In between,
 * Pixels measures from the old tile. With a Scenario as owner, start also follows its vehicle,
 * level and script rules and writes facing and level back; without one, map edges and shut tile
 * edges decide.
 */
#include "internal/kelmo/walk.h"

#include <algorithm>

#include "internal/kelmo/scenario.h"
#include "internal/kelmo/vehicles.h"

namespace kelmo {

std::uint8_t Walk::attributeAt(Point p) const {
  std::uint8_t code = terrain->tileAt(p);
  // A tile code past the end of the table has no attributes.
  return code < properties->size() ? (*properties)[code] : 0;
}

bool Walk::start(Direction direction, int rate, bool forced) {
  // Facing changes before any refusal, so a blocked player still turns.
  facing = direction;
  if (scenario) scenario->Facing = direction;
  Point target = tile + directionOffset(direction);
  if (terrain->Wraps) {
    target = terrain->wrap(target);
  } else if (!terrain->hasTile(target)) {
    return false;
  }
  const std::uint8_t source = attributeAt(tile);
  const std::uint8_t destination = attributeAt(target);
  const bool open = edgeOpen(source, destination, direction);

  bool checked = forced;
  if (!checked && scenario == nullptr) {
    if (!open) return false;
    checked = true;
  }
  if (!checked && !(scenario->Busy() && !scenario->PlayerVisible)) {
    Scenario& s = *scenario;
    switch (s.yard->riding()) {
      case onFoot:
        if (s.Busy() && s.yard->shipAt(s.Map, target) && s.canBoard(direction)) break;
        // From stairs either level may be entered; elsewhere raised and ground do not meet
        // directly.
        if ((source & attrLevel) != attrStairs) {
          const std::uint8_t bits = destination & attrLevel;
          if ((s.level == levelRaised && bits == attrGround) ||
              (s.level == levelGround && bits == attrUpper)) {
            return false;
          }
        }
        if (s.blockingActor(target) || !open) {
          s.bump(target);
          return false;
        }
        break;
      case sailing:
        if (s.Busy() && s.canLeaveShip(direction)) {
          s.leaveShip();
          break;
        }
        if (s.blockingActor(target)) {
          s.bump(target);
          return false;
        }
        if ((destination & attrSail) == 0) return false;
        break;
      default:
        break;
    }
  }

  next = target;
  moving = direction;
  phase = 1;
  // Rates 8, 16 and 32 give 4, 2 and 1 phases; the inner max keeps a rate of 0 from dividing by
  // zero.
  total = std::max(1, 32 / std::max(1, rate));
  if (scenario) {
    if (scenario->hasSave()) scenario->saved[savedFastStep] = rate != walkNormal ? 1 : 0;
    scenario->updateLevel(target);
  }
  return true;
}

bool Walk::advance() {
  if (phase == 0) return false;
  phase++;
  if (phase <= total) return false;
  tile = next;
  phase = 0;
  return true;
}

void Walk::place(Point at, Direction d) {
  tile = at;
  next = at;
  phase = 0;
  facing = d;
}

void Walk::Update(Direction direction) {
  if (Stepping()) {
    advance();
  } else if (direction >= North && direction <= West) {
    start(direction, walkNormal, false);
  }
}

Point Walk::Pixels() const {
  Point d = directionOffset(moving);
  int w = walked();
  return {tile.X * 32 + w * d.X, tile.Y * 32 + w * d.Y};
}

Point Walk::FullTileStep() const {
  if (phase == 0 || total != 1) return {0, 0};
  Point d = directionOffset(moving);
  return {d.X * 32, d.Y * 32};
}

Point Walk::Ahead() const {
  Point a = tile + directionOffset(facing);
  return terrain->Wraps ? terrain->wrap(a) : a;
}

}  // namespace kelmo

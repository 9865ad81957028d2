/*
 * Moves the map's figures tile by tile and carries out the step and turn commands given to them
 * and the player. tickActor() advances one figure: an idle one wanders after a delay, or follows
 * its command while Busy(), and both ways lead through moveActor() and actorCollision(). A
 * figure's state lives in its record bytes, which are changed in place, and field keeps which tile
 * it holds. actorCollision() can call back into tickActor(), so one call may move several figures.
 * Meetings with the player are left in contactKind and contactSlot.
 */
#include <cstdlib>
#include <cstring>

#include "internal/kelmo/field.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/vehicles.h"
#include "internal/kelmo/walk.h"

namespace kelmo {

namespace {

// The slide byte of a facing code: south, west, east, north.
int slideIndex(std::uint8_t code) {
  switch (code) {
    case 2:
      return recSlide;
    case 4:
      return recSlide + 1;
    case 6:
      return recSlide + 2;
    case 8:
      return recSlide + 3;
    default:
      return -1;
  }
}

bool isFacingCode(std::uint8_t code) { return code == 2 || code == 4 || code == 6 || code == 8; }

// A quarter turn: clockwise south, west, north, east; otherwise south, east, north, west.
std::uint8_t turn(std::uint8_t code, bool clockwise) {
  switch (code) {
    case 2:
      return clockwise ? 4 : 6;
    case 4:
      return clockwise ? 8 : 2;
    case 8:
      return clockwise ? 6 : 4;
    case 6:
      return clockwise ? 2 : 8;
    default:
      return code;
  }
}

// Commands 3 to 14 come in threes for south, west, east and north: turn only, step, fast step. So
// 10 gives 10 / 3 * 2 = 6, east, and 10 % 3 = 1, a normal step.
std::uint8_t commandFacing(std::uint8_t command) { return static_cast<std::uint8_t>((command / 3) * 2); }

}  // namespace

// During a step the player counts as standing on the tile being entered, so figures meet the
// player there and not on the tile being left.
Point Scenario::playerPosition() const {
  if (walk && walk->Stepping()) return walk->Next();
  return Tile;
}

void Scenario::commandActor(int slot, std::uint8_t command) {
  auto r = record(slot);
  if (r.empty()) return;
  r[recCommand] = command;
  r[recAnimate] = 0;
  if (command == 1) r[recLock] = r[recFacing];
  if (command == 2) r[recLock] = 1;
  // Not during a step: tickActor() finds the slide byte by the facing, and a turn halfway would
  // send the rest of the slide to another byte.
  if (command >= 3 && command <= 14 && r[recStep] == 0) r[recFacing] = commandFacing(command);
}

void Scenario::commandPlayer(std::uint8_t command) {
  playerCommand = command;
  if (command == 1) playerLock = directionCode(Facing);
  if (command == 2) playerLock = 0;
  if (command >= 3 && command <= 14 && !(walk && walk->Stepping())) {
    Facing = directionFromCode(commandFacing(command));
    if (walk) walk->turn(Facing);
  }
}

void Scenario::tickActor(int slot) {
  auto r = record(slot);
  // takeTurn() comes first because actorCollision() can run an occupant's tick early; it is what
  // can stop two figures in each other's way from calling each other without end.
  if (r.empty() || !field->takeTurn(slot)) return;
  if (r[recActive] == 0) return;
  auto page = actorPage(slot);
  if (!page) return;
  if (r[recStep] == 0) {
    if (!Busy()) {
      r[recDelay]++;
      if (r[recDelay] >= moveDelay) wander(slot, r, *page);
    }
  } else if (r[recStep] < 32) {
    // moveActor() starts the step at 8 or 16, so the counts run 8, 16, 24, 32 or 16, 32; the tick
    // after that ends it.
    const int add = r[recSpeed] != 0 ? 16 : 8;
    r[recStep] = static_cast<std::uint8_t>(r[recStep] + add);
    const int slide = slideIndex(r[recFacing]);
    if (slide >= 0) r[slide] = static_cast<std::uint8_t>(r[slide] + add);
  } else {
    r[recStep] = 0;
    std::memset(r.data() + recSlide, 0, 4);
    if (!Busy() && page->movement != 0 && page->trigger == eventContact &&
        Point{r[recX], r[recY]} == playerPosition()) {
      contactKind = eventContact;
      contactSlot = slot;
      if (hasSave()) saved[savedEventSlot] = static_cast<std::uint8_t>(slot);
    }
  }
  // A step that ended just above falls through to here, so a commanded figure starts its next step
  // in the same tick.
  if (!Busy() || r[recStep] != 0) return;
  const std::uint8_t command = r[recCommand];
  if (command >= 15 && command <= 17) {
    // turnCount is shared by the figures. Commands 15 and 16 turn on one count in three, 17 on one
    // in two.
    turnCount = (turnCount + 1) % (command == 17 ? 2 : 3);
    if (turnCount == 1 && isFacingCode(r[recFacing])) r[recFacing] = turn(r[recFacing], command != 16);
  } else if (command >= 3 && command <= 14) {
    if (command % 3 == 0) {
      r[recFacing] = commandFacing(command);
    } else {
      moveActor(slot, r, commandFacing(command), command % 3 == 2, *page);
    }
  }
}

void Scenario::wander(int slot, std::span<std::uint8_t> r, const eventPage& page) {
  switch (page.movement) {
    case 1:
    case 2: {
      const std::uint8_t old = r[recFacing];
      std::uint8_t facing = old;
      if (random(4) != 0) facing = static_cast<std::uint8_t>(random(4) * 2 + 2);
      if (!moveActor(slot, r, facing, page.movement == 2, page)) {
        // moveActor() sets the new facing even when it refuses the step, so the old one has to be
        // put back here.
        if (quirks.keepsFacing) r[recFacing] = old;
        return;
      }
      r[recDelay] = static_cast<std::uint8_t>(page.movement == 1 ? random(10) : random(4) + 20);
      return;
    }
    case 3:
    case 4: {
      const std::uint8_t first = page.movement == 3 ? 8 : 4;
      const std::uint8_t second = page.movement == 3 ? 2 : 6;
      // The figure goes on in its current direction. When that is refused it turns round in the
      // same tick, and with both ways refused the count starts again from 0.
      const std::uint8_t way = r[recFacing] == first ? first : second;
      bool stepped = moveActor(slot, r, way, false, page);
      if (!stepped) stepped = moveActor(slot, r, way == first ? second : first, false, page);
      r[recDelay] = stepped ? 28 : 0;
      return;
    }
    case 5:
    case 6: {
      const Point player = playerPosition();
      const int dx = player.X - r[recX], dy = player.Y - r[recY];
      // Past 8 columns or 6 rows, or while the player rides, the figure just roams and no number
      // is drawn here. Otherwise 0 and 1 close in on X, 2 and 3 on Y, and 4 roams.
      const int choice = std::abs(dx) > 8 || std::abs(dy) > 6 || yard->riding() != onFoot ? 4 : random(5);
      std::uint8_t facing = 0;
      if (choice <= 1) {
        facing = dx < 0 ? 4 : dx > 0 ? 6 : 0;
      } else if (choice <= 3) {
        facing = dy < 0 ? 8 : dy > 0 ? 2 : 0;
      } else {
        facing = static_cast<std::uint8_t>(random(4) * 2 + 2);
      }
      if (facing == 0) return;
      if (moveActor(slot, r, facing, page.movement == 6, page)) {
        r[recDelay] = static_cast<std::uint8_t>(page.movement == 5 ? random(8) + 20 : random(4) + 28);
      }
      return;
    }
    default:
      return;
  }
}

bool Scenario::moveActor(int slot, std::span<std::uint8_t> r, std::uint8_t facing, bool fast,
                         const eventPage& page) {
  r[recFacing] = facing;
  const kelmo::Map& m = field->terrain();
  const Point from{r[recX], r[recY]};
  if (!isFacingCode(facing) || !m.hasTile(from)) return false;
  const Direction d = directionFromCode(facing);
  const Point target = m.wrap(from + directionOffset(d));
  const std::uint8_t fromTile = m.tileAt(from), toTile = m.tileAt(target);
  const std::uint8_t source = field->attribute(from), destination = field->attribute(target);
  // Edges count only when the figure leaves a tile from 4 to 159. From another tile it cannot
  // enter that range, and between two tiles outside it no edge is looked at.
  if (fromTile >= 4 && fromTile <= 159) {
    if (!edgeOpen(source, destination, d)) return false;
  } else if (toTile >= 4 && toTile <= 159) {
    return false;
  }
  // This call can change the figure's level, and while Busy() move other figures, even when the
  // answer refuses the step.
  const int result = actorCollision(r, from, target, source, destination, page);
  if (!Busy() && page.movement > 4 && result == collisionPlayer) {
    r[recDelay] = static_cast<std::uint8_t>(random(4) + 20);
    contactKind = eventConfirmTile;
    contactSlot = slot;
    if (hasSave()) saved[savedEventSlot] = static_cast<std::uint8_t>(slot);
  }
  if (result != collisionNone) return false;
  const std::uint8_t step = fast ? 16 : 8;
  r[recSpeed] = fast ? 1 : 0;
  r[recStep] = step;
  r[slideIndex(facing)] = step;
  // Stairs belong to both levels, so the figure is held in the upper grid as well as by the
  // occupy() call below.
  if ((destination & attrLevel) == attrStairs) {
    r[recLevel] = levelGround;
    field->occupyUpper(slot, target);
  }
  r[recX] = static_cast<std::uint8_t>(target.X);
  r[recY] = static_cast<std::uint8_t>(target.Y);
  field->occupy(slot, target);
  field->vacate(slot, from);
  field->markMoved(slot);
  return true;
}

int Scenario::actorCollision(std::span<std::uint8_t> r, Point from, Point target, std::uint8_t source,
                             std::uint8_t destination, const eventPage& page) {
  const kelmo::Map& m = field->terrain();
  // On a map that does not wrap, a target carried across the edge is not one tile away and is
  // refused.
  if (!m.Wraps && std::abs(target.X - from.X) + std::abs(target.Y - from.Y) != 1) return collisionBlocked;
  const std::uint8_t bits = destination & attrLevel;
  // Only stairs join the two levels: elsewhere a raised figure cannot enter ground, nor a ground
  // figure the upper level. Leaving stairs sets the level from the target.
  if ((source & attrLevel) != attrStairs) {
    if ((r[recLevel] == 0 && bits == attrGround) || (r[recLevel] == levelGround && bits == attrUpper)) {
      return collisionBlocked;
    }
  } else if (bits == attrUpper || bits == attrGround) {
    r[recLevel] = bits == attrGround ? levelGround : levelRaised;
  }
  // Raised figures look in grid 0 and others in grid 1, so one can pass above another. Stairs are
  // looked up in grid 1.
  const int grid = r[recLevel] != 0 || bits == attrStairs ? 1 : 0;
  int occupant = field->occupant(grid, target);
  if (occupant >= 0) {
    // While Busy() the occupant takes its tick first, so figures in a row can step on together.
    if (Busy()) {
      tickActor(occupant);
      occupant = field->occupant(grid, target);
    }
    if (occupant >= 0) return collisionBlocked;
  }
  if (target != playerPosition()) {
    return yard->shipAt(Map, target) || yard->airshipAt(Map, target) ? collisionBlocked : collisionNone;
  }
  // While Busy(), figures walk through a hidden player. Otherwise the player stops only a figure
  // of priority 0, and only on the same level or when the player is on stairs.
  if (!PlayerVisible && Busy()) return collisionNone;
  if ((level == levelStairs || level == r[recLevel]) && page.priority == 0) return collisionPlayer;
  return collisionNone;
}

}  // namespace kelmo

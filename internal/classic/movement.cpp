/*
 * Decides whether a figure can step into a neighbouring cell and makes the figures other than the
 * player, object 0, wander. move turns the figure, tests the target cell and the other figures,
 * and either starts the step or returns a code for what stopped it, with the index of the figure
 * hit added for a bump. wander draws each walk and, on a wandering turn, picks a direction by
 * movement type; the types all step through move and so obey the same rules.
 */
#include <algorithm>
#include <optional>

#include "internal/classic/logic_task.h"

namespace classic {
namespace {

// Bits run from the highest down: tile 10 is byte 1, mask 0x20.
bool bit(const std::array<std::uint8_t, 32>& set, std::uint8_t tile) {
  return (set[tile / 8] & (0x80 >> (tile % 8))) != 0;
}

Direction reversed(Direction d) { return static_cast<Direction>((d + 2) % 4); }

}  // namespace

bool fieldRoom::walkable(std::uint8_t tile) const { return bit(tileSet->walkable, tile); }
bool fieldRoom::blocked(std::uint8_t tile) const { return bit(tileSet->blocked, tile); }

std::uint8_t fieldRoom::tileClass(int x, int y) const {
  return inScreen(x, y) && !walkable(tileAt(x, y)) ? onWater : onLand;
}

void fieldRoom::showTile(int x, int y) {
  if (!inScreen(x, y)) return;
  auto c = static_cast<std::size_t>(x + ScreenColumns * y);
  show(c);
}

bool fieldRoom::passable(int x, int y, std::uint8_t way) const {
  if (!inScreen(x, y)) return false;
  if (way == anywhere) return true;
  std::uint8_t tile = tileAt(x, y);
  if (blocked(tile)) return false;
  return way == (walkable(tile) ? onLand : onWater);
}

bool fieldRoom::landing(int x, int y) const {
  return inScreen(x, y) && walkable(tileAt(x, y)) && !blocked(tileAt(x, y));
}

int fieldRoom::move(int index, Direction direction, std::uint8_t way, bool dash) {
  object& o = objects[static_cast<std::size_t>(index)];
  if (o.step != 0) return busy;
  // Set before the tests below, so a figure that cannot step still turns to face what stops it.
  o.dir = direction;
  int x = o.x + directions[direction].x, y = o.y + directions[direction].y;
  if (!inScreen(x, y)) return atEdge;
  bool open = passable(x, y, way);
  for (int i = 0; i < std::min(onScreen, objectCount); ++i) {
    if (i == index) continue;
    const object& other = objects[static_cast<std::size_t>(i)];
    bool idleThere = other.x == x && other.y == y && other.step == 0;
    if (index == 0) {
      if (other.figure == invisible) {
        std::uint8_t there = walkable(tileAt(x, y)) ? onLand : onWater;
        // Invisible figures do not stop the player; one is reported only when it starts by touch
        // and stands on a closed tile of the player's own class, such as a wall for onLand.
        if ((other.flags & touchStarts) != 0 && idleThere && !open && there == way) return bumpedIdle + i;
        continue;
      }
      if (other.figure >= firstPiece && (other.flags & wanderMask) == 0) continue;
    }
    point d = directions[other.dir & 3];
    // A stepping figure keeps its old coordinates until the step ends, so the cell it is entering
    // counts as taken and the one it is leaving as free.
    bool stepsInto = other.step != 0 && other.x != removed && other.x + d.x == x && other.y + d.y == y;
    if (idleThere || stepsInto) return (other.step != 0 ? bumpedMoving : bumpedIdle) + i;
  }
  if (!open) return obstructed;
  o.step = 1;
  o.dash = dash;
  return started;
}

void fieldRoom::pace(int index, bool vertical, std::uint8_t way) {
  object& o = objects[static_cast<std::size_t>(index)];
  if (vertical && (o.dir == East || o.dir == West)) o.dir = North;
  if (!vertical && (o.dir == North || o.dir == South)) o.dir = East;
  // A failed step uses up the turn; the figure turns round and tries the other way next time.
  if (move(index, o.dir, way) != started) o.dir = reversed(o.dir);
}

bool logicTask::walkable(std::uint8_t tile) const { return field.walkable(tile); }
bool logicTask::blocked(std::uint8_t tile) const { return field.blocked(tile); }
std::uint8_t logicTask::tileClass(int x, int y) const { return field.tileClass(x, y); }
void logicTask::showTile(int x, int y) { field.showTile(x, y); }
bool logicTask::passable(int x, int y, std::uint8_t way) const { return field.passable(x, y, way); }
bool logicTask::landing(int x, int y) const { return field.landing(x, y); }
int logicTask::move(int index, Direction direction, std::uint8_t way) {
  return field.move(index, direction, way);
}

void logicTask::stroll(int index, std::uint8_t way) {
  int r = random();
  for (int k = 0; k < 4; ++k) {
    // One draw gives the first direction and the others follow in order: a draw of 3 tries West,
    // North, East, South.
    if (move(index, static_cast<Direction>((r % 4 + k) % 4), way) == started) return;
  }
}

bool logicTask::wander(int updates) {
  expireTurnHold();
  bool turn = field.wanderTurn(clock);
  for (int i = 1; i < std::min(field.count(), objectCount); ++i) {
    const object& o = field.at(i);
    if (o.x == removed) continue;
    drawWalk(i, updates, 1, facesNow(i));
    if (!turn || o.step != 0) continue;
    std::uint8_t way = tileClass(o.x, o.y);
    int px = field.at(0).x, py = field.at(0).y;
    switch (o.flags & wanderMask) {
      case 1:
        if (random() <= 10000) stroll(i, way);
        break;
      case 2:
        field.pace(i, false, way);
        break;
      case 3:
        field.pace(i, true, way);
        break;
      case 4: {
        std::optional<Direction> across;
        if (px > o.x) across = East;
        if (px < o.x) across = West;
        // A draw is made only when the player is in another column. Below 16000 picks the vertical
        // way, which is North when both share a row.
        bool vertical = !across || random() < 16000;
        Direction chosen = vertical ? (o.y < py ? South : North) : *across;
        int result = move(i, chosen, way);
        // Only a player standing still sets the event off; one in mid-step gives bumpedMoving, and
        // the figure strolls instead.
        if ((o.flags & (touchStarts | entryStarts)) == touchStarts && result == bumpedIdle + 0) {
          runEvent(i);
          return true;
        }
        if (result != started) stroll(i, way);
        break;
      }
      case 5: {
        int dx = px - o.x, dy = py - o.y;
        // Sideways goes first, then up or down; with dy at 0 both North and South may be tried,
        // and the chain stops at the first step started.
        bool moved = (dx > 0 && move(i, West, way) == started) || (dx < 0 && move(i, East, way) == started) ||
                     (dy >= 0 && move(i, North, way) == started) ||
                     (dy <= 0 && move(i, South, way) == started);
        if (!moved) stroll(i, way);
        break;
      }
      default:
        break;
    }
  }
  return false;
}

}  // namespace classic

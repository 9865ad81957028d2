#pragma once

// The field a play walks on: the map bank, the screen's cells, its objects and the figures' sheets.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/classic/game.h"
#include "internal/classic/level.h"
#include "internal/classic/window_frames.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int objectCount = 241;
inline constexpr int removed = -1;

// How a field object was drawn last.
struct view {
  std::shared_ptr<const Picture> picture{};
  int x = 0;
  int y = 0;
  int step = 0;
  Direction dir = North;
  int walkStart = 0;
  int walkUpdates = 0;
  int walkStages = 0;

  // Where the picture is drawn, gliding between stages.
  point position(int clock) const;
};

// A field object: slot 0 the player, then the screen's event figures and parked vehicles.
struct object {
  int event = 0;
  std::uint8_t figure = 0;
  int x = 0;
  int y = 0;  // x == removed: not on the screen
  Direction dir = North;
  int step = 0;
  bool dash = false;
  std::uint8_t flags = 0;
  classic::view view;
};

// Stands o at (x, y) facing South, not stepping and not yet drawn.
inline void place(object& o, int x, int y) {
  o.x = x;
  o.y = y;
  o.dir = South;
  o.step = 0;
  o.dash = false;
  o.view = classic::view{};
}

using sheetPtr = std::shared_ptr<const std::vector<Picture>>;

class fieldRoom {
  std::shared_ptr<const Tiles> tiles;
  std::map<std::string, sheetPtr, std::less<>> sprites;
  std::array<std::string, 2> poseSheets;
  int bank = 0;
  std::shared_ptr<const classic::Map> terrain;
  std::shared_ptr<classic::level> level;
  std::array<std::uint8_t, screenTiles> buffer{};
  std::array<std::uint8_t, screenTiles> shown{};
  std::array<object, objectCount> objects{};
  int count = 0;
  int lastEvent = -1;
  std::uint8_t encounter = 0;
  int wandered = 0;
  bool warped = false;

  friend class logicTask;
  friend struct taskProbe;
};

}  // namespace classic

#pragma once

#include <optional>

#include "internal/base/bytes.h"
#include "internal/kelmo/encounter.h"
#include "internal/kelmo/location.h"
#include "internal/kelmo/map.h"

namespace kelmo {

struct Scenario;

inline constexpr int walkNormal = 8;
inline constexpr int walkFast = 16;

// The player character's tile-by-tile step. Shared by the play and the player's screens; the screens read
// Pixels, Tile, Stepping and FullTileStep. A walk made by a Scenario refers back to it and must not be
// stepped after that Scenario is gone.
struct Walk {
  Map terrain;
  base::Bytes properties;
  Scenario* scenario = nullptr;
  Point tile;
  Point next;
  int phase = 0;
  int total = 0;
  Direction moving = Still;
  Direction facing = Still;

  // Tries to begin a step at rate pixels a tick (8, 16 or 32).
  bool start(Direction direction, int rate, bool forced);
  // One walking tick; true when the step ended on it.
  bool advance();
  // One tick for a walk without a cadence of its own.
  void Update(Direction direction);

  Point Tile() const { return tile; }
  Direction Facing() const { return facing; }
  bool Stepping() const { return phase != 0; }
  int walked() const { return phase != 0 ? ((phase - 1) * 32) / total : 0; }
  Point Pixels() const;
  Point FullTileStep() const;
  Point Ahead() const;

  // A random battle after a step on foot, when one comes; its two draws use the process's source.
  std::optional<Encounter> EncounterAfterStep(const Scenario& s, int steps) const;
  std::uint16_t battleBackground() const;

 private:
  std::uint8_t attributeAt(Point p) const;
};

}  // namespace kelmo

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

// The player character's tile-by-tile step. The screens read Pixels, Tile, Stepping and FullTileStep. A
// walk reads the map and tile properties it was made on and follows the rules of its owner, the Scenario
// that made it for its field; both must outlive it.
class Walk {
 public:
  Walk(const kelmo::Map& terrain, const base::Bytes& properties, Scenario* owner = nullptr)
      : terrain(&terrain), properties(&properties), scenario(owner) {}
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // Tries to begin a step at rate pixels a tick (8, 16 or 32).
  bool start(Direction direction, int rate, bool forced);
  // One walking tick; true when the step ended on it.
  bool advance();
  // One tick for a walk without a cadence of its own.
  void Update(Direction direction);
  // Stands on tile facing facing, with no step under way.
  void place(Point at, Direction facing);
  void turn(Direction d) { facing = d; }

  Point Tile() const { return tile; }
  Direction Facing() const { return facing; }
  // Where the step under way ends; Tile when standing.
  Point Next() const { return next; }
  bool Stepping() const { return phase != 0; }
  // The phase of the step under way (0 standing, then 1 to stepPhases) and how many it has.
  int stepPhase() const { return phase; }
  int stepPhases() const { return total; }
  bool lastPhase() const { return phase != 0 && phase == total; }
  int walked() const { return phase != 0 ? ((phase - 1) * 32) / total : 0; }
  Point Pixels() const;
  Point FullTileStep() const;
  Point Ahead() const;

  // A random battle after a step on foot, when one comes; its two draws use the process's source.
  std::optional<Encounter> EncounterAfterStep(const Scenario& s, int steps) const;
  std::uint16_t battleBackground() const;

 private:
  std::uint8_t attributeAt(Point p) const;

  const kelmo::Map* terrain;
  const base::Bytes* properties;
  Scenario* scenario;
  Point tile;
  Point next;
  int phase = 0;
  int total = 0;
  Direction moving = Still;
  Direction facing = Still;
};

}  // namespace kelmo

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/kelmo/location.h"
#include "internal/kelmo/map.h"

namespace kelmo {

// The live event record, 22 bytes; a save keeps the first 18.
inline constexpr int liveRecordBytes = 22;
inline constexpr int recX = 0;
inline constexpr int recY = 1;
inline constexpr int recLevel = 2;
inline constexpr int recFacing = 3;
inline constexpr int recStep = 4;
inline constexpr int recDelay = 5;
inline constexpr int recSlide = 6;  // south, west, east, north
inline constexpr int recCommand = 10;
inline constexpr int recLock = 11;
inline constexpr int recSpeed = 12;
inline constexpr int recAnimate = 13;
inline constexpr int recRedraw = 14;
inline constexpr int recPage = 15;
inline constexpr int recActive = 16;
inline constexpr std::uint8_t pageErased = 9;

using liveRecord = std::array<std::uint8_t, liveRecordBytes>;

// The figures of the map the play is on: the map with its tile properties, the events' live records, who
// stands where on each level, and which figures already moved on this tick.
class fieldActors {
 public:
  fieldActors(std::shared_ptr<const Map> terrain, base::Bytes properties, bool clearsBothLevels);
  fieldActors(const fieldActors&) = delete;
  fieldActors& operator=(const fieldActors&) = delete;

  const Map& terrain() const { return *map; }
  const base::Bytes& properties() const { return props; }
  // Outside a map that does not wrap, every edge is closed.
  std::uint8_t attribute(Point p) const;

  // Whether event e has a record the map's data can fill.
  bool fits(const MapEvent& e) const;
  // The record of e from the map's data, on the level of its tile, waiting delay ticks.
  void add(const MapEvent& e, std::uint8_t delay);
  // The saved records of the events that have one, in the save's layout; a shown figure stands again.
  void restore(base::ByteView records);
  // The offsets and records of the events, into the save's tables.
  void store(std::span<std::uint8_t> offsets, std::span<std::uint8_t> records) const;

  bool holds(int slot) const { return slot >= 0 && slot < eventSlots && present[slot]; }
  // The live record of a slot; empty without one.
  std::span<std::uint8_t> record(int slot) {
    if (!holds(slot)) return {};
    return records[slot];
  }
  std::span<const std::uint8_t> record(int slot) const {
    if (!holds(slot)) return {};
    return records[slot];
  }
  const MapEvent& event(int slot) const { return events[slot]; }
  // Ends the motions that scripts gave: every figure's command and lock.
  void releaseCommands();

  // Occupancy of the upper level (0) and the ground level (1): a slot or -1.
  int occupant(int level, Point p) const {
    if (!map->hasTile(p)) return -1;
    return grid[level][index(p)];
  }
  // On the level of the slot's record.
  void occupy(int slot, Point p);
  // A figure stepping onto stairs is held on the upper level too.
  void occupyUpper(int slot, Point p) { grid[0][index(p)] = static_cast<std::int16_t>(slot); }
  void vacate(int slot, Point p);

  // The figures' tick: each figure moves at most once in it.
  void newTick() { moved.fill(false); }
  // False when the figure already had its turn in this tick; marks it.
  bool takeTurn(int slot) {
    if (moved[slot]) return false;
    moved[slot] = true;
    return true;
  }
  void markMoved(int slot) { moved[slot] = true; }

 private:
  int index(Point p) const { return p.X + p.Y * map->Size; }

  std::shared_ptr<const Map> map;
  base::Bytes props;
  std::array<liveRecord, eventSlots> records{};
  std::array<bool, eventSlots> present{};
  std::array<MapEvent, eventSlots> events{};
  std::array<std::vector<std::int16_t>, 2> grid;
  std::array<bool, eventSlots> moved{};
  bool clearsBothLevels = false;

  friend struct scenarioProbe;
};

}  // namespace kelmo

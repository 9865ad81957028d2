#pragma once

#include <array>
#include <cstdint>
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

// What the play keeps of the map it is on: tile properties, the events' live records and who stands where.
struct fieldState {
  Map terrain;
  base::Bytes properties;
  std::array<liveRecord, eventSlots> records{};
  std::array<bool, eventSlots> hasRecord{};
  std::array<MapEvent, eventSlots> events{};
  // Occupancy of the upper level (0) and the ground level (1): a slot or -1 per tile.
  std::array<std::vector<std::int16_t>, 2> grid;
  std::array<bool, eventSlots> processed{};
  bool clearsBothLevels = false;

  std::uint8_t attribute(Point p) const;
  int index(Point p) const { return p.X + p.Y * terrain.Size; }
  int occupant(int level, Point p) const;
  void occupy(int slot, Point p);
  void vacate(int slot, Point p);
};

}  // namespace kelmo

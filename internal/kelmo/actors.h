#pragma once

#include <cstdint>

#include "internal/kelmo/location.h"
#include "internal/kelmo/pictures.h"

namespace kelmo {

// What may hide cells of a figure.
inline constexpr std::uint8_t coveredByOverlay = 1;
inline constexpr std::uint8_t coveredByBridge = 2;
inline constexpr std::uint8_t coveredOutside = 4;

// A drawable figure of the field. Frame may lie past the sheet's 64 frames (a base frame near the end
// plus an animation row): whoever indexes an atlas with it checks the bound.
struct Actor {
  Point Pixels{};
  std::uint16_t Sheet = 0;
  int Frame = 0;
  bool Above = false;
  std::uint8_t cover = 0;
  int EventID = 0;
  bool Walking = false;
  friend bool operator==(const Actor&, const Actor&) = default;
};

struct EventBox {
  Point Pixels{};
  int EventID = 0;
  friend bool operator==(const EventBox&, const EventBox&) = default;
};

// Movement collision results.
inline constexpr int collisionNone = 0;
inline constexpr int collisionBlocked = 1;
inline constexpr int collisionPlayer = 2;

// A figure stands still for this many movement ticks before it wanders.
inline constexpr int moveDelay = 36;

// The frame row of a facing code (south, west, east, north), for figures and vehicles alike.
int facingRow(std::uint8_t code);
// Division rounding toward minus infinity, for pixel positions left of or above the map.
int floorDiv(int a, int b);

}  // namespace kelmo

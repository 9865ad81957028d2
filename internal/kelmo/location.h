#pragma once

#include <cstdint>
#include <string>

namespace kelmo {

struct Point {
  int X = 0;
  int Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(Point o) const { return {X + o.X, Y + o.Y}; }
};

// "(x,y)", the way positions appear in messages.
std::string FormatPoint(Point p);

enum Direction : std::uint8_t { Still = 0, North = 1, East = 2, South = 3, West = 4 };

struct Location {
  int Map = 0;
  Point Tile{};
  Direction Facing = Still;
  friend bool operator==(const Location&, const Location&) = default;
};

// Facings are stored as keypad digits: 8 north, 6 east, 2 south, 4 west, 0 none.
Direction directionFromCode(std::uint8_t code);
std::uint8_t directionCode(Direction d);
// One tile in the direction; (0, 0) for Still or anything else.
Point directionOffset(Direction d);

}  // namespace kelmo

/*
 * Maps directions to the keypad digits of stored facings and to tile steps, with Y growing to the
 * south; directionCode undoes directionFromCode for 2, 4, 6 and 8, while any other code becomes
 * Still and is written back as 0.
 */
#include "internal/kelmo/location.h"

#include <fmt/format.h>

namespace kelmo {

std::string FormatPoint(Point p) { return fmt::format("({},{})", p.X, p.Y); }

Direction directionFromCode(std::uint8_t code) {
  switch (code) {
    case 8:
      return North;
    case 6:
      return East;
    case 2:
      return South;
    case 4:
      return West;
    default:
      return Still;
  }
}

std::uint8_t directionCode(Direction d) {
  switch (d) {
    case North:
      return 8;
    case East:
      return 6;
    case South:
      return 2;
    case West:
      return 4;
    default:
      return 0;
  }
}

Point directionOffset(Direction d) {
  switch (d) {
    case North:
      return {0, -1};
    case East:
      return {1, 0};
    case South:
      return {0, 1};
    case West:
      return {-1, 0};
    default:
      return {0, 0};
  }
}

}  // namespace kelmo

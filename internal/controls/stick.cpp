/*
 * Picks the direction of the more deflected axis, or none while that axis is within 0.5 of the
 * centre.
 */
#include <cmath>

#include "internal/controls/mapping.h"

namespace controls {

PadButtons StickDirections(double x, double y) {
  if (std::fabs(x) > std::fabs(y)) {
    if (x < -0.5) return PadLeft;
    if (x > 0.5) return PadRight;
    return PadButtons{};
  }
  if (y < -0.5) return PadUp;
  if (y > 0.5) return PadDown;
  return PadButtons{};
}

}  // namespace controls

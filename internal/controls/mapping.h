#pragma once

#include <string>

#include "internal/base/result.h"
#include "internal/controls/buttons.h"

namespace controls {

// The button names of one settings file; an empty name keeps the current button.
struct Names {
  std::string Confirm{}, Cancel{}, Menu{}, Shift{}, History{};
};

// The pad button of each pad-assignable action. Shift and History may be 0 (keyboard only);
// Confirm, Cancel and Menu always hold a button.
struct Mapping {
  PadButtons Confirm = PadCross;
  PadButtons Cancel = PadCircle;
  PadButtons Menu = PadTriangle;
  PadButtons Shift = PadR1;
  PadButtons History = PadSquare;

  // The mapping changed by the names of one file. An inherited Shift or History that a newly named
  // button now uses gives way; buttons the file names itself must all differ.
  base::Result<Mapping> With(const Names& names) const;
  Buttons Apply(PadButtons raw) const;

  bool operator==(const Mapping&) const = default;
};

Mapping DefaultMapping();

// At most one direction from an analogue stick (-y is up); ties go to the vertical axis.
PadButtons StickDirections(double x, double y);

}  // namespace controls

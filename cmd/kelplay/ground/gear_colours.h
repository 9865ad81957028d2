#pragma once

#include "internal/base/image.h"

namespace kelplay {

// How both generations' gear comparisons colour a stat change and the worn and barred marks.
inline constexpr base::Color betterColour{96, 255, 96, 255};
inline constexpr base::Color worseColour{255, 112, 112, 255};
inline constexpr base::Color wornColour{112, 208, 255, 255};
inline constexpr base::Color barredColour{160, 160, 160, 255};

}  // namespace kelplay

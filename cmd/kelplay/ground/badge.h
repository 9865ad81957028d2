#pragma once

#include <array>
#include <cstdint>

#include "internal/base/image.h"

namespace kelplay {

class frameSurface;

// A 16×16 one-bit picture: 16 rows, top first, bit 15 the leftmost pixel.
using badgeBits = std::array<std::uint16_t, 16>;

// The set bits replace their pixels with colour, alpha included; the others are left as drawn.
void drawBadge(frameSurface& screen, const badgeBits& badge, int x, int y, base::Color colour);

}  // namespace kelplay

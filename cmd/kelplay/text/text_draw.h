#pragma once

#include <optional>
#include <string_view>

#include "cmd/kelplay/text/font.h"
#include "internal/base/image.h"

namespace kelplay {

// Draws like messageFont's draw with a play session's font, making it on first use (the built-in table,
// bold) when the session has none.
void drawText(std::optional<messageFont>& font, frameSurface& dst, std::string_view line, int x, int y,
              base::Color ink);

}  // namespace kelplay

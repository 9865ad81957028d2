#pragma once

#include <string_view>

namespace kelplay {

class frameSurface;

inline constexpr int debugCellWidth = 6;
inline constexpr int debugLineHeight = 16;

// The game library's debug text: white Latin-1 letters in 6-pixel cells on 16-pixel lines from (x, y), a
// new line at each "\n"; other characters take their cell and draw nothing.
void debugText(frameSurface& screen, std::string_view text, int x, int y);
// Whether debugText draws every character of the text (line breaks aside): no character beyond Latin-1
// and none without a glyph.
bool debugTextDraws(std::string_view text);

}  // namespace kelplay

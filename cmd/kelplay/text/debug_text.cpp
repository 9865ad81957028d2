/*
 * Draws text as single points taken from a fixed glyph table that holds one byte per pixel row.
 * debugTextDraws checks the same table without drawing, so a caller can learn beforehand whether
 * any character would be lost.
 */
#include "cmd/kelplay/text/debug_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "cmd/kelplay/ground/frame.h"
#include "internal/base/utf8.h"

namespace kelplay {

namespace {

const std::uint8_t debugGlyphs[256 * debugLineHeight] = {
#include "cmd/kelplay/text/debug_font_table.inc"
};

bool hasGlyph(char32_t c) {
  if (c >= 256) return false;
  // Both spaces are blank by nature, so the ink test below would wrongly report them as missing.
  if (c == ' ' || c == 0xA0) return true;
  const std::uint8_t* rows = &debugGlyphs[c * debugLineHeight];
  return std::any_of(rows, rows + debugLineHeight, [](std::uint8_t r) { return r != 0; });
}

}  // namespace

bool debugTextDraws(std::string_view text) {
  bool all = true;
  base::ForEachRune(text, [&](char32_t c, size_t, size_t) { all = all && (c == '\n' || hasGlyph(c)); });
  return all;
}

void debugText(frameSurface& screen, std::string_view text, int x, int y) {
  std::vector<SDL_Point> ink;
  int left = x;
  base::ForEachRune(text, [&](char32_t c, size_t, size_t) {
    if (c == '\n') {
      left = x;
      y += debugLineHeight;
      return;
    }
    if (c < 256) {
      const std::uint8_t* rows = &debugGlyphs[c * debugLineHeight];
      for (int r = 0; r < debugLineHeight; r++)
        for (int col = 0; col < debugCellWidth; col++)
          if (rows[r] & (0x80 >> col)) ink.push_back(SDL_Point{left + col, y + r});
    }
    // The advance lies outside the range check, so a character beyond Latin-1 still takes its
    // cell.
    left += debugCellWidth;
  });
  // Text without ink leaves the renderer's draw colour and blend mode untouched.
  if (ink.empty()) return;
  SDL_Renderer* renderer = screen.Renderer();
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderDrawPoints(renderer, ink.data(), static_cast<int>(ink.size()));
}

}  // namespace kelplay

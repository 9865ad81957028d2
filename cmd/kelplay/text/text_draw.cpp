#include "cmd/kelplay/text/text_draw.h"

#include <unordered_map>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/frame.h"
#include "internal/base/utf8.h"

namespace kelplay {

struct drawnGlyphs {
  SDL_Renderer* owner = nullptr;
  std::unordered_map<char32_t, image> images;
};

void messageFont::draw(frameSurface& dst, std::string_view line, int x, int y, base::Color ink) {
  if (!drawn) drawn = std::make_shared<drawnGlyphs>();
  // Images belong to one renderer; a font drawn somewhere new makes them again.
  if (drawn->owner != dst.Renderer()) {
    drawn->images.clear();
    drawn->owner = dst.Renderer();
  }
  const colorScale scale{ink.r / 255.0f, ink.g / 255.0f, ink.b / 255.0f, ink.a / 255.0f};
  base::ForEachRune(line, [&](char32_t c, size_t, size_t) {
    auto it = drawn->images.find(c);
    if (it == drawn->images.end()) {
      // A glyph that cannot be uploaded stays an empty image: it advances but draws nothing.
      base::Result<image> made = image::FromRGBA(dst, glyph(c));
      it = drawn->images.emplace(c, made.has_value() ? std::move(*made) : image()).first;
    }
    dst.DrawImage(it->second, x, y, scale);
    x += fontGlyphOffset(c).width;
  });
}

void drawText(std::optional<messageFont>& font, frameSurface& dst, std::string_view line, int x, int y,
              base::Color ink) {
  if (!font) {
    font.emplace();
    font->bold = true;
  }
  font->draw(dst, line, x, y, ink);
}

}  // namespace kelplay

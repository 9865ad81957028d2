#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/image.h"
#include "internal/base/result.h"

namespace kelplay {

class frameSurface;
struct drawnGlyphs;

// Every glyph table, loaded or built in: 256 half-width glyphs of 16 bytes (one per pixel row, most
// significant bit leftmost, a set bit is ink), then 94×94 full-width glyphs in JIS order of 32 bytes (two
// per pixel row).
inline constexpr int fontHalfwidthSize = 4096;
inline constexpr int fontRowsPerGlyph = 16;
inline constexpr int fontTableSize = fontHalfwidthSize + 94 * 94 * 32;  // 286,848

// The built-in glyph table (the 16-dot Shinonome fonts).
extern const std::array<std::uint8_t, fontTableSize> shinonome;

inline constexpr std::int64_t fontROMSize = 288768;
inline constexpr std::int64_t fontBitmapDataSize = 2048 * 256;

inline const base::Error errFontROMSize = base::Error::New("expected a 288768-byte PC-98 font ROM");
inline const base::Error errFontBitmapHeader =
    base::Error::New("expected a 2048×2048 monochrome PC-98 font bitmap");
inline const base::Error errFontBitmapOffset = base::Error::New("invalid font bitmap data offset");

// A PC-98 font ROM dump; JIS rows 93 and 94, which it lacks, stay as in the built-in table.
base::Result<base::Bytes> decodeFontROM(base::ByteView raw);
// A 2048×2048 one-bit bitmap of the whole character set; every glyph comes from it.
base::Result<base::Bytes> decodeFontBitmap(base::ByteView raw);

struct glyphLocation {
  int offset = 0;  // in any glyph table
  int width = 0;   // 8 or 16 pixels
};

// Where the character's glyph lies, found through its Shift_JIS code; a character without one is "?".
glyphLocation fontGlyphOffset(char32_t c);

// A width × 16 image, opaque white where the glyph has ink and transparent elsewhere. Bold also inks the
// pixel left of each ink pixel, so the glyph never grows wider.
base::RGBAImage glyphImage(base::ByteView raw, int width, bool bold);

// The bitmap font of all text that the player draws itself.
struct messageFont {
  std::unordered_map<char32_t, base::RGBAImage> glyphs;  // made so far, kept for the font's life
  base::Bytes bitmap;                                    // the glyph table; empty means shinonome
  bool bold = false;
  // The glyphs as images of the frame surface they were drawn into, made on first draw; the font must not
  // outlive that surface.
  std::shared_ptr<drawnGlyphs> drawn;

  // The character's glyph image, made on first use.
  const base::RGBAImage& glyph(char32_t c);
  // Pixels taken by one line of UTF-8 text.
  int width(std::string_view line) const;
  // Draws one line (line breaks are not interpreted) with the top left corner of its first glyph at
  // (x, y), the glyphs' white scaled by ink. Defined beside the frame surface (kelplay_app).
  void draw(frameSurface& dst, std::string_view line, int x, int y, base::Color ink);
};

// The same measure as messageFont's width, which depends only on the characters.
int textWidth(std::string_view text);

// The work's font file, if it has one ("FONT.ROM" or a PC-98 font bitmap), as a bold font; none found is
// no font and no error.
base::Result<std::optional<messageFont>> loadGameFont(const base::FileView& data);

}  // namespace kelplay

/*
 * Brings a PC-98 font ROM or bitmap into the one glyph table layout that the built-in font also
 * uses, so the rest of the code need not know the source. A character is turned into Shift_JIS,
 * then into an offset in that table, and the bytes there become an image that messageFont keeps.
 * Widths come from the same look-up, so measuring needs no table.
 */
#include "cmd/kelplay/text/font.h"

#include <algorithm>
#include <string>

#include "internal/base/sjis.h"
#include "internal/base/utf8.h"

namespace kelplay {

namespace {

constexpr glyphLocation questionMark{16 * 0x3F, 8};

// Row and cell count from 0: あ, row 3 cell 1, lies at 4096 + (94 * 3 + 1) * 32 = 13152.
constexpr int fullWidthOffset(int row, int cell) { return fontHalfwidthSize + (94 * row + cell) * 32; }

}  // namespace

base::Result<base::Bytes> decodeFontROM(base::ByteView raw) {
  if (static_cast<std::int64_t>(raw.size()) != fontROMSize) return errFontROMSize;
  base::Bytes table(shinonome.begin(), shinonome.end());
  std::copy_n(raw.begin() + 2048, fontHalfwidthSize, table.begin());
  for (int r = 0; r < 92; ++r) {
    for (int t = 0; t < 94; ++t) {
      // Each ROM row holds 96 cells of 32 bytes, and its cell 0 is unused, hence t + 1.
      const std::uint8_t* cell = raw.data() + 6144 + 3072 * r + 32 * (t + 1);
      std::uint8_t* glyph = table.data() + fullWidthOffset(r, t);
      // The ROM stores the 16 left bytes of a glyph before the 16 right ones; the table wants them
      // in pairs by pixel row.
      for (int y = 0; y < 16; ++y) {
        glyph[2 * y] = cell[y];
        glyph[2 * y + 1] = cell[16 + y];
      }
    }
  }
  return table;
}

base::Result<base::Bytes> decodeFontBitmap(base::ByteView raw) {
  const auto size = static_cast<std::int64_t>(raw.size());
  // The size test must come first, as it guards the header reads after it. Height is compared as
  // signed, so a top-down bitmap (-2048) is refused.
  if (size < 62 || base::U16(raw, 0) != 0x4D42 || base::U32(raw, 14) != 40 ||
      static_cast<std::int32_t>(base::U32(raw, 18)) != 2048 ||
      static_cast<std::int32_t>(base::U32(raw, 22)) != 2048 || base::U16(raw, 26) != 1 ||
      base::U16(raw, 28) != 1 || base::U32(raw, 30) != 0) {
    return errFontBitmapHeader;
  }
  // In 64 bits an offset such as 0xFFFFFFFF cannot wrap round in the sum below.
  const std::int64_t data = base::U32(raw, 10);
  if (data < 62 || data + fontBitmapDataSize > size) return errFontBitmapOffset;
  // Bottom-up rows; a 0 bit is ink whatever the palette says.
  auto pictureByte = [&](int y, int x) -> std::uint8_t {
    return static_cast<std::uint8_t>(~raw[static_cast<size_t>(data + (2047 - y) * 256 + x)]);
  };
  base::Bytes table(fontTableSize);
  for (int c = 0; c < 256; ++c) {
    for (int y = 0; y < 16; ++y) table[16 * c + y] = pictureByte(y, c);
  }
  for (int r = 0; r < 94; ++r) {
    for (int t = 0; t < 94; ++t) {
      std::uint8_t* glyph = table.data() + fullWidthOffset(r, t);
      for (int y = 0; y < 16; ++y) {
        // For あ (r = 3, t = 1) this reads byte columns 8 and 9 from pixel row 16 * 34 = 544.
        glyph[2 * y] = pictureByte(16 * (t + 33) + y, 2 * (r + 1));
        glyph[2 * y + 1] = pictureByte(16 * (t + 33) + y, 2 * (r + 1) + 1);
      }
    }
  }
  return table;
}

glyphLocation fontGlyphOffset(char32_t c) {
  std::optional<std::string> code = base::EncodeShiftJIS(c);
  if (!code) return questionMark;
  if (code->size() == 1) return {16 * static_cast<std::uint8_t>((*code)[0]), 8};
  if (code->size() != 2) return questionMark;
  int s = static_cast<std::uint8_t>((*code)[0]);
  const int s2 = static_cast<std::uint8_t>((*code)[1]);
  // Closes the gap between lead bytes 0x9F and 0xE0, so that 0xE0 becomes 0xA0.
  if (s >= 0xE0) s -= 64;
  int row, cell;
  // A lead byte covers two rows, and trail bytes from 0x9F belong to the second: 0x82A0 gives row
  // 2 * 130 - 257 = 3, cell 1.
  if (s2 >= 0x9F) {
    row = 2 * s - 257;
    cell = s2 - 0x9F;
  } else {
    row = 2 * s - 258;
    // 0x7F is no trail byte, so those past it move down one more: 0x80 is cell 63.
    cell = s2 > 0x7F ? s2 - 0x41 : s2 - 0x40;
  }
  if (row < 0 || row > 93 || cell < 0 || cell > 93) return questionMark;
  return {fullWidthOffset(row, cell), 16};
}

base::RGBAImage glyphImage(base::ByteView raw, int width, bool bold) {
  width = width == 16 ? 16 : 8;
  base::RGBAImage img(width, fontRowsPerGlyph);
  constexpr base::Color ink{255, 255, 255, 255};
  const size_t bits = std::min(raw.size() * 8, static_cast<size_t>(width) * fontRowsPerGlyph);
  for (size_t k = 0; k < bits; ++k) {
    if (!(raw[k / 8] & (0x80 >> (k % 8)))) continue;
    const int x = static_cast<int>(k % width), y = static_cast<int>(k / width);
    img.Set(x, y, ink);
    if (bold && x > 0) img.Set(x - 1, y, ink);
  }
  return img;
}

// The reference stays valid as more glyphs are added, since unordered_map does not move its
// elements. Changes to bitmap or bold do not reach glyphs already made.
const base::RGBAImage& messageFont::glyph(char32_t c) {
  if (auto it = glyphs.find(c); it != glyphs.end()) return it->second;
  const glyphLocation at = fontGlyphOffset(c);
  const base::ByteView table = bitmap.empty() ? base::ByteView(shinonome) : base::ByteView(bitmap);
  // A table of the wrong size gives blank glyphs rather than reading past its end.
  base::ByteView raw;
  if (static_cast<size_t>(at.offset) + 2 * at.width <= table.size()) {
    raw = table.subspan(at.offset, 2 * at.width);
  }
  return glyphs.emplace(c, glyphImage(raw, at.width, bold)).first->second;
}

int messageFont::width(std::string_view line) const { return textWidth(line); }

int textWidth(std::string_view text) {
  int w = 0;
  base::ForEachRune(text, [&](char32_t c, size_t, size_t) { w += fontGlyphOffset(c).width; });
  return w;
}

base::Result<std::optional<messageFont>> loadGameFont(const base::FileView& data) {
  static constexpr std::string_view names[] = {"FONT.ROM",   "font.rom",     "ANEX86.BMP",
                                               "anex86.bmp", "FREECG98.BMP", "freecg98.bmp"};
  for (size_t i = 0; i < std::size(names); ++i) {
    base::Result<base::Bytes> raw = data.ReadFile(names[i]);
    if (!raw) {
      if (base::Is(raw.error(), base::ErrNotExist)) continue;
      return raw.error();
    }
    // The first two names are the ROM's, so this index must follow the order of the list.
    base::Result<base::Bytes> table = i < 2 ? decodeFontROM(*raw) : decodeFontBitmap(*raw);
    if (!table) return base::Wrap(table.error(), names[i]);
    messageFont font;
    font.bitmap = std::move(*table);
    font.bold = true;
    return std::optional<messageFont>(std::move(font));
  }
  return std::optional<messageFont>();
}

}  // namespace kelplay

#include "cmd/kelplay/text/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>

#include "internal/base/utf8.h"

namespace kelplay {
namespace {

// Offset of JIS row and cell, both counted from 1.
int jisOffset(int row, int cell) { return fontHalfwidthSize + (94 * (row - 1) + cell - 1) * 32; }

messageFont fontOf(base::Bytes table, bool bold = false) {
  messageFont f;
  f.bitmap = std::move(table);
  f.bold = bold;
  return f;
}

bool inkAt(messageFont& font, char32_t c, int x, int y) { return font.glyph(c).At(x, y).a == 255; }

bool blank(base::ByteView table, int offset, int size) {
  return std::all_of(table.begin() + offset, table.begin() + offset + size, [](auto b) { return b == 0; });
}

TEST(FontGlyphOffset, FindsGlyphsThroughShiftJIS) {
  struct Case {
    char32_t c;
    int offset, width;
  } cases[] = {
      {U'A', 1040, 8},
      {U'~', 16 * 0x7E, 8},
      {U'\\', 16 * 0x5C, 8},
      {U'¥', 16 * 0x5C, 8},           // JIS X 0201 has the yen sign where ASCII has the backslash
      {U'‾', 16 * 0x7E, 8},           // and the overline where ASCII has the tilde
      {U'−', jisOffset(1, 61), 16},   // the minus sign takes the full-width hyphen-minus, 0x817C
      {U'ｱ', 2832, 8},                // half-width katakana 0xB1
      {U'あ', 13152, 16},             // 0x82A0, trail byte from 0x9F: JIS row 4 cell 2
      {U'ア', jisOffset(5, 2), 16},   // 0x8341, trail byte below 0x7F
      {U'ム', jisOffset(5, 64), 16},  // 0x8380, trail byte past 0x7F
      {U'①', jisOffset(13, 1), 16},   // NEC row 13: in range, blank in the built-in table
      {U'熙', jisOffset(84, 6), 16},  // 0xEAA4, a lead byte from 0xE0
      {U'ⅰ', 1008, 8},                // IBM extension 0xFA40: past row 94
      {U'\uE000', 1008, 8},           // user-defined area 0xF040: past row 94
      {U'😀', 1008, 8},                // no Shift_JIS code
      {base::RuneError, 1008, 8},
  };
  for (const Case& c : cases) {
    glyphLocation at = fontGlyphOffset(c.c);
    EXPECT_EQ(at.offset, c.offset) << static_cast<std::uint32_t>(c.c);
    EXPECT_EQ(at.width, c.width) << static_cast<std::uint32_t>(c.c);
  }
}

TEST(TextWidth, AgreesWithTheFontsWidth) {
  messageFont font;
  messageFont bold = fontOf({}, true);
  const std::string texts[] = {"", "A", "はい", "いいえ", "ｱｲｳ", "HP：12", "😀x", "\xff\x82\xa0\x82", "a\nb"};
  const int widths[] = {0, 8, 32, 48, 24, 48, 16, 32, 24};
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(textWidth(texts[i]), widths[i]) << texts[i];
    EXPECT_EQ(font.width(texts[i]), widths[i]) << texts[i];
    EXPECT_EQ(bold.width(texts[i]), widths[i]) << texts[i];
  }
}

TEST(Shinonome, CoversOnlyTheKeptRanges) {
  const base::ByteView table(shinonome);
  for (int c = 0; c < 256; ++c) {
    const bool kept = (c >= 0x01 && c <= 0x1F) || (c >= 0x21 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF);
    if (!kept) {
      EXPECT_TRUE(blank(table, 16 * c, 16)) << "code " << c;
    }
  }
  for (int c : {0x01, 0x1F, 0x21, 0x41, 0x5C, 0x7E, 0xA1, 0xB1, 0xDF}) {
    EXPECT_FALSE(blank(table, 16 * c, 16)) << "code " << c;
  }
  for (int row = 1; row <= 94; ++row) {
    const bool kept = row <= 8 || (row >= 16 && row <= 84);
    if (!kept) {
      EXPECT_TRUE(blank(table, jisOffset(row, 1), 94 * 32)) << "row " << row;
    }
  }
  // JIS X 0201, not ASCII: 0x5C is the yen sign (a row with a long bar, which a backslash lacks) and 0x7E
  // the overline (ink on the top row only, where a tilde sits in the middle).
  auto inkInRow = [&](int code, int row) { return std::popcount(shinonome[16 * code + row]); };
  int longestBar = 0;
  for (int row = 0; row < 16; ++row) longestBar = std::max(longestBar, inkInRow(0x5C, row));
  EXPECT_GE(longestBar, 5);
  EXPECT_GT(inkInRow(0x7E, 0), 0);
  for (int row = 1; row < 16; ++row) EXPECT_EQ(inkInRow(0x7E, row), 0) << "overline row " << row;
  EXPECT_FALSE(blank(table, jisOffset(4, 2), 32));   // あ
  EXPECT_FALSE(blank(table, jisOffset(16, 1), 32));  // 亜
  EXPECT_FALSE(blank(table, jisOffset(84, 6), 32));  // the last of row 84's six
  EXPECT_TRUE(blank(table, jisOffset(84, 7), 32));
}

TEST(GlyphImage, MapsBitsToPixelsAndThickensToTheLeft) {
  // Row 0 of a full-width glyph: pixels 0 and 15; row 1: pixel 8.
  base::Bytes raw(32);
  raw[0] = 0x80;
  raw[1] = 0x01;
  raw[3] = 0x80;
  for (bool bold : {false, true}) {
    base::RGBAImage img = glyphImage(raw, 16, bold);
    ASSERT_EQ(img.width, 16);
    ASSERT_EQ(img.height, 16);
    EXPECT_EQ(img.At(0, 0), (base::Color{255, 255, 255, 255}));
    EXPECT_EQ(img.At(15, 0).a, 255);
    EXPECT_EQ(img.At(14, 0).a, bold ? 255 : 0);
    EXPECT_EQ(img.At(8, 1).a, 255);
    EXPECT_EQ(img.At(7, 1).a, bold ? 255 : 0);
    EXPECT_EQ(img.At(6, 1), (base::Color{0, 0, 0, 0}));
    EXPECT_EQ(img.At(1, 0).a, 0);  // bold grows to the left only
    int inked = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) inked += img.At(x, y).a == 255;
    EXPECT_EQ(inked, bold ? 5 : 3);
  }
  // Half-width: bit k is pixel (k mod 8, k div 8).
  base::Bytes half(16);
  half[15] = 0x01;
  base::RGBAImage img = glyphImage(half, 8, true);
  ASSERT_EQ(img.width, 8);
  EXPECT_EQ(img.At(7, 15).a, 255);
  EXPECT_EQ(img.At(6, 15).a, 255);
  // Short input is read only as far as it goes.
  EXPECT_EQ(glyphImage(base::ByteView(half).first(3), 16, false).width, 16);
}

TEST(MessageFont, CachesGlyphsAndSurvivesABadTable) {
  messageFont font;
  const base::RGBAImage& a = font.glyph(U'A');
  EXPECT_EQ(&a, &font.glyph(U'A'));
  EXPECT_EQ(font.glyphs.size(), 1u);
  EXPECT_EQ(font.glyph(U'😀').width, 8);
  EXPECT_EQ(font.glyph(U'あ').width, 16);

  messageFont shortTable = fontOf(base::Bytes(100, 0xFF));
  const base::RGBAImage& g = shortTable.glyph(U'あ');
  EXPECT_EQ(g.width, 16);
  EXPECT_TRUE(std::all_of(g.pixels.begin(), g.pixels.end(), [](auto b) { return b == 0; }));
  EXPECT_EQ(shortTable.glyph(U'\x01').At(0, 0).a, 255);  // inside the short table
}

// A font ROM with a pattern only where the test looks.
base::Bytes fontROM() {
  base::Bytes rom(fontROMSize);
  rom[2048 + 16 * 'A' + 2] = 0x81;  // half-width "A", pixel row 2
  // JIS row 4 (r = 3): cell 0 is unused, cell 2 is "あ".
  const size_t row = 6144 + 3072 * 3;
  std::fill_n(rom.begin() + row, 32, 0xFF);
  rom[row + 32 * 2 + 5] = 0x80;       // left half of pixel row 5
  rom[row + 32 * 2 + 16 + 9] = 0x01;  // right half of pixel row 9
  return rom;
}

TEST(DecodeFontROM, InterleavesCellHalvesAndKeepsTheLastRowsBuiltIn) {
  base::Result<base::Bytes> table = decodeFontROM(fontROM());
  ASSERT_TRUE(table.has_value()) << table.error().Message();
  ASSERT_EQ(table->size(), static_cast<size_t>(fontTableSize));
  messageFont font = fontOf(*table);
  EXPECT_TRUE(inkAt(font, U'A', 0, 2));
  EXPECT_TRUE(inkAt(font, U'A', 7, 2));
  EXPECT_FALSE(inkAt(font, U'A', 3, 7));  // the built-in "A" is gone
  EXPECT_TRUE(inkAt(font, U'あ', 0, 5));
  EXPECT_TRUE(inkAt(font, U'あ', 15, 9));
  EXPECT_FALSE(inkAt(font, U'あ', 0, 9));
  EXPECT_TRUE(blank(*table, jisOffset(4, 1), 32));  // ぁ, from cell 1, not the unused cell 0
  EXPECT_TRUE(blank(*table, jisOffset(16, 1), 32));
  EXPECT_TRUE(
      std::equal(table->begin() + jisOffset(93, 1), table->end(), shinonome.begin() + jisOffset(93, 1)));
}

TEST(DecodeFontROM, WantsTheExactSize) {
  for (size_t size : {size_t{0}, size_t(fontROMSize - 1), size_t(fontROMSize + 1)}) {
    base::Result<base::Bytes> table = decodeFontROM(base::Bytes(size));
    ASSERT_FALSE(table.has_value()) << size;
    EXPECT_TRUE(base::Is(table.error(), errFontROMSize));
  }
}

void put32(base::Bytes& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 2048×2048 one-bit BMP without ink (all bits 1), its pixel data at dataOffset.
base::Bytes fontBitmap(std::uint32_t dataOffset = 62) {
  base::Bytes bmp(dataOffset + fontBitmapDataSize, 0xFF);
  std::fill_n(bmp.begin(), std::min<size_t>(62, bmp.size()), 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(bmp, 10, dataOffset);
  put32(bmp, 14, 40);
  put32(bmp, 18, 2048);
  put32(bmp, 22, 2048);
  bmp[26] = 1;
  bmp[28] = 1;
  return bmp;
}

void inkPixel(base::Bytes& bmp, std::uint32_t dataOffset, int x, int y) {
  bmp[dataOffset + (2047 - y) * 256 + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
}

TEST(DecodeFontBitmap, ReadsGlyphsBottomUpWithZeroAsInk) {
  const std::uint32_t data = 100;
  base::Bytes bmp = fontBitmap(data);
  inkPixel(bmp, data, 8 * 'A' + 3, 5);
  inkPixel(bmp, data, 16 * 4 + 10, 16 * 0x22 + 7);   // あ: x from JIS row 4, y from second byte 0x22
  inkPixel(bmp, data, 16 * 94 + 15, 16 * 126 + 15);  // JIS row 94 cell 94, bottom-right pixel
  base::Result<base::Bytes> table = decodeFontBitmap(bmp);
  ASSERT_TRUE(table.has_value()) << table.error().Message();
  ASSERT_EQ(table->size(), static_cast<size_t>(fontTableSize));
  messageFont font = fontOf(*table);
  EXPECT_TRUE(inkAt(font, U'A', 3, 5));
  EXPECT_TRUE(inkAt(font, U'あ', 10, 7));
  EXPECT_EQ((*table)[jisOffset(94, 94) + 31], 0x01);
  size_t inked = std::count_if(table->begin(), table->end(), [](auto b) { return b != 0; });
  EXPECT_EQ(inked, 3u);  // nothing of the built-in table remains
}

TEST(DecodeFontBitmap, RefusesBadHeadersAndOffsets) {
  struct Case {
    const char* name;
    base::Bytes bmp;
    const base::Error& want;
  };
  auto with = [](size_t at, std::uint32_t v, int bytes = 4) {
    base::Bytes b = fontBitmap();
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  base::Bytes tooShort = fontBitmap();
  tooShort.resize(61);
  base::Bytes lastByteShort = fontBitmap();
  lastByteShort.pop_back();
  const Case cases[] = {
      {"61 bytes", tooShort, errFontBitmapHeader},
      {"magic", with(0, 0x4D43, 2), errFontBitmapHeader},
      {"header size", with(14, 12), errFontBitmapHeader},
      {"width", with(18, 2047), errFontBitmapHeader},
      {"top-down", with(22, static_cast<std::uint32_t>(-2048)), errFontBitmapHeader},
      {"planes", with(26, 2, 2), errFontBitmapHeader},
      {"bits per pixel", with(28, 4, 2), errFontBitmapHeader},
      {"compression", with(30, 1), errFontBitmapHeader},
      {"offset 61", with(10, 61), errFontBitmapOffset},
      {"offset 0", with(10, 0), errFontBitmapOffset},
      {"offset 63", with(10, 63), errFontBitmapOffset},
      {"offset past the end", with(10, 0xFFFFFFFF), errFontBitmapOffset},
      {"data one byte short", lastByteShort, errFontBitmapOffset},
      {"header only",
       [] {
         base::Bytes b = fontBitmap();
         b.resize(62);
         return b;
       }(),
       errFontBitmapOffset},
  };
  for (const Case& c : cases) {
    base::Result<base::Bytes> table = decodeFontBitmap(c.bmp);
    ASSERT_FALSE(table.has_value()) << c.name;
    EXPECT_TRUE(base::Is(table.error(), c.want)) << c.name << ": " << table.error().Message();
  }
  EXPECT_TRUE(decodeFontBitmap(fontBitmap(62)).has_value());
  base::Bytes padded = fontBitmap(62);
  padded.resize(padded.size() + 1, 0xFF);
  EXPECT_TRUE(decodeFontBitmap(padded).has_value());
}

// A view whose every read fails with an error that is not "does not exist".
class brokenView final : public base::FileView {
 public:
  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    return base::PathError("open", name, failure);
  }
  base::Result<base::FileInfo> Stat(std::string_view) const override { return failure; }
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view) const override { return failure; }
  const base::Error failure = base::Error::New("input/output error");
};

TEST(LoadGameFont, TriesTheNamesInOrder) {
  base::Bytes rom = fontROM();
  base::Bytes bmp = fontBitmap();
  inkPixel(bmp, 62, 8 * 'A', 0);
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, base::Bytes>> files;
    bool font;
    int inkRow;  // the row of "A" column 0 that has ink
  } cases[] = {
      {"nothing", {}, false, 0},
      {"ROM before bitmap", {{"ANEX86.BMP", bmp}, {"FONT.ROM", rom}}, true, 2},
      {"lower-case ROM", {{"font.rom", rom}, {"freecg98.bmp", bmp}}, true, 2},
      {"ANEX86 before FREECG98", {{"FREECG98.BMP", rom}, {"anex86.bmp", bmp}}, true, 0},
      {"only freecg98.bmp", {{"freecg98.bmp", bmp}}, true, 0},
      {"other names", {{"Font.Rom", rom}, {"DAT/FONT.ROM", rom}}, false, 0},
  };
  for (const auto& c : cases) {
    base::MemoryView view;
    for (const auto& [name, bytes] : c.files) view.Add(name, bytes);
    base::Result<std::optional<messageFont>> font = loadGameFont(view);
    ASSERT_TRUE(font.has_value()) << c.name << ": " << font.error().Message();
    ASSERT_EQ(font->has_value(), c.font) << c.name;
    if (!c.font) continue;
    messageFont& f = **font;
    EXPECT_TRUE(f.bold) << c.name;
    EXPECT_EQ(f.bitmap.size(), static_cast<size_t>(fontTableSize)) << c.name;
    EXPECT_TRUE(f.glyph(U'A').At(0, c.inkRow).a == 255) << c.name;
  }
}

TEST(LoadGameFont, ReportsTheFileThatFailed) {
  base::Bytes badROM(fontROMSize + 1);
  base::Bytes badOffset = fontBitmap();
  put32(badOffset, 10, 61);
  struct Case {
    const char* file;
    base::Bytes bytes;
    const char* message;
  } cases[] = {
      {"FONT.ROM", badROM, "FONT.ROM: expected a 288768-byte PC-98 font ROM"},
      {"font.rom", base::Bytes(10), "font.rom: expected a 288768-byte PC-98 font ROM"},
      {"ANEX86.BMP", base::Bytes(10), "ANEX86.BMP: expected a 2048×2048 monochrome PC-98 font bitmap"},
      {"freecg98.bmp", badOffset, "freecg98.bmp: invalid font bitmap data offset"},
  };
  for (const auto& c : cases) {
    base::MemoryView view;
    view.Add(c.file, c.bytes);
    base::Result<std::optional<messageFont>> font = loadGameFont(view);
    ASSERT_FALSE(font.has_value()) << c.file;
    EXPECT_EQ(font.error().Message(), c.message);
  }
  // A bad ROM ends the search even when a good bitmap follows.
  base::MemoryView both;
  both.Add("FONT.ROM", badROM);
  both.Add("ANEX86.BMP", fontBitmap());
  EXPECT_FALSE(loadGameFont(both).has_value());

  brokenView broken;
  base::Result<std::optional<messageFont>> font = loadGameFont(broken);
  ASSERT_FALSE(font.has_value());
  EXPECT_EQ(font.error().Message(), "open FONT.ROM: input/output error");
  EXPECT_TRUE(base::Is(font.error(), broken.failure));
}

}  // namespace
}  // namespace kelplay

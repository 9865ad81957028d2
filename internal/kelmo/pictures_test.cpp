/*
 * Checks picture decoding, atlas building, palette modes, fades and the player's sprite against
 * small inputs made in memory. The loader tests put files into a MemoryView under the names the
 * loaders build, then look at single pixels or exact error messages. Pixels at the corners and in
 * the last cell are preferred, since a wrong stride, bit order or cell offset shows there first.
 * Palette and fade expectations are worked out by hand, including their integer truncation.
 */
#include "internal/kelmo/pictures.h"

#include <gtest/gtest.h>

#include "internal/kelmo/scenario.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/screen_effects.h"
#include "internal/testkit/kelmo_pictures.h"

namespace kelmo {
namespace {

using testkit::KelmoCell;
using testkit::KelmoCells;
using testkit::KelmoPicture;

TEST(Planar, BitOrderAndPalette) {
  // 16 x 1 pixels: planes 0 and 3 set the leftmost bit of their first byte.
  base::Bytes bytes(48 + 4 * 2, 0);
  bytes[0] = 0x3F;  // only the low four bits count
  bytes[1] = 0x10;
  bytes[2] = 0x07;
  bytes[48 + 0] = 0x80;          // plane 0
  bytes[48 + 3 * 2] = 0x80;      // plane 3
  bytes[48 + 2 * 2 + 1] = 0x01;  // plane 2, pixel 15
  auto img = decodePlanar(bytes, 16, 1);
  ASSERT_TRUE(img.has_value()) << img.error().Message();
  // Planes 0 and 3 contribute 1 + 8.
  EXPECT_EQ(img->At(0, 0), 9);
  EXPECT_EQ(img->At(1, 0), 0);
  // The lowest bit of a plane's second byte is pixel 15, and plane 2 alone is worth 4.
  EXPECT_EQ(img->At(15, 0), 4);
  // The low four bits are 15, 0 and 7, each times 17.
  EXPECT_EQ(img->palette[0], (base::Color{255, 0, 119, 255}));

  auto wrong = decodePlanar(base::ByteView(bytes).first(bytes.size() - 1), 16, 1);
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().Message(), "image has 55 bytes, expected 56");
}

TEST(Planar, ScreensNameTheirFile) {
  KelmoPicture pic;
  pic.pixels.assign(640 * 400, 0);
  // The first and last pixels together fix both the plane offsets and the row length.
  pic.pixels[0] = 5;
  pic.pixels[640 * 399 + 639] = 15;
  base::Bytes good = pic.Bytes();
  ASSERT_EQ(good.size(), 128048u);
  base::MemoryView work;
  work.Add("DAT_RPG/TITLE.DAT", good);
  // One byte short, so that the decoding error must carry the file's name.
  work.Add("EBD_PCT/PCT001.EBD", base::Bytes(good.begin(), good.end() - 1));
  work.Add("EBD_PCT/PCT012.EBD", good);

  auto title = LoadTitle(work);
  ASSERT_TRUE(title.has_value());
  EXPECT_EQ(title->width, 640);
  EXPECT_EQ(title->At(0, 0), 5);
  EXPECT_EQ(title->At(639, 399), 15);
  auto bad = LoadEventPicture(work, 1);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Message(), "EBD_PCT/PCT001.EBD: image has 128047 bytes, expected 128048");
  EXPECT_TRUE(LoadEventPicture(work, 12).has_value());
  auto missing = LoadEventPicture(work, 2);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));
  // A missing file's message is the view's own, without a second prefix.
  EXPECT_EQ(missing.error().Message(), work.ReadFile("EBD_PCT/PCT002.EBD").error().Message());
}

TEST(Atlases, Lengths) {
  base::MemoryView work;
  // One byte short here and one byte long below: both sides of the exact length are refused.
  work.Add("ECD_MCP/MCP003.ECD", base::Bytes(102447));
  work.Add("ECD_CHR/CHR004.ECD", base::Bytes(41009));
  std::vector<base::Color> palette(16);
  auto tiles = LoadTileAtlas(work, 3);
  ASSERT_FALSE(tiles.has_value());
  EXPECT_EQ(tiles.error().Message(), "ECD_MCP/MCP003.ECD: invalid tile atlas length 102447");
  auto sheet = LoadCharacterAtlas(work, 4, palette);
  ASSERT_FALSE(sheet.has_value());
  EXPECT_EQ(sheet.error().Message(), "ECD_CHR/CHR004.ECD: invalid character atlas length 41009");
  EXPECT_TRUE(base::Is(LoadTileAtlas(work, 5).error(), base::ErrNotExist));
  EXPECT_TRUE(base::Is(LoadCharacterAtlas(work, 5, palette).error(), base::ErrNotExist));
  // CHR004 also has a wrong length, so this message shows that the palette is checked before the
  // file's size.
  auto shortPalette = LoadCharacterAtlas(work, 4, std::vector<base::Color>(15));
  ASSERT_FALSE(shortPalette.has_value());
  EXPECT_EQ(shortPalette.error().Message(), "ECD_CHR/CHR004.ECD: palette must hold 16 colours, has 15");
}

TEST(Atlases, TilesAndComposedEdges) {
  KelmoCells file;
  file.cells.resize(160);
  // Tiles 0 and 1 with a colour per quarter: tile t, quarter q has colour 1 + 4t + q.
  for (int t = 0; t < 2; t++) {
    // Tile 1's lower right quarter is 1 + 4 + 3 = 8, and no two of the eight quarters share a
    // colour, so a swapped quarter is noticed.
    for (int q = 0; q < 4; q++) file.cells[t].Fill((q & 1) * 16, (q >> 1) * 16, 16, 16, 1 + 4 * t + q, false);
  }
  // The last tile of the file, which lands in column 15 of row 9.
  file.cells[159].Fill(0, 0, 32, 32, 12, false);
  file.cells[17].Fill(31, 31, 1, 1, 3, false);
  base::MemoryView work;
  work.Add("ECD_MCP/MCP001.ECD", file.Bytes());
  auto atlas = LoadTileAtlas(work, 1);
  ASSERT_TRUE(atlas.has_value()) << atlas.error().Message();
  EXPECT_EQ(atlas->width, 512);
  EXPECT_EQ(atlas->height, 480);
  EXPECT_EQ(atlas->At(15 * 32, 9 * 32), 12);  // tile 159
  EXPECT_EQ(atlas->At(32 + 31, 32 + 31), 3);  // tile 17's last pixel
  EXPECT_EQ(atlas->At(0, 10 * 32), 0);        // place 160 stays blank
  // Tile 192 is codes 0 1 7 7: tile 0's upper quarters above tile 1's lower right quarter twice.
  Rect r = TileRect(192);
  EXPECT_EQ(atlas->At(r.Min.X, r.Min.Y), 1);
  EXPECT_EQ(atlas->At(r.Min.X + 16, r.Min.Y), 2);
  EXPECT_EQ(atlas->At(r.Min.X, r.Min.Y + 16), 8);
  EXPECT_EQ(atlas->At(r.Min.X + 31, r.Min.Y + 31), 8);
  // Tile 236 is codes 15 14 13 12: tile 3's quarters, which are blank here.
  Rect last = TileRect(236);
  EXPECT_EQ(atlas->At(last.Min.X, last.Min.Y), 0);
  // Tile 210 is codes 4 1 10 7.
  Rect mid = TileRect(210);
  // Code 4 is tile 1's first quarter, colour 5, and code 1 is tile 0's second, colour 2. Code 10
  // falls in blank tile 2, and code 7 is colour 8.
  EXPECT_EQ(atlas->At(mid.Min.X + 1, mid.Min.Y + 1), 5);
  EXPECT_EQ(atlas->At(mid.Min.X + 17, mid.Min.Y + 1), 2);
  EXPECT_EQ(atlas->At(mid.Min.X + 1, mid.Min.Y + 17), 0);
  EXPECT_EQ(atlas->At(mid.Min.X + 17, mid.Min.Y + 17), 8);
}

TEST(Atlases, SpritesTakeTheGivenPaletteAndTheirMask) {
  KelmoCells file;
  file.count = 64;
  file.cells.resize(64);
  // Three neighbouring pixels separate mask from colour: 9 inside the mask, 9 outside it, and
  // colour 0 inside it. Only the second may be transparent.
  file.cells[0].Fill(0, 0, 1, 1, 9, true);
  file.cells[0].Fill(1, 0, 1, 1, 9, false);
  file.cells[0].Fill(2, 0, 1, 1, 0, true);
  file.cells[63].Fill(31, 31, 1, 1, 15, true);
  base::MemoryView work;
  work.Add("ECD_CHR/CHR002.ECD", file.Bytes());
  std::vector<base::Color> palette(16);
  for (int i = 0; i < 16; i++) palette[i] = base::Color{static_cast<std::uint8_t>(i * 10), 1, 2, 255};
  auto sheet = LoadCharacterAtlas(work, 2, palette);
  ASSERT_TRUE(sheet.has_value()) << sheet.error().Message();
  EXPECT_EQ(sheet->width, 512);
  EXPECT_EQ(sheet->height, 128);
  EXPECT_EQ(sheet->At(0, 0), palette[9]);
  EXPECT_EQ(sheet->At(1, 0).a, 0);
  EXPECT_EQ(sheet->At(2, 0), palette[0]);
  // Frame 63's last pixel is the last of the whole sheet.
  EXPECT_EQ(sheet->At(511, 127), palette[15]);
  EXPECT_EQ(TileRect(63), (Rect{{480, 96}, {512, 128}}));
}

TEST(Palettes, Modes) {
  struct Case {
    // The mode as ScenePalette counts it, one above the number paletteTransform takes.
    int mode;
    rgb4 in, want;
  } cases[] = {
      {1, {14, 0, 0}, {15, 4, 4}},    {2, {3, 9, 15}, {0, 5, 11}},      {3, {6, 9, 3}, {9, 1, 0}},
      {4, {15, 15, 15}, {15, 15, 8}}, {4, {3, 6, 9}, {9, 11, 2}},       {5, {12, 6, 9}, {4, 9, 2}},
      {6, {12, 6, 9}, {4, 9, 12}},    {7, {12, 6, 9}, {5, 0, 9}},       {8, {12, 6, 9}, {12, 0, 12}},
      {9, {12, 6, 9}, {12, 12, 12}},  {10, {15, 15, 15}, {15, 14, 13}}, {10, {0, 0, 0}, {4, 3, 0}},
      {11, {3, 6, 9}, {11, 7, 9}},    {12, {3, 6, 9}, {0, 2, 7}},
  };
  for (auto c : cases) {
    EXPECT_EQ(paletteTransform(c.mode - 1, c.in), c.want) << "mode " << c.mode;
  }
  std::vector<base::Color> palette{{255, 0, 119, 255}, {17, 34, 51, 255}};
  for (int mode : {0, 13, 200}) EXPECT_EQ(ScenePalette(palette, mode), palette) << mode;
  // Mode 2 takes 4 from each channel: 15, 0, 7 become 11, 0, 3, or 187, 0, 51 in eight bits. The
  // second colour, 1, 2, 3, stops at 0.
  EXPECT_EQ(ScenePalette(palette, 2), (std::vector<base::Color>{{187, 0, 51, 255}, {0, 0, 0, 255}}));
}

TEST(Palettes, TintOfTheScene) {
  auto s = NewScenario(Location{});
  s->Palette = 5;
  EXPECT_EQ(s->Tint(), (Tint{0, 5, 0}));
  screenEffects fx;
  fx.startTint(2, 1);
  // A transition that has just started shows its old mode alone, whatever mode is passed in.
  EXPECT_EQ(fx.Tint(5), (Tint{0, 2, 0}));
  for (int i = 0; i < 4; i++) fx.stepTint();
  // After four steps it is four eighths of the way from mode 2 to the mode passed in.
  EXPECT_EQ(fx.Tint(5), (Tint{2, 5, 4}));

  std::vector<base::Color> palette{{255, 255, 255, 255}, {85, 0, 34, 255}};
  // Halfway from normal to dark, truncated toward normal: 15 → 13 (11 dark), 5 → 3 (1 dark), 2 → 1 (0).
  EXPECT_EQ((Tint{0, 2, 4}.Apply(palette)),
            (std::vector<base::Color>{{221, 221, 221, 255}, {51, 0, 17, 255}}));
  EXPECT_EQ((Tint{0, 2, 0}.Apply(palette)), ScenePalette(palette, 2));
  // Upwards too: dark to normal by 1/8 of the way truncates toward dark.
  EXPECT_EQ((Tint{2, 0, 1}.Apply(palette))[0], (base::Color{187, 187, 187, 255}));
}

TEST(Fades, Sequences) {
  screenEffects fx;
  double brightness = -1;
  // The first value goes to brightness at once and the rest wait in the queue. The value 100 is
  // held for two frames, so one 1.0 remains, then 16 values twice and the target once: 1 + 32 + 1
  // = 34.
  EXPECT_TRUE(fx.fade(100, 0, 2, brightness));
  EXPECT_EQ(brightness, 1.0);
  std::vector<double> want;
  want.push_back(1.0);
  for (int v = 94; v >= 4; v -= 6) {
    want.push_back(v / 100.0);
    want.push_back(v / 100.0);
  }
  want.push_back(0.0);
  EXPECT_EQ(fx.brightnessSteps(), want);
  EXPECT_EQ(fx.brightnessSteps().size(), 34u);

  EXPECT_TRUE(fx.fade(0, 12, 1, brightness));
  EXPECT_EQ(brightness, 0.0);
  EXPECT_EQ(fx.brightnessSteps(), (std::vector<double>{0.06, 0.12}));
  EXPECT_TRUE(fx.fade(0, 10, 1, brightness));
  // Steps of 6 would go from 6 to 12, so the fade ends on its exact target, 10, instead.
  EXPECT_EQ(fx.brightnessSteps(), (std::vector<double>{0.06, 0.10}));

  // A queued value shows whether a fade without steps disturbs the queue: it returns false, sets
  // brightness to its target and leaves 0.5 waiting.
  fx.startFlash({0.5});
  EXPECT_FALSE(fx.fade(100, 0, 0, brightness));
  EXPECT_EQ(brightness, 0.0);
  EXPECT_EQ(fx.brightnessSteps(), std::vector<double>{0.5});
  // Equal ends have no steps either, even with a positive speed.
  EXPECT_FALSE(fx.fade(40, 40, 3, brightness));
  EXPECT_EQ(brightness, 0.4);
}

TEST(Sprites, ThePlayersSprite) {
  auto s = NewScenario(Location{});
  // Without a save image there are no records, so the sprite is the default one.
  EXPECT_EQ(s->PlayerSprite(), (CharacterSprite{0, 0}));
  inside(*s).saved.assign(saveBytes, 0);
  base::PutU16(inside(*s).memberRecord(0), recordSheet, 7);
  inside(*s).memberRecord(0)[recordFrame] = 3;
  base::PutU16(inside(*s).memberRecord(4), recordSheet, 9);
  inside(*s).memberRecord(4)[recordFrame] = 5;
  EXPECT_EQ(s->PlayerSprite(), (CharacterSprite{7, 3}));
  // The first entry of Party leads, not the lowest member number.
  s->Party = {4, 0};
  EXPECT_EQ(s->PlayerSprite(), (CharacterSprite{9, 5}));
  // Member 12 has no record, so member 0's sprite is used.
  s->Party = {12};
  EXPECT_EQ(s->PlayerSprite(), (CharacterSprite{7, 3}));
}

}  // namespace
}  // namespace kelmo

/*
 * Checks the loaders against a complete work built in memory. A typical test changes a few bytes
 * or one file of that work, loads it through a view and compares pixels, table entries or the
 * exact error message. The values are chosen at the edges: first and last bytes, the highest valid
 * number and the first invalid one. Only the FIFO test needs a real folder on disk.
 */
#include "internal/classic/work_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <functional>
#include <map>

#include "internal/testkit/classic_work.h"
#include "internal/testkit/testkit.h"

namespace classic {
namespace {

using Files = std::map<std::string, base::Bytes>;

// Each of the five is taken away in turn from an otherwise whole work, so every name is shown to
// matter by itself.
TEST(Detect, NeedsTheFiveFilesAsRegularFiles) {
  testkit::ClassicWork work;
  EXPECT_TRUE(Detect(*work.View()));
  for (const char* name : {"MAPPATN.DAT", "MAPCHIP.DAT", "MAP00.DAT", "IVENT00.DAT", "PLAYER.DAT"}) {
    // A fresh copy each round, so that a single file is missing at a time.
    Files files = work.Files();
    files.erase(name);
    EXPECT_FALSE(Detect(*testkit::ClassicFilesView(files))) << "missing " << name;
    auto asFolder = testkit::ClassicFilesView(files);
    // The name now exists but is a folder, which tells the check for a regular file from the check
    // for existence.
    asFolder->AddDir(name);
    EXPECT_FALSE(Detect(*asFolder)) << name << " as a folder";
  }
}

#ifndef _WIN32  // Windows has no FIFOs
// Detect only asks for the file's kind. Opening a FIFO for reading could block with no writer at
// the other end.
TEST(Detect, RefusesAnIrregularFileOnDisk) {
  testkit::TempDir dir;
  testkit::ClassicWork work;
  Files files = work.Files();
  files.erase("MAP00.DAT");
  testkit::WriteClassicFiles(dir.path(), files);
  // Takes the place of the map file left out above, so the folder has all five names.
  ASSERT_EQ(mkfifo(dir.Path("MAP00.DAT").c_str(), 0600), 0);
  EXPECT_FALSE(Detect(*base::NewDirView(dir.path())));
}
#endif

TEST(Planar, PlaneBitsAndPixelOrder) {
  // A 16x2 picture: each plane is 4 bytes, two per row, the leftmost pixel in the top bit.
  base::Bytes raw(16, 0);
  // The offsets are plane * 4 + row * 2 + byte, so 4 + 1 is the second byte of plane 1's first
  // row.
  raw[0] = 0x80;      // plane 0, row 0, pixel 0
  raw[12] = 0x80;     // plane 3, row 0, pixel 0
  raw[4 + 1] = 0x01;  // plane 1, row 0, pixel 15
  raw[8 + 3] = 0x40;  // plane 2, row 1, pixel 9
  raw[0 + 2] = 0xFF;  // plane 0, row 1, pixels 0 to 7
  std::vector<base::Color> palette(16, base::Color{1, 2, 3, 255});
  Picture pic = planar(raw, 16, 2, palette);
  ASSERT_EQ(pic.width, 16);
  ASSERT_EQ(pic.height, 2);
  EXPECT_EQ(pic.palette, palette);
  // Pixel (0, 0) is set in planes 0 and 3 and reads 1 + 8 = 9. Pixels 1, 8 and 14 beside the set
  // ones must stay 0, which would catch a reversed bit order.
  struct Case {
    int x, y, index;
  } cases[] = {{0, 0, 9}, {1, 0, 0}, {15, 0, 2}, {9, 1, 4}, {0, 1, 1}, {7, 1, 1}, {8, 1, 0}, {14, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(pic.At(c.x, c.y), c.index) << c.x << "," << c.y;
}

TEST(LoadPalette, KeepsTheLowFourBits) {
  auto view = std::make_shared<base::MemoryView>();
  testkit::LE raw;
  // The first colour: 0x0F gives 255, 0xF3 loses its high bits and gives 3 * 17 = 51, and 0x10
  // gives 0.
  raw.U8(0x0F).U8(0xF3).U8(0x10);
  // The other 15 colours of three bytes each, all with level 1, which becomes 17.
  raw.Fill(45, 0x01);
  view->Add("PALET.DAT", raw.bytes());
  auto palette = LoadPalette(*view, "PALET.DAT");
  ASSERT_TRUE(palette.has_value()) << palette.error().Message();
  ASSERT_EQ(palette->size(), 16u);
  EXPECT_EQ((*palette)[0], (base::Color{255, 51, 0, 255}));
  EXPECT_EQ((*palette)[15], (base::Color{17, 17, 17, 255}));
}

// Most lengths are off by a single byte, above or below, so a check for a minimum size alone would
// not pass.
TEST(FixedSizeFiles, WrongLengthsNameTheFileAndBothLengths) {
  testkit::ClassicWork work;
  struct Case {
    const char* file;
    size_t length;
    // The loaders return different result types; each is reduced to its error so that one table
    // can hold them all.
    std::function<base::Status(const base::FileView&)> load;
    const char* message;
  } cases[] = {
      {"PALET.DAT", 47,
       [](const base::FileView& v) { return base::Status(LoadPalette(v, "PALET.DAT").error()); },
       "PALET.DAT: invalid length 47, want 48"},
      {"PALET2.DAT", 49,
       [](const base::FileView& v) { return base::Status(LoadPalette(v, "PALET2.DAT").error()); },
       "PALET2.DAT: invalid length 49, want 48"},
      {"OPNTITLE.DAT", 127999, [](const base::FileView& v) { return base::Status(LoadTitle(v).error()); },
       "OPNTITLE.DAT: invalid length 127999, want 128000"},
      {"OPNTITLE.RGB", 0, [](const base::FileView& v) { return base::Status(LoadTitle(v).error()); },
       "OPNTITLE.RGB: invalid length 0, want 48"},
      {"MAPCHIP.DAT", 65537, [](const base::FileView& v) { return base::Status(LoadTiles(v, {}).error()); },
       "MAPCHIP.DAT: invalid length 65537, want 65536"},
      {"MAPPATN.DAT", 2367, [](const base::FileView& v) { return base::Status(LoadTiles(v, {}).error()); },
       "MAPPATN.DAT: invalid length 2367, want 2368"},
      {"MAP03.DAT", 15359, [](const base::FileView& v) { return base::Status(LoadMap(v, 3).error()); },
       "MAP03.DAT: invalid length 15359, want 15360"},
  };
  for (const auto& c : cases) {
    Files files = work.Files();
    // Only this file changes. The loaders stop at the first failure, so the message for the
    // patterns, for instance, shows that the chips before them were read without error.
    files[c.file].resize(c.length);
    auto status = c.load(*testkit::ClassicFilesView(files));
    ASSERT_FALSE(status.ok()) << c.file;
    EXPECT_EQ(status.error().Message(), c.message);
  }
}

// The loader must not wrap or reword the error, since callers compare it with ErrNotExist.
TEST(FixedSizeFiles, AMissingFileIsTheViewsOwnError) {
  testkit::ClassicWork work;
  Files files = work.Files();
  files.erase("MAP15.DAT");
  auto map = LoadMap(*testkit::ClassicFilesView(files), 15);
  ASSERT_FALSE(map.has_value());
  EXPECT_TRUE(base::Is(map.error(), base::ErrNotExist));
  EXPECT_EQ(map.error().Message(), "open MAP15.DAT: file does not exist");
}

TEST(LoadTitle, DecodesWithItsOwnPalette) {
  testkit::ClassicWork work;
  base::PalettedImage image(640, 400);
  // The first and last pixel of the picture. Index 9 uses planes 0 and 3, index 6 planes 1 and 2,
  // so between them all four planes are read at both ends.
  image.Set(0, 0, 9);
  image.Set(639, 399, 6);
  work.title = testkit::EncodePlanar(image);
  auto title = LoadTitle(*work.View());
  ASSERT_TRUE(title.has_value()) << title.error().Message();
  EXPECT_EQ(title->At(0, 0), 9);
  EXPECT_EQ(title->At(639, 399), 6);
  EXPECT_EQ(title->At(1, 0), 0);
  ASSERT_EQ(title->palette.size(), 16u);
  // The colour comes from the title's own RGB file, not from a palette passed in.
  EXPECT_EQ(title->palette[9], (base::Color{0, 0, 9 * 17, 255}));
}

TEST(LoadTiles, ChecksChipNumbersAndReadsTheTileClasses) {
  testkit::ClassicWork work;
  // Uses the last chip, 511, the highest number that is accepted.
  work.patterns[3] = {0, 1, 511, 2};
  // By the bit order of the sets these are tile 0 and tile 255 in walkable and tile 9 in blocked.
  // The first and last bytes of walkable are used, so a shifted start of either set would show.
  work.walkable[0] = 0x80;
  work.walkable[31] = 0x01;
  work.blocked[1] = 0x40;
  base::PalettedImage chip(16, 16);
  chip.Set(3, 5, 12);
  // Overwrites the last 128-byte record, which shows that the chips are read to the very end of
  // the file.
  std::copy_n(testkit::EncodePlanar(chip).begin(), 128, work.chips.begin() + 128 * 511);
  std::vector<base::Color> palette(16, base::Color{9, 9, 9, 255});

  auto tiles = LoadTiles(*work.View(), palette);
  ASSERT_TRUE(tiles.has_value()) << tiles.error().Message();
  ASSERT_EQ(tiles->chips.size(), 512u);
  EXPECT_EQ(tiles->chips[511].At(3, 5), 12);
  EXPECT_EQ(tiles->chips[511].palette, palette);
  EXPECT_EQ(tiles->patterns[3], (std::array<std::uint16_t, 4>{0, 1, 511, 2}));
  EXPECT_EQ(tiles->walkable[0], 0x80);
  EXPECT_EQ(tiles->walkable[31], 0x01);
  EXPECT_EQ(tiles->blocked[1], 0x40);
  EXPECT_EQ(tiles->blocked[0], 0);

  // Two tiles are wrong now. The patterns are checked in tile order, so the message names tile 3
  // and its second part, although 512 in tile 7 is just out of range as well.
  work.patterns[3] = {0, 600, 0, 0};
  work.patterns[7] = {512, 0, 0, 0};
  tiles = LoadTiles(*work.View(), palette);
  ASSERT_FALSE(tiles.has_value());
  EXPECT_EQ(tiles.error().Message(), "MAPPATN.DAT: tile 3 uses the missing chip 600");
}

TEST(LoadMap, ReadsTheBankAndRefusesOtherIds) {
  testkit::ClassicWork work;
  // The last byte of the bank, 240 * 63 + 239 = 15359.
  work.maps[5][240 * 63 + 239] = 77;
  // Cell 2 of the second screen, which shows where one screen ends and the next begins.
  work.maps[5][240 * 1 + 2] = 3;
  auto map = LoadMap(*work.View(), 5);
  ASSERT_TRUE(map.has_value()) << map.error().Message();
  EXPECT_EQ(map->Screens[63][239], 77);
  EXPECT_EQ(map->Screens[1][2], 3);
  EXPECT_EQ(map->Screens[0][0], 0);
  // The two numbers next to the valid range 0 to 15.
  for (int id : {16, -1}) {
    auto bad = LoadMap(*work.View(), id);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().Message(), "invalid map " + std::to_string(id));
  }
}

TEST(Render, CopiesTheFourChipsOfEachCellOpaque) {
  testkit::ClassicWork work;
  // Chips 10 to 13 are filled with colours 1 to 4, so a pixel's value tells which chip it came
  // from.
  for (int i = 0; i < 4; ++i) {
    base::PalettedImage chip(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) chip.Set(x, y, static_cast<std::uint8_t>(i + 1));
    // A single pixel of colour 0 in the corner, to see whether it is copied or left out.
    chip.Set(0, 0, 0);
    std::copy_n(testkit::EncodePlanar(chip).begin(), 128, work.chips.begin() + 128 * (10 + i));
  }
  // The highest tile number there is, with its chips in the order top left, top right, bottom
  // left, bottom right.
  work.patterns[236] = {10, 11, 12, 13};
  work.patterns[5] = {0, 0, 0, 0};
  work.maps[0][240 * 2 + 1 + 20 * 2] = 236;  // screen 2, cell (1, 2)
  // An empty palette will do, as only palette indices are compared.
  auto tiles = LoadTiles(*work.View(), {});
  auto map = LoadMap(*work.View(), 0);
  ASSERT_TRUE(tiles.has_value() && map.has_value());

  auto pic = tiles->Render(*map, 2);
  ASSERT_TRUE(pic.has_value()) << pic.error().Message();
  EXPECT_EQ(pic->width, 640);
  EXPECT_EQ(pic->height, 384);
  // The cell starts at (1 * 32, 2 * 32) = (32, 64), and the points lie in each of its four
  // quarters and just beyond its right edge.
  struct Case {
    int x, y, index;
  } cases[] = {
      {32, 64, 0},           // colour 0 of the chip is copied too
      {33, 64, 1},           // top-left chip
      {32 + 16 + 5, 64, 2},  // top-right chip
      {32 + 5, 64 + 16, 3},  // bottom-left chip
      {63, 95, 4},           // bottom-right chip, last pixel of the cell
      {64, 64, 0},           // the next cell holds tile 0
  };
  for (const auto& c : cases) EXPECT_EQ(pic->At(c.x, c.y), c.index) << c.x << "," << c.y;
}

TEST(Render, Failures) {
  testkit::ClassicWork work;
  // The first number past the last tile, on screen 5, while the last cell of screen 6 holds 236,
  // the highest that is allowed.
  work.maps[0][240 * 5 + 100] = 237;
  work.maps[0][240 * 6 + 239] = 236;
  auto tiles = LoadTiles(*work.View(), {});
  auto map = LoadMap(*work.View(), 0);
  ASSERT_TRUE(tiles.has_value() && map.has_value());
  // Only the screen asked for is checked, so the bad tile on screen 5 does not stop screen 6.
  EXPECT_TRUE(tiles->Render(*map, 6).has_value());
  struct Case {
    int screen;
    const char* message;
  } cases[] = {
      {5, "screen 5 uses the missing tile 237"},
      {64, "invalid screen 64"},
      {-1, "invalid screen -1"},
  };
  for (const auto& c : cases) {
    auto pic = tiles->Render(*map, c.screen);
    ASSERT_FALSE(pic.has_value()) << c.screen;
    EXPECT_EQ(pic.error().Message(), c.message);
  }
}

TEST(LoadSprites, WholeRecordsOnly) {
  auto view = std::make_shared<base::MemoryView>();
  base::PalettedImage second(32, 32);
  // The last pixel with all four planes set, so the very last byte of the second record counts.
  second.Set(31, 31, 15);
  base::Bytes sheet = testkit::SpriteSheet(1);
  auto more = testkit::EncodePlanar(second);
  // Two records in one file. The pixel at (16, 16) is 1 in the first sprite and 0 in the second,
  // which tells them apart.
  sheet.insert(sheet.end(), more.begin(), more.end());
  view->Add("CHR05.DAT", sheet);
  // One full record of 512 bytes and 488 left over.
  view->Add("CHR06.DAT", base::Bytes(1000));
  view->Add("CHR07.DAT", base::Bytes());

  auto sprites = LoadSprites(*view, "CHR05.DAT", {});
  ASSERT_TRUE(sprites.has_value()) << sprites.error().Message();
  ASSERT_EQ(sprites->size(), 2u);
  EXPECT_EQ((*sprites)[1].At(31, 31), 15);
  EXPECT_EQ((*sprites)[1].At(16, 16), 0);
  EXPECT_EQ((*sprites)[0].At(16, 16), 1);

  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"CHR06.DAT", "CHR06.DAT: invalid length 1000"},
      {"CHR07.DAT", "CHR07.DAT: invalid length 0"},
      {"CHR08.DAT", "open CHR08.DAT: file does not exist"},
  };
  // A partial record and an empty file are refused by length, while the missing file gives the
  // view's own error.
  for (const auto& c : cases) {
    auto bad = LoadSprites(*view, c.name, {});
    ASSERT_FALSE(bad.has_value()) << c.name;
    EXPECT_EQ(bad.error().Message(), c.message);
  }
}

}  // namespace
}  // namespace classic

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/image.h"
#include "internal/base/result.h"

namespace classic {

inline constexpr int TileSize = 32;
inline constexpr int ScreenColumns = 20;
inline constexpr int ScreenRows = 12;
inline constexpr int screenTiles = 240;
inline constexpr int ScreenCount = 64;
inline constexpr int ScreensPerRow = 8;
inline constexpr int MapCount = 16;
inline constexpr int TitleWidth = 640;
inline constexpr int TitleHeight = 400;
inline constexpr std::uint8_t Transparent = 0;
inline constexpr int chipSize = 16;
inline constexpr int chipBytes = 128;
inline constexpr int chipCount = 512;
inline constexpr int patternCount = 237;
inline constexpr int patternBytes = 2368;
inline constexpr int planeCount = 4;
inline constexpr int paletteBytes = 48;

inline constexpr int titleBytes = 128000;
inline constexpr int mapChipBytes = chipBytes * chipCount;
inline constexpr int mapBytes = screenTiles * ScreenCount;
inline constexpr int spriteSize = 32;
inline constexpr int spriteBytes = 512;
// The bytes of a save as the task writes it; a longer file is none of its saves.
inline constexpr int SaveSize = 270;

// A map chip or sprite: palette indices 0 to 15, carrying its 16 colours.
using Picture = base::PalettedImage;

// One bank of 8x8 screens; tile (x, y) of a screen at x + 20 * y.
struct Map {
  std::array<std::array<std::uint8_t, screenTiles>, ScreenCount> Screens{};
};

// The chips, the four-chip tile patterns and the two tile classes (bit t of a set is bit 0x80 >> (t % 8)
// of byte t / 8).
struct Tiles {
  std::vector<Picture> chips;
  std::array<std::array<std::uint16_t, 4>, patternCount> patterns{};
  std::array<std::uint8_t, 32> walkable{};
  std::array<std::uint8_t, 32> blocked{};

  // One screen of a bank as a 640x384 picture with the chips' palette.
  base::Result<Picture> Render(const Map& map, int screen) const;
  // A 32x32 picture with the first chip's palette; all index 0 from patternCount on.
  Picture tile(int number) const;
  // Tile number's four chips copied opaque with the top-left corner at (x, y); numbers from
  // patternCount on paint nothing.
  void paint(Picture& dst, int number, int x, int y) const;
};

// Whether the folder holds a first-generation work.
bool Detect(const base::FileView& data);

// The whole file, which must be exactly size bytes long.
base::Result<base::Bytes> read(const base::FileView& data, std::string_view name, std::size_t size);

base::Result<std::vector<base::Color>> LoadPalette(const base::FileView& data, std::string_view name);

// raw must hold 4 * (width / 8) * height bytes; width is a multiple of 8.
Picture planar(base::ByteView raw, int width, int height, const std::vector<base::Color>& palette);

base::Result<Picture> LoadTitle(const base::FileView& data);
base::Result<Tiles> LoadTiles(const base::FileView& data, const std::vector<base::Color>& palette);
base::Result<Map> LoadMap(const base::FileView& data, int id);
base::Result<std::vector<Picture>> LoadSprites(const base::FileView& data, std::string_view name,
                                               const std::vector<base::Color>& palette);

}  // namespace classic

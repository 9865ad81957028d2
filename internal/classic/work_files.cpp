/*
 * Reads the fixed-layout data files of a work and decodes them into palettes, pictures, tiles and
 * maps. The fixed-size loaders go through read, which refuses any other length, so the offsets
 * used afterwards need no further checks. Title, chips and sprites share one planar decoder.
 * LoadTiles checks the chip numbers and Render the tile numbers, and paint then copies chips into
 * the picture. Failures come back as results, the first one met ending the load.
 */
#include "internal/classic/work_files.h"

#include <algorithm>
#include <cassert>

#include <fmt/format.h>

namespace classic {

// Looks only at names and file kinds; contents and lengths are left to the loaders.
bool Detect(const base::FileView& data) {
  for (const char* name : {"MAPPATN.DAT", "MAPCHIP.DAT", "MAP00.DAT", "IVENT00.DAT", "PLAYER.DAT"}) {
    auto info = data.Stat(name);
    if (!info || !info->IsRegular()) return false;
  }
  return true;
}

// An error from the view is passed on unchanged, so a caller can still tell a missing file from
// one of the wrong length.
base::Result<base::Bytes> read(const base::FileView& data, std::string_view name, std::size_t size) {
  auto bytes = data.ReadFile(name);
  if (!bytes) return bytes.error();
  if (bytes->size() != size)
    return base::Error::New(fmt::format("{}: invalid length {}, want {}", name, bytes->size(), size));
  return bytes;
}

base::Result<std::vector<base::Color>> LoadPalette(const base::FileView& data, std::string_view name) {
  BASE_ASSIGN_OR_RETURN(auto raw, read(data, name, paletteBytes));
  std::vector<base::Color> palette(16);
  for (size_t i = 0; i < palette.size(); ++i) {
    // Only the low four bits count, and 17 spreads 0 to 15 evenly over 0 to 255: 0xF3 gives 3,
    // then 51.
    auto level = [&](size_t at) { return static_cast<std::uint8_t>((raw[at] & 15) * 17); };
    palette[i] = base::Color{level(3 * i), level(3 * i + 1), level(3 * i + 2), 255};
  }
  return palette;
}

// The planes lie one after another, each a whole one-bit picture. Plane p supplies bit p of the
// palette index, so a pixel set in planes 0 and 3 gets 1 + 8 = 9.
Picture planar(base::ByteView raw, int width, int height, const std::vector<base::Color>& palette) {
  Picture pic(width, height);
  pic.palette = palette;
  const size_t rowBytes = static_cast<size_t>(width / 8);
  const size_t planeSize = rowBytes * static_cast<size_t>(height);
  assert(raw.size() >= planeSize * planeCount);
  // Where assertions are compiled out, short input gives a picture with its size and palette but
  // nothing decoded, instead of a read past the end.
  if (raw.size() < planeSize * planeCount) return pic;
  for (int p = 0; p < planeCount; ++p) {
    const std::uint8_t* plane = raw.data() + planeSize * static_cast<size_t>(p);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = plane + rowBytes * static_cast<size_t>(y);
      std::uint8_t* out = pic.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
      // The top bit of a byte is the leftmost pixel: x = 9 is bit 0x40 of the row's second byte.
      for (int x = 0; x < width; ++x)
        if (row[x / 8] & (0x80 >> (x % 8))) out[x] |= static_cast<std::uint8_t>(1 << p);
    }
  }
  return pic;
}

Picture Tiles::tile(int number) const {
  Picture pic(TileSize, TileSize);
  if (!chips.empty()) pic.palette = chips.front().palette;
  paint(pic, number, 0, 0);
  return pic;
}

// Clips at the edges of dst, so x and y may be negative or reach past it. Index 0 is written like
// any other and covers what was there.
void Tiles::paint(Picture& dst, int number, int x, int y) const {
  if (number < 0 || number >= patternCount) return;
  for (int part = 0; part < 4; ++part) {
    size_t chip = patterns[static_cast<size_t>(number)][static_cast<size_t>(part)];
    // Tiles built by hand may lack chips; LoadTiles always makes all of them.
    if (chip >= chips.size() || chips[chip].pixels.size() < chipSize * chipSize) continue;
    const Picture& src = chips[chip];
    // Parts 0 to 3 are top left, top right, bottom left and bottom right: part 2 lands at (x, y +
    // 16).
    int x0 = x + (part % 2) * chipSize, y0 = y + (part / 2) * chipSize;
    for (int row = 0; row < chipSize; ++row) {
      int dy = y0 + row;
      if (dy < 0 || dy >= dst.height) continue;
      for (int col = 0; col < chipSize; ++col) {
        int dx = x0 + col;
        if (dx >= 0 && dx < dst.width) dst.Set(dx, dy, src.pixels[static_cast<size_t>(row * chipSize + col)]);
      }
    }
  }
}

// 640 / 8 * 400 bytes a plane, times four planes, is the 128000 that read insists on.
base::Result<Picture> LoadTitle(const base::FileView& data) {
  BASE_ASSIGN_OR_RETURN(auto raw, read(data, "OPNTITLE.DAT", titleBytes));
  BASE_ASSIGN_OR_RETURN(auto palette, LoadPalette(data, "OPNTITLE.RGB"));
  return planar(raw, TitleWidth, TitleHeight, palette);
}

base::Result<Tiles> LoadTiles(const base::FileView& data, const std::vector<base::Color>& palette) {
  BASE_ASSIGN_OR_RETURN(auto chips, read(data, "MAPCHIP.DAT", mapChipBytes));
  BASE_ASSIGN_OR_RETURN(auto patterns, read(data, "MAPPATN.DAT", patternBytes));
  Tiles tiles;
  // The patterns take 237 * 8 = 1896 bytes from the start; the two 32-byte tile sets stand apart
  // from them, at 2048 and 2080.
  std::copy_n(patterns.begin() + 2048, 32, tiles.walkable.begin());
  std::copy_n(patterns.begin() + 2080, 32, tiles.blocked.begin());
  tiles.chips.reserve(chipCount);
  // A chip is 16 / 8 * 16 * 4 = 128 bytes, and each one carries its own palette, which Render and
  // tile take from the first.
  for (int i = 0; i < chipCount; ++i)
    tiles.chips.push_back(planar(base::ByteView(chips).subspan(static_cast<size_t>(i) * chipBytes, chipBytes),
                                 chipSize, chipSize, palette));
  for (int t = 0; t < patternCount; ++t) {
    for (int part = 0; part < 4; ++part) {
      // Eight bytes a tile, two a part: tile 3, part 1 is at 26.
      std::uint16_t chip = base::U16(patterns, static_cast<size_t>(8 * t + 2 * part));
      // Once this holds for all patterns, a tile from here always finds its chips in paint.
      if (chip >= chipCount)
        return base::Error::New(fmt::format("MAPPATN.DAT: tile {} uses the missing chip {}", t, chip));
      tiles.patterns[static_cast<size_t>(t)][static_cast<size_t>(part)] = chip;
    }
  }
  return tiles;
}

// The range check comes first because the number goes into the file name: 5 reads MAP05.DAT.
base::Result<Map> LoadMap(const base::FileView& data, int id) {
  if (id < 0 || id >= MapCount) return base::Error::New(fmt::format("invalid map {}", id));
  BASE_ASSIGN_OR_RETURN(auto raw, read(data, fmt::format("MAP{:02d}.DAT", id), mapBytes));
  Map map;
  // Screens follow each other without gaps, screen 2 starting at byte 480.
  for (size_t s = 0; s < map.Screens.size(); ++s)
    std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(s * screenTiles), screenTiles,
                map.Screens[s].begin());
  return map;
}

base::Result<Picture> Tiles::Render(const Map& map, int screen) const {
  if (screen < 0 || screen >= ScreenCount) return base::Error::New(fmt::format("invalid screen {}", screen));
  Picture pic(ScreenColumns * TileSize, ScreenRows * TileSize);
  if (!chips.empty()) pic.palette = chips.front().palette;
  const auto& cells = map.Screens[static_cast<size_t>(screen)];
  for (int cell = 0; cell < screenTiles; ++cell) {
    int t = cells[static_cast<size_t>(cell)];
    // A cell is a byte and can hold up to 255, but tiles end at 236. paint would silently skip
    // such a number; here it fails the whole screen.
    if (t >= patternCount)
      return base::Error::New(fmt::format("screen {} uses the missing tile {}", screen, t));
    // Cell 41 is column 1, row 2, so its tile goes to (32, 64).
    paint(pic, t, (cell % ScreenColumns) * TileSize, (cell / ScreenColumns) * TileSize);
  }
  return pic;
}

base::Result<std::vector<Picture>> LoadSprites(const base::FileView& data, std::string_view name,
                                               const std::vector<base::Color>& palette) {
  BASE_ASSIGN_OR_RETURN(auto raw, data.ReadFile(name));
  // Zero is a multiple of 512, so an empty file needs its own test.
  if (raw.empty() || raw.size() % spriteBytes != 0)
    return base::Error::New(fmt::format("{}: invalid length {}", name, raw.size()));
  std::vector<Picture> sprites;
  sprites.reserve(raw.size() / spriteBytes);
  // The length check above makes each step a full 512-byte record, 32 / 8 * 32 * 4.
  for (size_t at = 0; at < raw.size(); at += spriteBytes)
    sprites.push_back(planar(base::ByteView(raw).subspan(at, spriteBytes), spriteSize, spriteSize, palette));
  return sprites;
}

}  // namespace classic

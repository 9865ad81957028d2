#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/image.h"
#include "internal/base/result.h"
#include "internal/kelmo/location.h"

namespace kelmo {

struct Rect {
  Point Min{};
  Point Max{};
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr int TileCount = 160;
inline constexpr int TileGraphics = 240;
inline constexpr int tileAtlasBytes = 102448;
inline constexpr int characterAtlasBytes = 41008;
inline constexpr int screenBytes = 128048;
inline constexpr int brightnessFull = 100;
inline constexpr int brightnessStep = 6;

// The 32x32 place of a tile or frame in an atlas 16 places wide.
Rect TileRect(int index);

// A 16-colour planar picture: a 48-byte palette, then four bit planes.
base::Result<base::PalettedImage> decodePlanar(base::ByteView bytes, int width, int height);
base::Result<base::PalettedImage> loadScreen(const base::FileView& files, const std::string& name);
base::Result<base::PalettedImage> LoadTitle(const base::FileView& files);
base::Result<base::PalettedImage> LoadEventPicture(const base::FileView& files, int number);

// The 512x480 atlas of a tile set: its 160 tiles, then the edge tiles composed from tiles 0 to 3.
base::Result<base::PalettedImage> LoadTileAtlas(const base::FileView& files, int tileset);
void composeTileEdges(base::PalettedImage& atlas);
// The 512x128 sprite sheet coloured with palette (16 colours), transparent outside its mask.
base::Result<base::RGBAImage> LoadCharacterAtlas(const base::FileView& files, int sheet,
                                                 const std::vector<base::Color>& palette);

struct CharacterSprite {
  std::uint16_t Sheet = 0;
  std::uint8_t Frame = 0;
  friend bool operator==(const CharacterSprite&, const CharacterSprite&) = default;
};

struct rgb4 {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const rgb4&, const rgb4&) = default;
};

// The field's palette modes: 0 normal, 1 bright, ..., 12 night; others normal.
std::vector<base::Color> ScenePalette(const std::vector<base::Color>& palette, int mode);
rgb4 paletteTransform(int m, rgb4 in);

// A palette transition: Step eighths of the way from mode From to mode To (0: To alone).
struct Tint {
  std::uint8_t From = 0;
  std::uint8_t To = 0;
  std::uint8_t Step = 0;
  std::vector<base::Color> Apply(const std::vector<base::Color>& palette) const;
  friend bool operator==(const Tint&, const Tint&) = default;
};

// The brightness values of a fade, in hundredths, one a frame, `speed` frames each step.
std::vector<double> fadeSteps(int from, int to, int speed);

}  // namespace kelmo

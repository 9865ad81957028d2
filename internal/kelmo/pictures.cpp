/*
 * Decodes the planar picture files into images and computes the palettes they are shown with. Full
 * screens go through decodePlanar; tiles and sprites are cut into five-plane cells that forCell
 * walks pixel by pixel, placed by TileRect. Tile atlases then get their edge tiles from pieces of
 * tiles already drawn, so decoding must come first. Palette modes and transitions work on four-bit
 * channels: colours are reduced to 0 to 15, changed, and widened again.
 */
#include "internal/kelmo/pictures.h"

#include <algorithm>

#include <fmt/format.h>

#include "internal/kelmo/party.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/screen_effects.h"

namespace kelmo {

namespace {

constexpr int paletteBytes = 48;
// Five planes of 128 bytes: the mask first, then four planes of colour bits.
constexpr int tileBytes = 640;
// 32 rows of 4 bytes, one bit a pixel.
constexpr int tilePlaneBytes = 128;

// Needs at least 48 bytes, three for each colour. Multiplying by 17 spreads 0 to 15 evenly over 0
// to 255, so 7 becomes 119 and 15 becomes 255.
std::vector<base::Color> readPalette(base::ByteView b) {
  std::vector<base::Color> palette(16);
  for (int i = 0; i < 16; i++) {
    palette[i] = base::Color{static_cast<std::uint8_t>((b[3 * i] & 15) * 17),
                             static_cast<std::uint8_t>((b[3 * i + 1] & 15) * 17),
                             static_cast<std::uint8_t>((b[3 * i + 2] & 15) * 17), 255};
  }
  return palette;
}

// Calls f(x, y, index, masked) for the 1024 pixels of a five-plane 32x32 cell.
template <typename F>
void forCell(base::ByteView cell, F&& f) {
  // Byte i holds eight pixels of one row: byte 5 is row 1, x 8 to 15, with its highest bit
  // leftmost.
  for (int i = 0; i < tilePlaneBytes; i++) {
    const int y = i / 4;
    const int x0 = (i % 4) * 8;
    for (int bit = 0; bit < 8; bit++) {
      const int shift = 7 - bit;
      int index = 0;
      for (int plane = 0; plane < 4; plane++) {
        // The +1 skips the mask plane; colour plane 0 gives the lowest bit of the index.
        index |= ((cell[tilePlaneBytes * (plane + 1) + i] >> shift) & 1) << plane;
      }
      f(x0 + bit, y, index, ((cell[i] >> shift) & 1) != 0);
    }
  }
}

// The quarter codes of the composed tiles 192 to 236: top-left, top-right, bottom-left, bottom-right.
constexpr std::uint8_t edgeQuarters[45][4] = {
    {0, 1, 7, 7},    {15, 1, 7, 7},   {0, 14, 7, 7},    {15, 14, 7, 7}, {4, 1, 4, 3},    {4, 14, 4, 3},
    {4, 1, 4, 12},   {4, 14, 4, 12},  {0, 5, 2, 5},     {15, 5, 2, 5},  {0, 5, 13, 5},   {15, 5, 13, 5},
    {6, 6, 2, 3},    {6, 6, 13, 3},   {6, 6, 2, 12},    {6, 6, 13, 12}, {4, 5, 4, 5},    {6, 6, 7, 7},
    {4, 1, 10, 7},   {4, 14, 10, 7},  {8, 6, 4, 3},     {8, 6, 4, 12},  {6, 9, 2, 5},    {6, 9, 13, 5},
    {0, 5, 7, 11},   {15, 5, 7, 11},  {8, 9, 4, 5},     {6, 9, 7, 11},  {8, 6, 10, 7},   {4, 5, 10, 11},
    {0, 1, 13, 3},   {0, 1, 2, 12},   {15, 1, 2, 3},    {0, 14, 2, 3},  {0, 1, 13, 12},  {15, 1, 13, 3},
    {0, 14, 13, 3},  {15, 1, 2, 12},  {0, 14, 2, 12},   {15, 14, 2, 3}, {15, 14, 2, 12}, {15, 14, 13, 3},
    {0, 14, 13, 12}, {15, 1, 13, 12}, {15, 14, 13, 12},
};

// Multiplying by 257 repeats the byte, so the shift leaves its upper four bits: 119 gives 30583 >>
// 12 = 7. This undoes from4.
int to4(std::uint8_t c) { return (c * 257) >> 12; }

std::uint8_t from4(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 15) * 17); }

}  // namespace

// Index 17 is column 1, row 1, so its corners are (32, 32) and (64, 64); Max is exclusive.
Rect TileRect(int index) {
  Point min{(index % 16) * 32, (index / 16) * 32};
  return Rect{min, Point{min.X + 32, min.Y + 32}};
}

base::Result<base::PalettedImage> decodePlanar(base::ByteView bytes, int width, int height) {
  // Rows are packed without padding, so width must be a multiple of 8. A 640x400 screen has planes
  // of 32000 bytes and a file of 48 + 4 * 32000 = 128048.
  const long plane = static_cast<long>(height) * (width / 8);
  const long want = paletteBytes + 4 * plane;
  if (static_cast<long>(bytes.size()) != want) {
    return base::Error::New(fmt::format("image has {} bytes, expected {}", bytes.size(), want));
  }
  base::PalettedImage img(width, height);
  img.palette = readPalette(bytes);
  for (long i = 0; i < plane; i++) {
    for (int bit = 0; bit < 8; bit++) {
      const int shift = 7 - bit;
      std::uint8_t index = 0;
      for (int p = 0; p < 4; p++) index |= ((bytes[paletteBytes + p * plane + i] >> shift) & 1) << p;
      img.pixels[static_cast<size_t>(i * 8 + bit)] = index;
    }
  }
  return img;
}

base::Result<base::PalettedImage> loadScreen(const base::FileView& files, const std::string& name) {
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files.ReadFile(name));
  auto img = decodePlanar(data, 640, 400);
  // decodePlanar knows no file name, so it is added here; a read error is passed on as it came.
  if (!img.has_value()) return base::Wrap(img.error(), name);
  return img;
}

base::Result<base::PalettedImage> LoadTitle(const base::FileView& files) {
  return loadScreen(files, "DAT_RPG/TITLE.DAT");
}

base::Result<base::PalettedImage> LoadEventPicture(const base::FileView& files, int number) {
  return loadScreen(files, fmt::format("EBD_PCT/PCT{:03d}.EBD", number));
}

base::Result<base::PalettedImage> LoadTileAtlas(const base::FileView& files, int tileset) {
  const std::string name = fmt::format("ECD_MCP/MCP{:03d}.ECD", tileset);
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files.ReadFile(name));
  if (data.size() != tileAtlasBytes) {
    return base::Error::New(fmt::format("{}: invalid tile atlas length {}", name, data.size()));
  }
  base::PalettedImage atlas(512, 480);
  atlas.palette = readPalette(data);
  base::ByteView all(data);
  for (int t = 0; t < TileCount; t++) {
    Rect r = TileRect(t);
    // The mask is ignored here: each tile pixel is written with its colour index.
    forCell(all.subspan(paletteBytes + static_cast<size_t>(tileBytes) * t, tileBytes),
            [&](int x, int y, int index, bool) {
              atlas.Set(r.Min.X + x, r.Min.Y + y, static_cast<std::uint8_t>(index));
            });
  }
  // Copies from tiles 0 to 3, so it has to follow the loop that draws them.
  composeTileEdges(atlas);
  return atlas;
}

// Builds each edge tile from four 16x16 quarters. A code divided by 4 names the source tile and
// its low two bits the quarter: 14 is tile 3, bottom-left. Sources lie in places 0 to 3 and
// results from 192 on, so no result is read back as a source. An atlas below 512x480 is left
// unchanged.
void composeTileEdges(base::PalettedImage& atlas) {
  if (atlas.width < 512 || atlas.height < 480) return;
  for (int i = 0; i < 45; i++) {
    Rect to = TileRect(192 + i);
    for (int q = 0; q < 4; q++) {
      const int code = edgeQuarters[i][q];
      Rect from = TileRect(code / 4);
      const int fx = from.Min.X + (code & 1) * 16, fy = from.Min.Y + ((code >> 1) & 1) * 16;
      const int tx = to.Min.X + (q & 1) * 16, ty = to.Min.Y + ((q >> 1) & 1) * 16;
      for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) atlas.Set(tx + x, ty + y, atlas.At(fx + x, fy + y));
      }
    }
  }
}

base::Result<base::RGBAImage> LoadCharacterAtlas(const base::FileView& files, int sheet,
                                                 const std::vector<base::Color>& palette) {
  const std::string name = fmt::format("ECD_CHR/CHR{:03d}.ECD", sheet);
  // A pixel index can reach 15, so fewer than 16 colours would be read past the end. Checked
  // before the file is read, so this error comes first.
  if (palette.size() < 16) {
    return base::Error::New(fmt::format("{}: palette must hold 16 colours, has {}", name, palette.size()));
  }
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files.ReadFile(name));
  if (data.size() != characterAtlasBytes) {
    return base::Error::New(fmt::format("{}: invalid character atlas length {}", name, data.size()));
  }
  base::RGBAImage atlas(512, 128);
  base::ByteView all(data);
  for (int f = 0; f < 64; f++) {
    Rect r = TileRect(f);
    forCell(all.subspan(paletteBytes + static_cast<size_t>(tileBytes) * f, tileBytes),
            [&](int x, int y, int index, bool opaque) {
              // The mask decides what is drawn, not the index: colour 0 can be opaque, and pixels
              // outside the mask are never written.
              if (opaque) atlas.Set(r.Min.X + x, r.Min.Y + y, palette[index]);
            });
  }
  return atlas;
}

// Takes channels from 0 to 15 and m as the palette mode less one; an m outside 0 to 11 returns the
// input.
rgb4 paletteTransform(int m, rgb4 in) {
  auto cap = [](int v) { return std::min(v, 15); };
  auto avg = [](int a, int b, int c) { return (a + b + c) / 3; };
  auto dn = [](int x, int k) { return std::max(x - k, 0); };
  auto up = [&](int x) { return cap(x + 3); };
  const int R = in.r, G = in.g, B = in.b;
  const int g = up(avg(R, G, B));
  rgb4 out = in;
  switch (m) {
    case 0:
      out = {cap(R + 4), cap(G + 4), cap(B + 4)};
      break;
    case 1:
      out = {dn(R, 4), dn(G, 4), dn(B, 4)};
      break;
    case 2:
      out = {up(avg(R, G, B)), dn(G, 8), dn(B, 7)};
      break;
    case 3:
      out.r = up(avg(R, G, B));
      out.g = up(avg(out.r, G, B));
      out.b = dn(B, 7);
      break;
    case 4:
      out.r = dn(R, 8);
      out.g = up(avg(out.r, G, B));
      out.b = dn(B, 7);
      break;
    case 5:
      // The order of these three lines matters, as each average uses the channels already changed.
      // For {12, 6, 9}, r is 4, g is (4 + 6 + 9) / 3 + 3 = 9, and b is (4 + 9 + 9) / 3 + 3 + 2 =
      // 12.
      out.r = dn(R, 8);
      out.g = up(avg(out.r, G, B));
      out.b = cap(up(avg(out.r, out.g, B)) + 2);
      break;
    case 6:
      out.r = dn(R, 7);
      out.g = dn(G, 7);
      out.b = cap(up(avg(out.r, out.g, B)) + 2);
      break;
    case 7:
      out.r = up(avg(R, G, B));
      out.g = dn(G, 8);
      out.b = cap(up(avg(out.r, out.g, B)) + 2);
      break;
    case 8:
      out = {g, g, g};
      break;
    case 9:
      out = {cap(g + 2), std::max(cap(g + 2) - 1, 0), dn(g, 2)};
      break;
    case 10:
      out = {cap(g + 4), dn(cap(g + 2), 3), dn(cap(g + 2), 2)};
      break;
    case 11:
      out = {dn(R, 4), dn(G, 4), dn(B, 2)};
      break;
    default:
      break;
  }
  // Keeps an eighth of the original colour in these two modes. Black with m 9 is first {5, 4, 1},
  // then 35 / 8, 28 / 8 and 7 / 8, which gives {4, 3, 0}.
  if (m == 9 || m == 10) out = {(7 * out.r + R) / 8, (7 * out.g + G) / 8, (7 * out.b + B) / 8};
  return out;
}

std::vector<base::Color> ScenePalette(const std::vector<base::Color>& palette, int mode) {
  // These modes return the palette untouched, with its alpha and low bits; the others round
  // channels to four bits and set alpha to 255.
  if (mode <= 0 || mode > 12) return palette;
  std::vector<base::Color> out(palette.size());
  for (size_t i = 0; i < palette.size(); i++) {
    rgb4 v = paletteTransform(mode - 1, rgb4{to4(palette[i].r), to4(palette[i].g), to4(palette[i].b)});
    out[i] = base::Color{from4(v.r), from4(v.g), from4(v.b), 255};
  }
  return out;
}

std::vector<base::Color> Tint::Apply(const std::vector<base::Color>& palette) const {
  std::vector<base::Color> to = ScenePalette(palette, To);
  if (Step == 0) return to;
  std::vector<base::Color> from = ScenePalette(palette, From);
  std::vector<base::Color> out(to.size());
  auto mix = [this](std::uint8_t f8, std::uint8_t t8) {
    int f = to4(f8), t = to4(t8);
    // Integer division truncates toward zero, so a mix leans toward From: 11 to 15 at Step 3 is 11
    // + 12 / 8 = 12.
    return from4(f + (t - f) * Step / 8);
  };
  for (size_t i = 0; i < to.size(); i++) {
    out[i] = base::Color{mix(from[i].r, to[i].r), mix(from[i].g, to[i].g), mix(from[i].b, to[i].b), 255};
  }
  return out;
}

// The target itself is not in the list, so the caller must add it. From 100 to 88 at speed 2 gives
// 1.0, 1.0, 0.94, 0.94. Equal ends or a speed of 0 or less give an empty list.
std::vector<double> fadeSteps(int from, int to, int speed) {
  std::vector<double> values;
  if (speed <= 0) return values;
  // Stops once the value reaches or passes its target, so steps of 6 need not land on it.
  for (int v = from; from < to ? v < to : v > to; v += from < to ? brightnessStep : -brightnessStep) {
    for (int i = 0; i < speed; i++) values.push_back(v / 100.0);
  }
  return values;
}

kelmo::Tint Scenario::Tint() const { return effects->Tint(Palette); }

CharacterSprite Scenario::PlayerSprite() const {
  if (!hasSave()) return {};
  // An empty party, or a first number above 11, falls back to member 0. That keeps the number
  // within the range record accepts, as the result is read below without an emptiness check.
  int leader = Party.empty() || Party[0] > 11 ? 0 : Party[0];
  auto r = roster->record(leader);
  return CharacterSprite{base::U16(r, recordSheet), r[recordFrame]};
}

}  // namespace kelmo

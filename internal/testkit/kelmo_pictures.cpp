/*
 * Turns test pictures and cells into planar bytes: 48 palette bytes, then one bit per pixel in
 * each plane, the leftmost pixel in the top bit. A picture writes its planes one after the other.
 * A cell keeps its mask and planes together before the next cell starts.
 */
#include "internal/testkit/kelmo_pictures.h"

namespace testkit {

namespace {

void putPalette(base::Bytes& out, const KelmoPalette& palette) {
  for (const auto& c : palette) out.insert(out.end(), c.begin(), c.end());
}

}  // namespace

base::Bytes KelmoPicture::Bytes() const {
  base::Bytes out;
  putPalette(out, palette);
  const size_t count = static_cast<size_t>(width) * height;
  // The lowest bit's plane comes first, so colour 5 sets bits in planes 0 and 2.
  for (int plane = 0; plane < 4; plane++) {
    for (size_t i = 0; i < count; i += 8) {
      std::uint8_t b = 0;
      for (int bit = 0; bit < 8; bit++) {
        std::uint8_t v = i + bit < pixels.size() ? pixels[i + bit] : 0;
        if ((v >> plane) & 1) b |= static_cast<std::uint8_t>(0x80 >> bit);
      }
      out.push_back(b);
    }
  }
  return out;
}

// Nothing is clipped: the rectangle must lie inside the 32x32 cell.
void KelmoCell::Fill(int x0, int y0, int w, int h, std::uint8_t colour, bool mask) {
  for (int y = y0; y < y0 + h; y++) {
    for (int x = x0; x < x0 + w; x++) {
      index[y * 32 + x] = colour;
      opaque[y * 32 + x] = mask;
    }
  }
}

base::Bytes KelmoCells::Bytes() const {
  base::Bytes out;
  putPalette(out, palette);
  for (int c = 0; c < count; c++) {
    KelmoCell cell = static_cast<size_t>(c) < cells.size() ? cells[c] : KelmoCell{};
    // Plane -1 is the mask, ahead of the colours, making 5 * 128 = 640 bytes a cell.
    for (int plane = -1; plane < 4; plane++) {
      for (int i = 0; i < 128; i++) {
        std::uint8_t b = 0;
        for (int bit = 0; bit < 8; bit++) {
          const int p = i * 8 + bit;  // 4 bytes a row: row i / 4, x (i % 4) * 8 + bit
          const bool set = plane < 0 ? cell.opaque[p] : ((cell.index[p] >> plane) & 1) != 0;
          if (set) b |= static_cast<std::uint8_t>(0x80 >> bit);
        }
        out.push_back(b);
      }
    }
  }
  return out;
}

}  // namespace testkit

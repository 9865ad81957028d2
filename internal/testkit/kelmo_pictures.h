#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "internal/base/bytes.h"

namespace testkit {

// Palette entries as the works store them: three bytes whose low four bits count.
using KelmoPalette = std::array<std::array<std::uint8_t, 3>, 16>;

// A planar picture (the title, event pictures, battle backgrounds): palette, then four bit planes.
struct KelmoPicture {
  int width = 640;
  int height = 400;
  std::vector<std::uint8_t> pixels{};  // colour indices, row by row; missing pixels 0
  KelmoPalette palette{};
  base::Bytes Bytes() const;
};

// One 32x32 cell of a tile set or sprite sheet: colour indices and the mask (opaque pixels).
struct KelmoCell {
  std::array<std::uint8_t, 1024> index{};
  std::array<bool, 1024> opaque{};
  void Fill(int x0, int y0, int w, int h, std::uint8_t colour, bool mask = true);
};

// "ECD_MCP/MCP%03d.ECD" (160 cells) or "ECD_CHR/CHR%03d.ECD" (64 cells).
struct KelmoCells {
  int count = 160;
  std::vector<KelmoCell> cells{};  // missing cells are blank
  KelmoPalette palette{};
  base::Bytes Bytes() const;
};

}  // namespace testkit

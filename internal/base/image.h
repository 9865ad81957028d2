#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace base {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

// An image of palette indices, one byte a pixel, rows top to bottom.
struct PalettedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<Color> palette;

  PalettedImage() = default;
  PalettedImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
  std::uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set(int x, int y, std::uint8_t v) { pixels[static_cast<size_t>(y) * width + x] = v; }
};

// Non-premultiplied RGBA, four bytes a pixel (R, G, B, A), rows top to bottom.
struct RGBAImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  RGBAImage() = default;
  RGBAImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {}
  Color At(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return Color{p[0], p[1], p[2], p[3]};
  }
  void Set(int x, int y, Color c) {
    std::uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
  }
};

}  // namespace base

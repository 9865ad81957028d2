#pragma once

#include <cstdint>
#include <memory>

#include "internal/base/image.h"
#include "internal/base/result.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace kelplay {

class image;

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 400;

// (x0, y0)–(x1, y1) on the logical screen, the right and bottom edges excluded.
struct screenRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const screenRect&, const screenRect&) = default;
};

// Multipliers of an image's colour channels and alpha, each from 0 to 1.
struct colorScale {
  float r = 1, g = 1, b = 1, a = 1;
};

// The logical screen that every frame is drawn into: 640×400 XRGB8888 pixels, drawn by SDL's software
// renderer so that frames are the same on every machine and without a display. The window only uploads
// and scales it.
class frameSurface {
 public:
  static base::Result<std::unique_ptr<frameSurface>> New();
  ~frameSurface();
  frameSurface(const frameSurface&) = delete;
  frameSurface& operator=(const frameSurface&) = delete;

  // Replaces every pixel.
  void Fill(base::Color c);
  // Replaces the pixels of (x0, y0)–(x1, y1), ignoring c's alpha, within the clip rectangle.
  void FillRect(int x0, int y0, int x1, int y1, base::Color c);
  // Draws img with its top left corner at (x, y), blending by its alpha.
  void DrawImage(const image& img, int x, int y, colorScale scale = {});
  // One pixel as drawn so far (alpha 255).
  base::Color At(int x, int y);

  // The finished pixels, rows of Pitch() bytes.
  const void* Pixels();
  // The same pixels for a pass that changes them in place.
  std::uint32_t* MutablePixels();
  int Pitch() const;

  SDL_Renderer* Renderer() const { return renderer_; }

 private:
  frameSurface() = default;

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace kelplay

#pragma once

#include "cmd/kelplay/shell/frame.h"
#include "internal/base/image.h"
#include "internal/base/result.h"

struct SDL_Texture;

namespace kelplay {

// A picture ready to be drawn into the frame surface it was made for.
class image {
 public:
  image() = default;
  ~image();
  image(image&& other) noexcept : texture_(other.texture_), width_(other.width_), height_(other.height_) {
    other.texture_ = nullptr;
  }
  image& operator=(image&& other) noexcept;
  image(const image&) = delete;
  image& operator=(const image&) = delete;

  // An index without a palette entry is transparent.
  static base::Result<image> FromPaletted(frameSurface& target, const base::PalettedImage& src);
  static base::Result<image> FromRGBA(frameSurface& target, const base::RGBAImage& src);

  int Width() const { return width_; }
  int Height() const { return height_; }
  SDL_Texture* Texture() const { return texture_; }

 private:
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace kelplay

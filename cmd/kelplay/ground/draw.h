#pragma once

#include "cmd/kelplay/ground/frame.h"
#include "internal/base/image.h"
#include "internal/base/result.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace kelplay {

// A picture ready to be drawn into the frame surface it was made for.
// An opaque image drawn at full alpha is copied rather than blended, which gives the same pixels at a
// fraction of the cost of a frame; off, every image is blended, for the tests that compare the two.
inline bool opaqueImagesCopied = true;

class image {
 public:
  image() = default;
  ~image();
  image(image&& other) noexcept
      : texture_(other.texture_), width_(other.width_), height_(other.height_), opaque_(other.opaque_) {
    other.texture_ = nullptr;
  }
  image& operator=(image&& other) noexcept;
  image(const image&) = delete;
  image& operator=(const image&) = delete;

  // An index without a palette entry is transparent.
  static base::Result<image> FromPaletted(frameSurface& target, const base::PalettedImage& src);
  static base::Result<image> FromRGBA(frameSurface& target, const base::RGBAImage& src);
  // An opaque picture that the target's drawing can be sent into (drawingInto); drawn as a plain copy.
  static base::Result<image> Scratch(frameSurface& target, int width, int height);
  // Makes this a screen-sized scratch picture when it is none yet, then a copy of the screen as drawn.
  base::Status CopyScreen(frameSurface& screen);

  int Width() const { return width_; }
  int Height() const { return height_; }
  SDL_Texture* Texture() const { return texture_; }
  // Every pixel of an image made from pixels has full alpha.
  bool Opaque() const { return opaque_; }

 private:
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  bool opaque_ = false;
};

// Sends the screen's drawing into a scratch picture while it lives; its top left corner is (0, 0).
class drawingInto {
 public:
  drawingInto(frameSurface& screen, const image& scratch);
  ~drawingInto();
  drawingInto(const drawingInto&) = delete;
  drawingInto& operator=(const drawingInto&) = delete;

 private:
  SDL_Renderer* renderer_;
};

}  // namespace kelplay

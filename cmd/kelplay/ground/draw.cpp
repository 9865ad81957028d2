/*
 * Turns decoded pictures into SDL textures owned by image objects, and lets drawing be sent into
 * such a texture for a while. Paletted pictures are expanded to RGBA first and then take the same
 * way as the others. Scratch pictures instead use the screen's own pixel format, so that
 * CopyScreen can hand over the screen's rows unconverted.
 */
#include "cmd/kelplay/ground/draw.h"

#include <string>

#include <SDL.h>

namespace kelplay {

namespace {

base::Status upload(frameSurface& target, const base::RGBAImage& src, SDL_Texture** texture) {
  *texture = SDL_CreateTexture(target.Renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, src.width,
                               src.height);
  if (*texture == nullptr) return base::Error::New(std::string("image: ") + SDL_GetError());
  SDL_SetTextureBlendMode(*texture, SDL_BLENDMODE_BLEND);
  SDL_UpdateTexture(*texture, nullptr, src.pixels.data(), src.width * 4);
  return {};
}

}  // namespace

image::~image() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

// The old texture is destroyed before the new one is taken over, and the source is emptied so that
// only one object destroys it. The self check keeps an image from destroying the texture it is
// about to keep.
image& image::operator=(image&& other) noexcept {
  if (this != &other) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = other.texture_;
    width_ = other.width_;
    height_ = other.height_;
    opaque_ = other.opaque_;
    other.texture_ = nullptr;
  }
  return *this;
}

base::Result<image> image::FromRGBA(frameSurface& target, const base::RGBAImage& src) {
  image img;
  img.width_ = src.width;
  img.height_ = src.height;
  // An empty picture is no error: it stays without a texture, and DrawImage skips it.
  if (src.width <= 0 || src.height <= 0) return img;
  BASE_RETURN_IF_ERROR(upload(target, src, &img.texture_));
  img.opaque_ = true;
  // Index 3 is the first pixel's alpha byte; the scan ends at the first one below 255.
  for (size_t i = 3; i < src.pixels.size() && img.opaque_; i += 4) img.opaque_ = src.pixels[i] == 255;
  return img;
}

base::Result<image> image::FromPaletted(frameSurface& target, const base::PalettedImage& src) {
  base::RGBAImage rgba(src.width, src.height);
  for (int y = 0; y < src.height; y++)
    for (int x = 0; x < src.width; x++) {
      std::uint8_t i = src.At(x, y);
      rgba.Set(x, y, i < src.palette.size() ? src.palette[i] : base::Color{0, 0, 0, 0});
    }
  return FromRGBA(target, rgba);
}

base::Result<image> image::Scratch(frameSurface& target, int width, int height) {
  image img;
  // Target access is what lets drawingInto make this texture the render target.
  img.texture_ =
      SDL_CreateTexture(target.Renderer(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (img.texture_ == nullptr) return base::Error::New(std::string("scratch image: ") + SDL_GetError());
  img.width_ = width;
  img.height_ = height;
  SDL_SetTextureBlendMode(img.texture_, SDL_BLENDMODE_NONE);
  return img;
}

base::Status image::CopyScreen(frameSurface& screen) {
  if (texture_ == nullptr || width_ != screenWidth || height_ != screenHeight) {
    BASE_ASSIGN_OR_RETURN(*this, Scratch(screen, screenWidth, screenHeight));
  }
  if (SDL_UpdateTexture(texture_, nullptr, screen.Pixels(), screen.Pitch()) != 0)
    return base::Error::New(std::string("scratch image: ") + SDL_GetError());
  return {};
}

drawingInto::drawingInto(frameSurface& screen, const image& scratch) : renderer_(screen.Renderer()) {
  SDL_SetRenderTarget(renderer_, scratch.Texture());
}

// Null restores the default target, not the one set before, so these objects must not be nested.
drawingInto::~drawingInto() { SDL_SetRenderTarget(renderer_, nullptr); }

}  // namespace kelplay

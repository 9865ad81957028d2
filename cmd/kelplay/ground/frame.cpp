/*
 * Owns the memory surface that frames are drawn into and the software renderer that draws on it.
 * Drawing calls go through the renderer, which may queue them, so each way of reading the pixels
 * flushes first. Blend mode and draw colour are shared renderer state, and for that reason the
 * fills set both themselves.
 */
#include "cmd/kelplay/ground/frame.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <SDL.h>

#include "cmd/kelplay/ground/draw.h"

namespace kelplay {

namespace {

Uint8 modulation(float s) {
  // Written as a negation so that NaN also gives 0. In between, 0.5 becomes 127.5 and rounds to
  // 128.
  if (!(s > 0)) return 0;
  if (s >= 1) return 255;
  return static_cast<Uint8>(std::lround(s * 255));
}

}  // namespace

base::Result<std::unique_ptr<frameSurface>> frameSurface::New() {
  std::unique_ptr<frameSurface> f(new frameSurface());
  f->surface_ = SDL_CreateRGBSurfaceWithFormat(0, screenWidth, screenHeight, 32, SDL_PIXELFORMAT_RGB888);
  if (f->surface_ != nullptr) f->renderer_ = SDL_CreateSoftwareRenderer(f->surface_);
  // One check covers both steps, as a failed surface leaves the renderer null. On this return the
  // destructor frees a surface already made.
  if (f->renderer_ == nullptr) return base::Error::New(std::string("frame surface: ") + SDL_GetError());
  return f;
}

frameSurface::~frameSurface() {
  // The renderer draws into the surface, so it has to go first.
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

void frameSurface::Fill(base::Color c) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_RenderClear(renderer_);
}

void frameSurface::FillRect(int x0, int y0, int x1, int y1, base::Color c) {
  if (x1 <= x0 || y1 <= y0) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderFillRect(renderer_, &r);
}

void frameSurface::DrawImage(const image& img, int x, int y, colorScale scale) {
  if (img.Texture() == nullptr) return;
  // The modulation stays with the texture, so it is set on each draw; otherwise the last scale
  // would carry over.
  SDL_SetTextureColorMod(img.Texture(), modulation(scale.r), modulation(scale.g), modulation(scale.b));
  SDL_SetTextureAlphaMod(img.Texture(), modulation(scale.a));
  if (img.Opaque()) {
    // The rounded alpha decides, so 0.999 counts as full. Images not marked opaque keep the mode
    // they were created with.
    const bool copy = opaqueImagesCopied && modulation(scale.a) == 255;
    SDL_SetTextureBlendMode(img.Texture(), copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  SDL_Rect to{x, y, img.Width(), img.Height()};
  SDL_RenderCopy(renderer_, img.Texture(), nullptr, &to);
}

base::Color frameSurface::At(int x, int y) {
  SDL_RenderFlush(renderer_);
  Uint32 v;
  // The format keeps red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The position must
  // lie on the screen.
  std::memcpy(&v, static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4, 4);
  return base::Color{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v), 255};
}

const void* frameSurface::Pixels() {
  SDL_RenderFlush(renderer_);
  return surface_->pixels;
}

std::uint32_t* frameSurface::MutablePixels() {
  SDL_RenderFlush(renderer_);
  return static_cast<std::uint32_t*>(surface_->pixels);
}

int frameSurface::Pitch() const { return surface_->pitch; }

}  // namespace kelplay

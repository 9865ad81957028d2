#include "cmd/kelplay/ground/shown_frame.h"

#include <cstring>

#include <SDL.h>

#include "cmd/kelplay/ground/frame.h"

namespace kelplay {

bool shownFrame::Take(frameSurface& frame) {
  const auto* p = static_cast<const std::uint8_t*>(frame.Pixels());
  const size_t size = static_cast<size_t>(frame.Pitch()) * screenHeight;
  if (enabled && held_ && pixels_.size() == size && std::memcmp(pixels_.data(), p, size) == 0) return false;
  pixels_.assign(p, p + size);
  held_ = true;
  return true;
}

bool screenLost(const SDL_Event& e) {
  if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) return true;
  if (e.type != SDL_WINDOWEVENT) return false;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      return true;
    default:
      return false;
  }
}

}  // namespace kelplay

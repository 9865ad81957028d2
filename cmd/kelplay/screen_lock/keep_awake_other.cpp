#include <atomic>

#include <SDL.h>

#include "cmd/kelplay/screen_lock/keep_awake.h"

namespace kelplay {

namespace {

// The worker's latest wish, for the game loop to carry out.
std::atomic<bool> displayWanted{false};

class screenSaverInhibition final : public inhibition {
 public:
  base::Status acquire() override {
    displayWanted.store(true);
    return {};
  }
  void drop() override { displayWanted.store(false); }
};

}  // namespace

std::unique_ptr<inhibition> newInhibition() { return std::make_unique<screenSaverInhibition>(); }

void applyDisplayWish() {
  bool want = displayWanted.load();
  if (want == !SDL_IsScreenSaverEnabled()) return;
  if (want)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace kelplay

#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelplay {

class game;

// A battle, on a screen of its own.
class battleScreen final : public playScreen {
 public:
  explicit battleScreen(game& g) : g_(g) {}
  bool up() const override;
  bool coversField() const override { return true; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  game& g_;
};

}  // namespace kelplay

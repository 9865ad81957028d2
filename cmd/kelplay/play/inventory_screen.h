#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelplay {

class game;

// The item menu over the field menu, with its result window.
class inventoryScreen final : public playScreen {
 public:
  explicit inventoryScreen(game& g) : g_(g) {}
  bool up() const override;

  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  game& g_;
};

}  // namespace kelplay

#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelplay {

class game;

// A member's equipment and magic pages over the field menu, with their result window.
class memberScreen final : public playScreen {
 public:
  explicit memberScreen(game& g) : g_(g) {}
  bool up() const override;

  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  game& g_;
};

}  // namespace kelplay

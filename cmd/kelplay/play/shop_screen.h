#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelplay {

class game;

// A script's shop, over the field.
class shopScreen final : public playScreen {
 public:
  explicit shopScreen(game& g) : g_(g) {}
  bool up() const override;
  bool coversField() const override { return true; }
  bool hidesBelow() const override { return false; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  game& g_;
};

// Opens the shop that the running script asks for.
base::Status openShop(game& g);

}  // namespace kelplay

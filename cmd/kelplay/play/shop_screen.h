#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelplay {

struct playSession;

// A script's shop, over the field.
class shopScreen final : public playScreen {
 public:
  explicit shopScreen(playSession& s) : s_(s) {}
  bool up() const override;
  bool coversField() const override { return true; }
  bool hidesBelow() const override { return false; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  playSession& s_;
};

// Opens the shop that the running script asks for.
base::Status openShop(playSession& s);

}  // namespace kelplay

#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelplay {

struct playSession;

// The start pages: the title, the start menu and the slot page.
class startScreen final : public playScreen {
 public:
  explicit startScreen(playSession& s) : s_(s) {}
  bool up() const override;
  bool hidesBelow() const override { return true; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  playSession& s_;
};

}  // namespace kelplay

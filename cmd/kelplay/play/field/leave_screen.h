#pragma once

#include "cmd/kelplay/play/session/play_screen.h"

namespace kelplay {

struct sessionView;

// The fade out of a work that is being left: it takes every frame until the work closes; the keys sound as
// on the page that fades.
class leaveScreen final : public playScreen {
 public:
  explicit leaveScreen(sessionView& view) : view_(view) {}
  screenLayer layer() const override { return screenLayer::leave; }
  bool up() const override;
  bool hidesBelow() const override { return false; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey&) override {}

 private:
  sessionView& view_;  // its fade counter
};

}  // namespace kelplay

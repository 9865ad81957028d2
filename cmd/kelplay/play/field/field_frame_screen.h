#pragma once

#include "cmd/kelplay/play/session/play_screen.h"

namespace kelplay {

class playSession;

// The field's frame as a whole: the screens below it drawn through the frame's brightness, or a result
// window's flash in their place; a battle's entry shows it.
class fieldFrameScreen final : public playScreen {
 public:
  explicit fieldFrameScreen(playSession& s) : s_(s) {}
  screenLayer layer() const override { return screenLayer::fieldFrame; }
  bool up() const override;
  bool takesInput() const override { return false; }
  bool hidesBelow() const override { return true; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey& key) override;
  // The frame without keeping it for a battle's still.
  void drawField(frameSurface& screen);

 private:
  playSession& s_;
};

}  // namespace kelplay

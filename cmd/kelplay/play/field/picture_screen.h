#pragma once

#include "cmd/kelplay/play/session/play_screen.h"

namespace kelplay {

class playSession;

// An event picture, shown instead of the field and its windows while the event goes on below it.
class pictureScreen final : public playScreen {
 public:
  explicit pictureScreen(const playSession& s) : s_(s) {}
  screenLayer layer() const override { return screenLayer::picture; }
  bool up() const override;
  bool takesInput() const override { return false; }
  bool coversField() const override { return true; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey& key) override;

 private:
  const playSession& s_;
};

}  // namespace kelplay

#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelplay {

struct playSession;

// The field menu with its system and save pages; on a screen of its own unless it is see-through.
class fieldMenuScreen final : public playScreen {
 public:
  explicit fieldMenuScreen(playSession& s) : s_(s) {}
  bool up() const override;
  bool coversField() const override;
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void drawAbove(frameSurface& screen) override;

 private:
  base::Status choose(controls::Buttons pressed);
  // Copies the save image and starts its writer.
  void startSave();

  playSession& s_;
};

void openFieldMenu(playSession& s);

}  // namespace kelplay

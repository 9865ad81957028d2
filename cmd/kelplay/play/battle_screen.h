#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelmo {
struct Encounter;
}  // namespace kelmo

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
  // The scene before the screen shakes it.
  void drawScene(frameSurface& screen);

 private:
  // The field under the entry's wipe: its still, or the live field.
  void drawEntryField(frameSurface& screen);

  game& g_;
};

base::Status startBattle(game& g, const kelmo::Encounter& encounter);
// A random battle: its entry shows the last field frame, when one is kept.
base::Status meetEnemy(game& g, const kelmo::Encounter& encounter);

}  // namespace kelplay

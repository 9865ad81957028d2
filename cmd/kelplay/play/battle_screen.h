#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelmo {
struct Encounter;
}  // namespace kelmo

namespace kelplay {

struct playSession;

// A battle, on a screen of its own.
class battleScreen final : public playScreen {
 public:
  explicit battleScreen(playSession& s) : s_(s) {}
  bool up() const override;
  bool coversField() const override { return true; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  // The scene before the screen shakes it.
  void drawScene(frameSurface& screen);

 private:
  // The field under the entry's wipe: its still, or the live field.
  void drawEntryField(frameSurface& screen);

  playSession& s_;
};

base::Status startBattle(playSession& s, const kelmo::Encounter& encounter);
// A random battle: its entry shows the last field frame, when one is kept.
base::Status meetEnemy(playSession& s, const kelmo::Encounter& encounter);

}  // namespace kelplay

#pragma once

#include <optional>
#include <vector>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/window.h"
#include "cmd/kelplay/play/menus/field_menu.h"
#include "cmd/kelplay/play/session/play_screen.h"
#include "cmd/kelplay/screen_lock/keep_awake.h"
#include "internal/kelmo/actors.h"

namespace kelplay {

class playSession;

// Holding Shift turns message pages: only waits that began with Shift held count.
struct shiftPages {
  bool waiting = false;
  bool armed = false;
  int updates = 0;
};

// The walking field and the running event's windows; over it, in the see-through menu mode, every window
// above is drawn into one layer.
class fieldScreen final : public playScreen {
 public:
  explicit fieldScreen(playSession& s) : s_(s) {}
  screenLayer layer() const override { return screenLayer::field; }
  bool up() const override;
  bool hidesBelow() const override { return true; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey& key) override;
  void drawAbove(frameSurface& screen) override;
  std::optional<pageKeys> keys(controls::Buttons pressed) const override;
  void drawActor(frameSurface& screen, moment now, const kelmo::Actor& actor);

 private:
  // Where a figure's frame goes on the screen and the parts of it that show.
  struct placement {
    const image* frame = nullptr;
    point at;
    std::vector<kelmo::Rect> parts;
  };
  // None when the figure's frame is not loaded.
  std::optional<placement> place(moment now, const kelmo::Actor& actor) const;
  // Calls visit with every figure in drawing order, the player moved with the camera's glide from raw to
  // drawn.
  template <typename Visit>
  void eachFigure(point raw, point drawn, Visit visit);

  playSession& s_;
  windowLayer layer_;
  bool layered_ = false;  // the windows above go into the layer
  // The moment the last key was taken at, which the drawing that follows it shows.
  std::optional<moment> keyedAt_;
  kelplay::shiftPages shiftPages_;
};

}  // namespace kelplay

#pragma once

// How the frame is shown: the fade, the shake, a screen's slide and the intro's scroll.

#include <memory>
#include <utility>

#include "internal/classic/screen.h"

namespace classic {

class screenRoom {
 public:
  // Steps darker the palette is shown; below 0 a flash, brighter.
  int fade() const { return fadeLevel; }
  void setFade(int level) { fadeLevel = level; }
  // Pixels the frame is moved right while the screen shakes.
  int shake() const { return shakeBy; }
  void setShake(int pixels) { shakeBy = pixels; }
  // Whether a menu or the history lies over the field, so no event boxes are outlined.
  bool fieldCovered() const { return covered; }
  void setFieldCovered(bool over) { covered = over; }
  // Whether the field is left out of the frame.
  bool blank() const { return hidden; }
  void setBlank(bool hide) { hidden = hide; }
  // Rows the intro has scrolled up; 0 when still.
  int scroll() const { return scrolled; }
  void setScroll(int rows) { scrolled = rows; }

  // The slide to the next screen while it moves, or none.
  const slide* sliding() const { return current.get(); }
  slide& beginSlide(slide s) {
    current = std::make_shared<slide>(std::move(s));
    return *current;
  }
  void endSlide() { current.reset(); }

 private:
  int fadeLevel = 0;
  int shakeBy = 0;
  bool covered = false;
  bool hidden = false;
  int scrolled = 0;
  std::shared_ptr<slide> current;

  friend struct taskProbe;
};

}  // namespace classic

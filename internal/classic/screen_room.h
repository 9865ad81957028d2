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
  // Shown at level at once, as a new tone or a new scene is: the level is the script's or the scene's own.
  void cutTo(int level) { fadeLevel = level; }
  // The level steps from from to to, pause() before each step.
  template <class Pause>
  void fadeTo(int from, int to, Pause pause) {
    int step = from <= to ? 1 : -1;
    for (int level = from;; level += step) {
      pause();
      fadeLevel = level;
      if (level == to) break;
    }
  }
  // A bright flash dying away in twelve steps, pause() after each.
  template <class Pause>
  void flash(Pause pause) {
    for (int i = 1; i <= 12; ++i) {
      fadeLevel = -(i % 12);
      pause();
    }
  }
  // Level for one pause(), then the plain palette.
  template <class Pause>
  void blink(int level, Pause pause) {
    fadeLevel = level;
    pause();
    fadeLevel = 0;
  }

  // Pixels the frame is moved right while the screen shakes.
  int shake() const { return shakeBy; }
  // Three moves right and back, pause() after each.
  template <class Pause>
  void shakeFrame(Pause pause) {
    for (int i = 0; i < 3; ++i) {
      shakeBy = 16;
      pause();
      shakeBy = 0;
      pause();
    }
  }
  // Whether a menu or the history lies over the field, so no event boxes are outlined.
  bool fieldCovered() const { return covered; }
  // Whether the field is left out of the frame.
  bool blank() const { return hidden; }
  // A battle or the title begins over nothing: the field left out, the palette plain.
  void blankOut() {
    hidden = true;
    fadeLevel = 0;
  }
  // The field back in the frame, as a battle or the title ends.
  void showField() { hidden = false; }

  // A menu or the history over the field while it lives, the field left out of the frame with hide;
  // lift(), or its end when the menu unwinds, puts both back as they were.
  class fieldCover {
   public:
    fieldCover(const fieldCover&) = delete;
    fieldCover& operator=(const fieldCover&) = delete;
    ~fieldCover() { lift(); }
    // The field shows again, the cover kept.
    void reveal() {
      if (room) room->hidden = wasHidden;
    }
    void lift() {
      if (!room) return;
      room->covered = wasCovered;
      room->hidden = wasHidden;
      room = nullptr;
    }

   private:
    friend class screenRoom;
    fieldCover(screenRoom& r, bool hide) : room(&r), wasCovered(r.covered), wasHidden(r.hidden) {
      r.covered = true;
      if (hide) r.hidden = true;
    }
    screenRoom* room;
    bool wasCovered;
    bool wasHidden;
  };
  [[nodiscard]] fieldCover coverField(bool hide) { return fieldCover(*this, hide); }
  // Rows the intro has scrolled up; 0 when still.
  int scroll() const { return scrolled; }
  // From start rows on by step rows a frame() until the rows wrap back to 0.
  template <class Frame>
  void scrollIntro(int start, int step, int wrap, Frame frame) {
    for (scrolled = start; scrolled != 0; scrolled = (scrolled + step) % wrap) frame();
  }

  // The slide to the next screen while it moves, or none.
  const slide* sliding() const { return current.get(); }
  // From before over distance pixels toward direction, frame() after each slideStep; after(), called once
  // the slide has begun, is the next screen as it will be shown, or none for its terrain alone.
  template <class After, class Frame>
  void slideTo(Picture before, Direction direction, int distance, After after, Frame frame) {
    current = std::make_shared<slide>(slide{.before = std::move(before), .direction = direction});
    current->after = after();
    for (int moved = slideStep; moved <= distance; moved += slideStep) {
      current->distance = moved;
      frame();
    }
    current.reset();
  }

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

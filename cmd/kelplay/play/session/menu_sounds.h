#pragma once

#include "internal/controls/buttons.h"

namespace kelplay {

// The sound effects of the second generation's menus: a cursor move, an accepted Confirm and Cancel.
inline constexpr int cursorEffect = 11;
inline constexpr int confirmEffect = 12;
inline constexpr int cancelEffect = 13;

// What a page does with a frame's presses, as far as its sound goes.
struct pageKeys {
  bool silent = false;    // no key makes a sound here
  bool blocked = false;   // a message or a result waits for its key: Confirm and the cursor are silent
  bool cancels = false;   // the frame's Cancel or Menu is taken
  bool sideways = false;  // Left and Right move the cursor
  friend bool operator==(const pageKeys&, const pageKeys&) = default;
};

// One effect for the presses, Confirm before Cancel before the cursor; -1 for none.
inline int keySoundOf(controls::Buttons pressed, const pageKeys& page) {
  if (page.silent) return -1;
  if ((pressed & controls::Confirm) && !page.blocked) return confirmEffect;
  if (page.cancels) return cancelEffect;
  if ((pressed & (controls::Up | controls::Down)) && !page.blocked) return cursorEffect;
  if ((pressed & (controls::Left | controls::Right)) && page.sideways) return cursorEffect;
  return -1;
}

}  // namespace kelplay

#pragma once

#include <cstdint>

#include "cmd/kelplay/ground/endings.h"
#include "internal/base/error.h"
#include "internal/base/result.h"

namespace kelplay {

// What the fixed-step loop drives: a clock, the event queue, the game's update and the displayed frame.
class loopDriver {
 public:
  virtual ~loopDriver() = default;
  // The high-resolution counter and its ticks per second.
  virtual std::uint64_t counter() = 0;
  virtual std::uint64_t frequency() = 0;
  // Sleeps about this many counter ticks.
  virtual void delay(std::uint64_t ticks) = 0;
  // Handles the waiting events; false once the user asked to quit.
  virtual bool events() = 0;
  virtual base::Status update() = 0;
  // Draws one frame and shows it unless the screen already shows the same; with vsync showing waits for
  // the display. False when the frame was not shown.
  virtual bool draw() = 0;
  // Whether showing a frame waits for the display, so that the loop need not sleep.
  virtual bool vsync() = 0;
  // The display's frames per second; 0 when it does not say.
  virtual int displayRate() = 0;
  // How many of the coming updates change nothing that shows unless input comes: they may wait for input.
  // 0 where the screens cannot tell, or where input could come without the driver seeing it.
  virtual std::int64_t stillUpdates() { return 0; }
  // Sleeps about this many counter ticks, or less once input is waiting (it is left to events).
  virtual void awaitInput(std::uint64_t ticks) { delay(ticks); }
  // Whether events read input that no update has seen yet: then no update waits, whatever the screens
  // claim, as a claim cannot know of input no update has taken.
  virtual bool inputPending() { return false; }
};

inline constexpr int updatesPerSecond = 60;
// A stall longer than this many updates (a suspended machine, a dragged window) is skipped rather than
// caught up on.
inline constexpr std::int64_t maxCatchUp = 8;
// The most updates that wait for input at once: what an update does without it (the keep-awake clock, a
// sound device that went away) is noticed half a second late at worst.
inline constexpr std::int64_t maxStillWait = 30;
// A pass that shows its frame sooner than a display of this rate could is not paced by vsync, whatever the
// driver reports (SDL's dummy driver reports vsync and shows thousands of frames a second).
inline constexpr std::uint64_t fastestDisplayHz = 480;

// Runs update exactly 60 times a second of the counter, and draw once per pass; between passes it sleeps
// unless showing the frame waited for the display. A frame that was not shown is followed by a sleep to
// the display's next frame, so that passes keep the display's rate. Updates that the driver calls still
// wait for input, up to the first that may change the picture: those that fell due meanwhile run as soon
// as it wakes, before the events are looked at, so that each sees the input it would have seen on time;
// the input itself is then read, and the update that sees it runs when it falls due.
// Ends with no error when the user quits or update returns the termination value; any other error of
// update ends it with that error.
base::Status runLoop(loopDriver& driver);

}  // namespace kelplay

/*
 * Holds a printed page until a key is pressed, marking the window meanwhile if that comfort is on,
 * or lets an automatic battle page go on by itself. waitsByItself returns false without waiting
 * when no automatic fight is on, and its caller then has to wait for the press.
 */
#include "internal/classic/battle.h"
#include "internal/classic/logic_task.h"

namespace classic {
namespace {

constexpr int autoMessageMs = 700;

// Clearing the mark never waits, so it may run while the quit signal unwinds the wait.
struct markedWait {
  windowPtr window;
  explicit markedWait(windowPtr w) : window(std::move(w)) { window->waiting = true; }
  markedWait(const markedWait&) = delete;
  markedWait& operator=(const markedWait&) = delete;
  ~markedWait() { window->waiting = false; }
};

}  // namespace

void logicTask::waitMessagePress() {
  if (comforts.waitMark && windowing.message().open && windowing.message().window) {
    markedWait marked(windowing.message().window);
    waitPressOrLook();
    return;
  }
  waitPressOrLook();
}

void logicTask::waitPressOrLook() {
  if (comforts.keepHistory && history.inEvent())
    waitPressOrHistory();
  else
    waitPress();
}

bool logicTask::waitsByItself() {
  if (!battling.fighting() || !battling.fight().auto_) return false;
  if (input.Shift) {
    wait(shiftPause);
    return true;
  }
  // 700 ms is 42 updates; input already present ends the loop before its first frame.
  for (int updates = delayUpdates(autoMessageMs); updates > 0 && !input.any(); --updates) frame();
  return true;
}

}  // namespace classic

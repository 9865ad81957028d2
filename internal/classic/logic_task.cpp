/*
 * Paces the game program against the host: the waits here all come down to frame, which gives up
 * control until the next step. Input changes only while the task is paused, so the key waits must
 * call frame between looks at it. Sounds are only queued, and a failure is stored before an
 * exception unwinds the task.
 */
#include <cstdint>
#include <utility>

#include "internal/classic/logic_task.h"

namespace classic {

void logicTask::frame() {
  // A scratch play is never stepped, so a pause here would not return.
  if (scratch) throw pictureFailed{};
  lockStep.pause();
}

void logicTask::wait(int updates) {
  for (int i = 0; i < updates; ++i) {
    waiting = true;
    frame();
    waiting = false;
  }
}

void logicTask::delay(int milliseconds) { wait(delayUpdates(milliseconds)); }

// The remainder stays in debt, so short delays add up without drift: at 60 updates a second, 25 ms
// gives 1500, one update with 500 kept, and the next 25 ms gives two.
int logicTask::delayUpdates(int milliseconds) {
  std::int64_t total = debt + std::int64_t{milliseconds} * UpdatesPerSecond;
  std::int64_t updates = total / 1000;
  debt = static_cast<int>(total - updates * 1000);
  return static_cast<int>(updates);
}

void logicTask::fail(base::Error err) {
  failure = std::move(err);
  if (scratch) throw pictureFailed{};
  throw quit{};
}

void logicTask::effect(int number) { sounds.push_back(classic::Sound{EffectSound, number}); }
void logicTask::song(int number) { sounds.push_back(classic::Sound{SongSound, number}); }
void logicTask::playSong() { song(State.Song); }

int logicTask::random() { return randomSource(32768); }

void logicTask::waitRelease() {
  while (input.any()) frame();
}

void logicTask::waitReleaseAnswers() {
  while (input.Confirm || input.Cancel || (!input.Controller && input.direction())) frame();
}

void logicTask::waitPress() {
  if (input.Shift) {
    wait(shiftPause);
    return;
  }
  while (!input.any()) frame();
}

int logicTask::waitReleaseOrPress(bool immediately) {
  classic::Input previous = input;
  bool confirmHeld = input.Confirm, cancelHeld = input.Cancel;
  int pending = 0;
  while (input.any()) {
    // Once let go, a key stays cleared here even if pressed again.
    confirmHeld = confirmHeld && input.Confirm;
    cancelHeld = cancelHeld && input.Cancel;
    // Only a gamepad press made after the keys held at the start were let go counts.
    if (pending == 0 && input.Controller && !confirmHeld && !cancelHeld) {
      if (input.Confirm && !previous.Confirm)
        pending = confirmKey;
      else if (input.Cancel && !previous.Cancel)
        pending = cancelKey;
    }
    // Unless immediately is set, the press is kept until the direction is released.
    if (pending != 0 && (immediately || !input.direction())) return pending;
    previous = input;
    frame();
  }
  return pending;
}

menuKeys logicTask::openMenuKeys() { return menuKeys{*this, waitReleaseOrPress(true)}; }

int menuKeys::next() {
  // A press caught during the release wait is delivered once, before live input.
  if (pending != 0) return std::exchange(pending, 0);
  return task.input.key();
}

void menuKeys::moved() { pending = task.waitReleaseOrPress(false); }

}  // namespace classic

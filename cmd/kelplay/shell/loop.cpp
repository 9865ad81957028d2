#include "cmd/kelplay/shell/loop.h"

#include <algorithm>

namespace kelplay {

namespace {

// The counter reading at which update number n (from 0) falls due.
std::uint64_t dueAt(std::uint64_t start, std::int64_t n, std::uint64_t freq) {
  return start + (static_cast<std::uint64_t>(n) * freq + updatesPerSecond - 1) / updatesPerSecond;
}

base::Status ended(const base::Status& st) { return base::Is(st, errTerminated) ? base::Ok() : st; }

}  // namespace

base::Status runLoop(loopDriver& driver) {
  const std::uint64_t freq = driver.frequency();
  std::uint64_t start = driver.counter();
  std::int64_t done = 0;
  // When the last frame was shown, or the last sleep ended.
  std::uint64_t lastShown = start;
  for (;;) {
    if (!driver.events()) return {};
    std::uint64_t now = driver.counter();
    // Updates due by now, the first at the start itself.
    auto due = static_cast<std::int64_t>((now - start) * updatesPerSecond / freq) + 1;
    if (due - done > maxCatchUp) {
      start = now;
      done = 0;
      due = 1;
    }
    for (; done < due; ++done) {
      base::Status st = driver.update();
      if (!st.ok()) return ended(st);
    }
    const bool shown = driver.draw();
    now = driver.counter();
    const std::int64_t still = driver.inputPending() ? 0 : std::min(driver.stillUpdates(), maxStillWait);
    if (still > 0) {
      const std::int64_t last = done + still;
      if (const std::uint64_t until = dueAt(start, last, freq); now < until) driver.awaitInput(until - now);
      now = driver.counter();
      for (; done < last && dueAt(start, done, freq) < now; ++done) {
        base::Status st = driver.update();
        if (!st.ok()) return ended(st);
      }
      lastShown = now;
      continue;
    }
    const int rate = driver.vsync() ? driver.displayRate() : 0;
    if (!shown && rate > 0) {
      // Where vsync would have waited; reckoned from the last frame, so that the passes keep its rate.
      const std::uint64_t next = lastShown + freq / static_cast<std::uint64_t>(rate);
      if (now < next) {
        driver.delay(next - now);
        lastShown = next;
      } else {
        lastShown = now;
      }
      continue;
    }
    bool paced = shown && driver.vsync() && (now - lastShown) * fastestDisplayHz >= freq;
    lastShown = now;
    if (!paced) {
      std::uint64_t next = dueAt(start, done, freq);
      if (now < next) {
        driver.delay(next - now);
        lastShown = driver.counter();
      }
    }
  }
}

}  // namespace kelplay

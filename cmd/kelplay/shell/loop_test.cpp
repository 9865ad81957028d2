#include "cmd/kelplay/shell/loop.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/window.h"

namespace kelplay {
namespace {

// Divisible by every display rate below, so that frames fall on exact ticks.
constexpr std::uint64_t second = 720'000;

// Simulated time: sleeping and showing a frame move the clock, nothing else does.
struct fakeDriver final : loopDriver {
  std::uint64_t now = 5 * second;
  std::uint64_t start = now;
  int displayHz = 0;         // 0: no vsync
  bool claimsVsync = false;  // vsync reported, but a frame is shown in drawTicks
  std::uint64_t drawTicks = 0;
  std::uint64_t stallAt = 0, stallFor = 0;
  std::uint64_t stopAt = ~std::uint64_t{0};
  int stopAfter = -1;  // ends at this update, noting the time
  std::uint64_t endedAt = 0;
  int updates = 0, draws = 0, passes = 0;
  int quitAfterPasses = -1;
  bool still = false;  // every frame shows what the screen shows: none is shown
  base::Error failure;

  std::uint64_t counter() override { return now; }
  std::uint64_t frequency() override { return second; }
  void delay(std::uint64_t ticks) override { now += ticks; }
  bool events() override { return passes++ != quitAfterPasses; }
  base::Status update() override {
    if (now >= stopAt || updates == stopAfter) {
      endedAt = now;
      return errTerminated;
    }
    updates++;
    if (!failure.ok()) return failure;
    return {};
  }
  bool draw() override {
    draws++;
    if (still) return false;
    if (displayHz > 0) now += second / displayHz;
    now += drawTicks;
    if (stallFor > 0 && now >= stallAt) {
      now += stallFor;
      stallFor = 0;
    }
    return true;
  }
  bool vsync() override { return displayHz > 0 || claimsVsync; }
  int displayRate() override { return displayHz; }
};

TEST(Loop, SixtyUpdatesASecondWhateverTheDisplay) {
  struct displayCase {
    int hz;  // 0: no vsync, the loop sleeps
    int draws;
  };
  for (displayCase c : {displayCase{0, 60}, {30, 30}, {60, 60}, {144, 144}}) {
    fakeDriver d;
    d.displayHz = c.hz;
    d.stopAfter = 60;  // the 61st update is due one second after the first
    EXPECT_TRUE(runLoop(d).ok());
    EXPECT_EQ(d.updates, 60) << c.hz << " Hz";
    EXPECT_EQ(d.endedAt - d.start, second) << c.hz << " Hz";
    EXPECT_EQ(d.draws, c.draws) << c.hz << " Hz";
  }
}

TEST(Loop, StillFramesKeepTheDisplaysRateWithoutBeingShown) {
  struct displayCase {
    int hz;  // 0: no vsync
    bool claimsVsync;
    int draws;
  };
  // With vsync the passes go at the display's rate, so that events and the frame count keep it; without, or
  // when the display gives no rate, one pass per update.
  for (displayCase c :
       {displayCase{0, false, 60}, {0, true, 60}, {30, false, 30}, {75, false, 75}, {144, false, 144}}) {
    fakeDriver d;
    d.still = true;
    d.displayHz = c.hz;
    d.claimsVsync = c.claimsVsync;
    d.stopAfter = 60;
    EXPECT_TRUE(runLoop(d).ok());
    EXPECT_EQ(d.updates, 60) << c.hz << " Hz";
    EXPECT_EQ(d.endedAt - d.start, second) << c.hz << " Hz";
    EXPECT_EQ(d.draws, c.draws) << c.hz << " Hz";
  }
}

TEST(Loop, AVsyncThatDoesNotWaitIsPacedByTheClock) {
  // As SDL's dummy video driver: vsync reported, about 3,230 frames a second when nothing waits.
  fakeDriver d;
  d.claimsVsync = true;
  d.drawTicks = second / 3230;
  d.stopAfter = 120;
  EXPECT_TRUE(runLoop(d).ok());
  EXPECT_EQ(d.updates, 120);
  EXPECT_EQ(d.endedAt - d.start, 2 * second);
  EXPECT_EQ(d.draws, 120) << "one frame per update, the rest of the time asleep";
}

// Frames go to a real window of SDL's dummy video driver; the clock is injected and moves by one tick
// a reading, and otherwise only by sleeping.
struct dummyWindowDriver final : loopDriver {
  gameWindow& window;
  frameSurface& frame;
  std::uint64_t now = 0, slept = 0;
  int updates = 0, draws = 0;

  dummyWindowDriver(gameWindow& w, frameSurface& f) : window(w), frame(f) {}
  std::uint64_t counter() override { return ++now; }
  std::uint64_t frequency() override { return second; }
  void delay(std::uint64_t ticks) override {
    now += ticks;
    slept += ticks;
  }
  bool events() override { return true; }
  base::Status update() override {
    if (updates == 120) return errTerminated;
    ++updates;
    return {};
  }
  bool draw() override {
    ++draws;
    window.Present(frame);
    return true;
  }
  bool vsync() override { return window.VSync(); }
  int displayRate() override { return window.DisplayRate(); }
};

TEST(Loop, DummyVideoDriverTakesTwoSecondsOfClockFor120Updates) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    auto window = gameWindow::New();
    ASSERT_TRUE(window.has_value()) << window.error().Message();
    auto frame = frameSurface::New();
    ASSERT_TRUE(frame.has_value());
    (*window)->Show(**frame);
    dummyWindowDriver d(**window, **frame);
    EXPECT_TRUE(runLoop(d).ok());
    EXPECT_EQ(d.updates, 120);
    EXPECT_NEAR(static_cast<double>(d.now), 2.0 * second, second / 60.0);
    EXPECT_GT(d.slept, 2 * second - second / 30) << "the time passes asleep, not spinning";
    EXPECT_LE(d.draws, 121);
  }
  SDL_Quit();
}

TEST(Loop, LongStallIsSkippedNotCaughtUp) {
  fakeDriver d;
  d.displayHz = 60;
  d.stallAt = d.start + second / 2;
  d.stallFor = 10 * second;
  d.stopAt = d.start + 11 * second;
  EXPECT_TRUE(runLoop(d).ok());
  // Half a second before the stall, and the half second after it.
  EXPECT_NEAR(d.updates, 60, 2);
}

TEST(Loop, ShortStallIsCaughtUp) {
  fakeDriver d;
  d.displayHz = 60;
  d.stallAt = d.start + second / 2;
  d.stallFor = second / 10;  // six updates late
  d.stopAt = d.start + second;
  EXPECT_TRUE(runLoop(d).ok());
  EXPECT_EQ(d.updates, 60);
}

// A screen whose picture turns every period updates and that says how many updates it stays, and a key
// that comes at keyAt; once the key is seen, the screen has no say.
struct stillDriver final : loopDriver {
  std::uint64_t now = 5 * second, start = now;
  bool says = true;
  int period = 13;
  std::uint64_t keyAt = ~std::uint64_t{0};
  bool keySeen = false;
  int updates = 0, stopAfter = 120, wakes = 0;
  int firstWithKey = -1;
  std::uint64_t endedAt = 0;
  std::vector<std::uint64_t> shownAt;  // when each picture went on screen
  int picture = -1;

  std::uint64_t counter() override { return now; }
  std::uint64_t frequency() override { return second; }
  void delay(std::uint64_t ticks) override {
    wakes++;
    now += ticks;
  }
  void awaitInput(std::uint64_t ticks) override {
    wakes++;
    now = keyAt > now && keyAt <= now + ticks ? keyAt : now + ticks;
  }
  bool events() override {
    if (now >= keyAt) keySeen = true;
    return true;
  }
  base::Status update() override {
    if (updates == stopAfter) {
      endedAt = now;
      return errTerminated;
    }
    if (keySeen && firstWithKey < 0) firstWithKey = updates;
    updates++;
    return {};
  }
  bool draw() override {
    if (updates / period == picture) return false;
    picture = updates / period;
    shownAt.push_back(now);
    return true;
  }
  bool vsync() override { return false; }
  int displayRate() override { return 0; }
  // The update that ends the loop is no still one.
  std::int64_t stillUpdates() override {
    return says && !keySeen ? std::min(period - 1 - updates % period, stopAfter - updates) : 0;
  }
};

// Waiting for input moves no update and no frame: each update still sees the key it would have seen on
// time, each picture goes on screen at the update that makes it, and the clock ends where it would.
TEST(Loop, StillUpdatesWaitForInputWithoutMovingAnUpdateOrAFrame) {
  struct stillCase {
    const char* name;
    int period;
    std::uint64_t keyAfter;  // from the start; none when past the end
  };
  const std::uint64_t tick = second / 60;
  for (stillCase c : {stillCase{"no key, a turn every 13 updates", 13, 3 * second},
                      {"no key, a picture that holds", 1000, 3 * second},
                      {"a key between two updates", 13, second / 3 + tick / 2},
                      {"a key as an update falls due", 13, 40 * tick},
                      {"a key just after", 13, 40 * tick + 1},
                      {"a key just before", 13, 40 * tick - 1},
                      {"a key at the turn of the picture", 13, 52 * tick}}) {
    SCOPED_TRACE(c.name);
    stillDriver plain, waiting;
    for (stillDriver* d : {&plain, &waiting}) {
      d->period = c.period;
      d->keyAt = d->start + c.keyAfter;
    }
    plain.says = false;
    ASSERT_TRUE(runLoop(plain).ok());
    ASSERT_TRUE(runLoop(waiting).ok());
    EXPECT_EQ(waiting.updates, 120);
    EXPECT_EQ(waiting.endedAt, plain.endedAt);
    EXPECT_EQ(waiting.firstWithKey, plain.firstWithKey);
    EXPECT_EQ(waiting.shownAt, plain.shownAt);
    if (c.keyAfter > 2 * second) {
      EXPECT_LE(waiting.wakes, 120 / std::min<int>(c.period, maxStillWait) + 2)
          << "woken " << plain.wakes << " times without waiting";
    }
  }
}

// A screen as the menus are: its picture turns every period updates (a cursor's blink), and an update that
// takes a press changes it and starts the period again. Its claim of still updates knows nothing of input
// that no update has taken, as a real screen's cannot. Keys come through a queue: an event wakes a wait,
// and the next events reads it.
struct queueDriver final : loopDriver {
  struct event {
    std::uint64_t at;
    bool press;
  };
  std::uint64_t now = 5 * second, start = now;
  int period = 31;
  std::vector<event> queue;  // by time
  std::size_t read = 0;      // events read so far
  int unseenPresses = 0;     // read, and not yet taken by an update
  bool unseen = false;       // anything read that no update has taken
  int updates = 0, stopAfter = 120;
  int sinceTurn = 0, picture = 0, shownPicture = -1;
  std::vector<std::uint64_t> seenAt;  // when the update that took each press ran
  std::vector<std::uint64_t> shownAt;

  std::uint64_t counter() override { return now; }
  std::uint64_t frequency() override { return second; }
  void delay(std::uint64_t ticks) override { now += ticks; }
  void awaitInput(std::uint64_t ticks) override {
    // An event already waiting ends the wait at once.
    if (read < queue.size() && queue[read].at <= now + ticks) {
      now = std::max(now, queue[read].at);
      return;
    }
    now += ticks;
  }
  bool events() override {
    for (; read < queue.size() && queue[read].at <= now; ++read) {
      unseen = true;
      if (queue[read].press) ++unseenPresses;
    }
    return true;
  }
  base::Status update() override {
    if (updates == stopAfter) return errTerminated;
    updates++;
    if (unseenPresses > 0) {
      seenAt.insert(seenAt.end(), unseenPresses, now);
      unseenPresses = 0;
      picture++;
      sinceTurn = 0;
    } else if (++sinceTurn == period) {
      picture++;
      sinceTurn = 0;
    }
    unseen = false;
    return {};
  }
  bool draw() override {
    if (picture == shownPicture) return false;
    shownPicture = picture;
    shownAt.push_back(now);
    return true;
  }
  bool vsync() override { return false; }
  int displayRate() override { return 0; }
  std::int64_t stillUpdates() override { return std::min(period - 1 - sinceTurn, stopAfter - updates); }
  bool inputPending() override { return unseen; }
};

// A key acts when it is pressed, not when it is let go or when the picture would have turned anyway: the
// update that takes a press runs within one update period of it, and its picture goes on screen at once.
TEST(Loop, APressIsTakenByTheUpdateThatFallsDueAfterIt) {
  const std::uint64_t tick = second / 60;
  struct pressCase {
    const char* name;
    int period;
    std::uint64_t pressAfter;    // from the start
    std::uint64_t releaseAfter;  // 0: held to the end
  };
  for (pressCase c : {pressCase{"mid-wait", 31, 10 * tick + tick / 2, 0},
                      {"just before an update falls due", 31, 40 * tick - 1, 0},
                      {"as an update falls due", 31, 40 * tick, 0},
                      {"just after an update fell due", 31, 40 * tick + 1, 0},
                      {"held 70 ms", 31, 5 * tick + tick / 3, 5 * tick + second * 70 / 1000},
                      {"held 300 ms", 31, 5 * tick + tick / 3, 5 * tick + second * 300 / 1000},
                      {"let go in the same frame", 31, 40 * tick + tick / 4, 40 * tick + tick / 2},
                      {"let go at once", 31, 40 * tick + tick / 4, 40 * tick + tick / 4},
                      {"at the turn of the blink", 31, 31 * tick, 0},
                      {"just after the turn of the blink", 31, 31 * tick + 1, 0},
                      {"at the end of the longest wait", 1000, maxStillWait * tick, 0},
                      {"late in the longest wait", 1000, (maxStillWait - 1) * tick + tick / 2, 0}}) {
    SCOPED_TRACE(c.name);
    queueDriver d;
    d.period = c.period;
    d.queue.push_back({d.start + c.pressAfter, true});
    if (c.releaseAfter != 0) d.queue.push_back({d.start + c.releaseAfter, false});
    ASSERT_TRUE(runLoop(d).ok());
    EXPECT_EQ(d.updates, 120);
    ASSERT_EQ(d.seenAt.size(), 1u);
    const std::uint64_t pressed = d.start + c.pressAfter;
    EXPECT_GE(d.seenAt[0], pressed);
    EXPECT_LE(d.seenAt[0] - pressed, tick)
        << "taken " << (d.seenAt[0] - pressed) * 1000 / second << " ms after the press";
    EXPECT_NE(std::find(d.shownAt.begin(), d.shownAt.end(), d.seenAt[0]), d.shownAt.end())
        << "its picture is shown by the pass that took it";
  }
}

TEST(Loop, HowItEnds) {
  fakeDriver quit;
  quit.quitAfterPasses = 3;
  EXPECT_TRUE(runLoop(quit).ok());
  EXPECT_EQ(quit.updates, 3) << "a quit is seen before the pass's updates";

  fakeDriver failing;
  failing.failure = base::Error::New("field broke");
  base::Error err = runLoop(failing).error();
  EXPECT_EQ(err.Message(), "field broke");
  EXPECT_EQ(failing.updates, 1);
  EXPECT_EQ(failing.draws, 0);

  fakeDriver wrapped;
  wrapped.failure = base::Wrap(errTerminated, "leaving");
  EXPECT_TRUE(runLoop(wrapped).ok()) << "the termination value is recognised through wrapping";
}

}  // namespace
}  // namespace kelplay

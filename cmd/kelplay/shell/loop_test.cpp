#include "cmd/kelplay/shell/loop.h"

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

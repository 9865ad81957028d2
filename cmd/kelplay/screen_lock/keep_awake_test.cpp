/*
 * Tests keeping the display on at two levels. The Keeper tests drive the per-frame decision with
 * invented times and record what reaches the inhibitor. The Worker tests run the real worker
 * thread against a system side that can be blocked or made to fail. Nothing sleeps: the order
 * between the threads is forced by waiting until the worker has entered acquire and by opening its
 * gate.
 */
#include "cmd/kelplay/screen_lock/keep_awake.h"

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kelplay {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct recordingInhibitor final : inhibitor {
  std::vector<std::string> calls;
  void hold() override { calls.push_back("hold"); }
  void release() override { calls.push_back("release"); }
  void close() override { calls.push_back("close"); }
};

class Keeper : public ::testing::Test {
 protected:
  // The recorder is moved into the keeper, so calls points into an object the keeper owns and is
  // valid only while keeper.inhibitor holds it.
  Keeper() {
    auto fake = std::make_unique<recordingInhibitor>();
    calls = &fake->calls;
    keeper.inhibitor = std::move(fake);
    keeper.enabled = true;
  }
  // Starting 1000 s after the epoch keeps the first step more than the 300 s hold away from
  // lastActive's initial value, which would otherwise look like recent activity.
  moment at(milliseconds t) const { return moment{} + seconds(1000) + t; }
  void step(milliseconds t, bool working, bool active) { keeper.update(at(t), working, active); }

  awakeKeeper keeper;
  std::vector<std::string>* calls;
};

TEST_F(Keeper, OpeningCountsAsActivityForFiveMinutes) {
  step(milliseconds(0), true, false);
  EXPECT_EQ(*calls, std::vector<std::string>{"hold"});
  step(milliseconds(299'900), true, false);
  EXPECT_TRUE(keeper.holding);
  EXPECT_EQ(calls->size(), 1u) << "only changes reach the inhibitor";
  // The limit is exclusive: at 299.9 s the display is still held, at exactly 300 s it is released.
  step(milliseconds(300'000), true, false);
  EXPECT_FALSE(keeper.holding);
  step(milliseconds(300'016), true, true);
  EXPECT_EQ(*calls, (std::vector<std::string>{"hold", "release", "hold"}));
  // Activity at 300.016 s extends the hold to 600.016 s, so 599 s is still inside it.
  step(milliseconds(599'000), true, false);
  EXPECT_TRUE(keeper.holding) << "the new activity restarted the five minutes";
}

TEST_F(Keeper, HeldPadButtonKeepsTheHold) {
  // 900 s is three times the hold, but activity is never more than 30 s old, so the single hold is
  // neither released nor repeated.
  for (int s = 0; s <= 900; s += 30) step(seconds(s), true, true);
  EXPECT_TRUE(keeper.holding);
  EXPECT_EQ(*calls, std::vector<std::string>{"hold"});
}

TEST_F(Keeper, NothingOutsidePlay) {
  for (int s = 0; s < 10; s++) step(seconds(s), false, true);
  EXPECT_TRUE(calls->empty());
}

TEST_F(Keeper, ReopeningAfterIdleIsActivity) {
  step(seconds(0), true, false);
  step(seconds(400), true, false);   // idle: released
  step(seconds(401), false, false);  // back in the launcher
  step(seconds(402), true, false);   // a work opens again
  EXPECT_EQ(*calls, (std::vector<std::string>{"hold", "release", "hold"}));
}

TEST_F(Keeper, LeavingOrSwitchingOffReleasesInTheNextUpdate) {
  step(seconds(0), true, false);
  step(seconds(1), false, false);
  EXPECT_EQ(calls->back(), "release");
  step(seconds(2), true, false);
  // Changing the setting requests nothing by itself; the release comes with the following update.
  keeper.enabled = false;
  step(seconds(3), true, false);
  EXPECT_EQ(*calls, (std::vector<std::string>{"hold", "release", "hold", "release"}));
  EXPECT_FALSE(keeper.holding);
}

TEST_F(Keeper, CloseReleasesThenCloses) {
  step(seconds(0), true, false);
  keeper.close();
  EXPECT_EQ(*calls, (std::vector<std::string>{"hold", "release", "close"}));
}

TEST(KeeperWithoutInhibitor, RequestsNothing) {
  awakeKeeper keeper;
  keeper.enabled = true;
  // With no inhibitor the keeper must not claim to hold anything, and close must cope with the
  // null pointer.
  keeper.update(moment{}, true, true);
  EXPECT_FALSE(keeper.holding);
  keeper.close();
}

// A system side whose acquire can be held back until the test lets it go, to queue wishes meanwhile.
class gatedInhibition final : public inhibition {
 public:
  base::Status acquire() override {
    std::unique_lock lock(mutex);
    log.push_back("acquire");
    entered++;
    changed.notify_all();
    // Waiting gives up the mutex, so the test can still call waitEntered and open while the worker
    // is stuck here.
    changed.wait(lock, [this] { return !gated; });
    return failing ? base::Error::New("SetThreadExecutionState failed") : base::Error();
  }
  void drop() override {
    std::lock_guard lock(mutex);
    log.push_back("drop");
  }
  void waitEntered(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered >= n; });
  }
  void open() {
    std::lock_guard lock(mutex);
    gated = false;
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> log;
  int entered = 0;
  bool gated = true;
  bool failing = false;
};

TEST(Worker, OnlyTheLastQueuedWishIsCarriedOut) {
  struct wishCase {
    const char* name;
    std::vector<bool> queued;  // wishes made while the worker is inside its first acquire
    std::vector<std::string> want;
  };
  const wishCase cases[] = {
      {"ends released", {false, true, false}, {"acquire", "drop"}},
      {"ends held", {false, true, false, true}, {"acquire", "drop"}},  // the drop is the close's
  };
  for (const auto& c : cases) {
    auto system = std::make_unique<gatedInhibition>();
    // The worker owns the system side from here on; sys stays usable because the worker outlives
    // every use of it.
    gatedInhibition* sys = system.get();
    std::ostringstream errors;
    auto worker = newInhibitWorker(std::move(system), errors);
    worker->hold();
    // The worker must be inside its first acquire before more wishes are made, or they could
    // replace the first hold before it was carried out.
    sys->waitEntered(1);
    for (bool on : c.queued) on ? worker->hold() : worker->release();
    sys->open();
    worker->close();
    // The log can be read without the mutex because close has waited for the thread to end.
    EXPECT_EQ(sys->log, c.want) << c.name;
    EXPECT_EQ(sys->entered, 1) << c.name << ": a second acquire means a stale wish was carried out";
    EXPECT_EQ(errors.str(), "") << c.name;
  }
}

TEST(Worker, FailedRequestIsReportedAndTriedAgainAtTheNextWish) {
  auto system = std::make_unique<gatedInhibition>();
  gatedInhibition* sys = system.get();
  sys->failing = true;
  // Both flags are set before the worker thread exists, so they need no lock.
  sys->gated = false;
  std::ostringstream errors;
  auto worker = newInhibitWorker(std::move(system), errors);
  worker->hold();
  // Without this wait the two holds could merge into one wish, and the second waitEntered would
  // never return.
  sys->waitEntered(1);
  worker->hold();
  sys->waitEntered(2);
  worker->close();
  EXPECT_EQ(sys->log, (std::vector<std::string>{"acquire", "acquire"})) << "nothing held, so nothing dropped";
  EXPECT_EQ(errors.str(),
            "screen lock: SetThreadExecutionState failed\nscreen lock: SetThreadExecutionState failed\n");
}

TEST(Worker, CloseDropsTheHoldOnTheWorkerThreadAndIsFinal) {
  auto system = std::make_unique<gatedInhibition>();
  gatedInhibition* sys = system.get();
  sys->gated = false;
  auto worker = newInhibitWorker(std::move(system));
  worker->hold();
  sys->waitEntered(1);
  worker->close();
  // The second close must neither hang nor add another drop to the log.
  worker->close();
  EXPECT_EQ(sys->log, (std::vector<std::string>{"acquire", "drop"}));
}

}  // namespace
}  // namespace kelplay

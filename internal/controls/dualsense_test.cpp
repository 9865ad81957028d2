/*
 * Tests the report decoder and the device name check with tables, and the reader thread with a
 * scripted pad. scriptedFinder hands out one scriptedPad and shares its atomics with it, so a test
 * can hold, release or fail the pad's waits from its own thread and see how far the reader has
 * come. Each test must let a held wait go before the reader is closed, because closing joins the
 * thread.
 */
#include "internal/controls/dualsense.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace controls {
namespace {

// Builds a zeroed report with the button bytes at buttonsAt and the stick where the id puts it.
// The default 128 is a centred stick: 128 / 127.5 - 1 is about 0.004, so it adds no direction.
base::Bytes report(std::uint8_t id, size_t length, size_t buttonsAt, std::uint8_t b0, std::uint8_t b1,
                   std::uint8_t x = 128, std::uint8_t y = 128) {
  base::Bytes r(length, 0);
  r[0] = id;
  size_t stick = id == 0x31 ? 2 : 1;
  r[stick] = x;
  r[stick + 1] = y;
  r[buttonsAt] = b0;
  r[buttonsAt + 1] = b1;
  return r;
}

TEST(DualSense, DecodesReports) {
  // The low four bits of the first button byte are the hat: 0x05 picks entry 5, down and left,
  // while 8 and 15 pick none. In the second byte 0x23 is 0x01, 0x02 and 0x20: both shoulders and
  // options. A stick at 255, 0 becomes 1, -1, where the vertical direction wins.
  struct Case {
    const char* what;
    base::Bytes bytes;
    std::optional<PadButtons> want;
  } cases[] = {
      {"hat released, cross", report(0x31, 78, 9, 0x28, 0), PadCross},
      {"hat up, cross", report(0x31, 78, 9, 0x20, 0), PadCross | PadUp},
      {"hat down-left", report(0x31, 78, 9, 0x05, 0), PadDown | PadLeft},
      {"hat 15 is released", report(0x31, 78, 9, 0x0F, 0), PadButtons(0)},
      {"shoulders and options", report(0x31, 78, 9, 0x08, 0x23), PadL1 | PadR1 | PadOptions},
      {"all four faces", report(0x01, 10, 5, 0xF8, 0), PadSquare | PadCross | PadCircle | PadTriangle},
      {"usb long report", report(0x01, 78, 5, 0x48, 0x02), PadCircle | PadR1},
      {"stick left", report(0x31, 78, 9, 0x08, 0, 0, 128), PadLeft},
      {"stick corner goes vertical", report(0x31, 78, 9, 0x08, 0, 255, 0), PadUp},
      {"64-byte report carries nothing", report(0x01, 64, 5, 0x28, 0), std::nullopt},
      {"0x31 of the wrong length", report(0x31, 77, 9, 0x28, 0), std::nullopt},
      {"other id", report(0x11, 78, 9, 0x28, 0), std::nullopt},
      {"empty", base::Bytes{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeDualSense(c.bytes), c.want) << c.what;
}

TEST(DualSense, KnowsItsDeviceNames) {
  // Both the Bluetooth and the USB form must hold the vendor and product numbers together.
  // PID_09CC is another product, and PID_0CE#6 breaks the number apart, so neither matches.
  struct Case {
    const wchar_t* name;
    bool want;
  } cases[] = {
      {L"\\\\?\\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002054C_PID&0CE6#8&1a2b&0&0000#{4d1e55b2}",
       true},
      {L"\\\\?\\hid#{00001124-0000-1000-8000-00805f9b34fb}_vid&0002054c_pid&0ce6#8&1a2b", true},
      {L"\\\\?\\HID#Vid&0002054c_Pid&0Ce6#x", true},
      {L"\\\\?\\HID#VID_054C&PID_0CE6&MI_03#7&2c3d#{4d1e55b2}", true},
      {L"\\\\?\\HID#VID_054C&PID_09CC&MI_03#7&2c3d", false},
      {L"\\\\?\\HID#VID_054C&PID_0CE#6", false},
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isDualSenseName(c.name), c.want) << c.name;
}

// A pad that hands out scripted reports, then fails its reads.
class scriptedPad final : public padDevice {
 public:
  explicit scriptedPad(std::deque<base::Bytes> reports) : reports_(std::move(reports)) {}
  Start StartRead(std::span<std::uint8_t> buffer, size_t* got) override {
    // An exhausted script looks like a lost pad: readReports returns and monitor clears the state.
    if (reports_.empty()) return Start::Failed;
    base::Bytes r = reports_.front();
    reports_.pop_front();
    if (r.empty()) return Start::Pending;  // a read that never completes
    std::copy(r.begin(), r.end(), buffer.begin());
    *got = r.size();
    return Start::Completed;
  }
  // Empty wait steps happen only as the test allows them; a lost pad fails the wait.
  Wait WaitStep(int) override {
    *waiting = true;
    // Blocks the reader thread until the test decides how the step ends. With allowed at 2, two
    // steps time out and the third stays here, so the test can look at a state that does not move.
    for (;;) {
      if (lost->load()) return Wait::Failed;
      if (allowed->load() > steps->load() || released->load()) {
        // Counted before the reader acts on the timeout, so a test that sees the new count may
        // still see the old state for a moment.
        ++*steps;
        return Wait::Timeout;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // These point into the scriptedFinder, which must outlive the pad. It does: DualSense owns the
  // finder, and the pad lives inside monitor, whose thread is joined before the members go.
  std::atomic<int>* allowed;
  std::atomic<int>* steps;
  std::atomic<bool>* released;
  std::atomic<bool>* lost;
  std::atomic<bool>* waiting;
  bool Finish(size_t*) override { return false; }
  // The cancelled read brings no late report, so readReports ends here.
  bool Cancel(size_t*) override { return false; }

 private:
  std::deque<base::Bytes> reports_;
};

class scriptedFinder final : public padFinder {
 public:
  // By default silent steps run almost without limit; a test lowers allowed to hold the reader at
  // a chosen step.
  std::atomic<int> opens{0}, allowed{1000000}, steps{0};
  std::atomic<bool> released{false}, lost{false}, waiting{false};
  std::deque<base::Bytes> script;
  std::unique_ptr<padDevice> Open() override {
    // The first search alone finds a pad. A count of 2 therefore shows that the reader has left
    // the first pad and begun another search.
    if (opens++ > 0) return nullptr;
    auto pad = std::make_unique<scriptedPad>(script);
    pad->allowed = &allowed;
    pad->steps = &steps;
    pad->released = &released;
    pad->lost = &lost;
    pad->waiting = &waiting;
    return pad;
  }
};

// Polls until done holds; the limit only guards against a hang.
template <typename Done>
bool eventually(Done done) {
  constexpr auto pollInterval = std::chrono::milliseconds(1);
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > guard) return false;
    std::this_thread::sleep_for(pollInterval);
  }
  return true;
}

TEST(DualSense, PublishesReportsAndClearsWhenThePadIsLost) {
  auto finder = std::make_unique<scriptedFinder>();
  // Stays valid after the move below, since the reader owns the finder until ds is destroyed.
  scriptedFinder* f = finder.get();
  // After the report the reader waits for the next one, and no wait step ends until the pad is lost.
  f->script = {report(0x31, 78, 9, 0x28, 0), base::Bytes{}};
  f->allowed = 0;
  auto ds = DualSense::OpenWith(std::move(finder), std::chrono::milliseconds(1));
  // Whatever fails, the pad's wait is let go before the reader is closed.
  struct letGo {
    // Declared after ds and so destroyed before it: the wait ends first, and the join in the
    // destructor can finish even when an assertion leaves the test early.
    scriptedFinder* f;
    ~letGo() { f->lost = true; }
  } guard{f};
  ASSERT_TRUE(eventually([&] { return ds->Current() == std::make_pair(PadCross, true); }))
      << "the report is published";
  f->lost = true;
  // The search starts again only after the state was cleared.
  ASSERT_TRUE(eventually([&] { return f->opens >= 2; }));
  EXPECT_EQ(ds->Current(), std::make_pair(PadButtons(0), false));
  // No step was allowed to time out, so the silence count cannot have caused the clearing.
  EXPECT_EQ(f->steps, 0) << "cleared by the loss, not by silence";
  // The second call finds the thread already joined and has nothing left to wait for.
  ds->Close();
  ds->Close();
}

TEST(DualSense, KeepsEachPressUntilItIsTaken) {
  const base::Bytes none = report(0x31, 78, 9, 0x08, 0), cross = report(0x31, 78, 9, 0x28, 0),
                    crossUp = report(0x31, 78, 9, 0x20, 0), circle = report(0x31, 78, 9, 0x48, 0),
                    silent = report(0x01, 64, 5, 0x28, 0);
  // Presses are the buttons in a report that were not in the one before, gathered until taken. In
  // the fourth row cross adds 0x20 and circle 0x40, so one take returns 0x60 though nothing is
  // held any more.
  struct Case {
    const char* what;
    std::deque<base::Bytes> reports;  // all read before the presses are taken
    PadButtons held, pressed;
  } cases[] = {
      {"a tap between two takes", {cross, none}, PadButtons(0), PadCross},
      {"a press still held", {none, cross}, PadCross, PadCross},
      {"a button held on and another added", {cross, cross, crossUp}, PadCross | PadUp, PadCross | PadUp},
      {"two buttons tapped one after the other",
       {cross, none, circle, none},
       PadButtons(0),
       PadCross | PadCircle},
      {"a report without state lets go", {cross, silent}, PadButtons(0), PadCross},
      {"nothing pressed", {none, none}, PadButtons(0), PadButtons(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto finder = std::make_unique<scriptedFinder>();
    scriptedFinder* f = finder.get();
    finder->script = c.reports;
    finder->script.push_back(base::Bytes{});  // then a read that waits
    // With no silent step allowed, the held buttons cannot be cleared while the test compares
    // them.
    finder->allowed = 0;
    auto ds = DualSense::OpenWith(std::move(finder), std::chrono::hours(1));
    struct letGo {
      scriptedFinder* f;
      ~letGo() { f->released = true; }
    } guard{f};
    // The flag rises when the empty read is waited for, and that read starts after every scripted
    // report was published, so both words are final here.
    ASSERT_TRUE(eventually([&] { return f->waiting.load(); })) << "every report was read";
    EXPECT_EQ(ds->Current().first, c.held);
    EXPECT_EQ(ds->TakePresses(), c.pressed);
    EXPECT_EQ(ds->TakePresses(), PadButtons(0)) << "taken once";
    EXPECT_EQ(ds->Current().first, c.held) << "taking leaves the held buttons";
    // From now on each wait step times out at once, which lets the reader notice the stop flag;
    // otherwise Close would join a blocked thread.
    f->released = true;
    ds->Close();
  }
}

TEST(DualSense, ClearsAfterThreeSilentStepsAndClosesWhileWaiting) {
  auto finder = std::make_unique<scriptedFinder>();
  finder->script = {report(0x31, 78, 9, 0x88, 0), base::Bytes{}};
  // The reader stops inside its third step, one short of the clearing.
  finder->allowed = 2;
  scriptedFinder* f = finder.get();
  // The hour between searches keeps a second search out of the test; Close ends that pause early
  // if the reader is in it.
  auto ds = DualSense::OpenWith(std::move(finder), std::chrono::hours(1));
  while (f->steps < 2) std::this_thread::yield();
  // Two silent steps keep the last report.
  EXPECT_EQ(ds->Current(), std::make_pair(PadTriangle, true));
  f->allowed = 3;
  while (f->steps < 3) std::this_thread::yield();
  // The step is counted before the reader clears the word, so this polls up to 1000 times, about a
  // second or more, instead of checking at once.
  for (int i = 0; i < 1000 && ds->Current().second; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ds->Current(), std::make_pair(PadButtons(0), false));
  f->released = true;
  ds->Close();
}

// The platform's finder, counting its searches.
class countingFinder final : public padFinder {
 public:
  // Atomic because the reader thread counts while the test thread reads.
  std::atomic<int> opens{0};
  std::unique_ptr<padDevice> Open() override {
    ++opens;
    return platform->Open();
  }
  std::unique_ptr<padFinder> platform = platformPadFinder();
};

TEST(DualSense, NoPadOnThisPlatformStillClosesPromptly) {
  // The temporary reader is closed by its destructor at the end of this statement, which also
  // covers closing right after the start.
  EXPECT_EQ(DualSense::OpenDualSense()->Current(), std::make_pair(PadButtons(0), false));

  // Between searches the reader waits a minute here; Close must cut that wait short, not sit it out.
  auto finder = std::make_unique<countingFinder>();
  countingFinder* f = finder.get();
  auto ds = DualSense::OpenWith(std::move(finder), std::chrono::minutes(1));
  // Once the first search has begun, Close arrives either during it or in the pause that follows.
  ASSERT_TRUE(eventually([&] { return f->opens >= 1; }));
  EXPECT_EQ(ds->Current(), std::make_pair(PadButtons(0), false));
  const auto before = std::chrono::steady_clock::now();
  ds->Close();
  // Fifty times the bound of one wait step, far below the minute the reader would otherwise wait.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  // A stopped pause makes monitor return instead of searching again.
  EXPECT_EQ(f->opens, 1);
}

}  // namespace
}  // namespace controls

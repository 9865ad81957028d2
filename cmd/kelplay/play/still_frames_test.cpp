// A frame that the screens call unchanged is the frame on screen: each frame of a play is drawn anyway, and
// the one that the loop would have skipped must match the last one it drew.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/shell/first_run.h"

namespace kelplay {
namespace {

using controls::Buttons;
using testkit::KelmoCommand;

std::vector<std::uint8_t> pixelsOf(frameSurface& f) {
  const auto* p = static_cast<const std::uint8_t*>(f.Pixels());
  return {p, p + static_cast<size_t>(f.Pitch()) * screenHeight};
}

// A game whose clock moves a frame with each update.
struct stillRig {
  stillRig() : g(window, input, pads, [this] { return now; }) {
    auto f = frameSurface::New();
    EXPECT_TRUE(f.has_value());
    if (f) frame = std::move(*f);
    g.frame = frame.get();
    g.errors = &errors;
  }

  // One update with these buttons held, then the frame: drawn whatever the screens say, and compared with
  // the one on screen when they call it unchanged.
  void step(Buttons held, const std::string& what) {
    now += std::chrono::nanoseconds(16'666'666);
    const Buttons pressed = held & ~g.lastInput;
    g.lastInput = held;
    if (g.play) {
      base::Status st = g.play->update(held, pressed);
      ASSERT_TRUE(st.ok()) << what << ": " << st.error().Message();
    }
    frames++;
    const bool same = g.Unchanged();
    frame->Fill(base::Color{0, 0, 0, 255});
    g.Draw(*frame);
    std::vector<std::uint8_t> drawn = pixelsOf(*frame);
    if (same) {
      skipped++;
      ASSERT_TRUE(drawn == shown) << what << ", frame " << frames
                                  << ": called unchanged, but drawn otherwise";
    } else {
      changes += drawn != shown ? 1 : 0;
      shown = std::move(drawn);
    }
  }
  void steps(int n, Buttons held, const std::string& what) {
    for (int i = 0; i < n && !::testing::Test::HasFatalFailure(); i++) step(held, what);
  }
  // Presses once, then lets go for n frames.
  void press(Buttons b, int n, const std::string& what) {
    step(b, what);
    steps(n, {}, what);
  }
  void resetCounts() { frames = skipped = changes = 0; }

  moment now{std::chrono::seconds(100)};
  stillWindow window;
  devices input;
  gamepads pads;
  std::unique_ptr<frameSurface> frame;
  std::ostringstream errors;
  game g;
  std::vector<std::uint8_t> shown;
  int frames = 0, skipped = 0, changes = 0;
};

// A talk below the start that shows two messages and a choice, and a figure that wanders.
testkit::KelmoWork talkWork() {
  testkit::KelmoMap map = groundMap();
  map.events = {
      testkit::KelmoEvent{.slot = 2,
                          .x = 5,
                          .y = 6,
                          .pages = {testkit::KelmoPage{
                              .sprite = 1,
                              .trigger = kelmo::eventConfirm,
                              .script = testkit::KelmoScript({KelmoCommand(0x01, {'A', 'B', 'C', 'D'}),
                                                              KelmoCommand(0x01, {'E', 'F'})})}}},
      testkit::KelmoEvent{
          .slot = 3, .x = 9, .y = 5, .pages = {testkit::KelmoPage{.sprite = 1, .movement = 1}}}};
  testkit::KelmoWork w = fieldWork(map);
  testkit::KelmoCells sheet{.count = 64};
  sheet.cells.resize(64);
  for (size_t i = 0; i < sheet.cells.size(); i++)
    sheet.cells[i].Fill(4, 2, 24, 28, static_cast<std::uint8_t>(i % 15 + 1));
  w.Add("ECD_CHR/CHR000.ECD", sheet.Bytes());
  return w;
}

TEST(StillFrames, AFrameCalledUnchangedIsTheFrameOnScreen) {
  struct settingsCase {
    const char* name;
    bool smooth, overlay;
  };
  for (settingsCase c : {settingsCase{"original", false, false}, settingsCase{"smooth", true, false},
                         settingsCase{"overlay", false, true}}) {
    SCOPED_TRACE(c.name);
    stillRig r;
    r.g.extensions.SmoothScroll = r.g.extensions.SmoothCharacterWalk = c.smooth;
    r.g.extensions.OverlayMenu = c.overlay;
    auto label = r.g.openView(talkWork().View(), std::make_shared<base::MemoryView>(), -1);
    ASSERT_TRUE(label.has_value()) << label.error().Message();
    r.g.play->showMenu();
    // The start menu's cursor blinks: two changes in each period of 31 frames.
    r.steps(124, {}, "start menu");
    EXPECT_GE(r.skipped, 124 - 10) << "the start menu standing still";
    r.press(controls::Down, 10, "start menu, down");
    r.press(controls::Up, 10, "start menu, up");
    r.press(controls::Confirm, 2, "new game");
    ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
    r.g.play->scenario()->SetRand([n = std::uint32_t{7}](int range) mutable {
      n = n * 1103515245u + 12345u;
      return static_cast<int>((n >> 16) % static_cast<std::uint32_t>(std::max(range, 1)));
    });
    r.resetCounts();
    r.steps(300, {}, "standing");
    EXPECT_GE(r.skipped, 150) << "the field standing still, a figure wandering";
    EXPECT_GT(r.changes, 0) << "the figure wandered";
    // Facing the talk from the start.
    r.press(controls::Confirm, 60, "the first message");
    r.press(controls::Confirm, 60, "the second message");
    r.press(controls::Confirm, 60, "the talk over");
    r.steps(40, controls::Right, "walking right");
    r.steps(40, controls::Left, "walking back");
    r.steps(30, {}, "standing");
    r.g.play->report().notice = "Could not load this scene";
    r.steps(30, {}, "a notice");
    r.g.play->report().notice.clear();
    r.steps(30, {}, "the notice gone");
    r.g.play->view().leaveTicks = 1;
    r.steps(31, {}, "the leave fade");
  }
}

TEST(StillFrames, TheLauncherAndThePromptAreDrawnOnlyWhenTheyChange) {
  stillRig r;
  r.g.launcher = std::make_unique<dropLauncher>("", -1, std::vector<std::string>{"/works/A", "/works/B"});
  r.steps(60, {}, "launcher");
  EXPECT_EQ(r.skipped, 59) << "the launcher standing still";
  r.g.launcher->cursor = 1;
  r.steps(2, {}, "the launcher's cursor moved");
  r.g.launcher->notice = "作品が見つかりません";
  r.steps(2, {}, "a launcher notice");
  r.g.launcher->recent.pop_back();
  r.g.launcher->cursor = 0;
  r.steps(2, {}, "one entry less");

  r.g.recommend = std::make_unique<recommendPrompt>();
  r.resetCounts();
  r.steps(60, {}, "prompt");
  EXPECT_EQ(r.skipped, 59) << "the prompt standing still";
  r.g.recommend->cursor = 1;
  r.steps(2, {}, "the prompt's cursor moved");
  r.g.recommend->connected = r.g.recommend->seen = r.g.recommend->buttons = true;
  r.steps(2, {}, "a pad seen");
  r.g.recommend->pad = padPlayStation;
  r.steps(2, {}, "another pad");
  r.g.recommend->cursor = 0;
  r.steps(2, {}, "exchanged");
  EXPECT_EQ(r.changes, 5);

  // Switched off, every frame is drawn and shown.
  r.g.drawOnChange = false;
  r.resetCounts();
  r.steps(10, {}, "prompt, switched off");
  EXPECT_EQ(r.skipped, 0);
}

}  // namespace
}  // namespace kelplay

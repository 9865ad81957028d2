// A frame that the screens call unchanged is the frame on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/kelplay/play/session/start_screen.h"
#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/play/still_frames_rig.h"

namespace kelplay {
namespace {

using testkit::KelmoCommand;

// A talk below the start that shows two messages, and a figure that wanders.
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
  // Consecutive cells get different values: cell 0 gets 1, cell 14 gets 15 and cell 15 starts
  // again at 1. A figure that switches to a nearby cell therefore changes the pixels that are
  // compared.
  for (size_t i = 0; i < sheet.cells.size(); i++)
    sheet.cells[i].Fill(4, 2, 24, 28, static_cast<std::uint8_t>(i % 15 + 1));
  w.Add("ECD_CHR/CHR000.ECD", sheet.Bytes());
  return w;
}

// The comparison itself is in stillRig::step. The counts checked here are needed as well, because
// a game that never called a frame unchanged would pass every comparison.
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
    // The 124 frames are four blink periods with eight changes, so the bound of 10 leaves two
    // frames to spare.
    EXPECT_GE(r.skipped, 124 - 10) << "the start menu standing still";
    r.press(controls::Down, 10, "start menu, down");
    r.press(controls::Up, 10, "start menu, up");
    r.press(controls::Confirm, 2, "new game");
    ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
    // Fixed numbers make the figure wander the same way for each setting and run. They can only be
    // set now, as the scenario comes with the new game. The unsigned state wraps on overflow, the
    // shift drops the low bits, which repeat soonest, and a range below 1 counts as 1 so that the
    // remainder never divides by zero.
    r.g.play->scenario()->SetRand([n = std::uint32_t{7}](int range) mutable {
      n = n * 1103515245u + 12345u;
      return static_cast<int>((n >> 16) % static_cast<std::uint32_t>(std::max(range, 1)));
    });
    // Drops the start menu's frames from the counts, so that the bounds below speak for the field
    // alone.
    r.resetCounts();
    r.steps(300, {}, "standing");
    // Half of the 300 frames must be skipped, while the check for changes proves that the figure
    // did move and the skipping was put to the test.
    EXPECT_GE(r.skipped, 150) << "the field standing still, a figure wandering";
    EXPECT_GT(r.changes, 0) << "the figure wandered";
    // Facing the talk from the start.
    r.press(controls::Confirm, 60, "the first message");
    r.press(controls::Confirm, 60, "the second message");
    r.press(controls::Confirm, 60, "the talk over");
    r.steps(40, controls::Right, "walking right");
    r.steps(40, controls::Left, "walking back");
    r.steps(30, {}, "standing");
    // Set between updates and without a press: if the next frame were still called unchanged, the
    // new text would make the comparison fail. Clearing it below tests the same in the other
    // direction.
    r.g.play->report().notice = "Could not load this scene";
    r.steps(30, {}, "a notice");
    r.g.play->report().notice.clear();
    r.steps(30, {}, "the notice gone");
    // Set by hand, so that the fade is drawn without an action that leads to it.
    r.g.play->view().leaveTicks = 1;
    r.steps(31, {}, "the leave fade");
  }
}

// Steps n frames without a press; the frames that a claim of still updates covers are the one on screen.
// Returns the frames after which the loop would have woken: those not covered by an earlier claim.
int wakesHeldToTheirClaims(stillRig& r, int n, const std::string& what) {
  int wakes = 0, claimed = 0;
  for (int i = 0; i < n && !::testing::Test::HasFatalFailure(); i++) {
    // Kept from before the step, to see what this one frame adds: a frame under a claim must add
    // one to skipped and nothing to changes.
    const int changes = r.changes, skipped = r.skipped;
    r.step({}, what);
    if (claimed > 0) {
      EXPECT_TRUE(r.changes == changes && r.skipped == skipped + 1)
          << what << ", frame " << r.frames << ": in updates called still";
      claimed--;
    } else {
      wakes++;
      // The waking frame is not part of its own claim. With claims of 30, one wake accounts for 31
      // frames and 124 frames take 4 wakes; a claim of 0 makes the next frame wake again.
      claimed = std::min(r.g.StillUpdates(), 30);
    }
  }
  return wakes;
}

TEST(StillFrames, UpdatesCalledStillChangeNothingOnScreen) {
  struct stillCase {
    const char* name;
    bool title, menu, field, smooth, debug;
    int maxWakes;  // in 124 frames
  };
  // A bound of 124 lets every frame wake, so in those cases the limit itself demands nothing. The
  // plain start menu may wake four times in each of its four blink periods.
  for (stillCase c : {stillCase{"title picture", true, false, false, false, false, 6},
                      {"start menu", false, true, false, false, false, 4 * 4},
                      {"start menu in debug mode", false, true, false, false, true, 124},
                      {"start menu, smooth walking", false, true, false, true, false, 124},
                      {"field", false, false, true, false, false, 124}}) {
    SCOPED_TRACE(c.name);
    stillRig r;
    r.g.debugMode = c.debug;
    r.g.extensions.SmoothScroll = r.g.extensions.SmoothCharacterWalk = c.smooth;
    auto label = r.g.openView(talkWork().View(), std::make_shared<base::MemoryView>(), -1);
    ASSERT_TRUE(label.has_value()) << label.error().Message();
    if (c.title) {
      // Red and green follow the pixel's place, wrapping at 256 (x = 300 gives 44), so a shifted
      // picture would not match.
      base::RGBAImage picture(screenWidth, screenHeight);
      for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++)
          picture.Set(x, y, base::Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 255});
      auto made = image::FromRGBA(*r.frame, picture);
      ASSERT_TRUE(made.has_value());
      r.g.play->drawing().title = std::move(*made);
      r.g.play->screens().find<startScreen>()->showTitle(noTitleColors);
    } else {
      r.g.play->showMenu();
    }
    if (c.field) {
      r.press(controls::Confirm, 2, "new game");
      ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
    }
    // Leaves out the frames of the press that began the game.
    r.resetCounts();
    const int wakes = wakesHeldToTheirClaims(r, 124, c.name);
    EXPECT_LE(wakes, c.maxWakes);
    const bool stillMenu = c.menu && !c.debug && !c.smooth;
    if (stillMenu) {
      // Four periods with two changes each make eight; one fewer is accepted.
      EXPECT_GE(r.changes, 7) << "the cursor blinked";
    }
    // After a press the claim starts from the picture it made.
    r.press(controls::Down, 0, "a press");
    // With n = 0 only the press itself was stepped, so this is the claim made right after it. The
    // equality works both ways: the field, debug mode and smooth walking must claim nothing.
    EXPECT_EQ(r.g.StillUpdates() > 0, c.title || stillMenu);
  }
}

}  // namespace
}  // namespace kelplay

#pragma once

// Test helper: a game whose every frame is drawn anyway, and a frame that the loop would have skipped as
// unchanged is compared with the last one it drew.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/kelplay/debug/map_view.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/play/play_works.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

inline std::vector<std::uint8_t> pixelsOf(frameSurface& f) {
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

  // Opens the work with the save as its first slot and plays on from the save.
  void resume(const testkit::KelmoWork& w, const testkit::KelmoSave& save) {
    auto saves = std::make_shared<base::MemoryView>();
    saves->Add("SAVE1.DAT", save.Bytes());
    auto label = g.openView(w.View(), saves, -1);
    ASSERT_TRUE(label.has_value()) << label.error().Message();
    base::Status entered = g.play->resume("SAVE1.DAT");
    ASSERT_TRUE(entered.ok()) << entered.error().Message();
  }

  // One update with these buttons held, then the frame: drawn whatever the screens say, and compared with
  // the one on screen when they call it unchanged.
  void step(controls::Buttons held, const std::string& what) {
    now += std::chrono::nanoseconds(16'666'666);
    const controls::Buttons pressed = held & ~g.lastInput;
    g.lastInput = held;
    base::Status st = g.play ? g.play->update(held, pressed) : updateInspection(g.inspection, held, pressed);
    ASSERT_TRUE(st.ok()) << what << ": " << st.error().Message();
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
  void steps(int n, controls::Buttons held, const std::string& what) {
    for (int i = 0; i < n && !::testing::Test::HasFatalFailure(); i++) step(held, what);
  }
  // Presses once, then lets go for n frames.
  void press(controls::Buttons b, int n, const std::string& what) {
    step(b, what);
    steps(n, {}, what);
  }
  // Presses once and stands: standing, no more than the turns of a blinking cursor are drawn.
  void pressAndStand(controls::Buttons b, const std::string& what, int n = 40) {
    step(b, what);
    resetCounts();
    steps(n, {}, what);
    EXPECT_GE(skipped, n - 4) << what << ": standing still";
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

}  // namespace kelplay

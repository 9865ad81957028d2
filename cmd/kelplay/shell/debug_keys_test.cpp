/*
 * Tests the E key through whole updates and the debug drawing by its pixels. For the drawing,
 * drawField draws one session twice, first before the debug switches are set and then with them as
 * given. The rectangle around the differing pixels shows where the switches draw, and a few single
 * pixels show the outline's shape.
 */
#include <memory>

#include <SDL.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/play/session_rig.h"
#include "internal/testkit/kelmo_map.h"

namespace kelplay {
namespace {

namespace tw = testworks;

// No key-up follows, so the key counts as held from here on.
void pressE(devices& input) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_E;
  input.handle(e);
}

TEST(EventBoxKey, EThroughTheUpdateSwitchesOnlyInDebugModeAndReachesTheHost) {
  struct keyCase {
    bool debugMode, pressed, want;
  };
  // The second case presses E without debug mode, the third has debug mode without a press;
  // neither may switch.
  const keyCase cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& c : cases) {
    sessionRig r;
    auto view = tw::view(tw::classic());
    ASSERT_TRUE(r.g.openView(view, std::make_shared<base::MemoryView>(), -1).has_value());
    r.g.debugMode = c.debugMode;
    if (c.pressed) pressE(r.input);
    ASSERT_TRUE(r.g.Update().ok());
    EXPECT_EQ(r.g.showEvents, c.want) << c.debugMode << c.pressed;
    EXPECT_EQ(r.g.classic->showEvents, c.want);
    // Ends the update in which the key went down, while the key stays held. The next Update must
    // then leave showEvents as it is; a second flip would turn the first case back to false.
    r.input.endUpdate();
    ASSERT_TRUE(r.g.Update().ok());
    EXPECT_EQ(r.g.showEvents, c.want) << "a held key switches once";
  }
}

// The frames of one field drawn with the debug switches off and as given.
struct fieldFrames {
  std::vector<base::Color> plain, shown;
};

// Row by row, so the pixel (x, y) lies at y * screenWidth + x, the index that changed and the
// outline test use.
std::vector<base::Color> pixels(frameSurface& f) {
  std::vector<base::Color> out;
  for (int y = 0; y < screenHeight; y++)
    for (int x = 0; x < screenWidth; x++) out.push_back(f.At(x, y));
  return out;
}

fieldFrames drawField(bool debugMode, bool showEvents) {
  testkit::KelmoEvent figure{
      .slot = 2, .x = 5, .y = 6, .pages = {testkit::KelmoPage{.sprite = 1, .trigger = kelmo::eventConfirm}}};
  sessionRig r;
  r.startField(fieldWork({figure}));
  fieldFrames out;
  // Both drawings start from the same opaque black, so nothing left of the first can reach the
  // second and blur the comparison.
  r.frame->Fill({0, 0, 0, 255});
  r.g.Draw(*r.frame);
  out.plain = pixels(*r.frame);
  r.g.debugMode = debugMode;
  r.g.showEvents = showEvents;
  r.frame->Fill({0, 0, 0, 255});
  r.g.Draw(*r.frame);
  out.shown = pixels(*r.frame);
  return out;
}

// Where the two frames differ.
screenRect changed(const fieldFrames& f) {
  // Starts inside out, so the first differing pixel sets all four edges, and x1 stays -1 when
  // there is none. The right and bottom edges are exclusive: a single pixel at (5, 7) gives {5, 7,
  // 6, 8}.
  screenRect r{screenWidth, screenHeight, -1, -1};
  for (int y = 0; y < screenHeight; y++)
    for (int x = 0; x < screenWidth; x++)
      if (f.plain[static_cast<size_t>(y * screenWidth + x)] !=
          f.shown[static_cast<size_t>(y * screenWidth + x)])
        r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
  return r;
}

TEST(SecondGenerationDebug, TheLineAndTheOutlinesOverTheField) {
  struct drawCase {
    const char* what;
    bool debugMode, showEvents;
    screenRect within;  // every changed pixel lies inside; empty: nothing changes
  };
  // The figure stands one tile below the player, whose tile is drawn at (304, 176).
  const drawCase cases[] = {
      {"off", false, true, {}},
      // "MAP 001  EVENT ---": 18 characters.
      {"the line", true, false, {0, 384, 116, 400}},
      {"the line and the figure's outline", true, true, {0, 208, 336, 400}},
  };
  // The last case's rectangle spans both drawings: the line in {0, 384, 116, 400} and the figure's
  // cell, 32 pixels wide from (304, 208), which ends at x 336.
  for (const auto& c : cases) {
    const screenRect got = changed(drawField(c.debugMode, c.showEvents));
    // An x1 of 0 marks a case where nothing may change.
    if (c.within.x1 == 0) {
      EXPECT_EQ(got.x1, -1) << c.what;
      continue;
    }
    EXPECT_LT(got.x0, got.x1) << c.what << ": something is drawn";
    EXPECT_GE(got.x0, c.within.x0) << c.what;
    EXPECT_GE(got.y0, c.within.y0) << c.what;
    EXPECT_LE(got.x1, c.within.x1) << c.what;
    EXPECT_LE(got.y1, c.within.y1) << c.what;
  }
  // The rectangle alone would also accept a filled cell, so single pixels are probed: x 320 is the
  // cell's middle column, y 224 its middle row, and x 303 the column just left of it.
  const fieldFrames outlined = drawField(true, true);
  auto differs = [&](int x, int y) {
    const size_t i = static_cast<size_t>(y * screenWidth + x);
    return outlined.plain[i] != outlined.shown[i];
  };
  EXPECT_TRUE(differs(320, 209) || differs(320, 210)) << "the outline's top edge";
  EXPECT_FALSE(differs(320, 224)) << "not the cell's middle";
  EXPECT_FALSE(differs(303, 224)) << "nothing left of the cell";
}

}  // namespace
}  // namespace kelplay

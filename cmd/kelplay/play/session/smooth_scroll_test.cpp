/*
 * Checks the glide and the frame-rate measurement first on bare values with made-up times, then
 * through sessions and a view holding several figures. A cameraScroll needs one sample to record a
 * position before a second can start a move, so the cases feed at least two where a glide is
 * expected. Session cases that depend on elapsed time replace the clock with a variable they
 * advance themselves.
 */
#include <gtest/gtest.h>

#include "cmd/kelplay/play/session/smooth_scroll.h"
#include "cmd/kelplay/play/session_rig.h"

namespace kelplay {
namespace {

using std::chrono::milliseconds;

// A zero moment means "no state" to both types, so the test times begin an hour away from it.
const moment t0 = moment{} + std::chrono::hours(1);

// A scroll sampled at x0 and then, one update later, at x1.
cameraScroll twoSamples(int x0, int x1, point fullTile = {}, int worldWidth = 0) {
  cameraScroll c;
  c.update({x0, 0}, {}, worldWidth, t0, scrollPeriod);
  // Exactly one tick after the first sample the drift is zero, so a move starts at t0 +
  // scrollTick.
  c.update({x1, 0}, fullTile, worldWidth, t0 + scrollTick, scrollPeriod);
  return c;
}

TEST(CameraScroll, TheFirstSampleOnlyRecords) {
  cameraScroll c;
  EXPECT_EQ(c.position(t0, {5, 6}), (point{5, 6})) << "no state: the fallback";
  c.update({40, 8}, {}, 0, t0, scrollPeriod);
  EXPECT_EQ(c.count, 0);
  // With no moves held, positionAt returns the target whatever the time, so the first sample shows
  // at once.
  EXPECT_EQ(c.position(t0 + milliseconds(30), {5, 6}), (point{40, 8}));
}

TEST(CameraScroll, GlidesInEvenStepsAlongThePeriod) {
  const cameraScroll c = twoSamples(0, 8);
  ASSERT_EQ(c.count, 1);
  const moment start = c.moves[0].at;
  // The x values follow from rounding half the distance: part 0.1 of 8 pixels gives lround(0.4) =
  // 0, part 0.2 gives lround(0.8) = 1 and so 2 pixels. A part of 2.0 is held at the end, and -0.1
  // lies before the oldest move and reads its start.
  struct Case {
    double part;
    int x;
  } cases[] = {{0.4, 4}, {0.1, 0}, {0.2, 2}, {1.0, 8}, {2.0, 8}, {-0.1, 0}};
  for (const Case& p : cases) {
    const auto m = start + std::chrono::duration_cast<nanos>(scrollPeriod * p.part);
    EXPECT_EQ(c.positionAt(m).x, p.x) << p.part;
  }
}

TEST(CameraScroll, WhichChangesGlide) {
  struct Case {
    const char* name;
    int x0, x1;
    point fullTile;
    int worldWidth;
    bool glides;
  } cases[] = {
      {"8 pixels", 0, 8, {}, 0, true},
      {"16 pixels", 0, 16, {}, 0, true},
      {"24 pixels jump", 0, 24, {}, 0, false},
      {"32 pixels jump", 0, 32, {}, 0, false},
      {"32 pixels that the walk announced", 0, 32, {32, 0}, 0, true},
      {"across the edge of a wrapping map", 632, 0, {}, 640, true},
  };
  // In the wrapping case the raw change is -632, which is nearest to -640, so it reduces to -632 +
  // 640 = 8 and glides.
  for (const Case& c : cases) {
    const cameraScroll s = twoSamples(c.x0, c.x1, c.fullTile, c.worldWidth);
    EXPECT_EQ(s.count, c.glides ? 1 : 0) << c.name;
    if (c.glides) {
      // The target runs on past the edge to 640 instead of returning to 0, which is why the
      // wrapped move also measures 8.
      EXPECT_EQ(s.moves[0].to.x - s.moves[0].from.x, c.x1 == 0 ? 8 : c.x1 - c.x0) << c.name;
    }
  }
}

TEST(CameraScroll, AHitchResets) {
  cameraScroll c = twoSamples(0, 8);
  // The next update was due one tick after the last; coming 150 ms after it leaves a drift of
  // about 133 ms, over the 100 ms scrollPause.
  c.update({16, 0}, {}, 0, t0 + scrollTick + milliseconds(150), scrollPeriod);
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.position(t0 + milliseconds(400), {}), (point{16, 0})) << "the camera jumps";
}

TEST(CameraScroll, FiveQuickMovesKeepTheNewestFour) {
  cameraScroll c;
  // Sample 0 only records, so samples 1 to 5 make the five moves, ending at 8, 16, 24, 32 and 40.
  for (int i = 0; i <= 5; i++) c.update({8 * i, 0}, {}, 0, t0 + i * scrollTick, scrollPeriod);
  ASSERT_EQ(c.count, 4);
  EXPECT_EQ(c.moves[3].to, (point{40, 0}));
  EXPECT_EQ(c.moves[0].to, (point{16, 0})) << "the first move is dropped";
  // A time before the oldest kept move falls back to that move's start. Here it is x = 2, where
  // the dropped glide from 0 to 8 had got to after a third of its period.
  EXPECT_EQ(c.positionAt(c.moves[0].at - milliseconds(1)), c.moves[0].from);
}

TEST(ScrollCadence, TellsSeventyFiveFromSixty) {
  struct Case {
    bool before;
    double rate;
    bool after;
  } cases[] = {
      {false, 73, true}, {false, 72, false}, {true, 72, true}, {true, 71, false}, {false, 60, false}};
  for (const Case& c : cases) {
    scrollCadence d;
    d.at75Hz = c.before;
    // The cast cuts off the fraction of a nanosecond, so the measured rate comes out a hair above
    // the nominal one. That keeps 73 and 72 inside their limits of 2 and 3.
    const auto frame = std::chrono::duration_cast<nanos>(std::chrono::duration<double>(1 / c.rate));
    // Forty frames last from about 548 ms at 73 Hz to 667 ms at 60 Hz, enough for one 500 ms
    // measurement but not for two.
    for (int i = 0; i <= 40; i++) d.observe(t0 + i * frame);
    EXPECT_EQ(d.at75Hz, c.after) << c.rate << " from " << c.before;
  }
}

TEST(ScrollCadence, EachDrawnFrameOfTheFieldFeedsItWhileSmoothScrollingIsOn) {
  for (bool smooth : {false, true}) {
    sessionRig r;
    r.startField(fieldWork());
    moment now = t0;
    r.g.clock = [&now] { return now; };
    r.g.play->work().extensions.SmoothScroll = smooth;
    const auto frame = std::chrono::duration_cast<nanos>(std::chrono::duration<double>(1.0 / 75));
    // Forty frames at 75 Hz span about 533 ms, so the cadence reaches a verdict if the draws feed
    // it.
    for (int i = 0; i <= 40; i++) {
      now = t0 + i * frame;
      r.g.Draw(*r.frame);
    }
    EXPECT_EQ(r.g.play->view().scrollCadence.at75Hz, smooth) << "smooth scrolling " << smooth;
  }
}

TEST(ScrollCadence, TheWalkSwitchesOnlyBetweenSteps) {
  sessionRig r;
  r.startField(fieldWork());
  r.g.play->work().extensions.SmoothScroll = true;
  ASSERT_TRUE(r.step(controls::Right).ok());
  ASSERT_TRUE(r.step(controls::Right).ok());
  ASSERT_TRUE(r.step(controls::Right).ok());
  // The flag set below must arrive in the middle of a step, or the test would not show that the
  // switch is held back.
  ASSERT_TRUE(r.g.play->walk()->Stepping());
  ASSERT_GT(r.g.play->walk()->walked(), 0);
  r.g.play->view().scrollCadence.at75Hz = true;
  bool switchedMidStep = false;
  // Stops at the first frame with the new rate, so walked() is read at the moment of the switch;
  // 40 frames is the cap.
  for (int i = 0; i < 40 && !r.g.play->view().walkAt75Hz; i++) {
    ASSERT_TRUE(r.step().ok());
    switchedMidStep |= r.g.play->view().walkAt75Hz && r.g.play->walk()->walked() != 0;
  }
  EXPECT_TRUE(r.g.play->view().walkAt75Hz);
  EXPECT_FALSE(switchedMidStep);
}

TEST(SmoothScrolling, ThePlayerStaysAtTheMiddleWhileTheTilesGlide) {
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "in walk phases");
    testkit::KelmoMap map = groundMap();
    // Every second column is green, so the edges of the stripes reveal how far the ground has
    // scrolled.
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x += 2) map.tileAt[{x, y}] = 2;
    testkit::KelmoCells tiles;
    tiles.cells.resize(3);
    tiles.cells[1].Fill(0, 0, 32, 32, 1);
    tiles.cells[2].Fill(0, 0, 32, 32, 2);
    tiles.palette[1] = {15, 0, 0};
    tiles.palette[2] = {0, 15, 0};
    tiles.palette[3] = {0, 0, 15};  // figures take the tile set's colours
    testkit::KelmoWork w = fieldWork(map, tiles);
    testkit::KelmoCells sheet{.count = 64};
    sheet.cells.resize(64);
    // Each cell of the figure sheet is solid colour 3, pure blue, which tells the player from the
    // ground tiles.
    for (auto& cell : sheet.cells) cell.Fill(0, 0, 32, 32, 3);
    w.Add("ECD_CHR/CHR000.ECD", sheet.Bytes());

    sessionRig r;
    moment now = t0;
    r.g.clock = [&now] { return now; };
    r.startField(w);
    r.g.play->work().extensions.SmoothScroll = smooth;
    std::set<int> offsets;
    for (int frame = 0; frame < 40; frame++) {
      now += scrollTick;
      ASSERT_TRUE(r.step(controls::Right).ok());
      r.g.Draw(*r.frame);
      // Blue at 305 and not at 303 pins the player's left edge between them on each frame, while
      // the ground moves below.
      EXPECT_EQ(r.frame->At(305, 177), (base::Color{0, 0, 255, 255})) << "player at frame " << frame;
      EXPECT_NE(r.frame->At(303, 177), (base::Color{0, 0, 255, 255}));
      // Where the first column of green tiles right of the player starts, a row below it.
      int x = 340;
      const base::Color green{0, 255, 0, 255};
      while (x < 420 && !(r.frame->At(x, 220) == green && r.frame->At(x - 1, 220) != green)) x++;
      ASSERT_LT(x, 420);
      // Unsmoothed walking moves the ground 8 pixels at a time, so the remainder stays the same;
      // gliding in smaller steps yields several.
      offsets.insert(x % 8);
    }
    EXPECT_EQ(offsets.size() > 1, smooth) << "tiles off the walk's 8-pixel phases";
    // -144 is 5 * 32 - 304, the camera for a player on column 5; a larger x proves that the ground
    // really moved.
    EXPECT_GT(r.g.play->view().camera.x, -144) << "walked";
  }
}

TEST(SmoothScrolling, TurningKeepsTheGlideAndMovingResetsIt) {
  sessionRig r;
  moment now = t0;
  r.g.clock = [&now] { return now; };
  r.startField(fieldWork());
  r.g.play->work().extensions.SmoothScroll = true;
  now += scrollTick;
  ASSERT_TRUE(r.step().ok());
  ASSERT_NE(r.g.play->view().scroll.at, moment{});
  const moment base = r.g.play->view().scroll.at;
  // Only the facing differs in this reload, so the time base has to survive it, or turning would
  // cut a glide short.
  r.scenario().Facing = kelmo::North;
  ASSERT_TRUE(r.g.play->loadField(r.scenario(), false).ok());
  EXPECT_EQ(r.g.play->view().scroll.at, base) << "turned";
  // A different tile is a jump, and a zero time base makes the next sample record the place
  // without gliding there.
  r.scenario().Tile = {6, 5};
  ASSERT_TRUE(r.g.play->loadField(r.scenario(), false).ok());
  EXPECT_EQ(r.g.play->view().scroll.at, moment{}) << "moved a tile";
}

TEST(SmoothWalking, WalkingFiguresGlideAndOthersJump) {
  playSession s;
  auto sample = [&](std::vector<kelmo::Actor> actors, moment at) {
    s.view().actors = std::move(actors);
    s.view().recordActorWalks(0, at);
  };
  auto figure = [](int id, int x, bool walking) {
    return kelmo::Actor{.Pixels = {x, 0}, .EventID = id, .Walking = walking};
  };
  sample({figure(1, 0, true), figure(2, 0, true), figure(3, 0, false), figure(4, 0, true), kelmo::Actor{}},
         t0);
  // One tick later figure 4 has left the list and 5 has joined it. Figures 1 and 2 both walk, but
  // only the first moves a distance that glides.
  sample({figure(1, 8, true), figure(2, 24, true), figure(3, 320, false), figure(5, 0, true), kelmo::Actor{}},
         t0 + scrollTick);
  EXPECT_EQ(s.view().actorWalks[1].motion.count, 1) << "8 pixels while walking glide";
  EXPECT_EQ(s.view().actorWalks[2].motion.count, 0) << "24 pixels jump";
  EXPECT_EQ(s.view().actorWalks[3].motion.count, 0) << "moved by a script";
  // The empty fallback would give 0, so 320 shows that the figure still has state and that its
  // target was moved.
  EXPECT_EQ(s.view().actorWalks[3].motion.position(t0 + scrollTick, {}), (point{320, 0}));
  EXPECT_FALSE(s.view().actorWalks.contains(4)) << "gone from the list";
  EXPECT_FALSE(s.view().actorWalks.contains(0)) << "the player and vehicles have none";
}

TEST(SmoothScrolling, AFullScreenMenuStartsTheGlidesAfresh) {
  for (bool overlay : {false, true}) {
    SCOPED_TRACE(overlay ? "menu over the field" : "full-screen menu");
    testkit::KelmoEvent figure{.slot = 2,
                               .x = 5,
                               .y = 6,
                               .pages = {testkit::KelmoPage{.sprite = 1, .trigger = kelmo::eventConfirm}}};
    sessionRig r;
    moment now = t0;
    r.g.clock = [&now] { return now; };
    r.startField(fieldWork({figure}));
    r.g.play->work().extensions.OverlayMenu = overlay;
    r.g.play->work().extensions.SmoothScroll = r.g.play->work().extensions.SmoothCharacterWalk = true;
    now += scrollTick;
    ASSERT_TRUE(r.step().ok());
    // Both kinds of state must exist before the menu opens, or finding them empty afterwards would
    // prove nothing.
    ASSERT_NE(r.g.play->view().scroll.at, moment{});
    ASSERT_FALSE(r.g.play->view().actorWalks.empty());
    for (controls::Buttons b : {controls::Cancel, controls::Buttons{}, controls::Buttons{}}) {
      now += scrollTick;
      ASSERT_TRUE(r.step(b).ok());
    }
    ASSERT_NE(fieldMenuOf(*r.g.play).page, fieldClosed);
    // The menu over the field leaves both states alone, and the full-screen one clears both.
    EXPECT_EQ(r.g.play->view().scroll.at == moment{}, !overlay);
    EXPECT_EQ(r.g.play->view().actorWalks.empty(), !overlay);
  }
}

}  // namespace
}  // namespace kelplay

/*
 * Checks the field's brightness step and its drawing pixel by pixel. Typically a test starts a
 * sessionRig on a small work, sets the camera, the fade or the notice directly on the session,
 * draws a frame and reads single pixels or compares whole frames. markedTiles gives three tiles
 * colours of their own, so that a pixel tells which tile it came from. Where two ways of drawing
 * must agree, pixels or shot copies both frames for the comparison. Several tests first fill the
 * frame with a foreign colour, so that a pixel left undrawn shows.
 */
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "cmd/kelplay/play/session_rig.h"
#include "internal/kelmo/save_image.h"
#include "internal/kelmo/scenario_probe.h"

namespace kelplay {
namespace {

// The frame's pixels, row by row.
std::vector<base::Color> pixels(frameSurface& f) {
  // Row by row means the pixel at x, y is entry y * screenWidth + x, which the notice test relies
  // on.
  std::vector<base::Color> out;
  for (int y = 0; y < screenHeight; y++)
    for (int x = 0; x < screenWidth; x++) out.push_back(f.At(x, y));
  return out;
}

TEST(Brightness, TheStepKeepsSixteenLevelsTowardBlackOrWhite) {
  // Level 50 takes 255 from step 15 to 15 * 50 / 100 = 7, which is 119. Bytes 8 and 9 at level 100
  // show that even full brightness rounds: they land on steps 0 and 1, so 0 and 17.
  struct Case {
    std::uint8_t in;
    int level;
    std::uint8_t out;
  } cases[] = {
      {255, 50, 119}, {255, 93, 221},  {255, 6, 0},     {0, 160, 153}, {119, 160, 204},
      {0, 200, 255},  {128, 200, 255}, {255, 0, 0},     {119, 0, 0},   {255, 100, 255},
      {8, 100, 0},    {9, 100, 17},    {255, 160, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(lightByte(c.in, c.level), c.out) << int(c.in) << " at " << c.level;
}

TEST(Brightness, TheLeaveFade) {
  playSession s;
  std::vector<int> levels;
  // No scenario is needed, since the leave fade is worked out before one is looked at. Ticks come
  // in pairs with the same s, and each level is (16 - s) * 100 / 16 rounded down: 100 for s = 0,
  // 93 for s = 1, and 0 at ticks 33 and 34.
  for (s.view().leaveTicks = 1; s.view().leaveTicks <= 34; s.view().leaveTicks++)
    levels.push_back(s.fieldBrightness());
  EXPECT_EQ(levels, (std::vector<int>{100, 100, 93, 93, 87, 87, 81, 81, 75, 75, 68, 68, 62, 62, 56, 56, 50,
                                      50,  43,  43, 37, 37, 31, 31, 25, 25, 18, 18, 12, 12, 6,  6,  0,  0}));
}

// Tiles whose colour tells them apart: tile 0 is colour 1, the ground tile 1 colour 4, tile 7 colour 2
// with colour 3 at (28, 22).
testkit::KelmoCells markedTiles() {
  testkit::KelmoCells cells;
  cells.cells.resize(160);
  cells.cells[0].Fill(0, 0, 32, 32, 1);
  cells.cells[1].Fill(0, 0, 32, 32, 4);
  cells.cells[7].Fill(0, 0, 32, 32, 2);
  cells.cells[7].Fill(28, 22, 1, 1, 3);
  // Palette parts run from 0 to 15 and show as 17 times that, so {15, 0, 0} is drawn as 255, 0, 0
  // and the 5s of entry 14 as 85.
  cells.palette[1] = {15, 0, 0};
  cells.palette[2] = {0, 15, 0};
  cells.palette[3] = {0, 0, 15};
  cells.palette[4] = {15, 15, 0};
  cells.palette[0] = {2, 2, 2};
  cells.palette[15] = {15, 15, 15};
  cells.palette[14] = {5, 5, 5};
  return cells;
}

// The field work with its one member poisoned from the start.
testkit::KelmoWork poisonedWork(const testkit::KelmoMap& map) {
  testkit::KelmoWork w = fieldWork(map);
  testkit::KelmoPlayerFile player;
  player.place.map = 1;
  player.place.x = 5;
  player.place.y = 5;
  player.members[0].start.conditions[0] = 1;
  w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
  return w;
}

TEST(Brightness, APoisonedPartyFlashesWhileAStepIsAtItsLastPhase) {
  // Frames count the field's updates from 1, the walk moving on every third: a step begun on frame 3 is at
  // its last phase on frames 12 to 14.
  auto walkOnce = [](sessionRig& r, int until, std::vector<int>* flashed) {
    for (int frame = 2; frame <= until; frame++) {
      // An ASSERT inside the lambda leaves only the lambda, so a failed step ends this walk and
      // not the whole test.
      ASSERT_TRUE(r.step(frame == 3 ? controls::Right : controls::Buttons{}).ok());
      if (flashed && r.g.play->fieldBrightness() == poisonBrightness) flashed->push_back(frame);
    }
  };
  {
    sessionRig r;
    r.startField(poisonedWork(groundMap()));
    std::vector<int> flashed;
    walkOnce(r, 20, &flashed);
    EXPECT_EQ(flashed, (std::vector<int>{12, 13, 14}));
  }
  // Each case starts from frame 12, where the walk above shows the flash, and then changes one
  // thing that must outrank it. Brightness 0.5 comes out as 50 because the scenario's level is
  // returned before the poison flash is asked for.
  struct Case {
    const char* what;
    std::function<void(kelmo::Scenario&)> atTheLastPhase;
    int level;
  } cases[] = {
      {"a script runs", [](kelmo::Scenario& s) { kelmo::scenarioProbe::busy(s); }, fullBrightness},
      {"sailing", [](kelmo::Scenario& s) { kelmo::inside(s).saved[kelmo::savedVehicle] = kelmo::sailing; },
       fullBrightness},
      {"aboard", [](kelmo::Scenario& s) { kelmo::inside(s).saved[kelmo::savedVehicle] = kelmo::aboard; },
       fullBrightness},
      {"a script fade", [](kelmo::Scenario& s) { s.Brightness = 0.5; }, 50},
  };
  for (const Case& c : cases) {
    sessionRig r;
    r.startField(poisonedWork(groundMap()));
    walkOnce(r, 12, nullptr);
    c.atTheLastPhase(r.scenario());
    EXPECT_EQ(r.g.play->fieldBrightness(), c.level) << c.what;
  }
}

TEST(Brightness, TheLastLeaveFrameIsBlack) {
  sessionRig r;
  r.startField(fieldWork(groundMap(), markedTiles()));
  r.g.Draw(*r.frame);
  // The middle of the frame starts yellow, so the black below comes from the fade and not from an
  // empty field.
  ASSERT_EQ(r.frame->At(320, 200), (base::Color{255, 255, 0, 255}));
  // Tick 33 is the first with s = 16, hence level 0; the white fill would show at any checked
  // pixel the drawing leaves alone.
  r.g.play->view().leaveTicks = 33;
  r.frame->Fill(base::Color{255, 255, 255, 255});
  r.g.Draw(*r.frame);
  for (auto [x, y] : {std::pair{0, 0}, {320, 200}, {639, 399}})
    EXPECT_EQ(r.frame->At(x, y), (base::Color{0, 0, 0, 255})) << x << ", " << y;
}

TEST(Brightness, AnEventPictureSeenThroughTheStepShowsNothingOfTheFrameBefore) {
  sessionRig r;
  r.startField(fieldWork(groundMap(), markedTiles()));
  base::PalettedImage picture(640, 400);
  picture.palette = {base::Color{255, 255, 255, 255}};  // index 1, the right half, has no colour: clear
  for (int y = 0; y < 400; y++)
    for (int x = 320; x < 640; x++) picture.Set(x, y, 1);
  auto img = image::FromPaletted(*r.frame, picture);
  ASSERT_TRUE(img.has_value());
  r.g.play->drawing().picture = std::move(*img);
  // Tick 9 gives level 75, which turns white into 11 * 17 = 187 and leaves black at 0. Brightness
  // 1.6 gives level 160: white stays 255 and black rises to 9 * 17 = 153, so the clear half must
  // look like black put through the step.
  struct Case {
    const char* what;
    int leaveTicks;
    double brightness;
    std::uint8_t clear;  // black through the step
  } cases[] = {{"leaving", 9, 1.0, 0}, {"a script's fade to white", 0, 1.6, 153}};
  for (const Case& c : cases) {
    r.g.play->view().leaveTicks = c.leaveTicks;
    r.scenario().Brightness = c.brightness;
    r.frame->Fill(base::Color{0, 255, 0, 255});
    r.g.Draw(*r.frame);
    const std::uint8_t white = lightByte(255, r.g.play->fieldBrightness());
    EXPECT_EQ(r.frame->At(100, 100), (base::Color{white, white, white, 255})) << c.what;
    EXPECT_EQ(r.frame->At(500, 100), (base::Color{c.clear, c.clear, c.clear, 255})) << c.what;
  }
}

// Copies row by row because Pitch counts bytes and may exceed screenWidth * 4; the result has no
// padding, so two shots can be compared with a plain ==.
std::vector<std::uint32_t> shot(frameSurface& f) {
  const auto* rows = static_cast<const std::uint8_t*>(f.Pixels());
  std::vector<std::uint32_t> out(static_cast<size_t>(screenWidth) * screenHeight);
  for (int y = 0; y < screenHeight; y++)
    std::memcpy(out.data() + static_cast<size_t>(y) * screenWidth, rows + static_cast<size_t>(y) * f.Pitch(),
                screenWidth * 4);
  return out;
}

// The first pixel where two frames differ, for the failure message.
std::string firstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  // Index 645 in a frame 640 wide is reported as (5, 1). Both frames must be equally long, since
  // only the length of a bounds the loop.
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i])
      return fmt::format("({}, {}): {:06x} vs {:06x}", i % screenWidth, i / screenWidth, a[i], b[i]);
  return "none";
}

TEST(FieldDrawing, ComposedTilesMatchTilesDrawnOneByOne) {
  // Every pixel of every tile tells its tile and its place apart, so a tile or a pixel out of place shows.
  testkit::KelmoCells tiles;
  tiles.cells.resize(12);
  // Pixel (4, 1) of tile 2 gets colour (4 + 3 + 10) % 16 = 1; its right neighbour gets 2 and the
  // same place in tile 3 gets 6.
  for (int t = 0; t < 12; t++)
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++)
        tiles.cells[static_cast<size_t>(t)].Fill(x, y, 1, 1, (x + 3 * y + 5 * t) % 16);
  for (int i = 0; i < 16; i++)
    tiles.palette[static_cast<size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(15 - i),
                                             static_cast<std::uint8_t>(i / 2)};
  testkit::KelmoMap map = groundMap();
  // The codes filled in below run from 1 to 10, so 11 marks the ground beyond the map's edge.
  map.outside = 11;
  for (int i = 0; i < 400; i++)
    map.tiles[static_cast<size_t>(i)] = static_cast<std::uint8_t>((i * 7 + i / 20) % 10 + 1);
  map.tileAt[{6, 6}] = 170;  // drawn with image 0
  for (int i = 0; i < 4; i++)
    map.events.push_back(testkit::KelmoEvent{.slot = i + 1,
                                             .x = static_cast<std::uint8_t>(3 + 4 * i),
                                             .y = static_cast<std::uint8_t>(2 + 3 * i),
                                             .pages = {testkit::KelmoPage{.sprite = 0}}});
  testkit::KelmoCells sheet{.count = 64};
  sheet.cells.resize(64);
  for (auto& cell : sheet.cells) cell.Fill(4, 2, 20, 26, 9);

  // Offsets inside a tile, negative positions and views past the map's far edge all occur. (5, 7)
  // comes back after other cameras, which would expose tiles kept from the wrong one. (5, 8) has
  // to stay last, because the comparisons after the loop use it again to test changes under a
  // camera that does not move.
  const point cameras[] = {{0, 0},     {5, 7},     {31, 31},  {32, -1},
                           {-20, -10}, {-33, -64}, {5, 7},    {6 * 32 + 3, 4 * 32},
                           {340, 260}, {620, 390}, {-640, 3}, {5, 8}};
  for (bool wraps : {false, true}) {
    SCOPED_TRACE(wraps ? "wrapping" : "not wrapping");
    map.wraps = wraps;
    testkit::KelmoWork w = fieldWork(map, tiles);
    w.Add("ECD_CHR/CHR000.ECD", sheet.Bytes());
    std::vector<std::uint8_t> changed;  // outlives the maps that come to show it
    sessionRig composed, oneByOne;
    composed.startField(w);
    oneByOne.startField(w);
    oneByOne.g.play->drawing().fieldTiles.enabled = false;
    auto compare = [&](point camera, const char* what) {
      composed.g.play->view().camera = oneByOne.g.play->view().camera = camera;
      composed.drawFieldScreens();
      oneByOne.drawFieldScreens();
      const auto a = shot(*composed.frame), b = shot(*oneByOne.frame);
      EXPECT_TRUE(a == b) << what << " at camera (" << camera.x << ", " << camera.y << "), first difference "
                          << firstDifference(a, b);
    };
    for (point c : cameras) compare(c, "moved");
    // A tile that changes under a camera that stays.
    changed.assign(composed.g.play->shownMap()->Tiles.begin(), composed.g.play->shownMap()->Tiles.end());
    // This cell held (0 * 7 + 0 / 20) % 10 + 1 = 1, so 4 is a real change, and with the camera at
    // (5, 8) part of the cell is still in view.
    changed[20 * 0 + 0] = 4;
    changed[20 * 1 + 1] = 9;
    kelmo::scenarioProbe::terrain(composed.scenario()).Tiles = changed;
    kelmo::scenarioProbe::terrain(oneByOne.scenario()).Tiles = changed;
    compare({5, 8}, "a tile changed");
    // A new background colour under tiles with see-through pixels would show; the map's edge shows it too.
    composed.g.play->drawing().palette[14] = oneByOne.g.play->drawing().palette[14] =
        base::Color{200, 100, 50, 255};
    compare({5, 8}, "the background changed");
  }
}

TEST(FieldDrawing, TheLastSmoothFrameIsKeptForABattle) {
  sessionRig r;
  r.startField(fieldWork(groundMap(), markedTiles()));
  r.g.play->report().notice = "x";
  r.g.Draw(*r.frame);
  EXPECT_FALSE(r.g.play->drawing().lastField) << "kept only with smooth scrolling";

  r.g.play->work().extensions.SmoothScroll = true;
  r.g.play->view().leaveTicks = 9;  // a frame through the brightness step is kept as shown
  r.g.Draw(*r.frame);
  const auto drawn = shot(*r.frame);
  std::optional<image> still = r.g.play->drawing().takeLastField();
  ASSERT_TRUE(still);
  EXPECT_FALSE(r.g.play->drawing().lastField) << "handed over";
  r.frame->Fill(base::Color{1, 2, 3, 255});
  r.frame->DrawImage(*still, 0, 0);
  const auto kept = shot(*r.frame);
  EXPECT_TRUE(kept == drawn) << firstDifference(kept, drawn);

  // Back at full brightness, the next frame differs from the one drawn at level 75, so the last
  // check below tells a new copy from the old one.
  r.g.play->view().leaveTicks = 0;
  r.g.Draw(*r.frame);
  ASSERT_TRUE(r.g.play->drawing().lastField) << "made again after a battle took it";
  const auto next = shot(*r.frame);
  r.frame->Fill(base::Color{1, 2, 3, 255});
  r.frame->DrawImage(*r.g.play->drawing().lastField, 0, 0);
  EXPECT_TRUE(shot(*r.frame) == next);
  EXPECT_FALSE(shot(*r.frame) == drawn);
}

TEST(FieldDrawing, TheFiguresKeptAfterManyFramesAreTheFiguresShown) {
  // Three shown figures, one of them wandering; the list the field draws from must not pile up frame after
  // frame, whether it is refilled by the drawing or, with smooth walking, by every update.
  std::vector<testkit::KelmoEvent> events;
  for (int slot : {1, 2, 3})
    events.push_back(
        testkit::KelmoEvent{.slot = slot,
                            .x = static_cast<std::uint8_t>(2 + 3 * slot),
                            .y = 9,
                            .pages = {testkit::KelmoPage{
                                .sprite = 1, .movement = static_cast<std::uint8_t>(slot == 2 ? 1 : 0)}}});
  for (bool smooth : {false, true}) {
    sessionRig r;
    r.startField(fieldWork(events));
    r.g.play->work().extensions.SmoothCharacterWalk = smooth;
    // A list that only grew would hold 1800 entries after 600 frames of three figures.
    for (int frame = 0; frame < 600; frame++) {
      ASSERT_TRUE(r.step().ok());
      r.g.Draw(*r.frame);
    }
    std::vector<int> kept, shown;
    for (const kelmo::Actor& a : r.g.play->view().actors) kept.push_back(a.EventID);
    for (const kelmo::Actor& a : r.scenario().Actors({})) shown.push_back(a.EventID);
    // The ids come out one above the slots 1 to 3. Comparing whole vectors also catches a repeated
    // figure or a changed order.
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(kept, shown) << (smooth ? "smooth walking" : "walk phases");
  }
}

TEST(FieldDrawing, OpaqueImagesCopiedDrawTheFramesThatBlendingDraws) {
  testkit::KelmoWork w = fieldWork(groundMap(), markedTiles());
  testkit::KelmoPicture title;
  title.pixels.assign(640 * 400, 2);
  title.palette[2] = {3, 9, 12};
  w.Add("DAT_RPG/TITLE.DAT", title.Bytes());
  sessionRig r;
  r.open(w);
  auto bothWays = [&](const char* what) {
    std::vector<std::vector<base::Color>> frames;
    for (bool copied : {true, false}) {
      opaqueImagesCopied = copied;
      // Both draws begin from the same black, so leftovers of an earlier frame cannot cause or
      // hide a difference.
      r.frame->Fill(base::Color{0, 0, 0, 255});
      r.g.Draw(*r.frame);
      frames.push_back(pixels(*r.frame));
    }
    // The flag outlives this lambda and the test, so it is put back; whatever is drawn later would
    // otherwise use the blending path.
    opaqueImagesCopied = true;
    EXPECT_TRUE(frames[0] == frames[1]) << what;
  };
  r.g.play->showMenu();
  bothWays("the start menu over the title");
  ASSERT_TRUE(r.step(controls::Confirm).ok());
  ASSERT_TRUE(r.step().ok());
  ASSERT_TRUE(r.g.play->walk());
  bothWays("the field");
  r.g.play->view().leaveTicks = 9;
  bothWays("the field at part brightness");
  r.g.play->view().leaveTicks = 0;
  ASSERT_TRUE(r.step(controls::Cancel).ok());
  bothWays("the field menu");
}

TEST(FieldDrawing, TilesOutsideTheMapAndCodesWithoutAnImage) {
  testkit::KelmoMap map = groundMap();
  map.outside = 7;
  // markedTiles has 160 images, numbered from 0, so codes 170 and 250 have none and must fall back
  // to image 0, the red one; code 7 has its own.
  map.tileAt[{3, 3}] = 170;
  map.tileAt[{4, 3}] = 250;
  map.tileAt[{5, 3}] = 7;
  sessionRig r;
  r.startField(fieldWork(map, markedTiles()));
  const base::Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, grey{85, 85, 85, 255};

  // Screen pixel (16, 0) is map pixel (16 - 20, 0 - 10) = (-4, -10), which inside a 32-pixel tile
  // is (28, 22), the blue mark. One pixel further right is plain tile 7 again, while x = 15 lies
  // left of the viewport.
  r.g.play->view().camera = {-20, -10};
  r.drawFieldScreens();
  EXPECT_EQ(r.frame->At(16, 0), blue) << "the outside tile's pixel (28, 22)";
  EXPECT_EQ(r.frame->At(17, 0), green);
  EXPECT_EQ(r.frame->At(15, 0), grey) << "the background beside the viewport";
  EXPECT_EQ(r.frame->At(320, 390), grey);

  r.g.play->view().camera = {0, 0};
  r.drawFieldScreens();
  EXPECT_EQ(r.frame->At(3 * 32 + 1, 3 * 32 + 1), red) << "code 170";
  EXPECT_EQ(r.frame->At(4 * 32 + 1, 3 * 32 + 1), red) << "code 250";
  EXPECT_EQ(r.frame->At(5 * 32 + 1, 3 * 32 + 1), green);
}

TEST(FieldDrawing, FiguresOnAWrappingMapShowFromJustBeforeTheCamera) {
  // The map is 640 pixels round. From camera 0, 608 + 32 reaches 640 and wraps to 0, which gives
  // -32, a figure's width left of the screen; 607 does not wrap and stays 607. Map pixel 10 seen
  // from 630 is -620, and one turn more makes it 20.
  struct Case {
    int mapX, cameraX, screenX;
  } cases[] = {{630, 0, -10}, {0, 0, 0}, {608, 0, -32}, {607, 0, 607}, {10, 630, 20}};
  sessionRig r;
  r.startField(fieldWork());
  kelmo::scenarioProbe::terrain(r.scenario()).Wraps = true;
  for (const Case& c : cases) {
    r.g.play->view().camera = {c.cameraX, 0};
    EXPECT_EQ(r.g.play->screenPosition({c.mapX, 5}).x, c.screenX) << c.mapX << " from " << c.cameraX;
  }
  kelmo::scenarioProbe::terrain(r.scenario()).Wraps = false;
  r.g.play->view().camera = {0, 0};
  EXPECT_EQ(r.g.play->screenPosition({630, 5}), (point{630, 5}));
}

TEST(FieldDrawing, AFrameBeyondItsSheetDrawsNothing) {
  testkit::KelmoWork w = fieldWork();
  testkit::KelmoCells sheet{.count = 64};
  sheet.cells.resize(64);
  for (auto& cell : sheet.cells) cell.Fill(0, 0, 32, 32, 1);
  w.Add("ECD_CHR/CHR000.ECD", sheet.Bytes());
  sessionRig r;
  r.startField(w);
  const base::Color before{1, 2, 3, 255};
  // The sheet has 64 frames, so 63 is the last that draws; 64, 70 and -1 must be turned down
  // before the sheet is indexed. The figure covers 64 to 95 in both directions, so (70, 70) lies
  // inside it.
  for (auto [frame, drawn] : {std::pair{63, true}, {64, false}, {70, false}, {-1, false}}) {
    r.frame->Fill(before);
    r.g.play->view().camera = {0, 0};
    r.field().drawActor(*r.frame, moment{}, kelmo::Actor{.Pixels = {64, 64}, .Sheet = 0, .Frame = frame});
    EXPECT_EQ(r.frame->At(70, 70) != before, drawn) << "frame " << frame;
  }
  r.frame->Fill(before);
  r.field().drawActor(*r.frame, moment{}, kelmo::Actor{.Pixels = {64, 64}, .Sheet = 5, .Frame = 0});
  EXPECT_EQ(r.frame->At(70, 70), before) << "an unloaded sheet";
}

TEST(FieldDrawing, TheNoticeBoxAndTheEventPictureThatHidesIt) {
  sessionRig r;
  r.startField(fieldWork(groundMap(), markedTiles()));
  r.g.play->report().notice = "Could not update the field";
  r.g.Draw(*r.frame);
  const base::Color black{0, 0, 0, 255};
  // The box spans x 8 to 319 and y 8 to 31: two opposite corners are black, and one pixel further
  // right or down is not.
  EXPECT_EQ(r.frame->At(8, 8), black);
  EXPECT_EQ(r.frame->At(319, 31), black);
  EXPECT_NE(r.frame->At(320, 31), black);
  EXPECT_NE(r.frame->At(8, 32), black);
  const base::Color white{255, 255, 255, 255};
  EXPECT_EQ(r.frame->At(13, 12), white) << "the top of C at (12, 10)";
  EXPECT_EQ(r.frame->At(12, 15), white) << "the left side of C";
  EXPECT_EQ(r.frame->At(12, 12), black);

  base::PalettedImage picture(640, 400);
  picture.palette = {base::Color{9, 9, 9, 255}};
  auto img = image::FromPaletted(*r.frame, picture);
  ASSERT_TRUE(img.has_value());
  r.g.play->drawing().picture = std::move(*img);
  r.g.Draw(*r.frame);
  // (8, 8) was part of the black box before, so the picture's colour there means the picture
  // covers the notice too.
  EXPECT_EQ(r.frame->At(8, 8), (base::Color{9, 9, 9, 255}));
  EXPECT_EQ(r.frame->At(320, 200), (base::Color{9, 9, 9, 255}));
}

TEST(FieldDrawing, ANoticeTheDebugTextCannotShowIsWrittenInTheMessageFontInsideTheBox) {
  sessionRig r;
  r.startField(fieldWork(groundMap(), markedTiles()));
  r.g.Draw(*r.frame);
  // This frame is the measure for every pixel outside the box, so it has to be taken before the
  // first notice is set.
  const std::vector<base::Color> field = pixels(*r.frame);
  for (const char* notice :
       {"魔法を覚えられません", "移動先を読み込めません", "並び替えを反映できません", "道具を読み込めません",
        "パーティーを読み込めません", "settings.yml を読み込めません"}) {
    SCOPED_TRACE(notice);
    r.g.play->report().notice = notice;
    r.g.Draw(*r.frame);
    expectText(*r.frame, notice, 12, 12, base::Color{255, 255, 255, 255});
    for (int y = 0; y < screenHeight; y++)
      for (int x = 0; x < screenWidth; x++) {
        if (x >= 8 && x < 320 && y >= 8 && y < 32) continue;  // the box
        ASSERT_EQ(r.frame->At(x, y), field[static_cast<size_t>(y * screenWidth + x)]) << x << ", " << y;
      }
  }
}

TEST(FieldDrawing, AMessageAndAQuestionShowTheirWindows) {
  testkit::KelmoMap map = groundMap();
  map.events = {testkit::KelmoEvent{
      .slot = 2,
      .x = 5,
      .y = 6,
      .pages = {testkit::KelmoPage{.trigger = kelmo::eventConfirm,
                                   .script = testkit::KelmoScript({testkit::KelmoCommand(0x01, {'A'}),
                                                                   testkit::KelmoCommand(0x08, {}, 1)})}}}};
  sessionRig r;
  r.startField(fieldWork(map, markedTiles()));
  // These are entries 0, 15 and 14 of the markedTiles palette times 17: 2 gives 34, 15 gives 255
  // and 5 gives 85.
  const base::Color interior{34, 34, 34, 255}, ink{255, 255, 255, 255}, background{85, 85, 85, 255};
  ASSERT_TRUE(r.step(controls::Confirm).ok());
  ASSERT_FALSE(r.scenario().Message.empty());
  r.g.Draw(*r.frame);
  // The left edge goes from background at 80 through the border at 82 to the interior at 84; on
  // the right the interior still holds at 555 and the border begins at 556.
  EXPECT_EQ(r.frame->At(80, 300), background);
  EXPECT_EQ(r.frame->At(82, 300), ink);
  EXPECT_EQ(r.frame->At(84, 363), interior);
  EXPECT_EQ(r.frame->At(555, 244), interior);
  EXPECT_EQ(r.frame->At(556, 300), ink);
  EXPECT_EQ(r.frame->At(540, 90), (base::Color{255, 255, 0, 255})) << "no choice window yet";

  // Every second step has no button down, so Confirm is pressed anew each time. Thirty steps bound
  // the wait: should no question come, the check after the loop fails instead of the test hanging.
  for (int i = 0; i < 30 && !r.scenario().Choice; i++)
    ASSERT_TRUE(r.step(i % 2 ? controls::Confirm : controls::Buttons{}).ok());
  ASSERT_TRUE(r.scenario().Choice);
  r.g.Draw(*r.frame);
  EXPECT_EQ(r.frame->At(555, 84), interior) << "the choice window, right-aligned with the message";
  EXPECT_EQ(r.frame->At(557, 100), ink);
}

TEST(FieldDrawing, EventOutlinesAreNotDrawnWhileTheFieldMenuIsOpen) {
  struct Case {
    const char* what;
    // overlay selects between the two kinds of menu, but menu alone decides the outcome: outlined
    // is its opposite in all four cases.
    bool overlay, menu, outlined;
  } cases[] = {
      {"the walking field", false, false, true},
      {"the menu over the field", true, false, true},
      {"the menu opened over the field", true, true, false},
      {"the full-screen menu", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::KelmoEvent figure{.slot = 2,
                               .x = 5,
                               .y = 6,
                               .pages = {testkit::KelmoPage{.sprite = 1, .trigger = kelmo::eventConfirm}}};
    sessionRig r;
    r.startField(fieldWork({figure}));
    r.g.play->work().extensions.OverlayMenu = c.overlay;
    r.g.debugMode = true;
    if (c.menu) {
      // Cancel opens the menu, and a further step with no button down follows before the page is
      // checked and anything is drawn.
      ASSERT_TRUE(r.step(controls::Cancel).ok());
      ASSERT_TRUE(r.step().ok());
      ASSERT_NE(fieldMenuOf(*r.g.play).page, fieldClosed);
    }
    auto draw = [&](bool outlines) {
      r.g.showEvents = outlines;
      r.frame->Fill({0, 0, 0, 255});
      r.g.Draw(*r.frame);
      return pixels(*r.frame);
    };
    const std::vector<base::Color> without = draw(false);
    // The same state is drawn without and then with the outlines, so the frames differ only if the
    // outlines reached the screen.
    EXPECT_EQ(draw(true) != without, c.outlined);
  }
}

}  // namespace
}  // namespace kelplay

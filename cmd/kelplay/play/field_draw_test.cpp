/*
 * Checks the field's drawing by reading single pixels back from the frame: brightness and the fade
 * on leaving, tiles, figures on a wrapping map, and the windows and pictures on top. Flat tiles in
 * distinct colours let one pixel tell which tile was drawn. Several tests set the camera, the fade
 * counter or the picture directly instead of playing up to that state.
 */
#include <gtest/gtest.h>

#include "cmd/kelplay/play/session_rig.h"

namespace kelplay {
namespace {

// The expected values fit a channel of levels 0 to 15, 17 apart. 255 at 50 is 15 * 50 / 100 = 7.5,
// cut to 7, and 7 * 17 = 119. Above 100 the distance to white shrinks instead: 119 is level 7, its
// distance 8 at 160 becomes 3.2, cut to 3, and 12 * 17 = 204. An input goes to the nearest level,
// so 8 becomes 0 and 9 becomes 17.
TEST(Brightness, TheStepKeepsSixteenLevelsTowardBlackOrWhite) {
  struct Case {
    std::uint8_t in;
    int level;
    std::uint8_t out;
  } cases[] = {
      {255, 50, 119}, {255, 93, 221},  {255, 6, 0},     {0, 160, 153}, {119, 160, 204},
      {0, 200, 255},  {128, 200, 255}, {255, 0, 0},     {119, 0, 0},   {255, 100, 255},
      {8, 100, 0},    {9, 100, 17},    {255, 160, 255},
  };
  // The cast prints the byte as a number; a uint8_t would be streamed as a character.
  for (const Case& c : cases) EXPECT_EQ(lightByte(c.in, c.level), c.out) << int(c.in) << " at " << c.level;
}

TEST(Brightness, TheLeaveFade) {
  playSession s;
  std::vector<int> levels;
  // The loop counts with the session's own leaveTicks, which fieldBrightness reads. The levels
  // fall by a sixteenth every two ticks: ticks 3 and 4 give 100 * 15 / 16 = 93, and 33 and 34 give
  // 0.
  for (s.leaveTicks = 1; s.leaveTicks <= 34; s.leaveTicks++) levels.push_back(s.fieldBrightness());
  EXPECT_EQ(levels, (std::vector<int>{100, 100, 93, 93, 87, 87, 81, 81, 75, 75, 68, 68, 62, 62, 56, 56, 50,
                                      50,  43,  43, 37, 37, 31, 31, 25, 25, 18, 18, 12, 12, 6,  6,  0,  0}));
}

// Tiles whose colour tells them apart: tile 0 is colour 1, the ground tile 1 colour 4, tile 7 colour 2
// with colour 3 at (28, 22).
testkit::KelmoCells markedTiles() {
  testkit::KelmoCells cells;
  // Codes from 160 up have no image in this set.
  cells.cells.resize(160);
  cells.cells[0].Fill(0, 0, 32, 32, 1);
  cells.cells[1].Fill(0, 0, 32, 32, 4);
  cells.cells[7].Fill(0, 0, 32, 32, 2);
  cells.cells[7].Fill(28, 22, 1, 1, 3);
  cells.palette[1] = {15, 0, 0};
  cells.palette[2] = {0, 15, 0};
  cells.palette[3] = {0, 0, 15};
  cells.palette[4] = {15, 15, 0};
  // Palette channels run from 0 to 15 and show 17 times as large: these three entries appear as
  // 34, 255 and 85, the window inside, the ink and the background in the tests below.
  cells.palette[0] = {2, 2, 2};
  cells.palette[15] = {15, 15, 15};
  cells.palette[14] = {5, 5, 5};
  return cells;
}

TEST(Brightness, TheLastLeaveFrameIsBlack) {
  sessionRig r;
  r.startField(fieldWork(groundMap(), markedTiles()));
  r.g.Draw(*r.frame);
  ASSERT_EQ(r.frame->At(320, 200), (base::Color{255, 255, 0, 255}));
  // The last count at which leaveScreen::update still returns ok; the next one ends the work.
  r.g.play->leaveTicks = 33;
  // White beforehand, so that black pixels must come from this Draw.
  r.frame->Fill(base::Color{255, 255, 255, 255});
  r.g.Draw(*r.frame);
  for (auto [x, y] : {std::pair{0, 0}, {320, 200}, {639, 399}})
    EXPECT_EQ(r.frame->At(x, y), (base::Color{0, 0, 0, 255})) << x << ", " << y;
}

TEST(FieldDrawing, TilesOutsideTheMapAndCodesWithoutAnImage) {
  testkit::KelmoMap map = groundMap();
  map.outside = 7;
  map.tileAt[{3, 3}] = 170;
  map.tileAt[{4, 3}] = 250;
  map.tileAt[{5, 3}] = 7;
  sessionRig r;
  r.startField(fieldWork(map, markedTiles()));
  const base::Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, grey{85, 85, 85, 255};

  r.g.camera = {-20, -10};
  r.g.drawFieldScreen(*r.frame);
  // Screen x 16 is map x -20 + 16 = -4, which is column 28 of a 32 pixel tile; y is -10, which is
  // row 22.
  EXPECT_EQ(r.frame->At(16, 0), blue) << "the outside tile's pixel (28, 22)";
  EXPECT_EQ(r.frame->At(17, 0), green);
  EXPECT_EQ(r.frame->At(15, 0), grey) << "the background beside the viewport";
  EXPECT_EQ(r.frame->At(320, 390), grey);

  r.g.camera = {0, 0};
  r.g.drawFieldScreen(*r.frame);
  // Red is tile 0, drawn in place of a code without an image. The added 1 steps inside the tile.
  EXPECT_EQ(r.frame->At(3 * 32 + 1, 3 * 32 + 1), red) << "code 170";
  EXPECT_EQ(r.frame->At(4 * 32 + 1, 3 * 32 + 1), red) << "code 250";
  EXPECT_EQ(r.frame->At(5 * 32 + 1, 3 * 32 + 1), green);
}

TEST(FieldDrawing, FiguresOnAWrappingMapShowFromJustBeforeTheCamera) {
  struct Case {
    // The map is 640 pixels wide, so 630 seen from 0 becomes -10 and 10 seen from 630 becomes 20.
    // A 32 pixel figure can reach in from the left, so positions from 608 up turn negative, while
    // 607 stays.
    int mapX, cameraX, screenX;
  } cases[] = {{630, 0, -10}, {0, 0, 0}, {608, 0, -32}, {607, 0, 607}, {10, 630, 20}};
  sessionRig r;
  r.startField(fieldWork());
  r.g.terrain->Wraps = true;
  for (const Case& c : cases) {
    r.g.camera = {c.cameraX, 0};
    EXPECT_EQ(r.g.screenPosition({c.mapX, 5}).x, c.screenX) << c.mapX << " from " << c.cameraX;
  }
  r.g.terrain->Wraps = false;
  r.g.camera = {0, 0};
  EXPECT_EQ(r.g.screenPosition({630, 5}), (point{630, 5}));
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
  // The sheet holds 64 cells, so 63 is the last frame; 64 and -1 lie just outside on either side.
  for (auto [frame, drawn] : {std::pair{63, true}, {64, false}, {70, false}, {-1, false}}) {
    r.frame->Fill(before);
    r.g.camera = {0, 0};
    r.g.drawActor(*r.frame, moment{}, kelmo::Actor{.Pixels = {64, 64}, .Sheet = 0, .Frame = frame});
    EXPECT_EQ(r.frame->At(70, 70) != before, drawn) << "frame " << frame;
  }
  r.frame->Fill(before);
  r.g.drawActor(*r.frame, moment{}, kelmo::Actor{.Pixels = {64, 64}, .Sheet = 5, .Frame = 0});
  EXPECT_EQ(r.frame->At(70, 70), before) << "an unloaded sheet";
}

TEST(FieldDrawing, TheNoticeBoxAndTheEventPictureThatHidesIt) {
  sessionRig r;
  r.startField(fieldWork(groundMap(), markedTiles()));
  r.g.play->notice = "Could not update the field";
  r.g.Draw(*r.frame);
  const base::Color black{0, 0, 0, 255};
  // The box covers x 8 to 319 and y 8 to 31; the two checks after these corners are one pixel
  // beyond it.
  EXPECT_EQ(r.frame->At(8, 8), black);
  EXPECT_EQ(r.frame->At(319, 31), black);
  EXPECT_NE(r.frame->At(320, 31), black);
  EXPECT_NE(r.frame->At(8, 32), black);

  base::PalettedImage picture(640, 400);
  picture.palette = {base::Color{9, 9, 9, 255}};
  auto img = image::FromPaletted(*r.frame, picture);
  ASSERT_TRUE(img.has_value());
  // The notice stays set, so its corner taking the picture's colour shows that the picture hides
  // it.
  r.g.play->picture = std::move(*img);
  r.g.Draw(*r.frame);
  EXPECT_EQ(r.frame->At(8, 8), (base::Color{9, 9, 9, 255}));
  EXPECT_EQ(r.frame->At(320, 200), (base::Color{9, 9, 9, 255}));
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
  const base::Color interior{34, 34, 34, 255}, ink{255, 255, 255, 255}, background{85, 85, 85, 255};
  ASSERT_TRUE(r.step(controls::Confirm).ok());
  ASSERT_FALSE(r.scenario().Message.empty());
  r.g.Draw(*r.frame);
  EXPECT_EQ(r.frame->At(80, 300), background);
  EXPECT_EQ(r.frame->At(82, 300), ink);
  // This and the next pixel are opposite corners of the message window's inside, x 84 to 555 and y
  // 244 to 363.
  EXPECT_EQ(r.frame->At(84, 363), interior);
  EXPECT_EQ(r.frame->At(555, 244), interior);
  EXPECT_EQ(r.frame->At(556, 300), ink);
  EXPECT_EQ(r.frame->At(540, 90), (base::Color{255, 255, 0, 255})) << "no choice window yet";

  // Steps without a key alternate with Confirm, so that each Confirm is a new press; 30 steps
  // bound the wait.
  for (int i = 0; i < 30 && !r.scenario().Choice; i++)
    ASSERT_TRUE(r.step(i % 2 ? controls::Confirm : controls::Buttons{}).ok());
  ASSERT_TRUE(r.scenario().Choice);
  r.g.Draw(*r.frame);
  EXPECT_EQ(r.frame->At(555, 84), interior) << "the choice window, right-aligned with the message";
  EXPECT_EQ(r.frame->At(557, 100), ink);
}

}  // namespace
}  // namespace kelplay

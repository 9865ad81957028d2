/*
 * Drives the title picture, the start menu and the slot list through a session, one step per
 * frame, and checks the page, the selection, the drawn pixels and the reported errors. Saves come
 * from an in-memory folder where a case needs them. The pixel checks draw onto a frame filled
 * beforehand, so that what an earlier draw left there cannot count.
 */
#include <gtest/gtest.h>

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/play/menus/field_menu_rig.h"

namespace kelplay {
namespace {

using namespace controls;

// Whether any pixel of the rectangle has the colour.
bool anyPixel(frameSurface& f, int x, int y, int w, int h, base::Color c) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++)
      if (f.At(i, j) == c) return true;
  return false;
}

base::Bytes saveAt(int x, int y) { return savedGame(x, y).Bytes(); }

const base::Color white{255, 255, 255, 255}, black{0, 0, 0, 255}, teal{0, 85, 85, 255};

TEST(StartPages, TheStartMenuCursorBlinksAfterTheLastPress) {
  sessionRig r;
  r.open(fieldWork());
  ASSERT_EQ(r.startPages().page(), startActions);
  // Looks for white only where the cursor of that row would be; rows are 24 pixels apart.
  auto cursorAt = [&](int row) {
    r.frame->Fill(black);
    r.g.Draw(*r.frame);
    return anyPixel(*r.frame, 249, 161 + 24 * row, 14, 13, white);
  };
  EXPECT_EQ(r.frame->At(0, 0), black);
  for (int ticks = 1; ticks <= 30; ticks++) {
    ASSERT_TRUE(r.step().ok());
    ASSERT_EQ(r.g.play->cursors().menuTicks, ticks);
    // The cursor shows for the first 20 quiet frames and is hidden for the next 10.
    EXPECT_EQ(cursorAt(0), ticks <= 20) << "after " << ticks << " quiet frames";
  }
  EXPECT_EQ(r.frame->At(240, 152), teal);
  // The cursor is in its hidden phase here, so seeing it right after Down proves that the press
  // restarted the blink.
  ASSERT_TRUE(r.step(Down).ok());
  EXPECT_TRUE(cursorAt(1)) << "a press shows the cursor at once";
  EXPECT_FALSE(cursorAt(0));
}

TEST(StartPages, RowsWrapAndCancelGoesBackToTheFirst) {
  sessionRig r;
  r.open(fieldWork());
  ASSERT_TRUE(r.step(Up).ok());
  EXPECT_EQ(r.startPages().selection(), 2) << "Up on the first row selects ゲーム終了";
  ASSERT_TRUE(r.step().ok());
  ASSERT_TRUE(r.step(Cancel).ok());
  EXPECT_EQ(r.startPages().selection(), 0);
  EXPECT_EQ(r.startPages().page(), startActions);
  // Both presses are applied in one frame, 0 to 2 and back to 0, so the selection ends where it
  // began.
  ASSERT_TRUE(r.step(Up | Down).ok());
  EXPECT_EQ(r.startPages().selection(), 0) << "up, then down";
  ASSERT_TRUE(r.step().ok());
  ASSERT_TRUE(r.step(Up).ok());
  ASSERT_TRUE(r.step().ok());
  EXPECT_TRUE(base::Is(r.step(Confirm).error(), errLeaveWork)) << "ゲーム終了";
}

TEST(StartPages, ConfirmAndCancelOnTheTitlePictureShowTheMenuThenLeave) {
  testkit::KelmoWork w = fieldWork();
  w.Add("DAT_RPG/TITLE.DAT", testkit::KelmoPicture{}.Bytes());
  sessionRig r;
  r.open(w);
  ASSERT_EQ(r.startPages().page(), startSplash);
  // Confirm is handled first and Cancel second in the same frame, so the page has changed although
  // the step returns errLeaveWork.
  base::Status st = r.step(Confirm | Cancel);
  EXPECT_TRUE(base::Is(st.error(), errLeaveWork));
  EXPECT_EQ(r.startPages().page(), startActions);
}

// The slot window starts at y 212 until its rows would reach too low, then moves up. Eight rows
// give 376 - 8 * 24 = 184 for the top and 184 + 192 + 16 = 392 for the bottom. A setting of 3 is
// raised to 4 rows and 9 is lowered to 8.
TEST(StartPages, TheSlotWindowFollowsTheSlotCountAndThePreview) {
  struct Case {
    int slotCount;
    bool preview;
    int rows;
    int x;  // a column inside the window
    int top, bottom;
  } cases[] = {
      {3, false, 4, 300, 212, 324}, {6, false, 6, 300, 212, 372}, {8, false, 8, 300, 184, 392},
      {9, false, 8, 300, 184, 392}, {6, true, 6, 84, 212, 372},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slotCount << " slots, preview " << c.preview);
    sessionRig r;
    r.open(fieldWork());
    r.g.play->work().extensions.SaveSlots = c.slotCount;
    r.g.play->work().extensions.SavePreview = c.preview;
    ASSERT_TRUE(r.step(Down).ok());
    ASSERT_TRUE(r.step(Confirm).ok());
    ASSERT_EQ(r.startPages().page(), startContinue);
    ASSERT_TRUE(r.step(Up).ok());
    // Up from the first slot wraps to the last, which shows how many rows the list has.
    EXPECT_EQ(r.startPages().selection(), c.rows - 1);

    // After 25 quiet frames a blinking cursor is hidden, so white found at row 1 of the start menu
    // must be its steady cursor.
    for (int i = 0; i < 25; i++) ASSERT_TRUE(r.step().ok());
    r.frame->Fill(white);
    r.g.Draw(*r.frame);
    // The frame was filled white, so black here was drawn by the screen.
    EXPECT_EQ(r.frame->At(c.x, c.top - 4), black) << "the margin";
    for (int y = c.top - 3; y < c.top; y++) EXPECT_EQ(r.frame->At(c.x, y), white) << "border at " << y;
    for (int y = c.top; y < c.bottom; y++) {
      const base::Color p = r.frame->At(c.x, y);
      EXPECT_TRUE(p == teal || p == white) << "inside at " << y;
    }
    EXPECT_EQ(r.frame->At(c.x, c.bottom), white) << "the bottom border";
    EXPECT_EQ(r.frame->At(c.x, c.bottom + 3), black);
    EXPECT_TRUE(anyPixel(*r.frame, 249, 185, 14, 13, white)) << "the start menu's cursor stays on row 1";
    EXPECT_FALSE(anyPixel(*r.frame, 249, 161, 14, 13, white));
  }
}

TEST(StartPages, SlotsTakeTheirSavesByNameIgnoringCase) {
  auto saves = std::make_shared<base::MemoryView>();
  saves->Add("SAVE1.DAT", saveAt(3, 3));
  saves->Add("save1.dat", saveAt(4, 4));
  saves->Add("save2.dat", saveAt(7, 8));
  saves->Add("SAVE5.DAT", saveAt(9, 9));
  saves->AddDir("SAVE3.DAT");
  sessionRig r;
  r.open(fieldWork().View(), saves);
  ASSERT_TRUE(r.step(Down).ok());
  ASSERT_TRUE(r.step(Confirm).ok());
  // Four slots are offered by default, so SAVE5.DAT finds no place, and slot 3 stays empty because
  // a folder is not a regular file.
  EXPECT_EQ(r.g.play->saving().slots, (std::array<std::string, 8>{"save1.dat", "save2.dat"}))
      << "the later name wins; a folder and a slot beyond the offered four are no saves";
  ASSERT_TRUE(r.step(Down).ok());
  ASSERT_TRUE(r.step(Confirm).ok());
  ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
  EXPECT_EQ(r.scenario().Tile, (kelmo::Point{7, 8}));
  // The camera is the tile's pixel position less (304, 176), here (-80, 80).
  EXPECT_EQ(r.g.play->view().camera, (point{7 * 32 - 304, 8 * 32 - 176}));
  EXPECT_EQ(r.g.play->report().notice, "");
}

TEST(StartPages, ContinueWithoutSavesShowsEmptySlots) {
  sessionRig r;
  r.open(fieldWork());
  ASSERT_TRUE(r.step(Down).ok());
  ASSERT_TRUE(r.step(Confirm).ok());
  EXPECT_EQ(r.startPages().page(), startContinue);
  EXPECT_EQ(r.g.play->saving().slots, (std::array<std::string, 8>{}));
  ASSERT_TRUE(r.step().ok());
  ASSERT_TRUE(r.step(Confirm).ok());
  // Confirm on an empty slot goes back to the start menu instead of trying to load.
  EXPECT_EQ(r.startPages().page(), startActions);
  EXPECT_EQ(r.startPages().selection(), 0);
  EXPECT_FALSE(r.g.play->scenario());
}

TEST(StartPages, FailuresToStartOrContinueAreNotices) {
  testkit::KelmoWork w = fieldWork();
  // Without its map file a new game cannot start, and the five-byte save below cannot be loaded.
  w.files.erase("DAT_MAP/MAP001.DAT");
  auto saves = std::make_shared<base::MemoryView>();
  saves->Add("SAVE1.DAT", "short");
  sessionRig r;
  r.open(w.View(), saves);
  ASSERT_TRUE(r.step(Confirm).ok());
  EXPECT_EQ(r.g.play->report().notice, "ニューゲームを開始できません");
  EXPECT_EQ(r.startPages().page(), startActions);
  EXPECT_FALSE(r.g.play->scenario());
  EXPECT_FALSE(r.g.play->shownMap());
  const std::string line = r.errors.str();
  // One newline means that the failure was reported once, as a single line.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  EXPECT_NE(line.find("MAP001"), std::string::npos) << line;

  r.errors.str("");
  ASSERT_TRUE(r.step(Down).ok());
  ASSERT_TRUE(r.step(Confirm).ok());
  // Opening the slot list clears the notice left by the failed new game.
  EXPECT_EQ(r.g.play->report().notice, "");
  ASSERT_TRUE(r.step().ok());
  ASSERT_TRUE(r.step(Confirm).ok());
  EXPECT_EQ(r.g.play->report().notice, "データを開けません");
  // A failed load keeps the slot list open, so another slot can be tried.
  EXPECT_EQ(r.startPages().page(), startContinue);
  EXPECT_FALSE(r.g.play->scenario());
  EXPECT_NE(r.errors.str().find("SAVE1.DAT"), std::string::npos) << r.errors.str();
}

}  // namespace
}  // namespace kelplay

/*
 * Plays the field menu frame by frame through a session rig and checks pages, sounds, notices,
 * save files and pixels. Tests press buttons from the walking field, then read the page and party
 * through fieldMenuOf, the notice from the play's report and printed failures from the rig's error
 * stream. A save is written on another thread, so the save tests go through untilSaved before they
 * look at the outcome. Some cases set the page, row or party directly to reach a state without the
 * key presses that lead there.
 */
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

using namespace controls;
namespace fs = std::filesystem;

// Printed failures end in a newline, so this count tells how many were reported.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(FieldMenu, OpeningReadsThePartyClearsTheNoticeAndSounds) {
  sessionRig r;
  r.startField(menuWork());
  EXPECT_EQ(r.g.play->keySound(Down), -1) << "the walking field is silent";
  EXPECT_FALSE(r.g.play->cancels(Cancel)) << "the walking field takes no Cancel";
  r.g.play->report().notice = "Could not update the field";
  // The party stands still, so the queued request opens the menu within this one frame.
  ASSERT_TRUE(r.step(Cancel).ok());
  const fieldMenu& m = fieldMenuOf(*r.g.play);
  EXPECT_EQ(m.page, fieldActions);
  EXPECT_EQ(r.g.play->report().notice, "");
  EXPECT_EQ(r.scenario().Effect, menuOpenEffect);
  ASSERT_EQ(m.party.size(), 2u);
  EXPECT_EQ(m.party[0].Name, "ALICE");
  EXPECT_EQ(r.g.play->keySound(Down), 11) << "the open menu's keys sound";
  EXPECT_EQ(r.g.play->keySound(Confirm | Cancel), 12);
  // With both buttons down the sound and the action differ: keySound gives Confirm's 12, while
  // cancels still reports the Cancel.
  EXPECT_TRUE(r.g.play->cancels(Confirm | Cancel)) << "Confirm sounds, and the menu still takes the Cancel";
  EXPECT_FALSE(r.g.play->cancels(Confirm));
}

TEST(FieldMenu, ActionRowsWrapOverTheListAsTheScriptLeftIt) {
  struct Case {
    // The whole list has rows 0 to 4, so Up from row 0 wraps to 4. The reduced list lacks 並び替え,
    // which moves システム up to row 3, and Up wraps there instead.
    bool reduced;
    int upFromFirst, downFromEquipment;
  } cases[] = {{false, 4, 3}, {true, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reduced ? "reduced" : "whole");
    sessionRig r;
    r.startField(menuWork(c.reduced));
    press(r, Cancel);
    fieldMenu& m = fieldMenuOf(*r.g.play);
    press(r, Up);
    EXPECT_EQ(m.action, c.upFromFirst);
    EXPECT_EQ(r.g.play->screens().find<fieldMenuScreen>()->actions()[static_cast<size_t>(m.action)],
              "システム");
    // Row 2 is set directly because the row after it is where the two lists differ: both land on
    // 3, but under different words.
    m.action = 2;
    press(r, Down);
    EXPECT_EQ(m.action, c.downFromEquipment);
    EXPECT_EQ(r.g.play->screens().find<fieldMenuScreen>()->actions()[3], c.reduced ? "システム" : "並び替え");
  }
}

TEST(FieldMenu, MagicForAMemberWhoCannotCastGoesBackWithoutAWord) {
  struct Case {
    const char* name;
    void (*spoil)(kelmo::Fighter&);
  } cases[] = {{"no HP", [](kelmo::Fighter& f) { f.HP = 0; }},
               {"paralysed", [](kelmo::Fighter& f) { f.conditions[kelmo::paralysis] = 1; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sessionRig r;
    r.startField(menuWork());
    press(r, Cancel);
    fieldMenu& m = fieldMenuOf(*r.g.play);
    press(r, Down);
    press(r, Confirm);
    ASSERT_EQ(m.page, fieldParty);
    // The member is spoiled after the party page has opened, since opening the menu reads the
    // party; the Confirm below has to judge the menu's own entry.
    c.spoil(m.party[0]);
    press(r, Confirm);
    EXPECT_EQ(m.page, fieldActions);
    EXPECT_EQ(r.g.play->report().notice, "");
    EXPECT_EQ(r.errors.str(), "");
  }
}

TEST(FieldMenu, CancelGoesBackOneLevelAndSounds) {
  struct Case {
    fieldMenuPage from, to;
  } cases[] = {{fieldActions, fieldClosed},
               {fieldParty, fieldActions},
               {fieldSystem, fieldActions},
               {fieldSaveSlots, fieldActions},
               {fieldLoadSlots, fieldActions}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.from));
    sessionRig r;
    r.startField(menuWork());
    press(r, Cancel);
    // The page is set directly, so each case tests one Cancel by itself. Both slot lists go back
    // to the action list, not to the system page they are opened from.
    fieldMenuOf(*r.g.play).page = c.from;
    // A half-chosen order must not outlive the page, or the next reordering would start with
    // member 1 already placed.
    fieldMenuOf(*r.g.play).order = std::vector<int>{1};
    r.g.play->report().notice = "セーブできません";
    EXPECT_EQ(r.g.play->keySound(Menu), 13);
    ASSERT_TRUE(r.step(Menu).ok());
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, c.to);
    EXPECT_FALSE(fieldMenuOf(*r.g.play).order);
    // Going back a level keeps the notice; closing the menu clears it.
    EXPECT_EQ(r.g.play->report().notice, c.to == fieldClosed ? "" : "セーブできません");
  }
}

TEST(FieldMenu, SlotListsOfferFourToEightSlots) {
  struct Case {
    int setting, offered;
    // The inside is 24 pixels per slot plus 16: four slots give 112, so 196 to 308, and seven give
    // 184, so 196 to 380. Eight need 208 and would reach 404 from 196, so that list starts at 176
    // and ends at 384. Settings 3 and 9 are held to 4 and 8 slots.
    int loadTop, loadBottom;  // the load list's inside, bottom excluded
  } cases[] = {{3, 4, 196, 308}, {6, 6, 196, 356}, {7, 7, 196, 380}, {8, 8, 176, 384}, {9, 8, 176, 384}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    sessionRig r;
    r.startField(menuWork());
    r.g.play->work().extensions.SaveSlots = c.setting;
    openSlots(r, 0);
    // Up from the first slot wraps to the last, which reveals how many slots are offered.
    press(r, Up);
    EXPECT_EQ(fieldMenuOf(*r.g.play).selection, c.offered - 1);
    press(r, Cancel);
    ASSERT_EQ(fieldMenuOf(*r.g.play).action, 4) << "the action list keeps its row";
    press(r, Confirm);
    press(r, Down);
    press(r, Confirm);
    ASSERT_EQ(fieldMenuOf(*r.g.play).page, fieldLoadSlots);
    r.g.Draw(*r.frame);
    // These four pixels straddle the top and bottom edges: the border lies just outside the
    // interior on both sides, so a list one pixel too tall or too short fails.
    EXPECT_EQ(r.frame->At(100, c.loadTop - 1), menuText);
    EXPECT_EQ(r.frame->At(100, c.loadTop), menuInterior);
    EXPECT_EQ(r.frame->At(100, c.loadBottom - 1), menuInterior);
    EXPECT_EQ(r.frame->At(100, c.loadBottom), menuText);
  }
}

TEST(FieldMenu, SavingWritesTheSlotsFileUnderTheNameFoundForIt) {
  testkit::TempDir dir;
  const base::Bytes before = savedGame(7, 8).Bytes();
  // The existing file has a lower-case name; the save must replace it rather than put SAVE2.DAT
  // beside it.
  testkit::WriteFile(dir.path(), "save2.dat", before);
  sessionRig r;
  startField(r, menuWork(), dir.path());
  openSlots(r, 0);
  press(r, Down);
  // A single step, not press: the release frame of a press could already take the writer's report
  // and leave the saving page before it is checked.
  ASSERT_TRUE(r.step(Confirm).ok());
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldSaving);
  untilSaved(r);
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldActions);
  EXPECT_EQ(r.g.play->report().notice, "");
  const base::Bytes after = testkit::ReadFile(dir.Path("save2.dat"));
  EXPECT_EQ(after.size(), 8112u);
  EXPECT_NE(after, before);
  EXPECT_FALSE(fs::exists(dir.Path("SAVE2.DAT")));

  // The action list still stands on the system row, so two Confirms reach the save list again; two
  // Downs then choose the third slot, which has no file yet and gets the upper-case name.
  press(r, Confirm);
  press(r, Confirm);
  press(r, Down);
  press(r, Down);
  press(r, Confirm);
  untilSaved(r);
  ASSERT_TRUE(fs::exists(dir.Path("SAVE3.DAT"))) << r.errors.str();
  EXPECT_EQ(fs::file_size(dir.Path("SAVE3.DAT")), 8112u);
  EXPECT_EQ(fs::status(dir.Path("SAVE3.DAT")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Reading the file back shows that it is a loadable save and holds the starting tile of
  // menuPlayer, not merely the right number of bytes.
  auto saved = kelmo::LoadScenario(*base::NewDirView(dir.path()), "SAVE3.DAT");
  ASSERT_TRUE(saved.has_value()) << saved.error().Message();
  EXPECT_EQ((*saved)->Tile, (kelmo::Point{5, 5}));
}

TEST(FieldMenu, AHeldSaveKeepsItsPageUntilTheWriterEnds) {
  testkit::TempDir dir;
  // Declared ahead of the rig, so it is destroyed after it and the session never outlives the file
  // operations it writes through.
  heldWrites held;
  base::ScopedFileOps ops(&held);
  sessionRig r;
  startField(r, menuWork(), dir.path());
  openSlots(r, 0);
  ASSERT_TRUE(r.step(Confirm).ok());
  // From here the writer is known to be blocked inside Write, so the presses below meet a save in
  // progress whatever the thread timing.
  held.waitBegun();
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(r.g.play->keySound(Cancel), -1) << "Cancel on the saving page is silent";
    EXPECT_FALSE(r.g.play->cancels(Cancel));
    press(r, Cancel);
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldSaving);
  }
  // The slot's name must not appear while the data is unwritten, since a reader would find an
  // incomplete save there.
  EXPECT_FALSE(fs::exists(dir.Path("SAVE1.DAT")));
  held.release();
  untilSaved(r);
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldActions);
  EXPECT_EQ(fs::file_size(dir.Path("SAVE1.DAT")), 8112u);
  EXPECT_EQ(r.errors.str(), "");
}

TEST(FieldMenu, ARefusedRenameIsANoticeAndLeavesTheOldFile) {
  testkit::TempDir dir;
  const base::Bytes before = savedGame(7, 8).Bytes();
  testkit::WriteFile(dir.path(), "SAVE1.DAT", before);
  // The data can still be written; the refusal comes at the step that would put it under the
  // slot's name, which is why the old bytes must survive.
  refusedRename refused;
  base::ScopedFileOps ops(&refused);
  sessionRig r;
  startField(r, menuWork(), dir.path());
  openSlots(r, 0);
  ASSERT_TRUE(r.step(Confirm).ok());
  untilSaved(r);
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldActions);
  EXPECT_EQ(r.g.play->report().notice, "セーブできません");
  EXPECT_EQ(lines(r.errors.str()), 1) << r.errors.str();
  EXPECT_NE(r.errors.str().find("rename refused"), std::string::npos) << r.errors.str();
  EXPECT_EQ(testkit::ReadFile(dir.Path("SAVE1.DAT")), before);
  // The folder started with one entry, the old save, so a count of 2 would mean a leftover from
  // the failed write.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
      << "no temporary file stays";
}

TEST(FieldMenu, LoadingASlot) {
  struct Case {
    int slot;
    fieldMenuPage page;
    const char* notice;
    // A slot that gives no game leaves the party on its starting tile (5, 5); the good save moves
    // it to (7, 8).
    kelmo::Point tile;
  } cases[] = {
      {0, fieldActions, "", {5, 5}},                    // no save
      {1, fieldActions, "データを開けません", {5, 5}},  // broken
      {2, fieldClosed, "", {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    auto saves = std::make_shared<base::MemoryView>();
    // A hundred bytes are far short of the 8112 of a written save, so slot 1 exists but cannot be
    // loaded.
    saves->Add("SAVE2.DAT", base::Bytes(100));
    saves->Add("SAVE3.DAT", savedGame(7, 8).Bytes());
    sessionRig r;
    r.open(menuWork().View(), saves);
    r.g.play->showMenu();
    press(r, Confirm);
    openSlots(r, 1);
    for (int i = 0; i < c.slot; i++) press(r, Down);
    ASSERT_TRUE(r.step(Confirm).ok());
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, c.page);
    EXPECT_EQ(r.g.play->report().notice, c.notice);
    // An empty slot is not a failure and prints nothing; the broken one prints a single line along
    // with its notice.
    EXPECT_EQ(lines(r.errors.str()), *c.notice ? 1 : 0) << r.errors.str();
    EXPECT_EQ(r.scenario().Tile, c.tile);
    // The scenario and the walker each have a tile, and a load has to move both.
    EXPECT_EQ(r.g.play->walk()->Tile(), c.tile);
  }
}

TEST(FieldMenu, QuitFadesOutOnTheSystemPageThenLeaves) {
  sessionRig r;
  r.startField(menuWork());
  openSystem(r);
  // Up from the first row wraps to the last one, which is the quit row.
  press(r, Up);
  ASSERT_TRUE(r.step(Confirm).ok());
  // The Confirm's frame and the 32 after it succeed; the next one returns errLeaveWork, which ends
  // the work.
  for (int i = 0; i < 32; i++) {
    ASSERT_TRUE(r.step().ok()) << "frame " << i;
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldSystem);
    EXPECT_EQ(r.g.play->keySound(Down), 11) << "the fade has no keys of its own; the page under it sounds";
  }
  EXPECT_TRUE(base::Is(r.step().error(), errLeaveWork));
}

// The menu's party: the given members, plus one knocked out and one with two conditions.
void fillParty(sessionRig& r) {
  std::vector<kelmo::Fighter>& party = fieldMenuOf(*r.g.play).party;
  party.resize(2);
  // The copy is made before the second member's HP is cleared, so the third is conscious and shows
  // a condition instead of 気絶.
  party.push_back(party[1]);
  party[1].HP = 0;
  party[2].conditions[kelmo::poison] = 1;
  party[2].conditions[kelmo::sleep] = 1;
}

TEST(FieldMenuWindows, TheFullScreenMenuWithTheBuiltInWords) {
  sessionRig r;
  r.startField(menuWork());
  press(r, Cancel);
  fillParty(r);
  r.scenario().Money = 5;
  r.g.play->report().notice = "セーブできません";
  r.g.Draw(*r.frame);
  frameSurface& f = *r.frame;
  EXPECT_EQ(f.At(20, 390), menuBackground) << "the whole screen";
  EXPECT_EQ(f.At(51, 100), menuText) << "the action list's border";
  // The action list's inside spans x 52 to 163 and y 52 to 187. That is 136 high, or five rows of
  // 24 plus 16.
  EXPECT_EQ(f.At(52, 52), menuInterior);
  EXPECT_EQ(f.At(163, 187), menuInterior);
  EXPECT_EQ(f.At(164, 187), menuText);
  EXPECT_EQ(f.At(163, 188), menuText);
  expectText(f, "ALICE", 224, 64, menuText);
  expectText(f, "Ｌ 5", 360, 64, menuText);
  expectText(f, "  35/ 120", 424, 64, menuText);
  expectText(f, "  7/ 15", 512, 64, menuText);
  expectText(f, "気絶", 360, 88, menuText);
  // The third member has poison and sleep at once, yet one word is shown, and sleep wins.
  expectText(f, "睡眠", 360, 112, menuText);
  expectText(f, "5Ｇ", 576 - 24, 304, menuText);
  EXPECT_EQ(f.At(491, 300), menuText) << "the money window's border";
  EXPECT_EQ(f.At(492, 300), menuInterior);
  expectText(f, "セーブできません", 52, 356, menuText);

  r.scenario().Money = 12345678;
  r.g.Draw(f);
  // The long amount starts at 497, still to the right of the window's interior edge at 492.
  expectText(f, "12345678Ｇ", 497, 304, menuText);
}

TEST(FieldMenuWindows, OverTheFieldTheWindowsAreSeeThrough) {
  sessionRig r;
  r.g.extensions.OverlayMenu = true;
  r.startField(menuWork());
  press(r, Cancel);
  r.g.play->report().notice = "セーブできません";
  r.g.Draw(*r.frame);
  frameSurface& f = *r.frame;
  // Blending gives 34 * 191 / 255 + 255 * 64 / 255, about 89.5, for red and green, and about 25.5
  // for blue, where the ground adds nothing. The tolerance of 2 absorbs rounding.
  auto nearly = [](base::Color got, base::Color want) {
    return std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2;
  };
  // Colour 0 (34, 34, 34) at alpha 191 over the yellow ground.
  const base::Color blended{89, 89, 25, 255};
  EXPECT_PRED2(nearly, f.At(150, 180), blended) << "inside the action list";
  EXPECT_PRED2(nearly, f.At(590, 372), blended) << "inside the notice window";
  // Borders are compared exactly because they stay opaque over the field.
  EXPECT_EQ(f.At(49, 100), menuText) << "a border pixel";
  EXPECT_EQ(f.At(41, 360), menuText) << "the notice window's border";
  expectText(f, "セーブできません", 52, 356, menuText);
  EXPECT_EQ(f.At(8, 8), (base::Color{0, 0, 0, 255})) << "the field's notice box stays";
  // The drawing state belongs to the whole play, so the flag must be down again once the menu is
  // drawn.
  EXPECT_FALSE(r.g.play->drawing().seeThrough);
}

}  // namespace
}  // namespace kelplay

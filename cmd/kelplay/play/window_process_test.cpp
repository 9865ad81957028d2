#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/ground/window_run.h"
#include "cmd/kelplay/play/battle/battle_rig.h"
#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

using windowtest::expectedPicture;
using windowtest::expectShows;
using windowtest::haveTools;
using windowtest::toolsNeeded;
using windowtest::twiceTheFrame;

// Runs the program on args and the work in root's "Work" under Xvfb with a settings file in place, so that
// no first-run prompt shows, taking the steps (keys and "shot", each shot waiting for its picture).
windowtest::windowRun runStepsIn(const testkit::TempDir& root, const std::string& steps,
                                 const std::string& args, const std::vector<expectedPicture>& shots) {
  testkit::WriteFile(root.path(), "config/Kelplay/settings.yml", "extensions:\n  overlayMenu: false\n");
  // A second run in the same folder must not find the first run's pictures.
  std::filesystem::remove_all(root.Path("out"));
  return windowtest::runWindow(root, root.Path("config"), steps,
                               args + " " + windowtest::programArgument(root.Path("Work")), shots);
}

// The keys of before, the window's picture (waited for until it is want), the keys of after.
struct windowRun {
  std::string geometry, status, errors, shot;
};
windowRun runWindowIn(const testkit::TempDir& root, const std::string& before, const std::string& after,
                      const std::string& args, const expectedPicture& want) {
  windowtest::windowRun run = runStepsIn(root, before + " shot " + after, args, {want});
  return {run.geometry, run.status, run.errors, run.shots.empty() ? "" : run.shots[0]};
}

TEST(StartWindow, TheStartMenuOnScreenIsTheFrameAtTwiceItsSize) {
  if (!haveTools()) GTEST_SKIP() << toolsNeeded;
  sessionRig r;
  auto view = tw::view(tw::kelmo());
  r.open(view);
  ASSERT_TRUE(r.step(controls::Confirm).ok());
  r.frame->Fill(base::Color{0, 0, 0, 255});
  r.g.Draw(*r.frame);
  // The cursor blinks, so its cell may show either way.
  const expectedPicture menu = twiceTheFrame(*r.frame, screenRect{249, 161, 263, 174});

  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("Work"), tw::kelmo());
  const windowRun run = runWindowIn(root, "Return", "Up Return", "", menu);
  EXPECT_EQ(run.geometry, "1280x800\n") << run.errors;
  EXPECT_EQ(run.status, "0\n") << "ゲーム終了 ends the program: " << run.errors;
  expectShows(run.shot, menu);
}

// Each key acts while it is held, as a person presses one: the title picture goes at Return, the cursor
// moves at each arrow, and the last Return, on ゲーム終了, ends the program.
TEST(StartWindow, AKeyActsWhileItIsHeld) {
  if (!haveTools()) GTEST_SKIP() << toolsNeeded;
  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("Work"), tw::kelmo());
  const windowtest::windowRun run =
      runStepsIn(root, "press:Return press:Down press:Up press:Up Return", "", {});
  EXPECT_EQ(run.status, "0\n") << "three rows down and back up again reach ゲーム終了: " << run.errors;
}

// The kit work with a field to walk: ground of one colour and no figure that moves.
tw::files fieldKit() {
  tw::files f = tw::kelmo();
  for (const auto& [name, data] : fieldWork(groundMap(), colouredTiles()).files) f[name] = data;
  return f;
}

TEST(FieldWindow, ASaveFromTheFieldMenuIsContinuedInTheNextRun) {
  if (!haveTools()) GTEST_SKIP() << toolsNeeded;
  testkit::TempHome home;
  testkit::TempDir root;
  const tw::files kit = fieldKit();
  tw::write(root.Path("Work"), kit);
  const std::string saves = root.Path("saves");
  const std::string args = "--save-dir " + windowtest::programArgument(saves);
  auto view = tw::view(kit);
  expectedPicture field, saved;
  {
    // The same save into a folder of the rig's own, for the page that shows once it is written.
    testkit::TempDir rigSaves;
    sessionRig r;
    r.open(view, base::NewDirView(rigSaves.path()));
    r.g.play->saving().saveDir = rigSaves.path();
    press(r, controls::Confirm);
    press(r, controls::Confirm);
    ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
    r.g.Draw(*r.frame);
    field = twiceTheFrame(*r.frame);
    openSlots(r, 0);
    press(r, controls::Confirm);
    untilSaved(r);
    const fieldMenu& m = fieldMenuOf(*r.g.play);
    ASSERT_EQ(m.page, fieldActions);
    r.g.Draw(*r.frame);
    // The cursor blinks, so its cell may show either way.
    const int row = 52 + menuLineHeight * m.action + 13;
    saved = twiceTheFrame(*r.frame, screenRect{65, row, 79, row + 13});
  }

  // New Game, then the field menu's システム, セーブ, データ１, once the save is written (the page holds
  // until its writer reports, which is after the file is in place) システム, 終了.
  const windowtest::windowRun first =
      runStepsIn(root, "Return Return shot Tab Up Return Return Return shot Return Down Down Return", args,
                 {field, saved});
  ASSERT_EQ(first.shots.size(), 2u) << first.errors;
  EXPECT_EQ(first.geometry, "1280x800\n") << first.errors;
  EXPECT_EQ(first.status, "0\n") << "終了 ends the program: " << first.errors;
  ASSERT_TRUE(std::filesystem::exists(saves + "/SAVE1.DAT")) << first.errors;
  EXPECT_EQ(std::filesystem::file_size(saves + "/SAVE1.DAT"), 8112u);
  expectShows(first.shots[0], field);
  expectShows(first.shots[1], saved);

  // コンティニュー, データ１, then leave by the field menu.
  sessionRig r;
  r.open(view, base::NewDirView(saves));
  press(r, controls::Confirm);
  press(r, controls::Down);
  press(r, controls::Confirm);
  ASSERT_EQ(r.g.play->saving().slots[0], "SAVE1.DAT");
  press(r, controls::Confirm);
  ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
  r.g.Draw(*r.frame);
  const expectedPicture continued = twiceTheFrame(*r.frame);
  const windowRun run =
      runWindowIn(root, "Return Down Return Return", "Tab Up Return Down Down Return", args, continued);
  EXPECT_EQ(run.status, "0\n") << run.errors;
  expectShows(run.shot, continued);
}

TEST(BattleWindow, ARandomBattleShowsItsRootMenuAndEscapesBackToTheField) {
  if (!haveTools()) GTEST_SKIP() << toolsNeeded;
  testkit::TempHome home;
  testkit::TempDir root;
  // Every step meets one small enemy that always lets the party go.
  battleWork battle;
  battle.meetOnEveryStep(0);
  battle.enemies.enemies[1].escape = 100;
  battle.player.place.x = battle.player.place.y = 5;
  battle.player.place.party = {0, 1, 2};
  tw::files kit = tw::kelmo();
  for (const auto& [name, data] : battle.Work().files) kit[name] = data;
  kit["ECD_MCP/MCP000.ECD"] = colouredTiles().Bytes();
  kit["DAT_BGM/BTL.MML"] = tw::bytes(tw::song());
  // White text on black windows, over a green backdrop; 5 is the enemy's red.
  testkit::KelmoPicture backdrop{.width = 640, .height = 128};
  backdrop.pixels.assign(640 * 128, 3);
  backdrop.palette[3] = {0, 9, 3};
  backdrop.palette[5] = {15, 0, 0};
  backdrop.palette[14] = {1, 2, 3};
  backdrop.palette[15] = {15, 15, 15};
  kit["EBD_BKG/BKG000.EBD"] = backdrop.Bytes();
  tw::write(root.Path("Work"), kit);

  std::vector<expectedPicture> shots;
  sessionRig r;
  auto view = tw::view(kit);
  r.open(view);
  press(r, controls::Confirm);
  press(r, controls::Confirm);
  ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
  for (int frame = 0; frame < 60 && !runningBattle(*r.g.play); frame++)
    ASSERT_TRUE(r.step(controls::Right).ok());
  ASSERT_TRUE(runningBattle(*r.g.play)) << "the first step meets the group";
  battleView& v = *runningBattle(*r.g.play);
  for (int frame = 0; frame < 200 && v.phase == battleEntering; frame++) ASSERT_TRUE(r.step().ok());
  ASSERT_EQ(v.phase, battleMain);
  r.g.Draw(*r.frame);
  // Its cursor blinks.
  shots.push_back(twiceTheFrame(*r.frame, screenRect{17, 257, 31, 270}));

  press(r, controls::Down);
  press(r, controls::Down);
  press(r, controls::Confirm);
  for (int frame = 0; frame < 30; frame++) ASSERT_TRUE(r.step().ok());
  ASSERT_EQ(v.phase, battleFinished);
  ASSERT_EQ(v.messages(), std::vector<std::string>{"無事に逃げ出した‥‥"});
  r.g.Draw(*r.frame);
  shots.push_back(twiceTheFrame(*r.frame));

  press(r, controls::Confirm);
  for (int frame = 0; frame < 60; frame++) ASSERT_TRUE(r.step().ok());
  ASSERT_FALSE(runningBattle(*r.g.play));
  ASSERT_TRUE(r.g.play->walk());
  r.g.Draw(*r.frame);
  shots.push_back(twiceTheFrame(*r.frame));

  // New Game and one step into the battle's root menu. Escape; a key after the escape line; the field
  // menu's システム, 終了.
  const windowtest::windowRun run = runStepsIn(
      root, "Return Return Right shot Down Down Return shot Return shot Tab Up Return Down Down Return", "",
      shots);
  // The root menu, the escape line, the field.
  windowtest::expectShownAndEnded(run, shots, "終了 ends the program");
}

TEST(InspectionWindow, TheMapOnScreenIsTheFrameAtTwiceItsSize) {
  if (!haveTools()) GTEST_SKIP() << toolsNeeded;
  sessionRig r;
  auto view = tw::view(tw::kelmo());
  ASSERT_TRUE(r.g.openView(view, std::make_shared<base::MemoryView>(), tw::inspectedMap).has_value());
  r.frame->Fill(base::Color{0, 0, 0, 255});
  r.g.Draw(*r.frame);
  const expectedPicture map = twiceTheFrame(*r.frame);

  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("Work"), tw::kelmo());
  const windowRun run = runWindowIn(root, "", "Escape", "--map " + std::to_string(tw::inspectedMap), map);
  EXPECT_EQ(run.geometry, "1280x800\n") << run.errors;
  EXPECT_EQ(run.status, "0\n") << "Escape ends the view: " << run.errors;
  expectShows(run.shot, map);
}

}  // namespace
}  // namespace kelplay

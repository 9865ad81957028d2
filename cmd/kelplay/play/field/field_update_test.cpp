/*
 * Drives a whole play session frame by frame to check how the field handles keys, events, choices,
 * map changes, scene images and its own end. A test builds a small work with scripted events,
 * opens it in a sessionRig and calls step() with the buttons held in that frame; a button counts
 * as pressed when it was not held in the frame before, so an empty step separates two presses. The
 * results are read from the scenario, the session's view and report, and, through a probe, the
 * engine's own walk.
 */
#include <memory>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/menus/inventory.h"
#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/play/shop/shop.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/testkit/counting_view.h"

namespace kelplay {
namespace {

using namespace controls;
using testkit::KelmoCommand;
using testkit::KelmoEvent;
using testkit::KelmoPage;
using testkit::KelmoScript;

base::Bytes text(std::string_view ascii) { return KelmoCommand(0x01, {ascii.begin(), ascii.end()}); }
base::Bytes addMoney(std::uint8_t n) { return KelmoCommand(0x16, {n, 0, 0, 0}); }

// The event in front of the starting player, run by Confirm.
KelmoEvent ahead(base::Bytes script) {
  return KelmoEvent{.slot = 2,
                    .x = 5,
                    .y = 6,
                    .pages = {KelmoPage{.trigger = kelmo::eventConfirm, .script = std::move(script)}}};
}
KelmoEvent automatic(base::Bytes script) {
  return KelmoEvent{.slot = 3,
                    .x = 1,
                    .y = 1,
                    .pages = {KelmoPage{.trigger = kelmo::eventAuto, .script = std::move(script)}}};
}

TEST(FieldInput, OppositeDirectionsCancelAndNorthSouthComesFirst) {
  struct Case {
    Buttons held;
    kelmo::Direction want;
  } cases[] = {
      {Up | Down | Right, kelmo::East}, {Up | Down | Left | Right, kelmo::Still}, {Up | Left, kelmo::North},
      {Down | Right, kelmo::South},     {Left | Right | Down, kelmo::South},      {Left, kelmo::West},
      {Confirm | Shift, kelmo::Still},
  };
  for (const Case& c : cases) EXPECT_EQ(directionFromInput(c.held), c.want) << c.held;
}

TEST(FieldMenuRequest, WaitsForTheStepToEndUnlessMenusOverlay) {
  for (bool overlay : {false, true}) {
    SCOPED_TRACE(overlay ? "overlay" : "no overlay");
    sessionRig r;
    r.startField(fieldWork());
    r.g.play->work().extensions.OverlayMenu = overlay;
    int opened = 0;
    for (int frame = kelmo::scenarioProbe::frame(r.scenario()) + 1; frame <= 20 && !opened; frame++) {
      Buttons held = frame >= 3 ? Right : Buttons{};
      if (frame == 5) held |= Cancel;
      ASSERT_TRUE(r.step(held).ok());
      if (frame >= 5 && !r.g.play->screens().find<fieldMenuScreen>()->queued()) {
        opened = frame;
        // At frame 5 the step begun at 3 is still under way, so an overlay menu opens during it;
        // the other waits until frame 16, when the step has ended.
        EXPECT_EQ(r.g.play->walk()->Stepping(), overlay);
      }
    }
    EXPECT_EQ(opened, overlay ? 5 : 16);
    if (!overlay) {
      // Right is still held at frame 16, so a walk that took input while the request waited would
      // have begun another step.
      EXPECT_EQ(r.g.play->walk()->Tile(), (kelmo::Point{6, 5})) << "no second step while queued";
    }
  }
}

TEST(FieldEvents, AConfirmThatStartsAnEventRunsItsFirstCommandAtOnce) {
  sessionRig r;
  r.startField(fieldWork({ahead(KelmoScript({text("A"), addMoney(1)}))}));
  // One step covers both halves: UpdateField() starts the event, then update() finds the scenario
  // busy and calls advanceEvent() in the same frame.
  ASSERT_TRUE(r.step(Confirm).ok());
  EXPECT_TRUE(r.scenario().Busy());
  EXPECT_EQ(r.scenario().Message, std::vector<std::string>{"A"});
}

TEST(FieldEvents, Choices) {
  // The branches pay different sums, 2 for the first row and 1 for the second, so the money tells
  // which one ran.
  const base::Bytes yesNo = KelmoScript({KelmoCommand(0x08, {}, 1), KelmoCommand(0x66, {}, 1), addMoney(2),
                                         KelmoCommand(0x67, {}, 1), addMoney(1), KelmoCommand(0x68, {}, 1)});
  sessionRig r;
  r.startField(fieldWork({ahead(yesNo)}));
  ASSERT_TRUE(r.step(Confirm).ok());
  ASSERT_TRUE(r.scenario().Choice);
  EXPECT_EQ(r.g.play->cursors().choice, 0);
  for (Buttons b : {Down, Buttons{}, Down, Buttons{}}) ASSERT_TRUE(r.step(b).ok());
  EXPECT_EQ(r.g.play->cursors().choice, 0) << "two rows: down twice wraps";
  ASSERT_TRUE(r.step(Up).ok());
  EXPECT_EQ(r.g.play->cursors().choice, 1);
  ASSERT_TRUE(r.step().ok());
  ASSERT_EQ(r.scenario().CancelOption, 1);
  ASSERT_TRUE(r.step(Cancel).ok());
  EXPECT_FALSE(r.scenario().Choice);
  EXPECT_EQ(r.scenario().Money, 1u) << "answered no, and the script stepped in the same frame";

  const base::Bytes options =
      KelmoScript({KelmoCommand(0x09, {}, 1), KelmoCommand(0x69, {'a'}), KelmoCommand(0x69, {'b'}),
                   KelmoCommand(0x6A, {}, 1), addMoney(1), KelmoCommand(0x6B, {}, 1), addMoney(2),
                   KelmoCommand(0x6E, {}, 1)});
  sessionRig o;
  o.startField(fieldWork({ahead(options)}));
  ASSERT_TRUE(o.step(Confirm).ok());
  ASSERT_TRUE(o.scenario().Choice);
  ASSERT_EQ(o.scenario().CancelOption, -1);
  ASSERT_TRUE(o.step().ok());
  ASSERT_TRUE(o.step(Cancel | Confirm).ok());
  EXPECT_TRUE(o.scenario().Choice) << "no answer for Cancel, even with Confirm";
  ASSERT_TRUE(o.step().ok());
  ASSERT_TRUE(o.step(Down).ok());
  // Down is still held from the step before and is no new press: the row stays 1 and Confirm takes
  // 'b', worth 2. A second move would wrap to row 0, worth 1.
  ASSERT_TRUE(o.step(Down | Confirm).ok());
  EXPECT_FALSE(o.scenario().Choice);
  EXPECT_EQ(o.scenario().Money, 2u);
}

TEST(FieldEvents, ShiftTurnsOnlyPagesWhoseWaitBeganWithShiftHeld) {
  struct Case {
    const char* name;
    int shiftFrom;  // the waiting frame from which Shift is held; 0: from before the wait
    int turnsOn;    // the waiting frame on which the page turns; 0: none within six
  } cases[] = {{"held from before", 0, 2}, {"pressed on the third waiting frame", 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sessionRig r;
    r.startField(fieldWork({ahead(KelmoScript({text("A"), text("B")}))}));
    r.g.play->work().extensions.ShiftMessage = true;
    ASSERT_TRUE(r.step(Confirm).ok());
    const Buttons early = c.shiftFrom == 0 ? Shift : Buttons{};
    // The wait begins inside advanceEvent(), after turnsPage() has looked at that frame, so the
    // first step after this loop is the first that counts.
    for (int i = 0; i < 20 && !r.scenario().WaitingForDialogueInput(); i++) ASSERT_TRUE(r.step(early).ok());
    ASSERT_TRUE(r.scenario().WaitingForDialogueInput());
    int turned = 0;
    // Held throughout, Shift arms on step 1 and turns the page on step 2; from step 3 it comes too
    // late to arm, so six steps pass without a turn.
    for (int waiting = 1; waiting <= 6 && !turned; waiting++) {
      const bool shift = c.shiftFrom == 0 || waiting >= c.shiftFrom;
      ASSERT_TRUE(r.step(shift ? Shift : Buttons{}).ok());
      if (r.scenario().Message != std::vector<std::string>{"A"}) turned = waiting;
    }
    EXPECT_EQ(turned, c.turnsOn);
  }
}

TEST(FieldEvents, AFailedMapChangeStaysOnTheOldMapAndItsWalk) {
  sessionRig r;
  // Map 7 is expected not to load, which takes advanceEvent() through its restore step; the money
  // after the transfer shows whether the script ran on.
  r.startField(fieldWork({ahead(KelmoScript({KelmoCommand(0x10, {7, 0, 3, 4}), addMoney(1)}))}));
  const kelmo::Location before = r.scenario();
  const std::uint8_t palette = r.scenario().Palette;
  const std::uint64_t map = r.scenario().Terrain()->generation;
  ASSERT_TRUE(r.step(Confirm).ok());
  EXPECT_EQ(static_cast<const kelmo::Location&>(r.scenario()), before);
  EXPECT_EQ(r.scenario().Palette, palette);
  EXPECT_FALSE(r.scenario().Busy()) << "the script is aborted";
  EXPECT_EQ(r.scenario().Money, 0u);
  EXPECT_EQ(r.g.play->report().notice, "Could not load this scene");
  const std::string lines = r.errors.str();
  // A second line would mean that entering the old map again had failed too.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  ASSERT_TRUE(r.g.play->shownMap());
  EXPECT_EQ(r.g.play->shownMap()->generation, map);

  bool stepped = false;
  for (int frame = 0; frame < 20; frame++) {
    ASSERT_TRUE(r.step(Right).ok());
    const kelmo::Walk* walk = kelmo::scenarioProbe::walk(r.scenario());
    // The session must follow the walk the scenario holds now; with an older one the camera would
    // part from the player.
    ASSERT_EQ(r.g.play->walk(), walk);
    const kelmo::Point p = walk->Pixels();
    EXPECT_EQ(r.g.play->view().camera, (point{p.X - 304, p.Y - 176}));
    stepped |= walk->Stepping();
  }
  EXPECT_TRUE(stepped);
  EXPECT_NE(r.scenario().Tile, before.Tile) << "the field goes on";
}

TEST(FieldEvents, AMoveToAnotherMapLeavesTheFieldOnTheNewMapsWalk) {
  // Map 2 is wider than map 1, so a walk left on map 1 could not stand at (30, 20) nor step on from it.
  testkit::KelmoMap wide;
  wide.size = 40;
  wide.tiles.assign(40 * 40, 2);
  testkit::KelmoWork w = fieldWork({ahead(KelmoScript({KelmoCommand(0x10, {2, 0, 30, 20})}))});
  w.AddMap(2, wide);
  sessionRig r;
  r.startField(w);
  const std::uint64_t first = r.g.play->shownMap()->generation;
  ASSERT_TRUE(r.step(Confirm).ok());
  ASSERT_EQ(r.scenario().Map, 2) << r.errors.str();
  ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
  ASSERT_NE(r.g.play->shownMap()->generation, first);
  EXPECT_EQ(r.g.play->shownMap()->Size, 40);
  // Checked before each step, so the first pass sees the walk as the transfer left it. The bound
  // of 40 frames keeps a player who cannot move from looping without end.
  for (int frame = 0; frame < 40 && r.g.play->walk()->Tile().X == 30; frame++) {
    const kelmo::Walk* walk = kelmo::scenarioProbe::walk(r.scenario());
    ASSERT_EQ(r.g.play->walk(), walk);
    EXPECT_EQ(walk->Tile().Y, 20);
    const kelmo::Point p = walk->Pixels();
    EXPECT_EQ(r.g.play->view().camera, (point{p.X - 304, p.Y - 176}));
    ASSERT_TRUE(r.step(Right).ok());
  }
  EXPECT_EQ(r.g.play->walk()->Tile(), (kelmo::Point{31, 20})) << "the walk goes on over the new map";
  EXPECT_EQ(r.scenario().Tile, (kelmo::Point{31, 20}));
}

TEST(SceneImages, EachSheetIsReadOnceAndAllCommitTogether) {
  auto view = std::make_shared<testkit::CountingView>(fieldWork().View());
  sessionRig r;
  r.open(view);
  // Confirm on the start page begins the game, which loads the scene's images for the first time.
  ASSERT_TRUE(r.step(Confirm).ok());
  ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
  std::vector<std::uint16_t> listed = r.scenario().Sheets();
  // Sheet 0 has to be listed more than once, or the single read below would prove nothing.
  ASSERT_GT(std::count(listed.begin(), listed.end(), 0), 1);
  EXPECT_EQ(view->reads["ECD_CHR/CHR000.ECD"], 1);
  EXPECT_EQ(r.g.play->drawing().sheets.size(), 1u);
  EXPECT_EQ(r.g.play->drawing().sheets[0].size(), 64u);
  ASSERT_EQ(r.g.play->drawing().tiles.size(), 240u);

  // Sheet 9 is expected not to load, so the call fails after the tile atlas was read but before
  // the drawing is touched.
  kelmo::scenarioProbe::terrain(r.scenario()).Characters[1] = 9;
  SDL_Texture* tile = r.g.play->drawing().tiles[0].Texture();
  EXPECT_FALSE(r.g.play->loadSceneImages(r.scenario()).ok());
  EXPECT_EQ(r.g.play->drawing().tiles[0].Texture(), tile) << "the old images stay";
  EXPECT_EQ(r.g.play->drawing().sheets.size(), 1u);
}

TEST(FieldEvents, TheEndOfTheScenarioAndTheExitCommand) {
  sessionRig end;
  end.startField(fieldWork({ahead(KelmoCommand(0x61))}));
  ASSERT_TRUE(end.step(Confirm).ok());
  EXPECT_FALSE(end.g.play->scenario());
  EXPECT_FALSE(end.g.play->walk());
  EXPECT_FALSE(end.g.play->shownMap());
  EXPECT_EQ(end.startPages().page(), startActions);

  sessionRig exit;
  exit.open(fieldWork({automatic(KelmoCommand(0x62))}));
  // The work is marked as started from a launcher, so that the check for no new launcher has
  // something to rule out.
  exit.g.launchedFrom = std::make_unique<dropLauncher>();
  ASSERT_TRUE(exit.step(Confirm).ok());
  base::Status st = exit.g.leavingWork(exit.step());
  EXPECT_TRUE(base::Is(st.error(), errTerminated));
  EXPECT_FALSE(exit.g.launcher) << "no new launcher";
}

TEST(FieldEvents, LeavingTheFieldDropsItsMenusAndTheShop) {
  sessionRig r;
  r.startField(fieldWork());
  ASSERT_TRUE(r.step(Cancel).ok());
  ASSERT_NE(fieldMenuOf(*r.g.play).page, fieldClosed);
  // The party must hold someone first, or finding it empty after leaveField() would show nothing.
  ASSERT_FALSE(fieldMenuOf(*r.g.play).party.empty());
  // Shown directly rather than through play, so that leaveField() meets an inventory, a shop and a
  // battle at the same time.
  r.inventory().show(fieldInventory{});
  r.shop().show(shopView{});
  r.g.play->screens().find<battleScreen>()->show(std::make_unique<battleView>());
  r.g.play->leaveField();
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldClosed);
  EXPECT_TRUE(fieldMenuOf(*r.g.play).party.empty());
  EXPECT_FALSE(r.inventory().isOpen());
  EXPECT_FALSE(r.shop().isOpen());
  EXPECT_FALSE(runningBattle(*r.g.play));

  r.g.play->showMenu();
  ASSERT_TRUE(r.step().ok());
  ASSERT_TRUE(r.step(Confirm).ok());
  ASSERT_TRUE(r.g.play->walk()) << "a new game";
  // A screen or menu request left from the old game would keep the keys from the walk, and the
  // player would stay at x 5.
  for (int i = 0; i < 40 && r.g.play->walk()->Tile().X == 5; i++) ASSERT_TRUE(r.step(Right).ok());
  EXPECT_EQ(r.g.play->walk()->Tile().X, 6) << "the new game walks";
}

}  // namespace
}  // namespace kelplay

// A battle's frames that its picture key calls unchanged are the frames on screen.

#include <gtest/gtest.h>

#include <string>

#include "cmd/kelplay/play/battle/battle_rig.h"
#include "cmd/kelplay/play/still_frames_rig.h"

namespace kelplay {
namespace {

using namespace controls;

// Heal (one member) besides Fire, a herb and a salve for one member.
battleWork stillWork() {
  battleWork w;
  w.spells.spells[2] = testkit::KelmoSpell{.name = "Heal", .target = 0, .cost = 1};
  // The spell goes into the same slot of the save and of the member's definition, because a spell
  // missing from the definition would not stay known. It sits after Fire, so one Down reaches it.
  for (size_t m = 0; m < 3; m++) w.save.members[m].spells[1] = w.player.members[m].learnSpells[1] = 2;
  w.items.items[1] = testkit::KelmoItem{.name = "Herb", .kind = 6, .hp = 10};
  w.items.items[2] = testkit::KelmoItem{.name = "Salve", .kind = 6, .hp = 20};
  w.save.inventory = {{1, 3}, {2, 1}};
  // B lacks 30 of 50 HP, more than the salve's 20 can restore.
  w.save.members[1].hp = 20;
  // The bare hands of the unarmed always hit.
  w.items.items[255] = testkit::KelmoItem{.kind = 1, .hit = 100};
  return w;
}

// The work with windows whose text and cursors show.
testkit::KelmoWork stillBattles() {
  testkit::KelmoWork w = stillWork().Work();
  testkit::KelmoPicture backdrop{.width = 640, .height = 128};
  // Every pixel has colour 4; colours 0 and 15 are the ones added to those battleWork sets.
  backdrop.pixels.assign(640 * 128, 4);
  backdrop.palette[0] = {0, 0, 6};
  backdrop.palette[4] = {12, 0, 0};
  backdrop.palette[5] = {15, 0, 0};
  backdrop.palette[14] = {1, 2, 3};
  backdrop.palette[15] = {15, 15, 15};
  w.Add("EBD_BKG/BKG000.EBD", backdrop.Bytes());
  return w;
}

// Null once the battle has ended, so callers check it before use.
battleView* shownBattle(stillRig& r) { return r.g.play->screens().find<battleScreen>()->view(); }

// Steps until the battle waits for a command again, or is over.
void untilCommands(stillRig& r, const std::string& what) {
  // The limit turns a round that hangs into a failure. A fatal failure inside step() leaves just
  // that function, so the loop has to ask for it.
  for (int i = 0; i < 3000 && !::testing::Test::HasFatalFailure(); i++) {
    // Fetched anew on each pass, since a step can end the battle and destroy the view.
    const battleView* v = shownBattle(r);
    if (!v || v->phase == battleMain || v->phase == battleFinished) return;
    r.step({}, what);
  }
  FAIL() << what << ": the round never ended";
}

// Plays two rounds against two slimes, once without and once with the help texts. In the first
// round A uses the salve on B, B attacks the second slime and C defends; in the second all three
// attack the slime left.
TEST(BattleStillFrames, WaitingForACommandIsSkippedAndEachSkippedFrameIsTheOneOnScreen) {
  struct step {
    Buttons press;
    const char* what;
    battlePhase phase;  // where the press leads
  };
  // Each press starts from where the previous one left the cursor, so the rows cannot be
  // reordered. After the two cancels A's cursor is still on magic, and a single Down reaches the
  // items.
  const step orders[] = {
      {Down, "the root menu, auto", battleMain},     {Up, "the root menu, fight", battleMain},
      {Confirm, "A's commands", battleCommands},     {Down, "A's commands, magic", battleCommands},
      {Confirm, "A's spells", battleSpells},         {Down, "A's spells, heal", battleSpells},
      {Confirm, "heal whom", battleAllyTarget},      {Down, "heal B", battleAllyTarget},
      {Cancel, "A's spells again", battleSpells},    {Cancel, "A's commands again", battleCommands},
      {Down, "A's commands, items", battleCommands}, {Confirm, "A's items", battleItems},
      {Down, "A's items, the salve", battleItems},   {Confirm, "the salve for whom", battleAllyTarget},
      {Down, "the salve for B", battleAllyTarget},   {Confirm, "B's commands", battleCommands},
      {Confirm, "B attacks whom", battleTargets},    {Down, "B attacks the second slime", battleTargets},
      {Confirm, "C's commands", battleCommands},     {Up, "C's commands, defend", battleCommands},
  };
  for (bool help : {false, true}) {
    SCOPED_TRACE(help ? "with help" : "original");
    stillRig r;
    r.resume(stillBattles(), stillWork().save);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    r.g.play->work().extensions.ItemHelp = r.g.play->work().extensions.MagicHelp = help;
    base::Status started = startBattle(*r.g.play, kelmo::Encounter{1, 0, ""});
    ASSERT_TRUE(started.ok()) << started.error().Message();
    // A fixed seed makes each run draw the same numbers. The unsigned product wraps at 32 bits and
    // the upper half is used: the first draw from 7 is 52332, or 32 for a range of 100. A range of
    // 0 is raised to 1 to avoid dividing by zero.
    shownBattle(r)->model->SetRand([n = std::uint32_t{7}](int range) mutable {
      n = n * 1103515245u + 12345u;
      return static_cast<int>((n >> 16) % static_cast<std::uint32_t>(std::max(range, 1)));
    });
    untilCommands(r, "the entry");
    for (const step& s : orders) {
      r.pressAndStand(s.press, s.what);
      ASSERT_TRUE(shownBattle(r)) << s.what;
      EXPECT_EQ(shownBattle(r)->phase, s.phase) << s.what;
      // A wrong phase is just recorded and the orders go on; this stops for fatal failures raised
      // inside pressAndStand().
      if (::testing::Test::HasFatalFailure()) return;
    }
    // A plain step, because the round now plays and its frames change.
    r.step(Confirm, "the first round");
    untilCommands(r, "the first round");
    ASSERT_TRUE(shownBattle(r));
    // One slime with 1 HP falls to B, and the other must bring back the root menu.
    ASSERT_EQ(shownBattle(r)->phase, battleMain) << "a slime stands";
    r.pressAndStand({}, "the root menu after a round");
    // Everyone attacks the slime left.
    for (const char* what :
         {"fight", "A attacks whom", "B's commands", "B attacks whom", "C's commands", "C attacks whom"})
      r.pressAndStand(Confirm, what);
    r.step(Confirm, "the second round");
    untilCommands(r, "the second round");
    ASSERT_TRUE(shownBattle(r));
    ASSERT_EQ(shownBattle(r)->phase, battleFinished) << "both slimes fell";
    r.pressAndStand({}, "the victory");
    // Three confirms at most leave the victory and the pages after it. Each may end the battle, so
    // the view is checked before its phase is read.
    for (int page = 0; page < 3 && shownBattle(r) && shownBattle(r)->phase == battleFinished; page++) {
      r.step(Confirm, "the next page");
      // 60 frames are enough for the delayed lines of a page, the last of which come at tick 46.
      r.steps(60, {}, "the spoils");
    }
    EXPECT_FALSE(shownBattle(r)) << "the battle is over";
  }
}

}  // namespace
}  // namespace kelplay

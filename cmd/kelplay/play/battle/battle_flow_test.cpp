/*
 * Checks battle start, timing, results, auto mode and leaving, mostly through battleRig, which
 * runs a small made-up work. Some tests press buttons frame by frame through update(); others set
 * the view's state with show() or finish() and call stepRound() or stepResult() directly, where a
 * call is exactly one tick. Expected ticks are often written as plain numbers, so a changed timing
 * constant shows up here as a failure.
 */
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/battle/battle_rig.h"
#include "internal/kelmo/spells.h"

namespace kelplay {
namespace {

using namespace controls;
using testkit::KelmoCommand;
using testkit::KelmoScript;

// The amount is a single byte, so 255 is the most it can carry. The test of lost battles reads the
// money afterwards to learn which branch of a script ran.
base::Bytes addMoney(std::uint8_t n) { return KelmoCommand(0x16, {n, 0, 0, 0}); }

// The event in front of the player, run by Confirm.
testkit::KelmoEvent ahead(base::Bytes script) {
  return {.slot = 2,
          .x = 5,
          .y = 6,
          .pages = {testkit::KelmoPage{.trigger = kelmo::eventConfirm, .script = std::move(script)}}};
}

// A spell definition of the work.
kelmo::FieldSpell spellOf(battleRig& r, int id) {
  // A failed load marks the test as failed but still returns an empty spell, so the caller goes
  // on. The id is not checked against the list.
  auto spells = kelmo::LoadSpells(*r.g.play->work().data);
  EXPECT_TRUE(spells.has_value());
  return spells ? (*spells)[static_cast<size_t>(id)] : kelmo::FieldSpell{};
}

// Shows turn as just taken.
void show(battleView& v, kelmo::BattleTurn turn) {
  // Bypasses NextTurn(), so the model does not take part: a test that wants a fallen fighter has
  // to set its HP itself, because defeated() reads it there.
  v.phase = battleResolving;
  v.turn = std::move(turn);
  v.haveTurn = true;
  v.ticks = 0;
  v.page = 0;
}

// Two small enemies span 2 * 104 - 24 = 184, so x is 228, rounded down to 224, and the second
// stands 104 further. Four large ones span 648, giving -4, rounded to -8 and shifted to -16.
TEST(BattleStart, EnemiesStandInARowFromAMultipleOf8) {
  struct Case {
    std::uint8_t group;
    std::vector<int> x;
  } cases[] = {
      {0, {280}}, {1, {224, 328}}, {2, {240}}, {3, {184, 360}}, {4, {-16, 152, 320, 488}},
  };
  for (const Case& c : cases) {
    battleRig r;
    battleView& v = r.start(c.group);
    std::vector<int> x;
    for (const battleSprite& s : v.enemies) x.push_back(s.x);
    EXPECT_EQ(x, c.x) << int{c.group};
  }
}

// The positions are set before the battle starts, so the test sees what starting it resets: the
// item and spell grids return to their defaults, the chosen member does not.
TEST(BattleStart, ItemAndSpellCursorsStartOverAndTheMemberCursorStays) {
  battleRig r;
  r.g.play->cursors().lists.items = {7, 1};
  r.g.play->cursors().lists.spells[1] = {3, 0};
  r.g.play->cursors().lists.member = 2;
  r.start(0);
  EXPECT_EQ(r.g.play->cursors().lists.items, menuGrid{});
  EXPECT_EQ(r.g.play->cursors().lists.spells[1], menuGrid{});
  EXPECT_EQ(r.g.play->cursors().lists.member, 2);
}

// The missing enemy picture is the late case: the backdrop has loaded and the view is half filled
// by then. Even so no view may appear and the item cursor must keep its place.
TEST(BattleStart, ABattleThatCannotStartLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::uint8_t group;
    std::string missing;
  } cases[] = {
      {"no enemies", 5, ""},
      {"no background", 0, "EBD_BKG/BKG000.EBD"},
      {"no enemy picture", 3, "EGD_ENS/ENS000.EGD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battleWork w;
    // The files to leave out must be set before the rig is built from the work.
    if (!c.missing.empty()) w.leaveOut = {c.missing};
    battleRig r(w);
    r.g.play->cursors().lists.items = {7, 1};
    base::Status st = startBattle(*r.g.play, kelmo::Encounter{c.group, 0, ""});
    EXPECT_FALSE(st.ok());
    EXPECT_FALSE(r.screen().view());
    EXPECT_EQ(r.g.play->cursors().lists.items, (menuGrid{7, 1}));
  }
}

// An empty group met at random is passed over silently, while the same group named by an event is
// reported. A missing background is reported either way.
TEST(BattleEncounters, FromTheFieldAndFromEvents) {
  struct Case {
    const char* name;
    std::uint8_t group;
    bool event;
    std::string missing;
    bool battle;
    std::string notice;
  } cases[] = {
      {"random", 0, false, "", true, ""},
      {"random, no enemies", 5, false, "", false, ""},
      {"random, no background", 0, false, "EBD_BKG/BKG000.EBD", false, "Could not start battle"},
      {"event", 0, true, "", true, ""},
      {"event, no enemies", 5, true, "", false, "Could not start battle"},
      {"event, no background", 0, true, "EBD_BKG/BKG000.EBD", false, "Could not start battle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battleWork w;
    if (!c.missing.empty()) w.leaveOut = {c.missing};
    if (c.event) {
      w.map.events = {ahead(KelmoScript({KelmoCommand(0x42, {c.group, 0, 0}), addMoney(1)}))};
    } else {
      w.meetOnEveryStep(c.group);
    }
    battleRig r(w);
    if (c.event) {
      ASSERT_TRUE(r.step(Confirm).ok());
    } else {
      r.walkIntoBattle();
    }
    EXPECT_EQ(r.screen().view() != nullptr, c.battle);
    EXPECT_EQ(r.g.play->report().notice, c.notice);
    const std::string lines = r.errors.str();
    // A notice goes with exactly one line in the error output, and no notice means no line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), c.notice.empty() ? 0 : 1) << lines;
    if (c.event) {
      // While the battle is on, the script is still busy waiting for it. After a failed start it
      // must not stay busy, or the player would be stuck.
      EXPECT_EQ(r.scenario().Busy(), c.battle) << "a failed event battle aborts the script";
    } else if (c.battle) {
      EXPECT_EQ(r.view().encounter.Music, "BTL");
    }
  }
}

// The view takes over the last field frame for a random battle with smooth scrolling. An event
// battle leaves that frame with the drawing state, and without smooth scrolling none is kept at
// all.
TEST(BattleEncounters, ARandomBattleWithSmoothScrollingEntersOverTheLastFieldFrame) {
  struct Case {
    const char* name;
    bool smooth, event, still;
  } cases[] = {
      {"random, smooth scrolling", true, false, true},
      {"random", false, false, false},
      {"event, smooth scrolling", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battleWork w;
    if (c.event) {
      w.map.events = {ahead(KelmoScript({KelmoCommand(0x42, {0, 0, 0})}))};
    } else {
      w.meetOnEveryStep(0);
    }
    battleRig r(w);
    r.g.play->work().extensions.SmoothScroll = c.smooth;
    for (int frame = 0; frame < 40 && !r.screen().view(); frame++) {
      // Confirm alternates with no button, so that each one counts as a new press; walking just
      // needs Right held.
      ASSERT_TRUE(r.step(c.event ? (frame % 2 ? Confirm : Buttons{}) : Right).ok());
      // Drawing between the steps matters, as the kept field frame can come from nothing but a
      // drawn field.
      if (!r.screen().view()) r.g.Draw(*r.frame);
    }
    ASSERT_TRUE(r.screen().view());
    EXPECT_EQ(r.view().still.has_value(), c.still);
    EXPECT_EQ(r.g.play->drawing().lastField.has_value(), c.smooth && !c.still) << "handed over";
  }
}

// The counter is raised before it is compared, so the 97th update itself changes the phase and
// frame 96 still belongs to the entry.
TEST(BattleFlow, TheRootMenuShowsFromTheUpdateThatReachesTick97) {
  battleRig r;
  battleView& v = r.start(0);
  for (int frame = 1; frame <= 97; frame++) {
    ASSERT_TRUE(r.step().ok());
    ASSERT_EQ(v.phase, frame < 97 ? battleEntering : battleMain) << frame;
  }
}

TEST(BattleFlow, TheCameraGlidesAfreshAfterABattle) {
  battleRig r;
  moment now{};
  // Every reading of the clock is one scrollTick later than the previous one, so the scroll sees
  // time pass without real waiting.
  r.g.clock = [&now] { return now += scrollTick; };
  r.g.play->work().extensions.SmoothScroll = true;
  for (int frame = 0; frame < 3; frame++) ASSERT_TRUE(r.step(Right).ok());
  ASSERT_NE(r.g.play->view().scroll.at, moment{});
  r.start(0);
  ASSERT_TRUE(r.step().ok());
  // A zeroed time means the glide has no earlier moment to measure from; a stale one would count
  // the whole battle as elapsed time.
  EXPECT_EQ(r.g.play->view().scroll.at, moment{});
}

// 45 frames are 15 groups of 2 + 2 + 3 steps, which makes 105, still short of the turn's end at
// 156. The frame without Shift then adds a single step.
TEST(BattleFlow, ShiftRunsSevenStepsEveryThreeFrames) {
  battleRig r;
  battleView& v = r.start(0);
  // A critical blow that fells the enemy lasts 156 ticks.
  v.model->Opponents[0].HP = 0;
  show(v, {.Target = "Slime", .Critical = true, .Impacts = {{.Index = 0, .Enemy = true, .BeforeHP = 1}}});
  for (int frame = 0; frame < 45; frame++) ASSERT_TRUE(r.step(Shift).ok());
  EXPECT_EQ(v.ticks, 105);
  ASSERT_TRUE(r.step().ok());
  EXPECT_EQ(v.ticks, 106);
}

// One press of Up from the opening position reaches Escape. The message holds page 1 with no turn
// for 43 ticks; the 44th fetches the first enemy turn and puts the page back to 0.
TEST(BattleFlow, AFailedEscapeLetsTheEnemiesActFromTick44) {
  battleRig r;
  battleView& v = r.start(0);
  r.enter();
  ASSERT_EQ(r.press(Up), 11);
  ASSERT_EQ(v.cursor, 2) << "Escape";
  ASSERT_TRUE(r.step(Confirm).ok());
  ASSERT_EQ(v.phase, battleResolving);
  ASSERT_EQ(v.page, 1);
  for (int tick = 1; tick <= 44; tick++) {
    ASSERT_TRUE(r.step().ok());
    ASSERT_EQ(v.haveTurn, tick == 44) << tick;
  }
  EXPECT_TRUE(v.turn.Enemy);
  EXPECT_EQ(v.page, 0);
}

TEST(BattleFlow, TheNextTurnComesWhenTheShownOneEnds) {
  battleRig r;
  battleView& v = r.start(0);
  const kelmo::FieldSpell flash = spellOf(r, 1);
  // Without a visible flash the spell would strike at the ordinary tick, and the expected 146 = 56
  // + 90 would not hold.
  ASSERT_NE(flash.Flash().a, 0);
  const kelmo::BattleImpact felled{.Index = 0, .Enemy = true, .BeforeHP = 1};
  struct Case {
    const char* name;
    kelmo::BattleTurn turn;
    bool fells;
    int end;
  } cases[] = {
      {"a blow that fells", {.Target = "Slime", .Impacts = {felled}}, true, 128},
      {"a flashing spell that fells", {.Target = "Slime", .Magic = flash, .Impacts = {felled}}, true, 146},
      {"a critical blow that fells", {.Target = "Slime", .Critical = true, .Impacts = {felled}}, true, 156},
      {"guarding", {.Guard = true}, false, 55},
      {"charging", {.Charge = true}, false, 55},
      {"a miss", {.Target = "Slime", .Miss = true}, false, 60},
      {"a hit", {.Target = "Slime", .Impacts = {{.Index = 0, .Enemy = true, .BeforeHP = 1}}}, false, 105},
      {"no target", {}, false, 88},
  };
  for (const Case& c : cases) {
    // The felling blow and the plain hit carry the same impact; the HP left in the model is what
    // tells 128 from 105.
    v.model->Opponents[0].HP = c.fells ? 0 : 1;
    show(v, c.turn);
    EXPECT_EQ(v.turnEnd(), c.end) << c.name;
  }
}

// Announcement at 15, spell sound at 23, impact at 38, 56 or 66. The side that acts changes the
// announcement's sound, and a miss changes the impact's. Guarding has no target and stays silent.
TEST(BattleFlow, SoundCuesOfATurn) {
  battleRig r;
  battleView& v = r.start(0);
  const kelmo::FieldSpell flash = spellOf(r, 1);
  struct Case {
    const char* name;
    kelmo::BattleTurn turn;
    std::map<int, int> cues;  // tick → effect
  } cases[] = {
      {"a member's hit", {.Target = "Slime"}, {{15, 14}, {38, 16}}},
      {"an enemy's miss", {.Target = "A", .Miss = true, .Enemy = true}, {{15, 15}, {38, 17}}},
      {"a member's spell", {.Target = "Slime", .Magic = flash}, {{15, 14}, {23, flash.Sound()}, {56, 16}}},
      {"a critical blow", {.Target = "Slime", .Critical = true}, {{15, 14}, {66, 16}}},
      {"guarding", {.Guard = true}, {}},
  };
  for (const Case& c : cases) {
    show(v, c.turn);
    std::map<int, int> cues;
    const int end = v.turnEnd();
    // Stops one tick short of the end, because the step that reaches it would fetch the next turn
    // and set ticks to 0.
    for (int tick = 1; tick < end; tick++) {
      // Cleared before each step, so a value of 0 or more afterwards was set by that very step.
      v.effect = -1;
      v.stepRound();
      ASSERT_TRUE(v.haveTurn) << c.name;
      if (v.effect >= 0) cues[v.ticks] = v.effect;
    }
    EXPECT_EQ(cues, c.cues) << c.name;
  }
}

// The list is rebuilt when the round ends, not when the HP reaches 0, so all three names stay up
// during the round. Afterwards the entries keep their original indexes, 0 and 2.
TEST(BattleFlow, AFallenEnemyLeavesTheNameWindowWhenTheRoundEnds) {
  battleRig r;
  battleView& v = r.start(6);
  r.enter();
  ASSERT_EQ(v.listed.size(), 3u);
  ASSERT_EQ(r.press(Down), 11);
  ASSERT_TRUE(r.step(Confirm).ok()) << "Auto";
  ASSERT_EQ(v.phase, battleResolving);
  v.model->Opponents[1].HP = 0;
  // The limit of 2000 frames turns a round that never ends into a failed phase check instead of a
  // hang.
  for (int i = 0; i < 2000 && v.phase == battleResolving; i++) {
    ASSERT_EQ(v.listed.size(), 3u);
    ASSERT_TRUE(r.step().ok());
  }
  ASSERT_EQ(v.phase, battleAuto);
  std::vector<int> listed;
  for (const listedEnemy& e : v.listed) listed.push_back(e.index);
  EXPECT_EQ(listed, (std::vector<int>{0, 2}));
}

// Former being filled is what marks an impact as a change of form. If the new pictures cannot be
// loaded, the old ones stay, a notice is shown and the turn carries on.
TEST(BattleFlow, AnEnemyThatChangesFormGetsNewPicturesInItsPlace) {
  struct Case {
    const char* name;
    int graphic;
    std::string notice;
  } cases[] = {
      {"its pictures load", 1, ""},
      {"they do not", 9, "open EGD_ENS/ENS009.EGD: file does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battleRig r;
    battleView& v = r.start(1);
    SDL_Texture* before = v.enemies[1].image.Texture();
    const int x = v.enemies[1].x;
    v.model->Enemies[1].Graphic = static_cast<std::uint8_t>(c.graphic);
    show(v, {.Target = "Slime", .Impacts = {{.Index = 1, .Enemy = true, .BeforeHP = 1, .Former = "Old"}}});
    // Two steps before the impact: the first must leave the texture alone, and the second lands on
    // battleImpact and swaps it.
    v.ticks = battleImpact - 2;
    ASSERT_TRUE(r.step().ok());
    EXPECT_EQ(v.enemies[1].image.Texture(), before) << "not before the impact";
    ASSERT_TRUE(r.step().ok());
    EXPECT_EQ(v.enemies[1].image.Texture() != before, c.notice.empty());
    EXPECT_EQ(v.enemies[1].x, x);
    EXPECT_EQ(r.g.play->report().notice, c.notice);
    EXPECT_EQ(r.errors.str(), "");
    EXPECT_EQ(v.phase, battleResolving) << "the battle goes on";
  }
}

// The first acknowledgement passes the victory line and sets ticks to 0. The next rewardDelay - 1
// are refused, and the one after leaves, since there is no further page.
TEST(BattleResults, AWonBattleWithoutSpoilsShowsAnEmptyPageBeforeItCanBeLeft) {
  battleRig r;
  battleView& v = r.start(0);
  v.model->Result = kelmo::BattleWon;
  v.finish();
  ASSERT_TRUE(v.rewards().empty());
  v.stepResult(true);
  ASSERT_EQ(v.page, 1) << "past the victory line";
  for (int tick = 1; tick < rewardDelay; tick++) {
    v.stepResult(true);
    ASSERT_EQ(v.phase, battleFinished) << tick;
  }
  v.stepResult(true);
  EXPECT_EQ(v.phase, battleLeaving);
}

TEST(BattleResults, TheSpoilsPageThenOnePagePerPromotion) {
  battleWork w;
  // Item 1 has to exist with a name, as the drop's line is built from it; an empty name would
  // leave the line out.
  w.items.items[1] = testkit::KelmoItem{.name = "Herb", .kind = 6, .hp = 10};
  battleRig r(w);
  battleView& v = r.start(0);
  v.model->Result = kelmo::BattleWon;
  v.model->Experience = 10;
  v.model->Money = 5;
  v.model->Drop = 1;
  const std::vector<std::vector<std::string>> pages{
      {"それぞれ10の経験値を獲得！", "お金を5Ｇ手に入れた！", "Herbを手に入れた！"},
      {"Aはレベル2になった！"},
      {"Bはレベル2になった！"},
      {"Cはレベル2になった！"}};
  EXPECT_EQ(v.rewards(), pages);
  v.finish();
  v.stepResult(true);
  // The last of these steps reaches rewardDelay and turns from the spoils to page 2; the earlier
  // ones are refused.
  for (int tick = 1; tick <= rewardDelay; tick++) v.stepResult(true);
  for (int page = 2; page <= 4; page++) {
    ASSERT_EQ(v.page, page);
    EXPECT_EQ(v.ticks, rewardDelay) << "page " << page << " shows whole at once";
    // Shows that a page does not turn merely because its delay has been served: a step without
    // acknowledgement leaves it standing.
    v.stepResult(false);
    ASSERT_EQ(v.phase, battleFinished) << "page " << page << " waits for its own acknowledgement";
    v.stepResult(true);
  }
  EXPECT_EQ(v.phase, battleLeaving) << "after the last page";
}

// Held Shift acknowledges an escape by itself after resultWait, well within 60 frames. A defeat
// waits for a real key, which works even while Shift is still held.
TEST(BattleResults, ShiftNeverAcknowledgesADefeatAKeyDoesAtOnce) {
  struct Case {
    kelmo::BattleResult result;
    bool leftWithShift;
  } cases[] = {{kelmo::BattleLost, false}, {kelmo::BattleEscaped, true}};
  for (const Case& c : cases) {
    battleRig r;
    battleView& v = r.start(0);
    v.model->Result = c.result;
    v.finish();
    for (int frame = 0; frame < 60 && v.phase == battleFinished; frame++) ASSERT_TRUE(r.step(Shift).ok());
    EXPECT_EQ(v.phase != battleFinished, c.leftWithShift) << c.result;
    if (c.result != kelmo::BattleLost) continue;
    ASSERT_TRUE(r.step(Shift | Confirm).ok());
    EXPECT_EQ(v.phase, battleLeaving);
  }
}

// update() calls updateAuto() once per frame even with Shift, which shortens the period from 7 to
// 3 instead of adding steps. A new round therefore starts on frame 28 or 12.
TEST(BattleAuto, CancelIsSeenOnlyOnPeriodStepsAndRoundsFollowAfterFourPeriods) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "Shift" : "no Shift");
    const int period = fast ? 3 : 7;
    const Buttons shift = fast ? Shift : Buttons{};
    battleRig r;
    battleView& v = r.start(0);
    v.auto_ = true;
    v.phase = battleAuto;
    v.ticks = 0;
    // Cancel is held from the first frame, yet takes effect just on the last frame of the period.
    for (int frame = 1; frame <= period; frame++) {
      ASSERT_TRUE(r.step(Cancel | shift).ok());
      ASSERT_EQ(v.phase, frame < period ? battleAuto : battleMain) << frame;
    }
    EXPECT_FALSE(v.auto_);

    v.auto_ = true;
    v.phase = battleAuto;
    v.ticks = 0;
    for (int frame = 1; frame <= 4 * period; frame++) {
      ASSERT_TRUE(r.step(shift).ok());
      ASSERT_EQ(v.phase, frame < 4 * period ? battleAuto : battleResolving) << frame;
    }
  }
}

TEST(BattleLeaving, ALostBattleGoesOnOnlyWhereTheWorkAllowsIt) {
  // A losable event battle pays 1 on a win and 2 on a loss.
  battleWork w;
  // The win and loss branches pay different sums, so the final money shows which one the script
  // took after the battle.
  w.map.events = {ahead(KelmoScript({KelmoCommand(0x44, {0, 0, 0}, 2), KelmoCommand(0x71, {}, 2), addMoney(1),
                                     KelmoCommand(0x72, {}, 2), addMoney(2), KelmoCommand(0x73, {}, 2)}))};
  for (bool event : {true, false}) {
    SCOPED_TRACE(event ? "losable event battle" : "random battle");
    battleRig r(w);
    if (event) {
      ASSERT_TRUE(r.step(Confirm).ok());
      ASSERT_TRUE(r.screen().view());
      ASSERT_TRUE(r.step().ok());
    } else {
      r.start(0);
    }
    battleView& v = r.view();
    // The loss is set by hand, so the party is brought to 0 HP to match what the result claims.
    for (kelmo::Fighter& f : v.model->Party) f.HP = 0;
    v.model->Result = kelmo::BattleLost;
    v.finish();
    ASSERT_TRUE(r.step(Confirm).ok());
    // The Confirm step before this only enters the leaving phase; the last of these frames ends it
    // and releases the view, so v must not be used below.
    for (int frame = 0; frame < battleExitEnd; frame++) ASSERT_TRUE(r.step().ok());
    EXPECT_FALSE(r.screen().view());
    if (event) {
      ASSERT_TRUE(r.g.play->walk());
      // The script gets a few frames to run its branch after the battle; money read too early
      // could still be 0.
      for (int frame = 0; frame < 10 && r.scenario().Busy(); frame++) ASSERT_TRUE(r.step().ok());
      EXPECT_EQ(r.scenario().Money, 2u) << "the lost branch ran";
    } else {
      // Here the defeat ends the game: scenario, walk and map are gone, and the start menu opens
      // on its first entry.
      EXPECT_FALSE(r.g.play->scenario());
      EXPECT_FALSE(r.g.play->walk());
      EXPECT_FALSE(r.g.play->shownMap());
      EXPECT_EQ(r.startPages().page(), startActions);
      EXPECT_EQ(r.startPages().selection(), 0);
    }
  }
}

}  // namespace
}  // namespace kelplay

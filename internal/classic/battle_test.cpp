/*
 * Checks the classic battle by running it one update at a time on scripted random draws, then
 * comparing the state, the messages, the sounds and often the number of draws spent. Tests of
 * whole plays call battle, wipe or takeTurn inside a running game and advance it with step or run,
 * while tests of single decisions build a fight directly and call one method. The two kinds share
 * a slot numbering: 0 to 3 are the party, 4 to 8 the five enemy places. Draws are consumed in
 * order, so a rule that takes one more or one fewer shifts every later decision of its case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/classic/battle_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/dump_names.h"
#include "internal/testkit/testkit.h"

namespace classic {
namespace {

// An 80 by 96 picture takes 80 x 96 / 2 = 3840 bytes, two pixels to a byte. Picture 8 is the same
// file one byte short, and like the absent picture 9 it must give null rather than a partly filled
// image. Setting the first and the last pixel, with pixel (1, 0) left at 0, catches swapped halves
// of a byte as well as a wrong row length.
TEST(EnemyPictures, ReadOnlyAPictureOfTheExactSize) {
  base::PalettedImage image(80, 96);
  image.Set(0, 0, 5);
  image.Set(79, 95, 12);
  testkit::ClassicWork w;
  w.enemyPictures[7] = image;
  auto files = w.Files();
  files["ENEMY08.DAT"] = files["ENEMY07.DAT"];
  files["ENEMY08.DAT"].pop_back();
  auto view = testkit::ClassicFilesView(files);
  std::vector<base::Color> palette(16, base::Color{1, 2, 3, 255});

  auto picture = loadEnemyPicture(*view, 7, palette);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 80);
  EXPECT_EQ(picture->height, 96);
  EXPECT_EQ(picture->At(0, 0), 5);
  EXPECT_EQ(picture->At(79, 95), 12);
  EXPECT_EQ(picture->At(1, 0), 0);
  EXPECT_EQ(picture->palette, palette);
  EXPECT_EQ(loadEnemyPicture(*view, 8, palette), nullptr) << "3839 bytes";
  EXPECT_EQ(loadEnemyPicture(*view, 9, palette), nullptr) << "missing";
}

// The enemy sits at index 6 of the file and is read back as entry 1 of group 1, since a group has
// five places: 1 x 5 + 1 = 6. Values are chosen for their sign: HP -3 and defence -12 must stay
// negative, while picture 200 and flags 0xC4 must not become so. maxHP is still 0 after loading,
// because the battle's set-up fills it in.
TEST(EnemyData, EveryFieldOfTheRecordIsRead) {
  testkit::ClassicEnemy e = named(testkit::ShiftJIS("スライム"), -3);
  e.picture = 200;
  e.attack = 11;
  e.defence = -12;
  e.quickness = 13;
  e.exp = 14;
  e.gold = 15;
  e.resists = {1, 2, 3, 4};
  e.actions = {5, 6, 7, 8, 9};
  e.flags = 0xC4;
  auto view = groupWork({{}, {}, {}, {}, {}, {}, e}).View();
  auto loaded = loadEnemies(*view, 1);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
  const enemy& got = (*loaded)[1];
  EXPECT_EQ(got.name, "スライム");
  EXPECT_EQ(got.picture, 200);
  EXPECT_EQ((std::array{got.hp, got.attack, got.defence, got.quickness, got.exp, got.gold, got.maxHP}),
            (std::array{-3, 11, -12, 13, 14, 15, 0}));
  EXPECT_EQ(got.resists, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(got.actions, (std::array<std::uint8_t, 5>{5, 6, 7, 8, 9}));
  EXPECT_EQ(got.flags, 0xC4);
}

// The recorded values are those after each update. The first 18 are three flashes of three updates
// at fade -6 and three at 0; the cover then grows through the remaining 23 and reaches 192 at
// index 40.
TEST(Wipe, FlashesThreeTimesThenCoversTheFieldIn41Updates) {
  testkit::ScriptedRand draws({});
  testkit::ClassicWork w = fieldWork();
  w.battleSong = 7;
  played p = start(w, draws, nullptr, [](logicTask& t) { inside(t).wipe(); });
  std::vector<int> fades, wipes;
  while (p.step("-")) {
    fades.push_back(inside(p.t()).showing.fade);
    wipes.push_back(inside(p.t()).battling.wiped);
  }
  // The count is 42 because the call to step that finds the play over is counted too, so 41 values
  // were recorded. It has to be an assertion that stops the test: the lines below index the
  // vectors up to 40.
  ASSERT_EQ(p.updates, 42);
  std::vector<int> flashes(fades.begin(), fades.begin() + 18);
  EXPECT_EQ(flashes, (std::vector<int>{-6, -6, -6, 0, 0, 0, -6, -6, -6, 0, 0, 0, -6, -6, -6, 0, 0, 0}));
  EXPECT_EQ(wipes[17], 0);
  EXPECT_GT(wipes[18], 0);
  EXPECT_EQ(wipes[40], 192);
  EXPECT_EQ(p.sounds, (std::vector<Sound>{{SongSound, 7}, {EffectSound, 14}}));
}

// Enemies are spread by how many take part, not by their place in the group: the first stands at
// 272 - 64 x (n - 1) and the others follow 128 apart. Two give 208 and 336 even when they come
// from places 0 and 3. A random encounter may lose the place drawn, so draw 2 of five leaves ABDE
// and draw 5 removes nobody; an event spends no draw on this, and neither do the cases with a
// single enemy of positive HP.
TEST(BattleSetUp, PlacesTheEnemiesTakenInOrder) {
  std::vector<testkit::ClassicEnemy> five{named("A", 5), named("B", 5), named("C", 5), named("D", 5),
                                          named("E", 5)};
  struct {
    const char* name;
    std::vector<testkit::ClassicEnemy> group;
    bool fromEvent;
    std::vector<int> draws;
    std::string names;
    std::vector<int> left;
    std::size_t used;
  } cases[] = {
      {"one", {{}, named("A", 5)}, false, {0}, "A", {272}, 0},
      {"two", {named("A", 5), {}, {}, named("B", 1)}, true, {0}, "AB", {208, 336}, 0},
      {"four of an event",
       {named("A", 5), named("B", 5), named("C", 5), named("D", 5)},
       true,
       {0},
       "ABCD",
       {80, 208, 336, 464},
       0},
      {"a random encounter loses place 2", five, false, {2, 0}, "ABDE", {80, 208, 336, 464}, 1},
      {"a random encounter keeps all on 5", five, false, {5, 0}, "ABCDE", {16, 144, 272, 400, 528}, 1},
      {"an event keeps all five", five, true, {2}, "ABCDE", {16, 144, 272, 400, 528}, 0},
      {"a negative HP is taken", {named("A", 5), named("B", -3)}, false, {0}, "AB", {208, 336}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScriptedRand draws(c.draws);
    // Copied into a local so that the lambda holds its own value: the play runs it later, when
    // step is called.
    bool fromEvent = c.fromEvent;
    played p =
        start(groupWork(c.group), draws, nullptr, [fromEvent](logicTask& t) { t.battle(0, fromEvent); });
    ASSERT_TRUE(p.step("-"));
    const fight& f = *inside(p.t()).battling.fight;
    std::string names;
    std::vector<int> left;
    for (std::size_t i = 0; i < f.enemies.size(); ++i) {
      // A maximum of 0 marks a place that nobody took. HP can't serve for this test, since an
      // enemy with HP -3 does take its place, with -3 as its maximum as well.
      if (f.enemies[i].maxHP == 0) continue;
      names += f.enemies[i].name;
      left.push_back(f.left[i]);
      EXPECT_EQ(f.enemies[i].maxHP, f.enemies[i].hp);
      EXPECT_EQ(f.shown[i], pictureGone) << "before the intro ends";
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(draws.used(), c.used);
  }
}

// Slots 4 and 5 are the first two enemies. The one with HP -3 is placed and drawn into the layout,
// yet it counts as fallen from the start, so taking part and standing are two separate questions
// for the code that uses them.
TEST(BattleSetUp, ANegativeHPNeverStands) {
  testkit::ScriptedRand draws({});
  played p = start(groupWork({named("A", 5), named("B", -3)}), draws, nullptr,
                   [](logicTask& t) { t.battle(0, true); });
  ASSERT_TRUE(p.step("-"));
  EXPECT_TRUE(inside(p.t()).standing(4));
  EXPECT_FALSE(inside(p.t()).standing(5));
}

// Set-up must replace what the field left behind, so the party and the screen start with values
// that can't survive: status 0x1F, a maximum MP of 999, a red tone, a fade of 4 and an open
// window. Of the status only poison and paralysis remain. The maxima are recomputed from level 3
// and the growths, giving HP 3 x 10 + 30 = 60 and MP 3 x 5 = 15.
TEST(BattleSetUp, PreparesThePartyAndTheScreen) {
  testkit::ScriptedRand draws({});
  testkit::ClassicWork w = groupWork({named("A", 5)});
  w.battlePalette[3] = {1, 2, 3};
  auto setUp = [](logicTask& t) {
    setItem(t, 1, "sword", weaponKind, 7);
    setItem(t, 2, "ring", ringKind, 5);
    seat(t, 0,
         {.level = 3,
          .growth = {4, 2, 10, 5, 3},
          .hp = 20,
          .status = 0x1F,
          .gear = {1, noItem, noItem, noItem, 2}},
         999);
    inside(t).State.Members[0].setWord(memberMaxMP, 999);
    inside(t).State.Tone = toneRed;
    inside(t).showing.fade = 4;
    t.openWindow(0, 10, 10, 12);
  };
  played p = start(w, draws, setUp, [](logicTask& t) { t.battle(0, true); });
  ASSERT_TRUE(p.step("-"));
  logicTask& t = p.t();
  const Member& m = inside(t).State.Members[0];
  EXPECT_EQ(m.Status(), Poisoned | Paralyzed);
  EXPECT_EQ(m.MaxHP(), 3 * 10 + 30);
  EXPECT_EQ(m.MaxMP(), 3 * 5);
  const fighterStats& s = inside(t).battling.fight->stats[0];
  // With level 3 and growth 4 the attack is 12, the sword adds 7 and a fixed 10 comes on top, 29
  // in total. The automatic battle further down rests on the same sum without a weapon.
  EXPECT_EQ(s.attack, 3 * 4 + 7 + 10);
  EXPECT_EQ(s.defence, t.defence(m));
  EXPECT_EQ(s.quickness, 3 * 2 + 5);
  EXPECT_EQ(s.luck, 3 * 3);
  // Palette files hold components of 0 to 15, and each is multiplied by 17 so that 15 becomes 255.
  // Here 1, 2, 3 become 17, 34, 51.
  EXPECT_EQ(inside(t).battling.fight->palette[3], (base::Color{17, 34, 51, 255}));
  EXPECT_EQ(inside(t).battling.fight->commands, (std::array{autoAction, autoAction, autoAction, autoAction}));
  EXPECT_TRUE(inside(t).showing.blank);
  EXPECT_EQ(inside(t).State.Tone, noTone);
  EXPECT_EQ(inside(t).showing.fade, 0);
  EXPECT_EQ(inside(t).battling.wiped, 0);
  // This must stop the test on failure, because the next lines read window 0. The one window left
  // is the message window itself, not a copy of it, so text written through either is the same
  // text.
  ASSERT_EQ(inside(t).windowing.windows.size(), 1u) << "the field's windows are gone";
  EXPECT_EQ(inside(t).windowing.windows[0], inside(t).windowing.message.window);
  EXPECT_EQ((std::array{inside(t).windowing.windows[0]->Left, inside(t).windowing.windows[0]->Top,
                        inside(t).windowing.windows[0]->Right, inside(t).windowing.windows[0]->Bottom}),
            (std::array{16, 0, 63, 4}));
  EXPECT_EQ(t.VisibleText(), (std::vector<Text>{{20, 1, 0, "敵と遭遇した！"}}));

  // The scroll already stands at 250 after the first update, so that value is stored before the
  // loop. Fifteen more updates bring 260 to 390 in steps of 10 and then the reset to 0. That last
  // update also shows the enemy pictures and takes the encounter message away.
  std::vector<int> scrolls{inside(t).showing.scroll};
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(p.step("-"));
    scrolls.push_back(inside(t).showing.scroll);
  }
  EXPECT_EQ(scrolls,
            (std::vector<int>{250, 260, 270, 280, 290, 300, 310, 320, 330, 340, 350, 360, 370, 380, 390, 0}));
  EXPECT_EQ(inside(t).battling.fight->shown[0], pictureShown);
  for (const Text& text : t.VisibleText()) EXPECT_NE(text.Value, "敵と遭遇した！");
}

// A battle that can't load its data ends the whole play: the start succeeds, the first Update
// returns false and Err holds the reason. Group 32 is one past the last, as the 6400 bytes of the
// enemy file are 32 groups of 5 records of 40 bytes. The message is searched for the wanted text,
// which allows other words around it.
TEST(BattleSetUp, FailuresEndThePlayWithTheirError) {
  struct {
    const char* name;
    int group;
    std::function<void(std::map<std::string, base::Bytes>&)> damage;
    std::string want;
  } cases[] = {
      {"group 32", 32, nullptr, "invalid enemy group 32"},
      {"a short enemy file", 0, [](auto& files) { files["ENEMY.DAT"].pop_back(); },
       "ENEMY.DAT: invalid length 6399, want 6400"},
      {"no battle palette", 0, [](auto& files) { files.erase("PALET2.DAT"); }, "PALET2.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto files = groupWork({named("A", 5)}).Files();
    if (c.damage) c.damage(files);
    auto g = prepared(testkit::ClassicFilesView(files));
    int group = c.group;
    ASSERT_TRUE(engineSide::start(*g, [group](logicTask& t) { t.battle(group, true); }).ok());
    EXPECT_FALSE(g->Update(Input{}));
    EXPECT_NE(g->Err().Message().find(c.want), std::string::npos) << g->Err().Message();
  }
}

TEST(BattleRounds, NobodyAbleToActStillLetsThePlayBeClosed) {
  // A paralysed party against an enemy whose quickness reads -1: no round ever has a turn.
  testkit::ClassicEnemy e = named("A", 5);
  // Of the negative values -1 is special: it keeps a fighter from getting a turn, while -2 still
  // gets one, as the test of readiness below shows.
  e.quickness = -1;
  testkit::ScriptedRand draws({});
  auto setUp = [](logicTask& t) { seat(t, 0, {.name = "HERO", .hp = 20, .status = Paralyzed}, 30); };
  played p = start(groupWork({e}), draws, setUp, [](logicTask& t) { t.battle(0, false); });
  // Defeat is judged in a turn, and here no turn ever comes, so the fight goes on without a
  // result. What matters is that every update returns: a loop over rounds that waited for nothing
  // would hang inside step. Close must then be able to end the play in the middle of its battle.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(p.step("-"));
  EXPECT_TRUE(inside(p.t()).battling.fight);
  p.game->Close();
}

// None of the three has positive HP, so the group counts as empty although an enemy with negative
// HP would be placed next to a living one. The battle is won within the first update, before any
// draw. It must still undo what the wipe did: the cover of 192 goes back to 0, the screen is no
// longer blank and song 9 plays again.
TEST(BattleSetUp, AGroupWithNobodyPresentIsWonAtOnce) {
  testkit::ScriptedRand draws({0});
  std::optional<int> result;
  auto setUp = [](logicTask& t) {
    inside(t).State.Song = 9;
    inside(t).battling.wiped = 192;
  };
  played p = start(groupWork({named("A", 0), named("B", -3), named("C", -1)}), draws, setUp,
                   [&result](logicTask& t) { result = t.battle(0, false); });
  EXPECT_FALSE(p.step("-"));
  EXPECT_EQ(result, battleWon);
  EXPECT_EQ(inside(p.t()).battling.fight, nullptr);
  EXPECT_EQ(inside(p.t()).battling.wiped, 0);
  EXPECT_FALSE(inside(p.t()).showing.blank);
  EXPECT_EQ(p.sounds, (std::vector<Sound>{{SongSound, 9}}));
  EXPECT_EQ(draws.used(), 0u);
}

// Fighters are sorted by falling speed, then four draws each decide whether one pair of neighbours
// changes places; below 16000 they do. The pairs don't overlap: from 0, 4, 1, 3 the first draw
// swaps the first two into 4, 0, 1, 3, and the second draw swaps the last two into 0, 4, 3, 1.
// Ties have no simple rule, neither by slot nor reversed, so a different sort would change who
// goes first.
TEST(ArrangeTurns, OrdersBySpeedThenSwapsNeighbours) {
  constexpr int none = -100;  // not standing
  // None of these is below 16000, so with them the order is the plain result of the sort. The
  // first value is exactly at the limit.
  const std::vector<int> keep{16000, 20000, 32767, 16000};
  struct {
    const char* name;
    std::array<int, 9> speed;
    std::vector<int> draws;
    std::vector<int> first;
  } cases[] = {
      {"two equal: the later slot first", {3, none, none, none, none, 3, none, none, none}, keep, {5, 0}},
      {"three equal with a = 0", {3, 3, none, none, 3, none, none, none, none}, keep, {4, 0, 1}},
      {"three equal with a = 1", {none, 3, 3, none, 3, none, none, none, none}, keep, {4, 2, 1}},
      {"by speed", {12, 5, none, 5, 9, none, none, none, none}, keep, {0, 4, 1, 3}},
      {"a first draw of 15999 swaps the first two",
       {12, 5, none, 5, 9, none, none, none, none},
       {15999, 16000, 16000, 16000},
       {4, 0, 1, 3}},
      {"the second pair",
       {12, 5, none, 5, 9, none, none, none, none},
       {16000, 0, 16000, 16000},
       {0, 4, 3, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScriptedRand draws(c.draws);
    Game g;
    logicTask& t = engineSide::task(g);
    inside(t).randomSource = draws.AsRand();
    fighting(t, {}, {});
    for (int slot = 0; slot < fighterCount; ++slot) {
      int s = c.speed[static_cast<std::size_t>(slot)];
      if (s == none) continue;
      if (slot < enemyStart) {
        seat(t, slot, {.hp = 10}, 10);
        inside(t).battling.fight->stats[static_cast<std::size_t>(slot)].quickness = s;
      } else {
        enemy e = foe("E", 10, 10);
        e.quickness = s;
        inside(t).battling.fight->enemies[static_cast<std::size_t>(slot - enemyStart)] = e;
      }
    }
    inside(t).arrangeTurns();
    // Compared only as far as the case lists standing fighters; what the order holds behind them
    // is not part of the check.
    std::vector<int> first(inside(t).battling.fight->order.begin(),
                           inside(t).battling.fight->order.begin() + static_cast<long>(c.first.size()));
    EXPECT_EQ(first, c.first);
    // Four draws are spent even when two fighters stand, so the draws that follow in a round don't
    // depend on how many are left.
    EXPECT_EQ(draws.used(), 4u);
  }
}

// Slots 0 to 3 are kept out by quickness -1, nothing (-2 is allowed), paralysis and sleep, in that
// order; slot 5 is down and slots 7 and 8 are empty. High quickness doesn't help a sleeper. Seals,
// confusion and poison leave slot 6 ready, because they alter what a fighter does and not whether
// it has a turn.
TEST(ArrangeTurns, OnlyStandingFightersThatCanMoveAreReady) {
  testkit::ScriptedRand draws({16000, 16000, 16000, 16000});
  Game g;
  logicTask& t = engineSide::task(g);
  inside(t).randomSource = draws.AsRand();
  fighting(t, {10, 10, 10, 10}, {foe("A", 10, 10), foe("B", 0, 10), foe("C", 10, 10)});
  inside(t).battling.fight->stats[0].quickness = -1;
  inside(t).battling.fight->stats[1].quickness = -2;
  inside(t).battling.fight->stats[2].quickness = 50;
  inside(t).State.Members[2].bytes[memberStatus] = Paralyzed;
  inside(t).battling.fight->stats[3].quickness = 50;
  inside(t).State.Members[3].bytes[memberStatus] = asleep;
  inside(t).battling.fight->enemies[1].quickness = 50;
  inside(t).battling.fight->enemies[2].status = sealed | confused | Poisoned;
  inside(t).arrangeTurns();
  EXPECT_EQ(inside(t).battling.fight->ready,
            (std::array{false, true, false, false, true, false, true, false, false}));
}

// A turn of actor run on a play, Confirm pressed every other update.
struct turnCase {
  const char* name;
  int actor;
  std::function<void(logicTask&)> setUp;
  std::vector<int> draws;
  // Scripts often hold one value more than this, so that an extra draw shows up as a wrong count.
  std::size_t used;
  // ended means the battle is over, and result then says how. again is true when the fighter
  // really acted and the battle goes on, which is what a second action in the same round depends
  // on. Waking up, coming round or being unable to move gives false for both.
  bool ended, again;
  int result;
  std::vector<std::string> shown;
  std::function<void(logicTask&)> check;
};

// A turn runs in a fixed order: a chance to wake or come round, then the choice and the action,
// then the check whether a side is beaten. Recovery succeeds on a draw below 8000 and uses up the
// turn, so the waking hero spends one draw and doesn't act.
TEST(TakeTurn, WakingRecoveringActingAndTheEnd) {
  auto asleepHero = [](logicTask& t) {
    fighting(t, {10}, {foe("SLIME", 5, 5)});
    inside(t).State.Members[0].bytes[memberStatus] = asleep;
    // Set by hand, since arranging the turns would leave a sleeper out. The roll for waking
    // therefore concerns someone put to sleep after the round's order was fixed.
    inside(t).battling.fight->ready[0] = true;
  };
  auto confusedHero = [](logicTask& t) {
    fighting(t, {10, 10}, {foe("SLIME", 5, 5)});
    inside(t).State.Members[0].bytes[memberStatus] = confused;
    inside(t).battling.fight->ready[0] = true;
  };
  auto ready = [](logicTask& t) { inside(t).battling.fight->ready.fill(true); };
  turnCase cases[] = {
      {"asleep, 7999 wakes",
       0,
       asleepHero,
       {7999, 0},
       1,
       false,
       false,
       0,
       {"M0は目を覚ました！"},
       [](logicTask& t) { EXPECT_EQ(inside(t).State.Members[0].Status(), 0); }},
      {"asleep, 8000 sleeps on",
       0,
       asleepHero,
       {8000, 0},
       1,
       false,
       false,
       0,
       {},
       [](logicTask& t) {
         EXPECT_EQ(inside(t).State.Members[0].Status(), asleep);
         EXPECT_TRUE(t.VisibleText().empty());
       }},
      {"confused, 7999 comes round",
       0,
       confusedHero,
       {7999, 0},
       1,
       false,
       false,
       0,
       {"M0は正気に戻った！"},
       [](logicTask& t) { EXPECT_EQ(inside(t).State.Members[0].Status(), 0); }},
      {"confused, 8000 turns on its own side",
       0,
       confusedHero,
       {8000, 10},
       2,
       false,
       true,
       0,
       {"M0の攻撃！"},
       [](logicTask& t) {
         // The failed recovery takes the first draw and the choice of a target the second.
         // Confusion sends the attack to the hero's own side, where 10 falls in the range of slot
         // 1.
         EXPECT_EQ(inside(t).battling.fight->action, attackAction);
         EXPECT_EQ(inside(t).battling.fight->target, 1) << "draw 10 picks slot 1";
       }},
      {"no sleep or confusion: no draw for them",
       0,
       [&](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 5, 5)});
         ready(t);
         inside(t).battling.fight->commands[0] = attackAction;
         inside(t).battling.fight->targets[0] = 4;
       },
       {4999},  // the strike's critical roll is the first draw
       1,
       false,
       true,
       0,
       {"M0の攻撃！", "会心の一撃！"},
       nullptr},
      {"fleeing",
       0,
       [&](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 5, 5)});
         ready(t);
         inside(t).battling.fight->commands[0] = fleeAction;
         inside(t).State.Song = 4;
       },
       {0},
       0,
       true,
       false,
       battleEscaped,
       {"M0は逃げ出した！"},
       [](logicTask&) {}},
      {"a paralysed actor does nothing",
       0,
       [&](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 5, 5)});
         ready(t);
         inside(t).State.Members[0].bytes[memberStatus] = Paralyzed;
       },
       {0},
       0,
       false,
       false,
       0,
       {},
       nullptr},
      {"one not ready does nothing",
       0,
       [&](logicTask& t) { fighting(t, {10}, {foe("SLIME", 5, 5)}); },
       {0},
       0,
       false,
       false,
       0,
       {},
       nullptr},
      {"a hidden enemy does nothing",
       4,
       [&](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 5, 5)});
         ready(t);
         inside(t).battling.fight->hidden[4] = true;
       },
       {0},
       0,
       false,
       false,
       0,
       {},
       nullptr},
      {"one who is down does nothing",
       5,
       [&](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 5, 5), foe("BAT", 0, 5)});
         ready(t);
       },
       {0},
       0,
       false,
       false,
       0,
       {},
       nullptr},
      {"an enemy that guards keeps guarding",
       4,
       [&](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 5, 5)});
         ready(t);
         // Guarding is dropped when the enemy picks an attack but not when it guards or idles, so
         // each of these cases starts with the flag already set and looks at it afterwards.
         setBit(inside(t).battling.fight->enemies[0].actions, 1);
         inside(t).battling.fight->guarding[4] = true;
       },
       {0, 0},
       1,
       false,
       true,
       0,
       {"SLIMEは身構えた！"},
       [](logicTask& t) { EXPECT_TRUE(inside(t).battling.fight->guarding[4]); }},
      {"an enemy that idles keeps guarding",
       4,
       [&](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 5, 5)});
         ready(t);
         setBit(inside(t).battling.fight->enemies[0].actions, 7);
         inside(t).battling.fight->guarding[4] = true;
       },
       {0},
       1,
       false,
       true,
       0,
       {"SLIMEは　じっとしている‥‥"},
       [](logicTask& t) { EXPECT_TRUE(inside(t).battling.fight->guarding[4]); }},
      {"an enemy that attacks stops guarding",
       4,
       [&](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 5, 5)});
         ready(t);
         inside(t).battling.fight->guarding[4] = true;
       },
       {0},
       1,
       false,
       true,
       0,
       {"SLIMEの攻撃！"},
       [](logicTask& t) { EXPECT_FALSE(inside(t).battling.fight->guarding[4]); }},
      {"won when no enemy stands",
       0,
       [&](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 0, 5)});
         ready(t);
         inside(t).battling.fight->commands[0] = guardAction;
       },
       {0},
       0,
       true,
       false,
       battleWon,
       {"敵を全滅させた！"},
       nullptr},
      {"lost when the party stands only paralysed",
       4,
       [&](logicTask& t) {
         // A paralysed member still has HP but doesn't count when the party is checked for defeat.
         // The check comes after the enemy's action, which is why the idling message appears
         // before the one of the defeat.
         fighting(t, {10, 0}, {foe("SLIME", 5, 5)});
         ready(t);
         inside(t).State.Members[0].bytes[memberStatus] = Paralyzed;
         setBit(inside(t).battling.fight->enemies[0].actions, 7);
       },
       {0},
       1,
       true,
       false,
       battleLost,
       {"SLIMEは　じっとしている‥‥", "全滅してしまった‥‥"},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScriptedRand draws(c.draws);
    std::optional<turnResult> got;
    int actor = c.actor;
    played p =
        start(fieldWork(), draws, c.setUp, [&got, actor](logicTask& t) { got = inside(t).takeTurn(actor); });
    p.run();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->ended, c.ended);
    EXPECT_EQ(got->again, c.again);
    // The result has a meaning only when the turn ended the battle, so in the other cases it isn't
    // compared.
    if (c.ended) {
      EXPECT_EQ(got->result, c.result);
    }
    for (const auto& text : c.shown) EXPECT_TRUE(p.shown(text)) << text << " in " << p.texts;
    if (c.shown.empty()) {
      EXPECT_EQ(p.messages, "");
    }
    EXPECT_EQ(draws.used(), c.used);
    if (c.check) c.check(p.t());
  }
}

TEST(FightRounds, AFleeEnteredOnTheMenuEndsTheBattleBeforeTheRoundEnds) {
  // The enemy is quicker and acts twice; the poisoned member would lose HP at the round's end.
  testkit::ClassicEnemy slime = named("SLIME", 5);
  slime.quickness = 90;
  slime.flags = twice;
  // Action bits are counted from the top of each byte, so 0x01 in the first byte is bit 7, the
  // same one other tests set with setBit.
  slime.actions[0] = 0x01;  // it only idles
  // Four draws of 16000 keep the order by speed, which puts the enemy first. Two more go to its
  // two choices of action, making six; the seventh stays unused, since fleeing needs no draw and
  // ends the battle before anything else is decided.
  testkit::ScriptedRand draws({16000, 16000, 16000, 16000, 0, 0, 0});
  std::optional<int> result;
  auto setUp = [](logicTask& t) {
    seat(t, 0, {.name = "HERO", .growth = {0, 0, 0, 0, 0}, .hp = 20, .status = Poisoned}, 30);
    inside(t).State.Song = 3;
  };
  played p = start(groupWork({slime}), draws, setUp, [&result](logicTask& t) { result = t.battle(0, true); });
  ASSERT_TRUE(p.enter("逃げる"));
  p.run();
  EXPECT_EQ(result, battleEscaped);
  EXPECT_TRUE(p.shown("HEROは逃げ出した！")) << p.texts;
  EXPECT_EQ(draws.used(), 6u) << "the enemy chose an action twice";
  EXPECT_EQ(inside(p.t()).State.Members[0].HP(), 20) << "no poison: the round did not end";
  EXPECT_EQ(inside(p.t()).State.Members[0].Status(), Poisoned);
  EXPECT_EQ(inside(p.t()).battling.fight, nullptr);
  EXPECT_FALSE(inside(p.t()).showing.blank);
  EXPECT_EQ(p.sounds.back(), (Sound{SongSound, 3}));
}

// The tone and the row of the message text come back as they were, while the fade does not: it was
// 3 before and is 0 afterwards. Sleep is removed when the battle is set up and poison stays with
// the member into the field. No window of the battle may remain, and the message window's pointer
// has to be null so that the field doesn't write to a closed one.
TEST(Battle, EndsWithTheFieldAsItWas) {
  testkit::ScriptedRand draws({16000, 16000, 16000, 16000});
  auto setUp = [](logicTask& t) {
    seat(t, 0, {.name = "HERO", .hp = 20, .status = asleep | Poisoned}, 30);
    inside(t).State.Tone = toneBlue;
    inside(t).showing.fade = 3;
    inside(t).windowing.message.row = 7;
  };
  played p = start(groupWork({named("A", 5)}), draws, setUp, [](logicTask& t) { t.battle(0, true); });
  ASSERT_TRUE(p.step("-"));
  inside(p.t()).battling.fight->commands[0] = fleeAction;
  p.run();
  logicTask& t = p.t();
  EXPECT_EQ(inside(t).battling.fight, nullptr);
  EXPECT_EQ(inside(t).State.Tone, toneBlue);
  EXPECT_EQ(inside(t).showing.fade, 0);
  EXPECT_EQ(inside(t).windowing.message.row, 7);
  EXPECT_EQ(inside(t).windowing.message.window, nullptr);
  EXPECT_TRUE(inside(t).windowing.windows.empty());
  EXPECT_EQ(inside(t).State.Members[0].Status(), Poisoned);
}

TEST(Battle, ARandomEncounterOnTheFieldWipesAndFightsTheScreensGroup) {
  testkit::ClassicWork w = groupWork({named("A", 5), named("B", 5)});
  // Ties the field's screen to enemy group 0, the group that holds A and B.
  w.enemyMap[0] = 0;
  w.battleSong = 6;
  testkit::ScriptedRand draws({7});
  std::optional<bool> met;
  played p = start(
      w, draws, [](logicTask& t) { inside(t).field.encounter = 1; },
      [&met](logicTask& t) { met = inside(t).arrive(); });
  while (!inside(p.t()).battling.fight && p.step("-")) {
  }
  ASSERT_NE(inside(p.t()).battling.fight, nullptr);
  EXPECT_EQ(p.updates, 42) << "the wipe, then the battle";
  EXPECT_EQ(p.sounds.front(), (Sound{SongSound, 6}));
  // Two enemies stand at 208 and 336, a single one at 272, so this position proves that both are
  // present.
  EXPECT_EQ(inside(p.t()).battling.fight->left[1], 336) << "draw 7 removes nobody";
  ASSERT_TRUE(p.enter("逃げる"));
  p.run();
  EXPECT_TRUE(p.shown("は逃げ出した！")) << p.texts;
  EXPECT_EQ(met, true);
  EXPECT_TRUE(inside(p.t()).alive);
  EXPECT_EQ(inside(p.t()).battling.fight, nullptr);
}

// At level 1 with growth 20 and no weapon the hero's attack is 20 + 10 = 30, and the critical hit
// adds half of it, which gives the 45 in the message. The full damage is reported although the
// enemy has 5 HP. Gold goes from 10 to 14.
TEST(Battle, AnAutomaticBattleIsWonAndPays) {
  testkit::ClassicEnemy slime = named("SLIME", 5);
  slime.exp = 3;
  slime.gold = 4;
  testkit::ScriptedRand draws({});
  std::optional<int> result;
  auto setUp = [](logicTask& t) {
    seat(t, 0, {.name = "HERO", .growth = {20, 0, 0, 0, 0}, .hp = 20}, 30);
    inside(t).State.Gold = 10;
  };
  played p = start(groupWork({slime}), draws, setUp, [&result](logicTask& t) { result = t.battle(0, true); });
  ASSERT_TRUE(p.enter("自動戦闘"));
  p.run();
  EXPECT_EQ(result, battleWon);
  for (const char* text : {"HEROの攻撃！", "会心の一撃！", "SLIMEは45 p.のダメージ！", "SLIMEを倒した！",
                           "敵を全滅させた！", "経験値をそれぞれ 3p.獲得！", "お金を 4 手に入れた！"})
    EXPECT_TRUE(p.shown(text)) << text << " in " << p.texts;
  EXPECT_EQ(inside(p.t()).State.Gold, 14);
  EXPECT_EQ(inside(p.t()).State.Members[0].Exp(), 3);
}

// Names come padded with ordinary spaces in the enemy file and with a full-width space in the
// party, and both kinds must go. Without the setting the padding must stay in the text, so both
// forms are compared. The setting is made after start but before the first step, and so holds when
// the names are first used.
TEST(Battle, WithBattleComfortNamesLoseTheirPadding) {
  for (bool comfort : {false, true}) {
    SCOPED_TRACE(comfort);
    testkit::ClassicEnemy slime = named("SLIME  ", 5);
    testkit::ScriptedRand draws({});
    auto setUp = [](logicTask& t) {
      seat(t, 0, {.name = "HERO　", .growth = {20, 0, 0, 0, 0}, .hp = 20}, 30);
    };
    played p = start(groupWork({slime}), draws, setUp, [](logicTask& t) { t.battle(0, true); });
    if (comfort) p.game->ComfortBattle();
    ASSERT_TRUE(p.enter("自動戦闘"));
    p.run();
    std::vector<std::string> texts{"HEROの攻撃！", "SLIMEは45 p.のダメージ！", "SLIMEを倒した！"};
    if (!comfort) texts = {"HERO　の攻撃！", "SLIME  は45 p.のダメージ！", "SLIME  を倒した！"};
    for (const std::string& text : texts) EXPECT_TRUE(p.shown(text)) << text << " in " << p.texts;
  }
}

TEST(CommandScreens, TheFrameWhileTheFirstMemberIsAsked) {
  testkit::ClassicEnemy slime = named("SLIME", 5);
  slime.picture = 3;
  testkit::ClassicWork w = groupWork({slime});
  base::PalettedImage image(80, 96);
  image.Set(0, 0, 9);
  w.enemyPictures[3] = image;
  testkit::ScriptedRand draws({});
  auto setUp = [](logicTask& t) { seat(t, 0, {.name = "HERO", .hp = 20}, 30); };
  played p = start(w, draws, setUp, [](logicTask& t) { t.battle(0, true); });
  while (!p.asking() && p.updates < 100) ASSERT_TRUE(p.step("-"));
  ASSERT_TRUE(p.asking());
  base::PalettedImage frame;
  p.game->Compose(frame);
  // The wipe covers the field with the last colour of the composed palette, so a single pixel of
  // it left in the frame means the cover wasn't removed.
  auto cover = static_cast<std::uint8_t>(frame.palette.size() - 1);
  EXPECT_EQ(std::count(frame.pixels.begin(), frame.pixels.end(), cover), 0) << "no cover";
  EXPECT_EQ(frame.At(inside(p.t()).battling.fight->left[0], enemyTop), 9);
  // These points are the corners of the box around the name, and the next line probes one pixel
  // outside each side. Together they fix the box at x 352 to 624 and y 263 to 280, both ends
  // included.
  for (auto [x, y] : {std::pair{352, 263}, {624, 263}, {352, 280}, {624, 280}}) EXPECT_EQ(frame.At(x, y), 15);
  for (auto [x, y] : {std::pair{351, 270}, {625, 270}, {400, 262}, {400, 281}}) EXPECT_NE(frame.At(x, y), 15);
  EXPECT_EQ(frame.At(520, 248), 15) << "the heading";
  EXPECT_EQ(frame.At(522, 248), 0);
  bool inverse = false;
  for (const Text& t : p.game->VisibleText()) {
    if (t.Value == "HERO") inverse = t.Inverse && t.Column == 45 && t.Line == 11;
  }
  EXPECT_TRUE(inverse);
}

// A party of one paralysed member loses at the first turn of an enemy that only idles.
TEST(Battle, RetryDefeatAsksAndFightsAgainFromTheStateOfBefore) {
  const std::string question =
      "戦闘全滅時の強制ゲーム終了が拡張機能でオフになっています。戦闘開始時からやり直しますか？";
  struct {
    std::string name;
    bool cancelIsNo;
    std::vector<std::vector<std::string_view>> answers;  // one per question asked
    std::vector<std::string> enemies;                    // of each attempt
  } cases[] = {
      {"no", false, {{"D", "-", "C"}}, {"B"}},
      {"cancel is no", true, {{"X"}}, {"B"}},
      {"cancel leaves the question open", false, {{"X", "-", "D", "-", "C"}}, {"B"}},
      {"yes, yes, then no", false, {{"C"}, {"C"}, {"D", "-", "C"}}, {"B", "A", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ClassicEnemy a = named("A", 5), b = named("B", 5);
    a.actions[0] = b.actions[0] = 0x01;
    // Each attempt: the missing place, four turn-order swaps, the enemy's action.
    testkit::ScriptedRand draws({0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::optional<int> result;
    classic::State before;
    auto setUp = [&](logicTask& t) {
      seat(t, 0, {.name = "HERO", .hp = 20, .status = Paralyzed}, 30);
      // Set-up recomputes the maxima, so they are given the values it will arrive at, 30 HP and 0
      // MP. Otherwise the state inside the battle would differ from the one saved here for a
      // reason that has nothing to do with the retry.
      inside(t).State.Members[0].setWord(memberMaxMP, 0);
      inside(t).State.Gold = 50;
      before = inside(t).State;
    };
    played p =
        start(groupWork({a, b}), draws, setUp, [&result](logicTask& t) { result = t.battle(0, false); });
    if (c.cancelIsNo) p.game->CancelIsNo();
    p.game->RetryDefeat();
    std::vector<std::string> enemies;
    for (const auto& answer : c.answers) {
      while (!inside(p.t()).battling.fight && p.step("-")) {
      }
      ASSERT_TRUE(inside(p.t()).battling.fight);
      // For a second or third attempt this proves the rollback: the attempt before it left the
      // gold at 0, and here it must be 50 again. Comparing the whole state also covers HP, status
      // and whatever else the battle could have changed.
      EXPECT_EQ(inside(p.t()).State, before) << "the state the battle started from";
      enemies.push_back(inside(p.t()).battling.fight->enemies[0].name);
      // A change made during the battle, which a retry must undo and a refusal must keep. That is
      // why the gold is 0 at the end of every case.
      inside(p.t()).State.Gold = 0;
      auto asked = [&] {
        const auto& ws = inside(p.t()).windowing.windows;
        return !ws.empty() && ws.back()->Left == 48 && ws.back()->Top == 5;
      };
      while (!asked() && p.updates < 2000) ASSERT_TRUE(p.step(p.updates % 2 == 0 ? "-" : "C"));
      ASSERT_TRUE(p.step("-"));
      std::string said;
      for (const Text& t : inside(p.t()).windowing.message.window->Texts) said += t.Value;
      EXPECT_EQ(said, question);
      EXPECT_EQ(textAt(*inside(p.t()).windowing.windows.back(), 52, 6), "はい　");
      // D moves from yes to no and C confirms; the idle update between them releases the key, so
      // that the next press counts as a new one. X alone answers no when cancelling is set to mean
      // that, and otherwise changes nothing.
      for (std::string_view k : answer) p.step(k);
      // After a yes, one more update lets the lost fight go. Without it the loop above would find
      // the old fight still there and take it for the next attempt. The last answer is recognised
      // by its address, as the loop has no index.
      if (&answer != &c.answers.back()) {
        ASSERT_TRUE(p.step("-"));
      }
    }
    p.run();
    EXPECT_EQ(result, battleLost);
    EXPECT_EQ(enemies, c.enemies);
    EXPECT_EQ(inside(p.t()).State.Gold, 0);
  }
}

struct endCase {
  const char* name;
  std::function<void(logicTask&)> setUp;
  std::vector<int> draws;
  std::size_t used;
  std::vector<std::string> shown;
  std::function<void(logicTask&)> check;
};

// At the end of a round hidden enemies may be found, fallen ones with the reviving flag may
// return, and poison takes its share. A hidden enemy that stands is found without a draw. One that
// is down needs a draw of at least 15000, unless no other enemy is visible, in which case it is
// found at once.
TEST(EndRound, FindsRevivesAndPoisons) {
  endCase cases[] = {
      {"a hidden enemy that stands is found without a draw",
       [](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 5, 5), foe("BAT", 5, 5)});
         inside(t).battling.fight->hidden[4] = true;
       },
       {0},
       0,
       {"SLIMEを見つけた！"},
       [](logicTask& t) {
         EXPECT_FALSE(inside(t).battling.fight->hidden[4]);
         EXPECT_EQ(inside(t).battling.fight->shown[0], pictureShown);
       }},
      {"a hidden one that is down stays hidden on 14999",
       [](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 0, 5), foe("BAT", 5, 5)});
         inside(t).battling.fight->hidden[4] = true;
       },
       {14999, 0},
       1,
       {},
       [](logicTask& t) {
         EXPECT_TRUE(inside(t).battling.fight->hidden[4]);
         EXPECT_EQ(inside(t).battling.fight->shown[0], pictureGone);
       }},
      {"a hidden one that is down is found on 15000",
       [](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 0, 5), foe("BAT", 5, 5)});
         inside(t).battling.fight->hidden[4] = true;
       },
       {15000, 0},
       1,
       {"SLIMEを見つけた！"},
       [](logicTask& t) { EXPECT_FALSE(inside(t).battling.fight->hidden[4]); }},
      {"a hidden one that is down with nobody else visible is found without a draw",
       [](logicTask& t) {
         fighting(t, {10}, {foe("SLIME", 0, 5), foe("BAT", 5, 5)});
         inside(t).battling.fight->hidden[4] = true;
         inside(t).battling.fight->hidden[5] = true;
       },
       {0},
       0,
       {"SLIMEを見つけた！", "BATを見つけた！"},
       nullptr},
      {"revival on 5000",
       [](logicTask& t) {
         enemy e = foe("GHOST", 0, 20);
         e.flags = reviving;
         enemy small = foe("IMP", -4, 5);
         small.flags = reviving;
         fighting(t, {10}, {e, small});
       },
       {5000, 5000, 0},
       2,
       {"GHOSTが生き返った！", "IMPが生き返った！"},
       [](logicTask& t) {
         // Revival gives a tenth of the maximum but at least 1: 20 gives 2, while 5 would give 0
         // and is raised to 1. The HP before doesn't count, so the enemy at -4 comes back with 1
         // too. The limit is a draw of 5000, which still succeeds.
         EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 2);
         EXPECT_EQ(inside(t).battling.fight->enemies[1].hp, 1);
         EXPECT_EQ(inside(t).battling.fight->shown[0], pictureShown);
       }},
      {"no revival on 5001",
       [](logicTask& t) {
         enemy e = foe("GHOST", 0, 20);
         e.flags = reviving;
         fighting(t, {10}, {e, foe("LEFT", 0, 0)});
       },
       {5001, 0},
       1,
       {},
       [](logicTask& t) { EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 0); }},
      {"poison never brings anyone below 1",
       [](logicTask& t) {
         fighting(t, {5, 100, 0}, {foe("SLIME", 4, 5), foe("ORC", 1, 50), foe("BAT", 30, 100)});
         inside(t).State.Members[0].setWord(memberMaxHP, 150);
         for (int slot = 0; slot < 3; ++slot)
           inside(t).State.Members[static_cast<std::size_t>(slot)].bytes[memberStatus] = Poisoned;
         for (auto& e : inside(t).battling.fight->enemies) e.status = Poisoned;
       },
       {0},
       0,
       {},
       [](logicTask& t) {
         // A member of 100 HP loses 5 and an enemy of 100 loses 10, so poison bites the enemies
         // twice as hard. The first member has a maximum of 150, and its loss would exceed the 5
         // HP left, so it stops at 1. The enemy with a maximum of 5 still loses 1, although a
         // tenth of 5 rounds to nothing.
         EXPECT_EQ(inside(t).State.Members[0].HP(), 1);
         EXPECT_EQ(inside(t).State.Members[1].HP(), 95);
         EXPECT_EQ(inside(t).State.Members[2].HP(), 0) << "down: no poison";
         EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 3);
         EXPECT_EQ(inside(t).battling.fight->enemies[1].hp, 1);
         EXPECT_EQ(inside(t).battling.fight->enemies[2].hp, 20);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScriptedRand draws(c.draws);
    played p = start(fieldWork(), draws, c.setUp, [](logicTask& t) { inside(t).endRound(); });
    p.run();
    for (const auto& text : c.shown) EXPECT_TRUE(p.shown(text)) << text << " in " << p.texts;
    if (c.shown.empty()) {
      EXPECT_EQ(p.messages, "");
    }
    EXPECT_EQ(draws.used(), c.used);
    if (c.check) c.check(p.t());
  }
}

// The third enemy has a maximum of 0, the mark of one that left, so its 1000 points and 1000 gold
// must not appear in the sums: 10 + 15 = 25 and 7 + 8 = 15. Gold is capped at 99999999 while the
// message still names the full 15. The name "{0}" would be replaced if the text around it were
// formatted a second time.
TEST(Victory, EveryEnemyThatTookPartAndDidNotLeavePays) {
  struct {
    const char* name;
    int gold;
    std::string memberName;
    int wantGold;
    std::vector<std::string> shown;
  } cases[] = {
      {"the sums",
       0,
       "HERO",
       15,
       {"敵を全滅させた！", "経験値をそれぞれ 25p.獲得！", "お金を 15 手に入れた！"}},
      {"gold stops at 99999999", 99999990, "HERO", 99999999, {"お金を 15 手に入れた！"}},
      {"a name with a brace", 0, "{0}", 15, {"{0}はレベル"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScriptedRand draws({});
    std::string memberName = c.memberName;
    int gold = c.gold;
    auto setUp = [&](logicTask& t) {
      fighting(t, {10, 0}, {foe("A", 0, 5), foe("B", 0, 9), foe("LEFT", 0, 0)});
      inside(t).State.Members[0] = makeMember({.name = memberName, .hp = 10});
      inside(t).battling.fight->enemies[0].exp = 10;
      inside(t).battling.fight->enemies[0].gold = 7;
      inside(t).battling.fight->enemies[1].exp = 15;
      inside(t).battling.fight->enemies[1].gold = 8;
      inside(t).battling.fight->enemies[2].exp = 1000;
      inside(t).battling.fight->enemies[2].gold = 1000;
      inside(t).State.Gold = gold;
    };
    played p = start(fieldWork(), draws, setUp, [](logicTask& t) { inside(t).victory(); });
    p.run();
    EXPECT_EQ(inside(p.t()).State.Gold, c.wantGold);
    // 25 takes level 1 (10 to leave it) past level 2.
    const Member& up = inside(p.t()).State.Members[0];
    EXPECT_EQ(up.Level(), 3);
    EXPECT_TRUE(p.shown(memberName + "はレベル3になった！")) << p.texts;
    EXPECT_EQ(inside(p.t()).State.Members[1].Level(), 1) << "a member who is down gets nothing";
    EXPECT_EQ(inside(p.t()).State.Members[1].Exp(), 0);
    for (const auto& text : c.shown) EXPECT_TRUE(p.shown(text)) << text << " in " << p.texts;
  }
}

// The draw is taken modulo 16: 0 to 9 is slot 0, 10 to 14 slot 1 and 15 slot 2, so weights of 10,
// 5 and 1. For example 26 leaves 10 and picks slot 1, and 31 leaves 15 and picks slot 2. Slot 3 is
// never drawn directly. When slot 1 is down its share goes to slot 0, although slot 2 stands.
TEST(EnemyTargets, ThePartyByWeights) {
  struct {
    int draw;
    bool slot1Down;
    int want;
  } cases[] = {
      {0, false, 0},  {9, false, 0},  {10, false, 1}, {14, false, 1},
      {15, false, 2}, {26, false, 1}, {10, true, 0},  {31, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.draw << (c.slot1Down ? " slot 1 down" : ""));
    choosing k({c.draw, 0}, {10, c.slot1Down ? 0 : 10, 10, 10}, {foe("SLIME", 5, 5)});
    EXPECT_EQ(inside(k.t).opponent(4), c.want);
    EXPECT_EQ(k.draws.used(), 1u);
  }
}

// When nobody stands a slot is still returned, not -1, so whoever uses the target has to allow for
// one that is down.
TEST(EnemyTargets, WalkOnPastTheFallen) {
  struct {
    std::vector<int> partyHP;
    int draw;
    int want;
  } cases[] = {
      {{0, 10, 10, 10}, 0, 1},   // slot 0 down: its neighbour
      {{0, 0, 0, 10}, 3, 3},     // slot 3 only when those before it are down
      {{10, 10, 0, 10}, 15, 0},  // slot 2 drawn but down: slot 0
      {{0, 0, 0, 0}, 15, 0},     // nobody stands: the fifth look is taken
  };
  for (const auto& c : cases) {
    choosing k({c.draw}, c.partyHP, {foe("SLIME", 5, 5)});
    EXPECT_EQ(inside(k.t).opponent(4), c.want) << c.draw;
  }
}

// Hurt is measured as maximum divided by HP in whole numbers, which is 2 or more from half HP
// downwards. A has 30 / 10 = 3 and B 50 / 20 = 2, so A is chosen though B has lost more. If nobody
// reaches 2, the HP lost decides: 5 for A against 10 for B gives slot 5. With nobody hurt the
// answer is -1.
TEST(MemberTargets, TheMostHurtVisibleEnemyElseAUniformStart) {
  struct {
    const char* name;
    std::vector<enemy> enemies;
    int want;
  } cases[] = {
      {"the lowest fraction at half or less", {foe("A", 10, 30), foe("B", 20, 50)}, 4},
      {"else the most HP lost", {foe("A", 25, 30), foe("B", 40, 50)}, 5},
      {"the first of equals", {foe("A", 40, 50), foe("B", 40, 50)}, 4},
      {"unhurt: none", {foe("A", 30, 30), foe("B", 50, 50)}, -1},
      {"a fallen one is not hurt", {foe("A", 0, 30), foe("B", 50, 50)}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    choosing k({}, {10}, c.enemies);
    EXPECT_EQ(inside(k.t).weakest(4), c.want);
  }
  choosing hidden({}, {10}, {foe("A", 1, 30), foe("B", 40, 50)});
  inside(hidden.t).battling.fight->hidden[4] = true;
  EXPECT_EQ(inside(hidden.t).weakest(4), 5) << "a hidden enemy is passed over";

  // The start is the draw modulo 5, one for each enemy place, so unlike the enemies' choice it is
  // even: draw 7 gives slot 4 + 2 = 6.
  for (int draw : {0, 1, 2, 3, 4, 7}) {
    choosing k({draw}, {10},
               {foe("A", 5, 5), foe("B", 5, 5), foe("C", 5, 5), foe("D", 5, 5), foe("E", 5, 5)});
    EXPECT_EQ(inside(k.t).opponent(0), 4 + draw % 5) << draw;
  }
  // A hidden enemy is taken after five looks, a fallen one after twenty-one.
  choosing behind({0}, {10}, {foe("A", 5, 5), foe("B", 5, 5), foe("C", 0, 5)});
  inside(behind.t).battling.fight->hidden[4] = inside(behind.t).battling.fight->hidden[5] = true;
  EXPECT_EQ(inside(behind.t).opponent(0), 4);
  choosing gone({0}, {10}, {foe("A", 0, 5)});
  // After 21 steps round five places the search is one further than its start, as 21 modulo 5 is
  // 1. Slot 5 is empty here, so the caller can receive a target that isn't even present.
  EXPECT_EQ(inside(gone.t).opponent(0), 5) << "21 looks on from slot 4";
}

// The argument is the first slot of the side searched, 0 or 4. Ties are settled differently in
// each method: fallen gives the last of two fallen enemies, richest the first of two with 7 MP,
// suffering the last. Enemies have no MP to compare, so richest gives -1 for their side.
TEST(PartyTargets, WeakestFallenRichestSufferingAndFree) {
  choosing k({}, {40, 0, 10, 25}, {foe("A", 5, 5), foe("B", 0, 5), foe("C", 0, 5)});
  // HP of 100: 40 gives 2, 25 gives 4, 10 gives 10.
  EXPECT_EQ(inside(k.t).weakest(0), 2);
  EXPECT_EQ(inside(k.t).fallen(0), 1);
  EXPECT_EQ(inside(k.t).fallen(4), 6);
  inside(k.t).State.Members[0].setWord(memberMP, 7);
  inside(k.t).State.Members[3].setWord(memberMP, 7);
  EXPECT_EQ(inside(k.t).richest(0), 0) << "the first with the most";
  EXPECT_EQ(inside(k.t).richest(4), -1);
  inside(k.t).State.Members[0].bytes[memberStatus] = Poisoned;
  inside(k.t).State.Members[3].bytes[memberStatus] = Paralyzed;
  EXPECT_EQ(inside(k.t).suffering(0, Poisoned | Paralyzed), 3) << "the last";
  EXPECT_EQ(inside(k.t).suffering(0, asleep), -1);

  struct {
    int draw;
    std::uint8_t mask;
    int want;
  } frees[] = {{0, Poisoned, 2}, {3, Poisoned, 3}, {3, Poisoned | Paralyzed, 2}, {1, asleep, 2}};
  // free starts at the drawn slot and walks on, wrapping, to someone who stands and has none of
  // the given states. With draw 3 and both states in the mask it passes slot 3 as paralysed, 0 as
  // poisoned and 1 as down, and ends at 2. A draw is spent even if nobody fits.
  for (const auto& c : frees) {
    choosing f({c.draw}, {40, 0, 10, 25}, {foe("A", 5, 5)});
    inside(f.t).State.Members[0].bytes[memberStatus] = Poisoned;
    inside(f.t).State.Members[3].bytes[memberStatus] = Paralyzed;
    EXPECT_EQ(inside(f.t).free(0, c.mask), c.want) << c.draw;
  }
  choosing none({2}, {10}, {foe("A", 5, 5)});
  inside(none.t).battling.fight->enemies[0].status = asleep;
  EXPECT_EQ(inside(none.t).free(4, asleep), -1);
  EXPECT_EQ(none.draws.used(), 1u);
}

// Confusion and the turncoat flag each turn a fighter against its own side, and having both
// cancels out. The result is the first slot of the side to be attacked, so an ordinary enemy gets
// 0 and a confused one 4.
TEST(Opponents, ConfusionAndTurncoatsChangeSides) {
  choosing k({}, {10}, {foe("A", 5, 5), foe("B", 5, 5), foe("C", 5, 5), foe("D", 5, 5)});
  auto& e = inside(k.t).battling.fight->enemies;
  e[1].flags = turncoat;
  e[2].status = confused;
  e[3].flags = turncoat;
  e[3].status = confused;
  EXPECT_EQ(inside(k.t).opponents(0), 4);
  EXPECT_EQ(inside(k.t).opponents(4), 0);
  EXPECT_EQ(inside(k.t).opponents(5), 4);
  EXPECT_EQ(inside(k.t).opponents(6), 4);
  EXPECT_EQ(inside(k.t).opponents(7), 0) << "a confused turncoat attacks the party";
  inside(k.t).State.Members[0].bytes[memberStatus] = confused;
  EXPECT_EQ(inside(k.t).opponents(0), 0);
}

struct enemyChoiceCase {
  const char* name;
  std::vector<int> bits;
  std::vector<int> draws;
  std::vector<enemy> enemies;
  std::uint8_t flags;
  int action, target;
  std::size_t used;
};

// The first draw, modulo the number of set bits, picks where the walk starts: bits 3 and 7 with
// draw 3 give the second, bit 7, idling. Bits from 8 upwards are spells, numbered from 0, so bit
// 31 is spell 23. An attack can be refused: 2999 accepts it, 3000 moves on to the next set bit,
// here the explosion.
TEST(EnemyChoice, WalksTheActionBits) {
  enemyChoiceCase cases[] = {
      {"no bits: attack with no walk draw", {}, {0, 0}, {}, 0, attackAction, 0, 1},
      {"bit 1 alone guards", {1}, {7, 0}, {}, 0, guardAction, -7, 1},
      {"bit 0 alone attacks", {0}, {5, 3000, 3000, 3000, 3000, 3000, 3000, 0, 0}, {}, 0, attackAction, 0, 8},
      {"bits 0 and 5, 2 then 3000: explode at the party", {0, 5}, {2, 3000, 0}, {}, 0, explodeAction, 0, 2},
      {"bits 0 and 5, 2 then 2999: attack", {0, 5}, {2, 2999, 0}, {}, 0, attackAction, 0, 3},
      {"bits 8 to 10, nobody hurt: ten refusals, then idle",
       {8, 9, 10},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {},
       0,
       idleAction,
       -7,
       11},
      {"bits 8 to 10, one hurt: spell 0 at it", {8, 9, 10}, {0, 0}, {foe("B", 49, 50)}, 0, 0, 5, 1},
      {"the walk lands on the third set bit", {3, 7, 11}, {2, 0}, {}, 0, 3, 4, 1},
      {"drawing round past the end", {3, 7}, {3, 0}, {}, 0, idleAction, -7, 1},
      {"a spell on a side", {31}, {0, 0}, {}, 0, 23, 0, 1},
      {"a turncoat's spell on a side", {31}, {0, 0}, {}, turncoat, 23, 4, 1},
      {"a supporter's cure", {22}, {0, 1, 0}, {foe("B", 5, 5)}, 0, 14, 5, 2},
      {"a supporter aims at itself", {22}, {0, 1, 0}, {foe("B", 5, 5)}, supportSelf, 14, 4, 2},
      {"an attacker at itself", {0}, {0, 2999, 0}, {}, attackSelf, attackAction, 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<enemy> enemies{foe("SLIME", 10, 10)};
    enemies.insert(enemies.end(), c.enemies.begin(), c.enemies.end());
    choosing k(c.draws, {10}, enemies);
    enemy& self = inside(k.t).battling.fight->enemies[0];
    for (int b : c.bits) setBit(self.actions, b);
    self.flags = c.flags;
    // A value no slot can have, so that the cases expecting -7 show that guarding and idling leave
    // the target untouched.
    inside(k.t).battling.fight->target = -7;
    inside(k.t).chooseAction(4);
    EXPECT_EQ(inside(k.t).battling.fight->action, c.action);
    EXPECT_EQ(inside(k.t).battling.fight->target, c.target);
    EXPECT_EQ(k.draws.used(), c.used);
  }
}

TEST(MemberChoice, EnteredCommandsAndAutomaticBattle) {
  // Spells 7, 11, 0 to 4, 20 to 30 of cost 10; the member is level 1 and knows all but those
  // marked unknown.
  auto prepare = [](choosing& k, int mp) {
    // Byte 17 of a spell's entry is its cost, as the change from 10 to 11 below shows, and the
    // word at 18 is set to the spell's own number. A member spends at most a quarter of its MP on
    // a spell: 40 / 4 = 10 allows a cost of 10 and not 11.
    for (int n = 0; n < magicCount; ++n) {
      inside(k.t).partyRules.tables.magic[static_cast<std::size_t>(n)][17] = 10;
      base::PutU16(inside(k.t).partyRules.tables.magic[static_cast<std::size_t>(n)], 18,
                   static_cast<std::uint16_t>(n));
    }
    inside(k.t).State.Members[0].setWord(memberMP, mp);
    inside(k.t).battling.fight->stats[0].attack = 40;
  };
  {
    choosing k({}, {10}, {foe("A", 5, 5)});
    prepare(k, 40);
    EXPECT_TRUE(inside(k.t).canCast(0, 3));
    inside(k.t).partyRules.tables.magic[3][17] = 11;
    EXPECT_FALSE(inside(k.t).canCast(0, 3)) << "three quarters of the MP are kept";
    inside(k.t).partyRules.tables.magic[3][17] = 10;
    // The byte for each spell is the level at which it is learnt; 2 is too high for a member of
    // level 1.
    inside(k.t).State.Members[0].bytes[memberSpells + 3] = 2;
    EXPECT_FALSE(inside(k.t).canCast(0, 3)) << "not learnt at level 1";
    EXPECT_FALSE(inside(k.t).canCast(1, 3)) << "an empty slot";
  }
  struct {
    const char* name;
    std::function<void(choosing&)> setUp;
    std::vector<int> draws;
    int action, target;
  } cases[] = {
      {"an entered command",
       [](choosing& k) {
         inside(k.t).battling.fight->commands[0] = 3;
         inside(k.t).battling.fight->targets[0] = 0;
       },
       {},
       3,
       0},
      {"an attack on a fallen enemy is aimed anew",
       [](choosing& k) {
         inside(k.t).battling.fight->commands[0] = attackAction;
         // Slot 5 is the fallen enemy. The new search starts at 4 + 1 = 5 with the draw of 1,
         // finds it down and goes on to 6, so a command entered earlier in the round isn't wasted.
         inside(k.t).battling.fight->targets[0] = 5;
       },
       {1},
       attackAction,
       6},
      {"a sealed member attacks",
       [](choosing& k) { inside(k.t).State.Members[0].bytes[memberStatus] = sealed; },
       {0},
       attackAction,
       4},
      {"a paralysed ally is cured",
       [](choosing& k) { inside(k.t).State.Members[1].bytes[memberStatus] = Paralyzed; },
       {},
       7,
       1},
      {"a confused ally is cured",
       [](choosing& k) { inside(k.t).State.Members[1].bytes[memberStatus] = confused; },
       {},
       11,
       1},
      {"the strongest heal for an ally at half HP",
       [](choosing& k) { inside(k.t).State.Members[1].setWord(memberHP, 50); },
       {},
       4,
       1},
      {"no heal without the MP",
       [](choosing& k) {
         inside(k.t).State.Members[1].setWord(memberHP, 50);
         // A quarter of 39 is 9 in whole numbers, just short of the cost of 10, so the member
         // attacks instead of healing.
         inside(k.t).State.Members[0].setWord(memberMP, 39);
       },
       {0},
       attackAction,
       4},
      {"the last strong enough attack spell the enemy takes",
       [](choosing& k) {
         auto& r = inside(k.t).battling.fight->enemies[0].resists;
         // The bits count from the top of each byte, and byte 2 begins with spell 16. Bits 4 and 5
         // of it, 0x08 and 0x04, are therefore 20 and 21; in byte 3, 0x80 is 24 and 0x01 is 31.
         r[2] = 0x0C;  // spells 20 and 21
         r[3] = 0x81;  // 24 and 31
         inside(k.t).battling.fight->enemies[0].defence = 40;
       },
       {0},
       24,
       4},
      {"spells below the threshold are not used",
       [](choosing& k) {
         inside(k.t).battling.fight->enemies[0].resists = {0xFF, 0xFF, 0xFF, 0xFF};
         inside(k.t).battling.fight->stats[0].attack = 100;
       },
       {0},
       attackAction,
       4},
      {"not on a hidden enemy",
       [](choosing& k) {
         inside(k.t).battling.fight->enemies[0].resists = {0xFF, 0xFF, 0xFF, 0xFF};
         inside(k.t).battling.fight->stats[0].attack = 0;
         inside(k.t).battling.fight->hidden[4] = inside(k.t).battling.fight->hidden[6] = true;
       },
       {0},
       attackAction,
       4},
      {"a confused member attacks the party",
       [](choosing& k) {
         inside(k.t).State.Members[0].bytes[memberStatus] = confused;
         // The entered command must be ignored while the member is confused, so one is set that
         // would be visible as action 3.
         inside(k.t).battling.fight->commands[0] = 3;
       },
       {10},
       attackAction,
       1},
      {"a confused member casts 7 on a paralysed enemy",
       [](choosing& k) {
         inside(k.t).State.Members[0].bytes[memberStatus] = confused;
         inside(k.t).battling.fight->enemies[1].status = Paralyzed;  // down: not this one
         inside(k.t).battling.fight->enemies[2].status = Paralyzed;
       },
       {},
       7,
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    choosing k(c.draws, {100, 100}, {foe("A", 5, 5), foe("B", 0, 5), foe("C", 5, 5)});
    prepare(k, 40);
    c.setUp(k);
    inside(k.t).chooseAction(0);
    EXPECT_EQ(inside(k.t).battling.fight->action, c.action);
    EXPECT_EQ(inside(k.t).battling.fight->target, c.target);
  }
}

// The return value is the damage, made negative when the blow fells its target: HP 4 and a blow of
// 4 give -4. A critical hit adds half, rounded down, so 3 becomes 4 and 1 stays 1. A member dodges
// when the draw is below 10 x luck; 3277 gives 32770, above the highest draw of 32767. The
// critical roll is still drawn after a dodge, and a clumsy enemy misses on 15999.
TEST(Strike, PowerDefenceGuardDodgeCriticalAndClumsiness) {
  struct {
    const char* name;
    int attacker;  // 0 the party's, 4 an enemy
    int attack;
    std::uint8_t flags;
    int target;  // 1 a member, 5 an enemy
    int defence, luck;
    bool guarding;
    int hp;
    std::vector<int> draws;
    int want;
    int hpAfter;
    bool critical;
  } cases[] = {
      {"vary, halved, critical", 0, 30, 0, 5, 21, 0, true, 50, {7, 20000, 4999}, 13, 37, true},
      {"below 0: 1 on 15000", 0, 0, 0, 5, 2, 0, false, 50, {15000, 5000}, 1, 49, false},
      {"below 0: nothing on 15001", 0, 0, 0, 5, 2, 0, false, 50, {15001, 5000}, 0, 50, false},
      {"a critical on 3", 0, 3, 0, 5, 0, 0, false, 50, {0}, 4, 46, true},
      {"a critical on 1", 0, 1, 0, 5, 0, 0, false, 50, {0}, 1, 49, true},
      {"a critical on nothing still shows", 0, 0, 0, 5, 2, 0, false, 50, {15001, 0}, 0, 50, true},
      {"luck 3277 dodges every draw", 4, 3, 0, 1, 0, 3277, false, 20, {32767, 2000}, 0, 20, false},
      {"a member's dodge below 10 x luck", 4, 3, 0, 1, 0, 1, false, 20, {9, 2000}, 0, 20, false},
      {"a clumsy enemy's 15999", 4, 3, clumsy, 1, 0, 0, false, 20, {0, 2000, 15999}, 0, 20, false},
      {"a fierce enemy's critical", 4, 3, fierce, 1, 0, 0, false, 20, {0, 19999}, 4, 16, true},
      {"a plain enemy's 2000 is no critical", 4, 3, 0, 1, 0, 0, false, 20, {0, 2000}, 3, 17, false},
      {"a blow that fells", 0, 4, 0, 5, 0, 0, false, 4, {16000, 16000, 5000}, -4, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    choosing k(c.draws, {10, 10}, {foe("A", 10, 10), foe("B", 10, 50)});
    fight& f = *inside(k.t).battling.fight;
    if (c.attacker == 0) {
      f.stats[0].attack = c.attack;
    } else {
      f.enemies[0].attack = c.attack;
      f.enemies[0].flags = c.flags;
    }
    if (c.target == 5) {
      f.enemies[1].defence = c.defence;
      f.enemies[1].hp = c.hp;
      f.guarding[5] = c.guarding;
    } else {
      f.stats[1].defence = c.defence;
      f.stats[1].luck = c.luck;
      inside(k.t).State.Members[1].setWord(memberHP, c.hp);
      inside(k.t).State.Members[1].setWord(memberMaxHP, 999);
    }
    f.target = c.target;
    EXPECT_EQ(inside(k.t).strike(c.attacker), c.want);
    EXPECT_EQ(c.target == 5 ? f.enemies[1].hp : inside(k.t).State.Members[1].HP(), c.hpAfter);
    bool critical = false;
    for (const Text& text : k.t.VisibleText())
      critical |= text.Value == "会心の一撃！" || text.Value == "痛恨の一撃！";
    EXPECT_EQ(critical, c.critical);
    // Every scripted draw has to be used, so these lists also fix the order of the rolls:
    // variation first if the blow is large enough for it, then dodging for a member, then the
    // critical roll, then clumsiness.
    EXPECT_EQ(k.draws.used(), c.draws.size());
  }
}

TEST(DamageReport, BlinksAndVanishesAtTheirPace) {
  testkit::ScriptedRand draws({});
  played p = start(
      fieldWork(), draws, [](logicTask& t) { fighting(t, {10}, {foe("SLIME", 10, 10)}); },
      [](logicTask& t) {
        inside(t).battling.fight->target = 4;
        inside(t).damageReport(3);
      });
  std::vector<int> shown;
  while (p.step("-")) shown.push_back(inside(p.t()).battling.fight->shown[0]);
  // After the first three updates the picture changes between two states every third update and
  // ends in the one it began blinking with, 18 updates in total.
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 2, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2}));
  EXPECT_TRUE(p.shown("SLIMEは3 p.のダメージ！")) << p.texts;
  EXPECT_EQ(p.sounds, (std::vector<Sound>{{EffectSound, 22}}));

  // With S held the fallen enemy's picture vanishes without any animation, so the play ends before
  // a single state is recorded. Without it the same end takes 20 updates. The message appears in
  // both cases.
  for (const char* keys : {"-", "S"}) {
    SCOPED_TRACE(keys);
    testkit::ScriptedRand none({});
    played down = start(
        fieldWork(), none, [](logicTask& t) { fighting(t, {10}, {foe("SLIME", 0, 10)}); },
        [](logicTask& t) { inside(t).knockedOut(4); });
    std::vector<int> states;
    while (down.step(keys)) states.push_back(inside(down.t()).battling.fight->shown[0]);
    EXPECT_TRUE(down.shown("SLIMEを倒した！")) << down.texts;
    EXPECT_EQ(inside(down.t()).battling.fight->shown[0], pictureGone);
    if (std::string_view(keys) == "S") {
      EXPECT_TRUE(states.empty()) << "gone at once";
    } else {
      EXPECT_EQ(states.size(), 20u);
      EXPECT_EQ(inside(down.t()).debt, 640);
    }
  }
  testkit::ScriptedRand none({});
  played member = start(
      fieldWork(), none, [](logicTask& t) { fighting(t, {0}, {foe("SLIME", 5, 10)}); },
      [](logicTask& t) { inside(t).knockedOut(0); });
  member.run();
  EXPECT_TRUE(member.shown("M0は気絶してしまった‥‥")) << member.texts;
}

// Runs one enemy action with its target already chosen. The shared scene has a member of 30 HP and
// three enemies of 50, the third of them hidden; a case then changes what it needs.
TEST(StrikeAction, ChargeExplodeDrainAndLeave) {
  struct {
    const char* name;
    int action;
    std::function<void(logicTask&)> setUp;
    std::vector<int> draws;
    std::vector<std::string> shown;
    std::function<void(logicTask&)> check;
  } cases[] = {
      {"a charge is struck back",
       chargeAction,
       [](logicTask& t) {
         inside(t).battling.fight->enemies[0].attack = 10;
         inside(t).battling.fight->stats[0].attack = 10;
         inside(t).battling.fight->order = {4, 0, 0, -1, -1, -1, -1, -1, -1};
       },
       // Charger: vary 10 (2 draws), luck, critical, clumsy; counter: vary 10, critical.
       {0, 0, 16000, 16000, 0, 0, 16000},
       {"が突撃してきた！", "M0は10 p.のダメージ！", "M0の反撃！", "SLIMEは5 p.のダメージ！"},
       [](logicTask& t) {
         EXPECT_EQ(inside(t).State.Members[0].HP(), 20);
         EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 45) << "guarding halves the counter";
         // The counter uses up the member's turns: both entries for slot 0 become -1, so it
         // doesn't act again in this round. In the next case the member falls, strikes nothing
         // back and its entry stays in the order.
         EXPECT_EQ(inside(t).battling.fight->order, (std::array{4, -1, -1, -1, -1, -1, -1, -1, -1}));
         EXPECT_EQ(inside(t).battling.fight->target, 4);
       }},
      {"a charge that fells gets no counter",
       chargeAction,
       [](logicTask& t) {
         inside(t).battling.fight->enemies[0].attack = 40;
         inside(t).battling.fight->order = {4, 0, -1, -1, -1, -1, -1, -1, -1};
       },
       {0, 0, 16000, 16000},
       {"M0は気絶してしまった‥‥"},
       [](logicTask& t) {
         EXPECT_EQ(inside(t).State.Members[0].HP(), 0);
         EXPECT_EQ(inside(t).battling.fight->order[1], 0);
         EXPECT_FALSE(inside(t).battling.fight->guarding[4]);
       }},
      {"an explosion hits each standing member, hidden ones passed over",
       explodeAction,
       [](logicTask& t) {
         inside(t).battling.fight->target = 4;
         inside(t).battling.fight->enemies[0].maxHP = 40;
       },
       {},
       {"が自爆した！", "BATは10 p.のダメージ！", "IMPは隠れている‥‥"},
       [](logicTask& t) {
         EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 0);
         // The exploding enemy loses its HP but keeps its maximum, so it still counts as one that
         // took part and will pay at victory. An enemy that leaves has the maximum set to 0 and
         // pays nothing.
         EXPECT_EQ(inside(t).battling.fight->enemies[0].maxHP, 40);
         EXPECT_EQ(inside(t).battling.fight->enemies[1].hp, 40);
         EXPECT_EQ(inside(t).battling.fight->enemies[2].hp, 50);
         EXPECT_EQ(inside(t).battling.fight->target, 4);
       }},
      {"a drain beyond the MP takes nothing",
       drainAction,
       [](logicTask& t) { inside(t).State.Members[0].setWord(memberMP, 5); },
       {0, 16000},  // vary(10): 10 - 0
       {"M0はＭＰを10 p.奪われた！"},
       [](logicTask& t) { EXPECT_EQ(inside(t).State.Members[0].MP(), 5); }},
      {"leaving takes the enemy out",
       leaveAction,
       nullptr,
       {},
       {"は逃げ出した！"},
       [](logicTask& t) {
         EXPECT_EQ(inside(t).battling.fight->enemies[0].maxHP, 0);
         EXPECT_EQ(inside(t).battling.fight->shown[0], pictureGone);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScriptedRand draws(c.draws);
    int action = c.action;
    auto setUp = c.setUp;
    played p = start(
        fieldWork(), draws,
        [action, setUp](logicTask& t) {
          fighting(t, {30}, {foe("SLIME", 50, 50), foe("BAT", 50, 50), foe("IMP", 50, 50)});
          inside(t).battling.fight->hidden[6] = true;
          inside(t).battling.fight->shown.fill(pictureShown);
          inside(t).battling.fight->action = action;
          inside(t).battling.fight->target = 0;
          if (setUp) setUp(t);
        },
        [](logicTask& t) { inside(t).strikeAction(4); });
    p.run();
    for (const auto& text : c.shown) EXPECT_TRUE(p.shown(text)) << text << " in " << p.texts;
    // The lists match the use exactly here, with no spare value at the end, so a counter that was
    // wrongly skipped or added would show in the count.
    EXPECT_EQ(draws.used(), c.draws.size());
    if (c.check) c.check(p.t());
  }
}

}  // namespace
}  // namespace classic

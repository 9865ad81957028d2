/*
 * Checks turn-based battles by replacing the random draws with written ones and comparing the
 * turns, hit points and saved bytes that come out. A battle starts from the records in a
 * BattleWork, BeginRound or BeginPursuit fills the action queue, and NextTurn works through it
 * until its second value is false at the end of the round. A ScriptedDraws in scope holds the
 * draws for the calls that follow, as pairs of range and result, so the number and order of draws
 * are tested too. Through inside() the tests read the queue or call settle, react and checkResult
 * directly. FinishBattle carries the outcome into the play's saved image.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/battle_fixture.h"
#include "internal/kelmo/battle_probe.h"
#include "internal/kelmo/inventory.h"
#include "internal/kelmo/scenario_probe.h"

namespace kelmo {
namespace {

using testkit::KelmoEnemy;
using testkit::KelmoItem;
using testkit::KelmoSpell;

// Two members against a goblin that strikes twice: the whole of three rounds, draw by draw.
BattleWork goblinWork() {
  BattleWork w;
  w.save.place.party = {0, 1};
  auto& a = w.save.members[0];
  a.level = 1;
  a.hp = a.maxHP = 40;
  a.base = a.stats = {20, 12, 4, 10};
  // The first slot holds item 1, the sword defined below; 255 leaves a slot empty.
  a.equip = {1, 255, 255, 255, 255};
  auto& b = w.save.members[1];
  b.level = 3;
  b.xp = 20;
  b.hp = b.maxHP = 30;
  b.base = b.stats = {15, 8, 0, 3};
  // Poison takes HP from B when a round ends undecided, and it is still in B's record after the
  // battle, so the HP figures in AWholeBattle include it.
  b.conditions[poison] = 1;
  for (auto& d : w.player.members) d.breakLevel = 99;
  w.player.members[0].name = "A";
  w.player.members[0].base = {40, 0, 20, 12, 4, 10};
  w.player.members[1].name = "B";
  w.player.members[1].base = {30, 0, 15, 8, 0, 3};
  w.items.items[1] = KelmoItem{.name = "剣", .kind = 1, .hit = 90};
  w.items.items[3] = KelmoItem{.name = "薬草", .kind = 6, .hp = 20};
  // The chances are percentages that a draw from 100 has to stay below: escape 40 fails on a draw
  // of 40, and drop chance 50 succeeds on 49.
  w.enemies.enemies[1] = KelmoEnemy{.name = "Goblin",
                                    .experience = 25,
                                    .money = 40,
                                    .hp = 30,
                                    .attack = 18,
                                    .defense = 10,
                                    .speed = 6,
                                    .escape = 40,
                                    .dropChance = 50,
                                    .drop = 3,
                                    .actions = {{4, 0}}};
  return w;
}

BattleMove attack(int target) { return BattleMove{.Target = target}; }
BattleMove guard() { return BattleMove{.Guard = true}; }

TEST(Rounds, AWholeBattle) {
  BattlePlay p = startBattle(goblinWork());
  ASSERT_TRUE(p.b) << p.err.Message();
  Battle& b = *p.b;
  Scenario& s = *p.s;
  {
    // An action's speed is the fighter's speed, plus a draw from 0 to that speed, plus 1: A gets
    // 10 + 2 + 1 = 13, B 3 + 0 + 1 = 4 and the goblin 6 + 3 + 1 = 10. The draws go party first,
    // then enemies, while the queue is sorted from fastest to slowest. The last draw belongs to
    // the goblin's single action.
    ScriptedDraws rolls(b, {{11, 2}, {4, 0}, {7, 3}, {1, 0}});
    b.BeginRound({attack(0), guard()});
  }
  ASSERT_EQ(inside(b).actions.size(), 3u);
  EXPECT_EQ((std::vector<std::int64_t>{inside(b).actions[0].speed, inside(b).actions[1].speed,
                                       inside(b).actions[2].speed}),
            (std::vector<std::int64_t>{13, 10, 4}));
  EXPECT_TRUE(inside(b).actions[0].player);
  EXPECT_FALSE(inside(b).actions[1].player);
  {
    // A blow draws for the hit, the critical, a bonus of 0 to 2 and the spread. Here 20 less half
    // of 10 is 15, the bonus adds 0, and the spread over a quarter (3) gives 3 / 2 - 2 = -1, hence
    // 14.
    ScriptedDraws rolls(b, {{100, 0}, {100, 99}, {3, 0}, {3, 2}});
    auto [turn, ok] = b.NextTurn();
    ASSERT_TRUE(ok);
    EXPECT_EQ(turn.Attacker, "A");
    EXPECT_EQ(turn.Target, "Goblin");
    EXPECT_EQ(turn.Damage, 14);
    EXPECT_EQ(b.Opponents[0].HP, 16);
  }
  {
    // The draws that settle action and target come first, then four for each of the two blows. The
    // first blow is 18 - 8 / 2 = 14, plus bonus 2, plus spread 4 / 2 - 0, which makes 18, and B's
    // guard halves it to 9. In the second blow the 94 still hits and the 4 makes it critical.
    ScriptedDraws rolls(b, {{2, 1},
                            {101, 50},
                            {2, 1},
                            {100, 40},
                            {100, 60},
                            {3, 2},
                            {4, 0},
                            {100, 94},
                            {100, 4},
                            {3, 0},
                            {8, 7}});
    auto [turn, ok] = b.NextTurn();
    ASSERT_TRUE(ok);
    EXPECT_EQ(turn.Attacker, "Goblin");
    EXPECT_TRUE(turn.Enemy);
    EXPECT_EQ(turn.Target, "B");
    // The turn's own Damage is that of the first blow alone, while Critical is set although just
    // the second blow was critical. The figures for both blows are in Impacts, where BeforeHP runs
    // on from 30 to 21.
    EXPECT_EQ(turn.Damage, 9);
    EXPECT_TRUE(turn.Critical);
    ASSERT_EQ(turn.Impacts.size(), 2u);
    EXPECT_EQ(turn.Impacts[0].BeforeHP, 30);
    EXPECT_EQ(turn.Impacts[1].BeforeHP, 21);
    EXPECT_EQ(turn.Impacts[1].Damage, 15);
    EXPECT_EQ(b.Party[1].HP, 6);
  }
  {
    ScriptedDraws rolls(b);
    auto [turn, ok] = b.NextTurn();
    ASSERT_TRUE(ok);
    EXPECT_EQ(turn.Attacker, "B");
    EXPECT_TRUE(turn.Guard);
    EXPECT_TRUE(turn.Impacts.empty());
  }
  {
    // The call that finds the queue empty also closes the round, and the poison draw is made
    // there. The range is B's 30 maximum HP; a 9 costs 1 HP, and the 29 after the pursuit costs 2.
    ScriptedDraws rolls(b, {{30, 9}});
    EXPECT_FALSE(b.NextTurn().second);
    EXPECT_EQ(b.Party[1].HP, 5);
    EXPECT_FALSE(inside(b).inRound);
  }
  {
    // A draw equal to the goblin's escape chance of 40 is a failure. The battle stays active,
    // which BeginPursuit needs, since it does nothing once a result is set.
    ScriptedDraws rolls(b, {{100, 40}});
    EXPECT_FALSE(b.TryEscape());
    EXPECT_EQ(b.Result, BattleActive);
  }
  {
    // In a pursuit the enemies alone act, so there is no speed draw for A or B and one action is
    // queued. B's guard from the round before no longer holds.
    ScriptedDraws rolls(b, {{7, 0}, {1, 0}});
    b.BeginPursuit();
    EXPECT_EQ(inside(b).actions.size(), 1u);
    EXPECT_FALSE(b.Party[1].guarding);
  }
  {
    // A 95 misses where a 94 hit, and a missed blow makes no further draws. The second blow is 18
    // - 12 / 2 = 12, plus bonus 1, plus spread 3 / 2 - 1 = 0, so 13, and A drops from 40 to 27.
    // Miss and Damage on the turn describe the first blow, even though the second one landed.
    ScriptedDraws rolls(b, {{2, 0}, {100, 99}, {2, 0}, {100, 95}, {100, 10}, {100, 10}, {3, 1}, {3, 1}});
    auto [turn, ok] = b.NextTurn();
    ASSERT_TRUE(ok);
    EXPECT_EQ(turn.Target, "A");
    EXPECT_TRUE(turn.Miss);
    EXPECT_EQ(turn.Damage, 0);
    ASSERT_EQ(turn.Impacts.size(), 2u);
    EXPECT_EQ(turn.Impacts[1].Damage, 13);
    EXPECT_EQ(b.Party[0].HP, 27);
  }
  {
    ScriptedDraws rolls(b, {{30, 29}});
    EXPECT_FALSE(b.NextTurn().second);
    EXPECT_EQ(b.Party[1].HP, 3);
  }
  {
    // The top draws give A 21, the goblin 13 and B 7, so A strikes first and the battle is decided
    // with two actions still queued.
    ScriptedDraws rolls(b, {{11, 10}, {4, 3}, {7, 6}, {1, 0}});
    b.BeginRound({attack(0), attack(0)});
  }
  {
    // The last draw is not part of the blow: it is the drop, made as soon as the goblin falls, and
    // 49 is below 50. The 43 damage exceeds the 16 HP left, and HP stops at 0.
    ScriptedDraws rolls(b, {{100, 0}, {100, 0}, {3, 2}, {9, 0}, {100, 49}});
    auto [turn, ok] = b.NextTurn();
    ASSERT_TRUE(ok);
    EXPECT_EQ(turn.Damage, 43);
    EXPECT_TRUE(turn.Critical);
    EXPECT_EQ(b.Opponents[0].HP, 0);
  }
  EXPECT_EQ(b.Result, BattleWon);
  EXPECT_EQ(b.Experience, 25u);
  EXPECT_EQ(b.Money, 40u);
  EXPECT_EQ(b.Drop, 3);
  EXPECT_EQ(b.DropName(), "薬草");
  {
    // With the battle won, B's queued attack is discarded, the round's end costs no poison HP, and
    // no escape can be tried. None of this takes a draw.
    ScriptedDraws rolls(b);
    EXPECT_FALSE(b.NextTurn().second);
    EXPECT_EQ(b.Party[1].HP, 3);  // no poison after the victory
    EXPECT_FALSE(b.TryEscape());
  }
  // Promotions works out levels from the experience won: A has 0 + 25 = 25 and reaches level 3, B
  // has 20 + 25 = 45 and reaches level 4. It is called twice and the saved image compared because
  // asking must not award anything; FinishBattle does that.
  const std::vector<BattlePromotion> promoted = {{"A", 3}, {"B", 4}};
  const base::Bytes image = inside(s).saved;
  EXPECT_EQ(b.Promotions(), promoted);
  EXPECT_EQ(b.Promotions(), promoted);
  EXPECT_EQ(inside(s).saved, image);

  // Until this call the winnings exist in the battle alone. It adds the money and the drop to the
  // play and writes experience, level, HP and lasting conditions into the member records.
  s.FinishBattle(b);
  EXPECT_EQ(s.Money, 40u);
  EXPECT_EQ(s.Inventory(), (std::vector<StockItem>{{3, 1}}));
  auto a = inside(s).memberRecord(0);
  EXPECT_EQ(base::U32(a, recordXP), 25u);
  EXPECT_EQ(a[recordLevel], 3);
  EXPECT_EQ(base::U16(a, recordHP), 27);
  auto rb = inside(s).memberRecord(1);
  EXPECT_EQ(base::U32(rb, recordXP), 45u);
  EXPECT_EQ(rb[recordLevel], 4);
  EXPECT_EQ(base::U16(rb, recordHP), 3);
  EXPECT_EQ(rb[recordPoison], 1);
  EXPECT_EQ(inside(s).saved[savedPoisonWalk], 1);
}

// A battle of the given party speeds against enemies made by the caller.
struct Arena {
  // The play and its battle are kept together because the battle works on the play's state, as its
  // item stock shows. A battle must have started before b() is used.
  BattlePlay p;
  Battle& b() { return *p.b; }
};

// Enemy i becomes record 10 + i and takes slot i of group 0, so a test can name the second enemy
// as form 11. The group has five slots, which limits the list to five enemies; 255 marks the
// unused ones. Members keep their default speed unless a test sets it, which is why so many speed
// draws have a range of 1.
Arena arena(std::vector<KelmoEnemy> enemies, int members = 1) {
  BattleWork w;
  w.save.place.party.clear();
  for (int m = 0; m < members; m++) {
    w.save.place.party.push_back(static_cast<std::uint8_t>(m));
    w.save.members[m].hp = w.save.members[m].maxHP = 100;
  }
  w.enemies.groups[0] = {255, 255, 255, 255, 255};
  for (size_t i = 0; i < enemies.size(); i++) {
    w.enemies.enemies[10 + static_cast<int>(i)] = enemies[i];
    w.enemies.groups[0][i] = static_cast<std::uint8_t>(10 + i);
  }
  Arena a{startBattle(w)};
  // EXPECT is used since the ASSERT macros return without a value and cannot stand in a function
  // that returns one.
  EXPECT_TRUE(a.p.b) << a.p.err.Message();
  return a;
}

TEST(Rounds, EqualSpeedsKeepTheOrderOfQueueing) {
  Arena a = arena(
      {KelmoEnemy{.name = "E1", .speed = 5, .actions = {{12, 0}}}, KelmoEnemy{.name = "E2", .speed = 5}}, 2);
  a.b().Party[0].Speed = 5;
  a.b().Party[1].Speed = 0;
  // One speed draw per fighter, not per action: E1 acts twice on a single draw. Party member 0, E1
  // and E2 all come to 5 + 2 + 1 = 8, so they stay in queueing order, party before enemies, while
  // member 1 comes to 1 and goes last. The empty move list still queues both members.
  ScriptedDraws rolls(a.b(), {{6, 2}, {1, 0}, {6, 2}, {6, 2}});
  a.b().BeginRound({});
  std::vector<std::pair<bool, int>> order;
  for (const battleAction& q : inside(a.b()).actions) order.emplace_back(q.player, q.index);
  EXPECT_EQ(order,
            (std::vector<std::pair<bool, int>>{{true, 0}, {false, 0}, {false, 0}, {false, 1}, {true, 1}}));
  EXPECT_EQ(inside(a.b()).actions[2].repeat, 1);
}

TEST(Rounds, NothingWhileARoundRunsOrOnceDecided) {
  Arena a = arena({KelmoEnemy{.name = "E"}});
  {
    ScriptedDraws rolls(a.b(), {{1, 0}, {1, 0}});
    a.b().BeginRound({});
  }
  // An empty script for calls that should be refused before they draw. The two queued actions have
  // to survive both attempts to start something new.
  ScriptedDraws none(a.b());
  a.b().BeginRound({});
  a.b().BeginPursuit();
  EXPECT_FALSE(a.b().TryEscape());
  EXPECT_EQ(inside(a.b()).actions.size(), 2u);
  // Once a result is set, the next NextTurn clears what is left in the queue instead of playing
  // it.
  a.b().Result = BattleEscaped;
  EXPECT_FALSE(a.b().NextTurn().second);
  EXPECT_TRUE(inside(a.b()).actions.empty());
}

TEST(Rounds, TransformationRequeuesTheNewForm) {
  // Hit before it acts: the three-turn enemy becomes a one-turn form and acts once.
  {
    Arena a = arena({KelmoEnemy{.name = "T", .hp = 60, .formAt = 10, .form = 11, .actions = {{13, 0}}},
                     KelmoEnemy{.name = "F", .hp = 30}});
    // F was passed to arena so that record 11 exists for T to turn into, but it should not fight.
    // Opponents, Enemies, fled and downTurns run parallel by enemy index, so the last entry has to
    // leave each of them.
    a.b().Opponents.pop_back();
    a.b().Enemies.pop_back();
    inside(a.b()).fled.pop_back();
    inside(a.b()).downTurns.pop_back();
    a.b().Party[0].Speed = 100;
    a.b().Party[0].Attack = 50;
    a.b().Party[0].HitChance = 95;
    {
      ScriptedDraws rolls(a.b(), {{101, 0}, {1, 0}});
      a.b().BeginRound({attack(0)});
    }
    EXPECT_EQ(inside(a.b()).actions.size(), 4u);
    {
      // The blow does exactly 50: no defence, bonus 0, and a spread of 12 / 2 - 6 = 0. That takes
      // T from 60 to its formAt of 10, which is enough to change form, and F comes in with its own
      // 30 HP.
      ScriptedDraws rolls(a.b(), {{100, 0}, {100, 50}, {3, 0}, {12, 6}});
      auto [turn, ok] = a.b().NextTurn();
      ASSERT_EQ(turn.Impacts.size(), 1u);
      EXPECT_EQ(turn.Impacts[0].Former, "T");
    }
    EXPECT_EQ(a.b().Enemies[0].Name, "F");
    EXPECT_EQ(a.b().Opponents[0].HP, 30);
    // Of the four actions queued, the member's has been played and T's three were replaced by a
    // single one for F.
    EXPECT_EQ(inside(a.b()).actions.size(), 1u);
    {
      ScriptedDraws rolls(a.b(), {{1, 0}, {100, 99}});
      auto [turn, ok] = a.b().NextTurn();
      ASSERT_TRUE(ok);
      EXPECT_EQ(turn.Attacker, "F");
      EXPECT_TRUE(turn.Miss);
    }
    ScriptedDraws none(a.b());
    EXPECT_FALSE(a.b().NextTurn().second);
  }
  // Transformed while acting (a confused blow at itself): the rest of its actions are lost.
  {
    Arena a = arena(
        {KelmoEnemy{.name = "T", .hp = 60, .attack = 50, .formAt = 10, .form = 11, .actions = {{13, 0}}},
         KelmoEnemy{.name = "F", .hp = 30}});
    a.b().Opponents.pop_back();
    a.b().Enemies.pop_back();
    inside(a.b()).fled.pop_back();
    inside(a.b()).downTurns.pop_back();
    a.b().Opponents[0].conditions[confusion] = 1;
    {
      // T's three actions cost one speed draw. Both speeds are 0, so the member's guard comes
      // first and T acts after it.
      ScriptedDraws rolls(a.b(), {{1, 0}, {1, 0}});
      a.b().BeginRound({guard()});
    }
    {
      ScriptedDraws rolls(a.b());
      EXPECT_TRUE(a.b().NextTurn().first.Guard);
    }
    {
      // A 0 in the first draw leaves T confused, the 1 turns it on its own side, and it is the
      // sole candidate there. Its blow of 50 then brings it to 10 and changes its form.
      ScriptedDraws rolls(a.b(), {{9, 0}, {4, 1}, {1, 0}, {100, 0}, {100, 50}, {3, 0}, {12, 6}});
      auto [turn, ok] = a.b().NextTurn();
      ASSERT_TRUE(ok);
      ASSERT_EQ(turn.Impacts.size(), 1u);
      EXPECT_TRUE(turn.Impacts[0].Enemy);
      EXPECT_EQ(turn.Impacts[0].Former, "T");
    }
    // Unlike the form change by a member's blow, no action is queued for the new form, so the
    // round ends here.
    EXPECT_TRUE(inside(a.b()).actions.empty());
    ScriptedDraws none(a.b());
    EXPECT_FALSE(a.b().NextTurn().second);
  }
}

TEST(Rounds, AReviverComesBackInItsSecondTurnDown) {
  Arena a =
      arena({KelmoEnemy{.name = "R", .hp = 10, .actions = {{8, 0}}}, KelmoEnemy{.name = "P", .hp = 10}});
  Battle& b = a.b();
  // P has to stay alive, or the battle would be won when R falls; paralysed, it adds nothing but
  // skipped turns.
  b.Opponents[1].conditions[paralysis] = 1;
  b.Party[0].Speed = 10;
  b.Party[0].Attack = 50;
  b.Party[0].HitChance = 95;
  {
    ScriptedDraws rolls(b, {{11, 0}, {1, 0}, {1, 0}});
    b.BeginRound({attack(0)});
  }
  {
    ScriptedDraws rolls(b, {{100, 0}, {100, 50}, {3, 0}, {12, 6}});
    EXPECT_TRUE(b.NextTurn().second);
    EXPECT_EQ(b.Opponents[0].HP, 0);
  }
  for (int round = 2; round <= 3; round++) {
    SCOPED_TRACE(round);
    if (round == 2) {
      ScriptedDraws rolls(b);
      // R's action of round 1 was queued before it fell: dropped; P is paralysed.
      EXPECT_EQ(b.NextTurn().first.Skipped, paralysis);
      EXPECT_FALSE(b.NextTurn().second);
    }
    {
      ScriptedDraws rolls(b, {{11, 0}, {1, 0}, {1, 0}});
      b.BeginRound({guard()});
    }
    // A fallen reviver still gets a place in the queue, marked as down. That is how the rounds it
    // spends on the ground are counted.
    EXPECT_TRUE(inside(b).actions[1].down);
    ScriptedDraws rolls(b);
    EXPECT_TRUE(b.NextTurn().first.Guard);
    auto [turn, ok] = b.NextTurn();
    ASSERT_TRUE(ok);
    // In round 2 R's first turn down passes without a report, so the same call already returns P's
    // skipped turn. In round 3 R's second turn down is reported as a revival with its full 10 HP,
    // and P follows in the next call.
    if (round == 2) {
      EXPECT_EQ(turn.Skipped, paralysis);
      EXPECT_EQ(b.Opponents[0].HP, 0);
    } else {
      EXPECT_TRUE(turn.Revived);
      EXPECT_EQ(turn.Attacker, "R");
      EXPECT_TRUE(turn.Enemy);
      EXPECT_EQ(turn.Skipped, -1);
      EXPECT_EQ(b.Opponents[0].HP, 10);
      EXPECT_EQ(b.NextTurn().first.Skipped, paralysis);
    }
    EXPECT_FALSE(b.NextTurn().second);
  }
}

TEST(Settle, SleepersWakeByDamage) {
  Arena a = arena({KelmoEnemy{.name = "E"}}, 2);
  Battle& b = a.b();
  b.Party[0].conditions[sleep] = 1;
  b.Party[1].conditions[sleep] = 1;
  BattleTurn turn;
  BattleImpact hit;
  hit.Index = 0;
  hit.Damage = 5;
  BattleImpact lulled = hit;
  lulled.Index = 1;
  lulled.Afflicted = 1 << sleep;
  BattleImpact miss = hit;
  miss.Damage = 0;
  // Three impacts but one draw: the plain hit on a sleeper draws and wakes it. A blow that itself
  // brought sleep must not wake its victim at once, so member 1 sleeps on with no draw, and an
  // impact without damage draws nothing either.
  turn.Impacts = {hit, lulled, miss};
  ScriptedDraws rolls(b, {{4, 1}});
  inside(b).settle(turn);
  EXPECT_TRUE(turn.Impacts[0].Woke);
  EXPECT_EQ(b.Party[0].conditions[sleep], 0);
  EXPECT_FALSE(turn.Impacts[1].Woke);
  EXPECT_EQ(b.Party[1].conditions[sleep], 1);
}

TEST(Reactions, AnswersGoToTheFront) {
  KelmoEnemy e{.name = "E", .hp = 100, .mp = 10, .actions = {{15, 7}, {14, 9}}};
  struct Case {
    const char* name;
    std::uint8_t cost;
    std::uint8_t target;
    bool answers;
  };
  // The enemy has 10 MP, so an answer that costs 20 is not queued.
  const Case cases[] = {
      {"answers at the caster", 0, 2, true},
      {"a self spell answers at itself", 0, 0, true},
      {"an unaffordable answer is passed over", 20, 2, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    BattleWork w;
    w.save.place.party = {0, 1};
    w.save.members[1].hp = 50;
    w.spells.spells[5] = KelmoSpell{.name = "Fire", .target = 2, .attributes = {0x80, 0x02, 0}, .base = 10};
    w.spells.spells[7] = KelmoSpell{
        .name = "Answer", .target = tc.target, .attributes = {0x80, 0, 0}, .base = 10, .cost = tc.cost};
    w.enemies.enemies[1] = e;
    auto p = startBattle(w);
    ASSERT_TRUE(p.b) << p.err.Message();
    Battle& b = *p.b;
    // Half of the enemy's 100 HP, so that the answer aimed at itself has something to heal: Fire
    // takes it from 50 to 40 and the answer brings it back to 50.
    b.Opponents[0].HP = 50;
    {
      ScriptedDraws rolls(b, {{1, 0}, {1, 0}, {1, 0}});
      b.BeginRound({BattleMove{.Target = 0, .Magic = (*inside(b).spells)[5]}, guard()});
    }
    {
      ScriptedDraws rolls(b, {{100, 0}});
      auto [turn, ok] = b.NextTurn();
      ASSERT_TRUE(ok);
      EXPECT_EQ(turn.Impacts[0].Damage, 10);
    }
    ASSERT_FALSE(inside(b).actions.empty());
    // Member 1's guard is still waiting, so an answer at the front shows that it was put before
    // the actions already queued.
    EXPECT_EQ(inside(b).actions.front().answer, tc.answers);
    if (!tc.answers) continue;
    ScriptedDraws rolls(b, {{100, 0}});
    auto [turn, ok] = b.NextTurn();
    ASSERT_TRUE(ok);
    EXPECT_EQ(turn.Attacker, "E");
    ASSERT_TRUE(turn.Magic);
    EXPECT_EQ(turn.Magic->Name, "Answer");
    ASSERT_EQ(turn.Impacts.size(), 1u);
    if (tc.target == 0) {
      EXPECT_TRUE(turn.Impacts[0].Enemy);
      EXPECT_EQ(b.Opponents[0].HP, 50);
    } else {
      EXPECT_FALSE(turn.Impacts[0].Enemy);
      EXPECT_EQ(turn.Impacts[0].Index, 0);
      EXPECT_EQ(turn.Impacts[0].Damage, 10);
    }
  }
}

TEST(Reactions, PhysicalBlowsAndWeaponElements) {
  BattleWork w;
  w.spells.spells[7] = KelmoSpell{.name = "Counter", .target = 2, .base = 1};
  w.enemies.enemies[1] = KelmoEnemy{.name = "E", .hp = 100, .actions = {{16, 7}}};
  auto p = startBattle(w);
  Battle& b = *p.b;
  BattleImpact blow;
  blow.Enemy = true;
  blow.Damage = 5;
  // Reaction kind 2 answers element 1; the blow's weapon has element 0 only.
  b.Party[0].element = 0x01;
  // No spell is passed, so the blow counts as physical and its element comes from the attacking
  // member, here index 0. The enemy must not answer until the element fits, the blow lands and it
  // is awake; the calls below fail one of these at a time.
  inside(b).react(0, std::nullopt, {blow});
  EXPECT_TRUE(inside(b).actions.empty());
  b.Party[0].element = 0x02;
  BattleImpact missed = blow;
  missed.Miss = true;
  missed.Damage = 0;
  inside(b).react(0, std::nullopt, {missed});
  EXPECT_TRUE(inside(b).actions.empty());
  b.Opponents[0].conditions[sleep] = 1;
  inside(b).react(0, std::nullopt, {blow});
  EXPECT_TRUE(inside(b).actions.empty());
  b.Opponents[0].conditions[sleep] = 0;
  // Two blows of one turn provoke a single answer.
  inside(b).react(0, std::nullopt, {blow, blow});
  ASSERT_EQ(inside(b).actions.size(), 1u);
  EXPECT_TRUE(inside(b).actions[0].answer);
  // A spell that does not aim at enemies provokes nothing.
  FieldSpell heal;
  heal.target = targetMember;
  heal.flags = {0, 0x01, 0};
  // Emptied first, since the answer queued above would hide whether the heal adds one.
  inside(b).actions.clear();
  inside(b).react(0, heal, {blow});
  EXPECT_TRUE(inside(b).actions.empty());
}

TEST(Rounds, ChargeHoldsForOneAction) {
  for (bool attacks : {true, false}) {
    SCOPED_TRACE(attacks);
    Arena a = arena({KelmoEnemy{.name = "E", .hp = 100, .attack = 40, .actions = {{0, 0}, {2, 0}}}});
    Battle& b = a.b();
    // Set by hand to the value that a charging turn leaves, as AnEnemyChargesAndFlees shows.
    b.Opponents[0].charge = 2;
    b.Party[0].HP = 500;
    b.Party[0].MaxHP = 500;
    {
      ScriptedDraws rolls(b, {{1, 0}, {1, 0}});
      b.BeginRound({guard()});
    }
    {
      ScriptedDraws rolls(b);
      b.NextTurn();
    }
    // The two scripts differ in the draw over the weights, 3000 + 1 = 3001: a 0 falls to the first
    // action, the attack, and 3000 is the first value past it, the guard. An attack uses up the
    // charge whole, while another action takes it down from 2 to 1.
    if (attacks) {
      // Weights 3000 + 0 and 1 + 0; the blow adds half the attack.
      ScriptedDraws rolls(b, {{2, 0}, {2, 0}, {3001, 0}, {1, 0}, {100, 0}, {100, 50}, {3, 0}, {15, 0}});
      auto [turn, ok] = b.NextTurn();
      EXPECT_EQ(turn.Damage, 33);  // (40 + 20) halved by the guard, spread 67 / 2
      EXPECT_EQ(b.Opponents[0].charge, 0);
    } else {
      ScriptedDraws rolls(b, {{2, 0}, {2, 0}, {3001, 3000}, {1, 0}});
      auto [turn, ok] = b.NextTurn();
      EXPECT_TRUE(turn.Guard);
      EXPECT_EQ(b.Opponents[0].charge, 1);
    }
  }
}

TEST(Rounds, AnEnemyChargesAndFlees) {
  Arena a = arena({KelmoEnemy{.name = "E", .hp = 100, .escape = 30, .actions = {{5, 0}, {3, 0}}},
                   KelmoEnemy{.name = "G", .hp = 100, .escape = 80}});
  Battle& b = a.b();
  // Paralysed, G takes skipped turns alone, and the scripts below need no action draws for it. It
  // also keeps the battle going after E has fled.
  b.Opponents[1].conditions[paralysis] = 1;
  {
    ScriptedDraws rolls(b, {{1, 0}, {1, 0}, {2, 0}, {1, 0}});
    b.BeginRound({guard()});
  }
  {
    ScriptedDraws rolls(b);
    b.NextTurn();
  }
  {
    ScriptedDraws rolls(b, {{2, 0}, {2, 0}, {150, 0}, {1, 0}});
    auto [turn, ok] = b.NextTurn();
    EXPECT_TRUE(turn.Charge);
    EXPECT_EQ(b.Opponents[0].charge, 2);
  }
  {
    ScriptedDraws rolls(b);
    b.NextTurn();
    EXPECT_FALSE(b.NextTurn().second);
  }
  // Fleeing: the enemy is gone, and the escape chance is the other one's.
  {
    // Three draws where the first round took four: the extra draw from 2, for E's two actions, is
    // not made while E is charged.
    ScriptedDraws rolls(b, {{1, 0}, {1, 0}, {1, 0}});
    b.BeginRound({guard()});
  }
  {
    ScriptedDraws rolls(b);
    b.NextTurn();
  }
  {
    // The draw from 51 is the highest possible and so falls to the second action, the flight. An
    // enemy that fled is marked in fled and has its HP set to 0, which takes it out of later
    // choices.
    ScriptedDraws rolls(b, {{2, 0}, {2, 0}, {51, 50}, {1, 0}});
    auto [turn, ok] = b.NextTurn();
    EXPECT_TRUE(turn.Fled);
    EXPECT_TRUE(inside(b).fled[0]);
    EXPECT_EQ(b.Opponents[0].HP, 0);
  }
  {
    ScriptedDraws rolls(b);
    b.NextTurn();
    EXPECT_FALSE(b.NextTurn().second);
  }
  // G's chance of 80 now counts, so 79 succeeds; under E's 30 it would have failed.
  ScriptedDraws rolls(b, {{100, 79}});
  EXPECT_TRUE(b.TryEscape());
  EXPECT_EQ(b.Result, BattleEscaped);
}

TEST(Rounds, ConfusedMembersTurnOnTheirOwn) {
  BattleWork w;
  w.save.place.party = {0, 1};
  w.save.members[1].hp = 50;
  w.save.members[0].spells[3] = 5;
  w.spells.spells[5] = KelmoSpell{.name = "Heal", .target = 0, .attributes = {0x80, 0, 0}, .base = 10};
  auto p = startBattle(w);
  Battle& b = *p.b;
  b.Party[0].conditions[confusion] = 1;
  b.Party[0].Attack = 30;
  b.Party[0].HitChance = 95;
  // HP below the maximum of 50, set so that the blow from its own side can be measured.
  b.Party[1].HP = 40;
  {
    ScriptedDraws rolls(b, {{1, 0}, {1, 0}, {1, 0}});
    b.BeginRound({attack(0), guard()});
  }
  {
    // Not sobered; no spell (3 below 5); turns on its own side; picks member 1.
    ScriptedDraws rolls(b, {{9, 0}, {8, 3}, {4, 2}, {2, 1}, {100, 0}, {100, 50}, {3, 0}, {7, 0}});
    auto [turn, ok] = b.NextTurn();
    ASSERT_TRUE(ok);
    ASSERT_EQ(turn.Impacts.size(), 1u);
    EXPECT_FALSE(turn.Impacts[0].Enemy);
    EXPECT_EQ(turn.Impacts[0].Index, 1);
    // Attack 30 with a spread of 7 / 2 - 0 gives 33, halved to 16, so 24 HP remain. Member 1's own
    // turn has not come up yet: a guard protects from BeginRound on.
    EXPECT_EQ(b.Party[1].HP, 40 - 33 / 2);  // member 1 guards
  }
  {
    // The heal goes to the enemy's side on a second draw other than 0.
    inside(b).actions.insert(inside(b).actions.begin(), battleAction{.player = true, .index = 0});
    ScriptedDraws rolls(b, {{9, 0}, {8, 5}, {1, 0}, {4, 0}, {4, 1}, {1, 0}, {100, 0}});
    auto [turn, ok] = b.NextTurn();
    ASSERT_TRUE(turn.Magic);
    ASSERT_EQ(turn.Impacts.size(), 1u);
    EXPECT_TRUE(turn.Impacts[0].Enemy);
    EXPECT_EQ(turn.Impacts[0].Healed, 10);
  }
  {
    inside(b).actions.insert(inside(b).actions.begin(), battleAction{.player = true, .index = 0});
    // A 3 ends the confusion where a 0 did not. It is the turn's one draw, so sobering up takes
    // the whole turn.
    ScriptedDraws rolls(b, {{9, 3}});
    auto [turn, ok] = b.NextTurn();
    EXPECT_TRUE(turn.Sobered);
    EXPECT_EQ(b.Party[0].conditions[confusion], 0);
  }
}

TEST(Items, InBattle) {
  BattleWork w;
  w.save.place.party = {0, 1};
  w.save.members[1].hp = 60;
  w.save.members[1].maxHP = 100;
  w.save.inventory = {{4, 2}, {5, 1}, {6, 1}, {8, 1}};
  w.items.items[4] = KelmoItem{.name = "毒消し", .kind = 6, .cure = 0x01};
  w.items.items[5] = KelmoItem{.name = "薬草", .kind = 6, .consumable = false, .hp = 30};
  w.items.items[6] = KelmoItem{.name = "杖", .kind = 8, .consumable = false, .spell = 9};
  w.items.items[7] = KelmoItem{.name = "霊薬", .kind = 7, .hp = 10};
  w.items.items[8] = KelmoItem{.name = "石", .kind = 0};
  w.spells.spells[9] = KelmoSpell{
      .name = "Bolt", .target = 2, .attributes = {0x80, 0, 0}, .base = 10, .cost = 50, .failure = 2};
  struct Case {
    const char* name;
    std::uint8_t item;
    int target;
    std::vector<std::pair<int, int>> draws;
    bool applied;
    int impacts;
    int quantityAfter;
    // HP of party member 1 afterwards, starting from 60 of 100.
    std::int64_t hp1;
  };
  const Case cases[] = {
      {"a cure on the healthy is spent and not applied", 4, 1, {}, false, 1, 1, 60},
      {"a heal at full HP applies", 5, 0, {}, true, 1, 1, 60},
      {"a heal", 5, 1, {}, true, 1, 1, 90},
      {"a spell item pays no MP", 6, 0, {{100, 0}}, true, 1, 1, 60},
      {"another kind does nothing", 8, 0, {}, false, 0, 1, 60},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto p = startBattle(w);
    ASSERT_TRUE(p.b) << p.err.Message();
    Battle& b = *p.b;
    {
      ScriptedDraws rolls(b, {{1, 0}, {1, 0}, {1, 0}});
      b.BeginRound({BattleMove{.Target = tc.target, .Item = tc.item, .UseItem = true}, guard()});
    }
    ScriptedDraws rolls(b, tc.draws);
    auto [turn, ok] = b.NextTurn();
    ASSERT_TRUE(ok);
    EXPECT_EQ(turn.Item, b.Item(tc.item).Name);
    EXPECT_EQ(turn.Applied, tc.applied);
    EXPECT_EQ(turn.Impacts.size(), static_cast<size_t>(tc.impacts));
    EXPECT_EQ(inside(*p.s).itemQuantity(tc.item), tc.quantityAfter);
    EXPECT_EQ(b.Party[1].HP, tc.hp1);
    if (tc.item == 6) {
      EXPECT_TRUE(turn.Quiet);
      // Bolt costs 50 MP and the member has none, so the 10 damage below shows that casting from
      // an item does not look at MP.
      EXPECT_EQ(b.Party[0].MP, 0);
      EXPECT_EQ(turn.Impacts[0].Damage, 10);
    }
  }
  // An item no longer held is dropped without a report; the next action comes in the same call.
  auto p = startBattle(w);
  Battle& b = *p.b;
  {
    // Item 7 has a record but is missing from the inventory.
    ScriptedDraws rolls(b, {{1, 0}, {1, 0}, {1, 0}});
    b.BeginRound({BattleMove{.Target = 0, .Item = 7, .UseItem = true}, guard()});
  }
  ScriptedDraws rolls(b);
  auto [turn, ok] = b.NextTurn();
  ASSERT_TRUE(ok);
  EXPECT_EQ(turn.Attacker, b.Party[1].Name);
  EXPECT_TRUE(turn.Guard);
  EXPECT_EQ(turn.Actor, 1);

  EXPECT_EQ(b.Items(), (std::vector<StockItem>{{4, 2}, {5, 1}, {6, 1}, {8, 1}}));
  struct Aim {
    std::uint8_t item;
    std::pair<bool, bool> want;
  };
  // These edits go to the battle's own records: item 8 becomes a spell item whose spell 10 aims at
  // a member.
  inside(b).ownSpells()[10].target = targetMember;
  std::vector<Item>& items = inside(b).ownItems();
  items[8].kind = 8;
  items[8].spell = 10;
  // The first flag means the item needs a member as its target, the second an enemy. A spell item
  // takes its aim from its spell, and ids without a usable item give neither.
  const Aim aims[] = {{4, {true, false}}, {6, {false, true}},  {7, {false, false}},
                      {8, {true, false}}, {1, {false, false}}, {255, {false, false}}};
  for (const Aim& aim : aims) EXPECT_EQ(b.ItemAim(aim.item), aim.want) << int(aim.item);
  // The stock is read from the play's saved image, and one byte short is enough for the list to
  // come back empty.
  inside(*p.s).saved.pop_back();
  EXPECT_TRUE(b.Items().empty());
}

// A battle reads the records of the files it started on, for as long as it runs: its play may take up other
// files meanwhile, and a battle started on files other than its play's reads those.
TEST(Items, TheBattlesOwnRecords) {
  BattleWork w;
  w.items.items[3] = KelmoItem{.name = "薬草", .kind = 6, .hp = 20};
  w.spells.spells[5] = KelmoSpell{.name = "Heal", .target = 0, .attributes = {0x80, 0, 0}, .base = 10};
  // Copied before the names change, so the two sets differ in the names alone.
  BattleWork other = w;
  other.items.items[3].name = "毒草";
  other.spells.spells[5].name = "Harm";
  // Reads one item name and one spell name, since both record lists have to stay with the battle.
  auto names = [](const Battle& b) { return std::pair{b.Item(3).Name, (*inside(b).spells)[5].Name}; };

  const std::pair<std::string, std::string> first("薬草", "Heal");

  BattlePlay p = startBattle(w);
  ASSERT_TRUE(p.b) << p.err.Message();
  p.s->SetAssets(other.View());
  EXPECT_EQ(names(*p.b), first);

  // The play now has the other records; the battle's files are the first ones again.
  const auto elsewhere = w.View();
  auto b = StartBattle(*elsewhere, *p.s, Encounter{0, 0, ""});
  ASSERT_TRUE(b.has_value()) << b.error().Message();
  EXPECT_EQ(names(**b), first);
}

TEST(Outcome, Rewards) {
  // Both amounts are the largest 32-bit value, so adding a second enemy's share would wrap round
  // if the sum were not capped.
  KelmoEnemy rich{.name = "R", .experience = 4294967295u, .money = 4294967295u, .dropChance = 100, .drop = 5};
  KelmoEnemy other = rich;
  other.drop = 6;
  {
    // Two sure drops: one draw, the first item; rewards saturate.
    Arena a = arena({rich, other});
    for (auto& f : a.b().Opponents) f.HP = 0;
    ScriptedDraws rolls(a.b(), {{100, 99}});
    inside(a.b()).checkResult();
    EXPECT_EQ(a.b().Result, BattleWon);
    EXPECT_EQ(a.b().Drop, 5);
    EXPECT_EQ(a.b().Experience, 4294967295u);
    EXPECT_EQ(a.b().Money, 4294967295u);
  }
  {
    // A fallen leader takes every enemy with it, and they all pay; the one that fled pays nothing.
    KelmoEnemy leader{.name = "L", .experience = 10, .money = 1, .actions = {{9, 0}}};
    KelmoEnemy minion{.name = "M", .experience = 100, .money = 2, .dropChance = 50, .drop = 7};
    // The minion in slot 0 is alive, the leader in slot 1 is about to fall and the minion in slot
    // 2 will have fled. Paid are 100 + 10 experience and 2 + 1 money, without the third enemy's
    // share. A draw of 50 fails against chance 50, and 0 fails against chance 0.
    Arena a = arena({minion, leader, minion});
    a.b().Opponents[1].HP = 0;
    inside(a.b()).fled[2] = true;
    // Every paying enemy draws while nothing has dropped, the leader (chance 0) too.
    ScriptedDraws rolls(a.b(), {{100, 50}, {100, 0}});
    inside(a.b()).checkResult();
    EXPECT_EQ(a.b().Result, BattleWon);
    EXPECT_EQ(a.b().Opponents[0].HP, 0);
    EXPECT_EQ(a.b().Experience, 110u);
    EXPECT_EQ(a.b().Money, 3u);
    EXPECT_EQ(a.b().Drop, noDrop);
    EXPECT_EQ(a.b().DropName(), "");
  }
  {
    Arena a = arena({KelmoEnemy{.name = "E"}}, 2);
    for (auto& f : a.b().Party) f.HP = 0;
    ScriptedDraws none(a.b());
    inside(a.b()).checkResult();
    EXPECT_EQ(a.b().Result, BattleLost);
    EXPECT_TRUE(a.b().Promotions().empty());
  }
}

TEST(Outcome, EscapeChance) {
  struct Case {
    std::vector<std::int64_t> hp;
    int draw;
    bool escaped;
  };
  // With both enemies standing the chance is 30, with a down it is b's 80, and with nobody left
  // even 99 succeeds. The pairs 29 and 30, and 79 and 80, sit on either side of the limit.
  const Case cases[] = {
      {{5, 5}, 29, true}, {{5, 5}, 30, false}, {{0, 5}, 79, true}, {{0, 5}, 80, false}, {{0, 0}, 99, true}};
  for (const Case& tc : cases) {
    Arena a = arena({KelmoEnemy{.name = "a", .escape = 30}, KelmoEnemy{.name = "b", .escape = 80}});
    for (size_t i = 0; i < tc.hp.size(); i++) a.b().Opponents[i].HP = tc.hp[i];
    ScriptedDraws rolls(a.b(), {{100, tc.draw}});
    EXPECT_EQ(a.b().TryEscape(), tc.escaped);
    EXPECT_EQ(a.b().Result, tc.escaped ? BattleEscaped : BattleActive);
  }
}

TEST(Outcome, FinishBattle) {
  {
    BattleWork w = goblinWork();
    w.save.place.money = 999950;
    auto p = startBattle(w);
    p.b->Result = BattleWon;
    p.b->Money = 100;
    p.b->Experience = 4294967295u;
    p.s->FinishBattle(*p.b);
    // The sum would be 1000050, so money stops at 999999. Experience stops at 9999999 and the
    // level at 99.
    EXPECT_EQ(p.s->Money, 999999u);
    EXPECT_EQ(base::U32(inside(*p.s).memberRecord(0), recordXP), 9999999u);
    EXPECT_EQ(base::U32(inside(*p.s).memberRecord(1), recordXP), 9999999u);
    EXPECT_EQ(inside(*p.s).memberRecord(1)[recordLevel], 99);
  }
  {
    // Escaping pays what was won so far (nothing) and writes the party back, battle conditions ended.
    BattleWork w = goblinWork();
    auto p = startBattle(w);
    p.b->Party[0].HP = 7;
    p.b->Party[0].conditions = {0, 1, 1, 1, 1, 1};
    p.b->Result = BattleEscaped;
    p.s->FinishBattle(*p.b);
    auto r = inside(*p.s).memberRecord(0);
    EXPECT_EQ(base::U16(r, recordHP), 7);
    // These six bytes are the conditions. Of the five that were set, the last is kept and the
    // other four are cleared.
    EXPECT_EQ(std::vector<int>(r.begin() + 2, r.begin() + 8), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(p.s->Money, 0u);
  }
  {
    // An ordinary defeat, and an undecided battle, change no byte.
    BattleWork w = goblinWork();
    auto p = startBattle(w);
    for (auto& f : p.b->Party) f.HP = 0;
    const base::Bytes before = inside(*p.s).saved;
    // Result is still active here although the whole party has 0 HP: FinishBattle goes by Result,
    // not by the fighters. The second call repeats the check with the defeat recorded.
    p.s->FinishBattle(*p.b);
    EXPECT_EQ(inside(*p.s).saved, before);
    p.b->Result = BattleLost;
    p.s->FinishBattle(*p.b);
    EXPECT_EQ(inside(*p.s).saved, before);
    EXPECT_EQ(p.s->Money, 0u);
  }
}

}  // namespace
}  // namespace kelmo

/*
 * Checks the battle rules against scripted draws. Each pair in a script holds the bound of one
 * draw and the value it yields, in the order the code asks for them, so changing the number or
 * order of draws means changing these tables. The table tests build bare fighters, apply a row's
 * setup, call one method and compare the result with what is left in the fighters. The action
 * tests start a whole battle from a BattleWork instead, because the weights depend on spells and
 * on the other fighters of the group.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/battle_fixture.h"
#include "internal/kelmo/battle_probe.h"

namespace kelmo {
namespace {

using Draws = std::vector<std::pair<int, int>>;

// Starts at full HP with a hit chance of 95 and a critical chance of 5, so in the strike tests a
// first draw of 99 misses and a second draw of 0 is critical.
Fighter fighter(std::int64_t hp, std::int64_t attack = 0, std::int64_t defense = 0) {
  Fighter f;
  f.Name = "f";
  f.HP = f.MaxHP = hp;
  f.Attack = attack;
  f.Defense = defense;
  f.HitChance = 95;
  f.criticalChance = 5;
  f.base = {attack, defense, 0, 0};
  return f;
}

TEST(BattleTarget, WeightedAndUniform) {
  std::vector<Fighter> three = {fighter(5), fighter(0), fighter(5), fighter(5)};
  // The living sit at 0, 2 and 3, so the bound is 4 * 3 + 2 = 14. Values 0 and 1 name the first
  // two, 2 to 5 give index 0, 6 to 9 index 2 and 10 to 13 index 3.
  const int want[14] = {0, 2, 0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 3, 3};
  for (int r = 0; r < 14; r++) {
    ScriptedDraws rolls({{14, r}});
    EXPECT_EQ(battleTarget(three, true, rolls), want[r]) << r;
  }
  {
    ScriptedDraws rolls({{3, 2}});
    EXPECT_EQ(battleTarget(three, false, rolls), 3);
  }
  // With only two living fighters the weighted call falls back to the uniform draw, so the bound
  // is 2.
  std::vector<Fighter> two = {fighter(0), fighter(5), fighter(5)};
  {
    ScriptedDraws rolls({{2, 1}});
    EXPECT_EQ(battleTarget(two, true, rolls), 2);
  }
  std::vector<Fighter> none = {fighter(0), fighter(0)};
  ScriptedDraws rolls;
  EXPECT_EQ(battleTarget(none, true, rolls), -1);
  EXPECT_EQ(battleTarget({}, false, rolls), -1);
}

TEST(ChooseEnemyAction, Weights) {
  BattleWork w;
  w.spells.spells[5] =
      testkit::KelmoSpell{.name = "キュア", .target = 1, .attributes = {0x20, 0, 0}, .cost = 1};
  w.enemies.enemies[1].actions = {{0, 0}, {2, 0}, {3, 0}};
  w.enemies.enemies[2] = testkit::KelmoEnemy{.name = "b", .mp = 5, .actions = {{1, 5}, {1, 6}}};
  // The entry 2 appears three times so that the spell cases below have three opponents to average
  // over.
  w.enemies.groups[0] = {1, 255, 255, 255, 255};
  w.enemies.groups[1] = {2, 2, 2, 255, 255};
  {
    auto p = startBattle(w);
    ASSERT_TRUE(p.b) << p.err.Message();
    // The weights are 100 + 0, 1 + 1 and 50 + 0, in all 152. The value 101 passes the 100 with 1
    // left, and 2 > 1 picks the second action.
    ScriptedDraws rolls(*p.b, {{2, 0}, {2, 1}, {2, 0}, {152, 101}});
    EXPECT_EQ(inside(*p.b).chooseEnemyAction(0), (enemyAction{2, 0}));
  }
  {
    // Charged, the attack weighs 3000 against 2 and 51.
    auto p = startBattle(w);
    p.b->Opponents[0].charge = 2;
    // The total is 3000 + 2 + 50 = 3052, and 2999 is the last value that still picks the attack.
    ScriptedDraws rolls(*p.b, {{2, 0}, {2, 1}, {2, 0}, {3052, 2999}});
    EXPECT_EQ(inside(*p.b).chooseEnemyAction(0), (enemyAction{0, 0}));
  }
  {
    // Below half HP fleeing weighs 100.
    auto p = startBattle(w);
    p.b->Opponents[0].HP = 10;
    // The weights 100, 1 and 101 make 202; 201 is the last value in that range and lands on the
    // third action.
    ScriptedDraws rolls(*p.b, {{2, 0}, {2, 0}, {2, 1}, {202, 201}});
    EXPECT_EQ(inside(*p.b).chooseEnemyAction(0), (enemyAction{3, 0}));
  }
  {
    // A group cure that nobody needs, with two of three allies fallen, weighs 1/3 = 0; spell 6 has no
    // name: weight 1 plus its draw.
    auto p = startBattle(w, 1);
    ASSERT_TRUE(p.b) << p.err.Message();
    p.b->Opponents[1].HP = p.b->Opponents[2].HP = 0;
    // The weight of 0 takes no draw, so the first pair belongs to spell 6 and makes it 1 + 1 = 2.
    // The second pair is the pick from that total of 2.
    ScriptedDraws rolls(*p.b, {{2, 1}, {2, 1}});
    EXPECT_EQ(inside(*p.b).chooseEnemyAction(0), (enemyAction{1, 6}));
  }
  {
    // Only weight-0 choices: the fallback attack, and no total is drawn.
    w.enemies.enemies[2].actions = {{1, 5}, {1, 5}};
    auto p = startBattle(w, 1);
    p.b->Opponents[1].HP = p.b->Opponents[2].HP = 0;
    ScriptedDraws rolls(*p.b);
    EXPECT_EQ(inside(*p.b).chooseEnemyAction(0), (enemyAction{actFallback, 0}));
  }
  {
    // Without actions: a plain attack and no draw.
    w.enemies.enemies[1].actions = {};
    auto p = startBattle(w);
    ScriptedDraws rolls(*p.b);
    EXPECT_EQ(inside(*p.b).chooseEnemyAction(0), (enemyAction{0, 0}));
  }
}

TEST(SkipTurn, ParalysisAndSleep) {
  struct Case {
    std::array<std::uint8_t, 6> conditions;
    Draws draws;
    std::pair<int, bool> want;
    bool asleepAfter;
  };
  // Slot 4 is sleep and slot 5 paralysis. The first row holds both and scripts no draw, as
  // paralysis answers first. In the last two rows a 3 wakes the sleeper and a 2 does not.
  const Case cases[] = {
      {{0, 0, 0, 0, 1, 1}, {}, {paralysis, false}, true},
      {{}, {}, {-1, false}, false},
      {{0, 0, 0, 0, 1, 0}, {{7, 3}}, {sleep, true}, false},
      {{0, 0, 0, 0, 1, 0}, {{7, 2}}, {sleep, false}, true},
  };
  for (const Case& tc : cases) {
    Fighter f = fighter(10);
    f.conditions = tc.conditions;
    ScriptedDraws rolls(tc.draws);
    EXPECT_EQ(f.skipTurn(rolls), tc.want);
    EXPECT_EQ(f.conditions[sleep] != 0, tc.asleepAfter);
  }
}

TEST(ShakeOff, SilenceThenDarkness) {
  struct Case {
    std::array<std::uint8_t, 6> conditions;
    Draws draws;
    std::vector<int> want;
  };
  // Slot 1 is darkness and slot 2 silence, yet silence is drawn for first. The second row shows
  // that a failed silence draw does not stop the one for darkness, and the last that the other
  // conditions cause no draw.
  const Case cases[] = {
      {{0, 1, 1, 0, 0, 0}, {{15, 3}, {13, 3}}, {silence, darkness}},
      {{0, 1, 1, 0, 0, 0}, {{15, 2}, {13, 3}}, {darkness}},
      {{0, 0, 1, 0, 0, 0}, {{15, 4}}, {}},
      {{1, 0, 0, 1, 1, 1}, {}, {}},
  };
  for (const Case& tc : cases) {
    Fighter f = fighter(10);
    f.conditions = tc.conditions;
    ScriptedDraws rolls(tc.draws);
    EXPECT_EQ(f.shakeOff(rolls), tc.want);
    for (int c : tc.want) EXPECT_EQ(f.conditions[c], 0);
  }
}

TEST(ApplyPoison, NeverKnocksOut) {
  struct Case {
    std::int64_t maxHP, hp;
    bool poisoned;
    Draws draws;
    std::int64_t want;
  };
  // The losses are (100 + 29) / 20 = 6, then 20 / 20 = 1, and 10 / 20 = 0 raised to 1. A fighter
  // at 1 HP returns before the draw. The last row loses 150000000 from an HP too large for 32
  // bits.
  const Case cases[] = {
      {100, 50, true, {{30, 29}}, 44},
      {20, 2, true, {{30, 0}}, 1},
      {20, 1, true, {}, 1},
      {10, 5, true, {{30, 0}}, 4},
      {100, 50, false, {}, 50},
      {3000000000LL, 3000000000LL, true, {{30, 0}}, 2850000000LL},
  };
  for (const Case& tc : cases) {
    Fighter f = fighter(tc.maxHP);
    f.HP = tc.hp;
    f.conditions[poison] = tc.poisoned ? 1 : 0;
    ScriptedDraws rolls(tc.draws);
    f.applyPoison(rolls);
    EXPECT_EQ(f.HP, tc.want);
  }
}

TEST(Melee, Blows) {
  struct Case {
    const char* name;
    int hit;
    std::int64_t attack, defense;
    std::function<void(Fighter&, Fighter&)> setup;
    Draws draws;
    std::int64_t damage;
    bool critical;
  };
  auto plain = [](Fighter&, Fighter&) {};
  // The rows script the hit draw, the critical draw, then those of the spread, whose last bound is
  // a quarter of the damage. The first blow does 40 - 20 / 2 = 30, hence the bound 7; the critical
  // one does 80 - 20 / 3 = 74, hence 18. A hit needs a draw below the chance, so 90 against 90
  // misses and ends the script there.
  const Case cases[] = {
      {"a blow", 90, 40, 20, plain, {{100, 10}, {100, 50}, {3, 1}, {7, 2}}, 32, false},
      {"a critical blow", 90, 40, 20, plain, {{100, 10}, {100, 2}, {3, 0}, {18, 0}}, 83, true},
      {"a miss", 90, 40, 20, plain, {{100, 90}}, 0, false},
      {"hit 0 always misses", 0, 40, 20, plain, {{100, 0}}, 0, false},
      {"darkness quarters the hit chance",
       100,
       40,
       20,
       [](Fighter& a, Fighter&) { a.conditions[darkness] = 1; },
       {{100, 25}},
       0,
       false},
      {"darkness still hits below a quarter",
       100,
       40,
       20,
       [](Fighter& a, Fighter&) { a.conditions[darkness] = 1; },
       {{100, 24}, {100, 50}, {3, 0}, {7, 0}},
       33,
       false},
      {"an immune element",
       90,
       40,
       20,
       [](Fighter& a, Fighter& t) {
         // Bit 2 of the element reads affinity 14 + 2 = 16. The second draw of 0 is critical, but
         // immunity leaves an amount of 0, so no spread is drawn and no critical is reported.
         a.element = 0x04;
         t.affinities[16] = 2;
       },
       {{100, 0}, {100, 0}},
       0,
       false},
      {"a weak element doubles",
       90,
       40,
       20,
       [](Fighter& a, Fighter& t) {
         // Bit 0 reads affinity 14, and the 3 there turns 30 into 60 before the spread, as the
         // bound 15 shows.
         a.element = 0x01;
         t.affinities[14] = 3;
       },
       {{100, 0}, {100, 50}, {3, 0}, {15, 0}},
       67,
       false},
      {"defence above attack", 90, 10, 30, plain, {{100, 0}, {100, 50}, {2, 1}}, 1, false},
      {"defence above attack, nothing", 90, 10, 30, plain, {{100, 0}, {100, 50}, {2, 0}}, 0, false},
      {"a critical blow of 0 is no critical", 90, 0, 300, plain, {{100, 0}, {100, 0}, {2, 0}}, 0, false},
      {"guarding halves",
       90,
       40,
       20,
       [](Fighter&, Fighter& t) { t.guarding = true; },
       {{100, 10}, {100, 50}, {3, 1}, {7, 2}},
       16,
       false},
      {"charged",
       90,
       40,
       20,
       [](Fighter& a, Fighter&) { a.charge = 1; },
       {{100, 10}, {100, 50}, {3, 0}, {12, 0}},
       56,
       false},
      {"at most 9999", 90, 30000, 0, plain, {{100, 0}, {100, 50}, {3, 0}, {7500, 0}}, 9999, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Fighter a = fighter(100, tc.attack);
    a.HitChance = tc.hit;
    Fighter t = fighter(60, 0, tc.defense);
    tc.setup(a, t);
    ScriptedDraws rolls(tc.draws);
    auto [impact, critical] = a.melee(t, rolls);
    EXPECT_EQ(impact.Damage, tc.damage);
    EXPECT_EQ(impact.Miss, tc.damage == 0);
    EXPECT_EQ(impact.BeforeHP, 60);
    EXPECT_EQ(critical, tc.critical);
    // The target has 60 HP, so the blows of 83, 67 and 9999 must leave 0 although the impact
    // reports them in full.
    EXPECT_EQ(t.HP, std::max<std::int64_t>(60 - tc.damage, 0));
    // This tells something in the charged row, where the blow does 30 + 40 / 2 = 50 and the charge
    // must be gone afterwards.
    EXPECT_EQ(a.charge, 0);
  }
}

TEST(WeaponEffects, ConditionsOfTheWeapon) {
  struct Case {
    const char* name;
    std::uint8_t status;
    int chance;
    std::int64_t damage;
    std::function<void(Fighter&)> setup;
    Draws draws;
    std::uint8_t afflicted, already;
    std::array<std::uint8_t, 6> conditions;
    std::int64_t hpAfter;
  };
  auto plain = [](Fighter&) {};
  // The first draw of a pair is tested against the weapon's chance, so 29 passes 30 and a 30 ends
  // it. The second belongs to afflict and is made even when affinity 7, which is 2 + 5 for
  // paralysis, rules the condition out. Status 0x31 gives the bits of poison, paralysis and death,
  // 0x01 + 0x20 + 0x40 = 0x61, but the defeat clears the conditions themselves.
  const Case cases[] = {
      {"poison", 0x01, 30, 5, plain, {{100, 29}, {100, 89}}, 0x01, 0, {1, 0, 0, 0, 0, 0}, 55},
      {"above the status chance: no second draw", 0x01, 30, 5, plain, {{100, 30}}, 0, 0, {}, 55},
      {"poison held before",
       0x01,
       30,
       5,
       [](Fighter& t) { t.conditions[poison] = 1; },
       {{100, 0}, {100, 0}},
       0x01,
       0x01,
       {1, 0, 0, 0, 0, 0},
       55},
      {"bit 4 paralyses through affinity 7",
       0x10,
       100,
       5,
       [](Fighter& t) { t.affinities[7] = 2; },
       {{100, 0}, {100, 0}},
       0,
       0,
       {},
       55},
      {"bit 4 paralyses", 0x10, 100, 5, plain, {{100, 0}, {100, 89}}, 0x20, 0, {0, 0, 0, 0, 0, 1}, 55},
      {"bit 5 defeats and ends the list",
       0x31,
       100,
       5,
       plain,
       {{100, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 0}},
       0x61,
       0,
       {},
       0},
      {"no damage, no draw", 0x3F, 100, 0, plain, {}, 0, 0, {}, 60},
      {"a guard that took 1", 0x01, 100, 1, [](Fighter& t) { t.guarding = true; }, {}, 0, 0, {}, 59},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Fighter a = fighter(10);
    a.weaponStatus = tc.status;
    a.statusChance = tc.chance;
    Fighter t = fighter(60);
    tc.setup(t);
    // weaponEffects runs after the blow, so the HP must already be reduced by the damage stored in
    // the impact.
    t.HP -= tc.damage;
    BattleImpact impact;
    impact.Damage = tc.damage;
    ScriptedDraws rolls(tc.draws);
    a.weaponEffects(t, impact, rolls);
    EXPECT_EQ(impact.Afflicted, tc.afflicted);
    EXPECT_EQ(impact.Already, tc.already);
    EXPECT_EQ(t.conditions, tc.conditions);
    EXPECT_EQ(t.HP, tc.hpAfter);
  }
}

TEST(Strike, Targets) {
  // An enemy's double strike ends when its target falls.
  {
    BattleTurn turn;
    turn.Enemy = true;
    Fighter e = fighter(10, 40);
    std::vector<Fighter> party = {fighter(20), fighter(20)};
    party[0].Name = "A";
    // Four draws cover one blow only: 40 damage becomes 45 and fells a fighter with 20 HP. The
    // second strike then returns without a draw, though another member is still standing.
    ScriptedDraws rolls({{100, 0}, {100, 50}, {3, 0}, {10, 0}});
    e.strike(turn, party, 0, actDouble, rolls);
    ASSERT_EQ(turn.Impacts.size(), 1u);
    EXPECT_EQ(turn.Target, "A");
    EXPECT_EQ(turn.Damage, 45);
    // Enemy tells which side was struck, not which side struck, so it is false for a blow at the
    // party.
    EXPECT_FALSE(turn.Impacts[0].Enemy);
    EXPECT_EQ(party[0].HP, 0);
  }
  // A member's blow at a fallen enemy goes to the first living one.
  {
    BattleTurn turn;
    Fighter m = fighter(10, 40);
    std::vector<Fighter> enemies = {fighter(0), fighter(0), fighter(50)};
    enemies[2].Name = "C";
    // 99 is not below the hit chance of 95. The miss still adds an impact and still names the
    // target.
    ScriptedDraws rolls({{100, 99}});
    m.strike(turn, enemies, 0, 0, rolls);
    ASSERT_EQ(turn.Impacts.size(), 1u);
    EXPECT_EQ(turn.Impacts[0].Index, 2);
    EXPECT_TRUE(turn.Impacts[0].Enemy);
    EXPECT_TRUE(turn.Miss);
    EXPECT_EQ(turn.Target, "C");
  }
  // An enemy's blow at a fallen member, and any blow when nobody lives, is no blow.
  {
    BattleTurn turn;
    turn.Enemy = true;
    Fighter e = fighter(10, 40);
    std::vector<Fighter> party = {fighter(0), fighter(20)};
    ScriptedDraws rolls;
    e.strike(turn, party, 0, 0, rolls);
    BattleTurn mine;
    std::vector<Fighter> none = {fighter(0)};
    // mine is a member's turn, so this call goes through the search for a living foe and finds
    // none.
    e.strike(mine, none, 0, 0, rolls);
    EXPECT_TRUE(turn.Impacts.empty());
    EXPECT_TRUE(mine.Impacts.empty());
  }
  // A poisonous attack poisons on damage; the first impact names the turn.
  {
    BattleTurn turn;
    turn.Enemy = true;
    Fighter e = fighter(10, 40);
    std::vector<Fighter> party = {fighter(100)};
    party[0].conditions[poison] = 1;
    // The first strike is critical: 2 * 40 = 80 becomes 90 and leaves 10 HP. The second does 45,
    // reported in full, and must not overwrite the damage or the critical mark of the turn.
    ScriptedDraws rolls({{100, 0}, {100, 0}, {3, 0}, {20, 0}, {100, 0}, {100, 50}, {3, 0}, {10, 0}});
    e.strike(turn, party, 0, actDouble, rolls);
    ASSERT_EQ(turn.Impacts.size(), 2u);
    EXPECT_TRUE(turn.Critical);
    EXPECT_EQ(turn.Damage, 90);
    EXPECT_EQ(turn.Impacts[1].BeforeHP, 10);
    EXPECT_EQ(turn.Impacts[1].Damage, 45);
    BattleTurn poisoned;
    poisoned.Enemy = true;
    std::vector<Fighter> fresh = {fighter(100)};
    // There is no fifth draw, because the poison of actPoison is certain once the blow does damage
    // to a living, unguarded target.
    ScriptedDraws more({{100, 0}, {100, 50}, {3, 0}, {10, 0}});
    e.strike(poisoned, fresh, 0, actPoison, more);
    EXPECT_EQ(poisoned.Impacts[0].Afflicted, 1);
    EXPECT_EQ(poisoned.Impacts[0].Already, 0);
    EXPECT_EQ(fresh[0].conditions[poison], 1);
  }
}

}  // namespace
}  // namespace kelmo

/*
 * Checks how spells resolve in battle, from cost and blocking through damage, drains, conditions
 * and stat changes to the weights by which an enemy aims. SpellBattle starts a battle and fills
 * both sides with equal fighters; the tests then change the values they are about. ScriptedDraws
 * replaces chance with a list of pairs, the number of outcomes and the outcome drawn, so the pairs
 * stand in the order in which the tested code draws. It has to be set up before the call under
 * test. Results are read from the returned impacts and from the changed fighters together.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/battle_fixture.h"
#include "internal/kelmo/battle_probe.h"
#include "internal/kelmo/scenario_probe.h"

namespace kelmo {
namespace {

using Draws = std::vector<std::pair<int, int>>;

// The three effect bytes go into flags, while effect and revives repeat parts of them, so a test
// that changes flags afterwards has to change those two as well. Bit 0x80 of the second byte works
// as revival on an ally and as death on an opponent. The target kind can be changed alone, as the
// Aim test does.
FieldSpell spell(std::uint8_t target, std::array<std::uint8_t, 3> bits, int base, int hit = 100) {
  FieldSpell s;
  s.Name = "s";
  s.target = target;
  s.flags = bits;
  s.effect = bits[0];
  s.revives = (bits[1] & 0x80) != 0;
  s.base = base;
  s.hit = hit;
  return s;
}

// All four stats equal their base of 40, so half the base is 20 and a return to the base shows as
// 40. HP is not held to maxHP here: 0 makes a fallen fighter, and a test may set more than the
// maximum.
Fighter fighter(std::int64_t hp, std::int64_t maxHP = 100) {
  Fighter f;
  f.Name = "f";
  f.HP = hp;
  f.MaxHP = maxHP;
  f.MP = f.MaxMP = 50;
  f.Attack = f.Defense = f.Spirit = f.Speed = 40;
  f.base = {40, 40, 40, 40};
  return f;
}

// A battle of a party of four against four enemies, with fighters the test sets up.
struct SpellBattle {
  BattlePlay p;
  SpellBattle() {
    BattleWork w;
    w.save.place.party = {0, 1, 2, 3};
    for (int m = 0; m < 4; m++) w.save.members[m].hp = 50;
    // The four 1s make the four enemies; the closing 255 adds none.
    w.enemies.groups[0] = {1, 1, 1, 1, 255};
    p = startBattle(w);
    EXPECT_TRUE(p.b) << p.err.Message();
    // These loops run after the start because they overwrite what it made of the save and the
    // enemy group. No result below depends on the 50 HP given to the members above.
    for (auto& f : p.b->Party) f = fighter(100);
    for (auto& f : p.b->Opponents) f = fighter(100);
  }
  Battle& b() { return *p.b; }
};

TEST(CastSpell, FireOnAWeakEnemy) {
  SpellBattle sb;
  FieldSpell fire = spell(targetEnemy, {0x80, 0x02, 0}, 30, 90);
  fire.spirit = 10;
  fire.MPCost = 4;
  Fighter& caster = sb.b().Party[0];
  caster.MP = 10;
  caster.Spirit = 20;
  Fighter& target = sb.b().Opponents[1];
  target.Spirit = 8;
  // The 3 makes this enemy weak to the spell's element. Elsewhere in these tests an affinity of 1
  // halves a drain and 2 blocks an effect altogether.
  target.affinities[14] = 3;
  // At a hit chance of 90 the highest draw that still hits is 89. The amount takes no draw of its
  // own.
  ScriptedDraws rolls(sb.b(), {{100, 89}});
  auto [impacts, took] = inside(sb.b()).castSpell(fire, caster, 0, sb.b().Party, sb.b().Opponents, 1, true);
  EXPECT_TRUE(took);
  EXPECT_EQ(caster.MP, 6);
  ASSERT_EQ(impacts.size(), 1u);
  EXPECT_EQ(impacts[0].Index, 1);
  EXPECT_TRUE(impacts[0].Enemy);
  EXPECT_EQ(impacts[0].BeforeHP, 100);
  EXPECT_EQ(impacts[0].Damage, 96);
  EXPECT_FALSE(impacts[0].Miss);
  EXPECT_EQ(target.HP, 4);
}

TEST(CastSpell, CostsAndBlocks) {
  FieldSpell s = spell(targetEnemy, {0x80, 0, 0}, 1);
  s.MPCost = 10;
  s.spirit = 5;
  struct Case {
    std::int64_t mp;
    bool silenced;
    int spirit;
    CastBlock block;
    std::int64_t mpAfter;
  };
  // A cast costs 10, so 10 points leave 0 and 9 are too few. With 9 points and silence the answer
  // is CastNoPoints, which shows that the points are checked first. Silence blocks the spell with
  // a spirit share of 5 but not with a share of 0. From 9999 on the points count as endless and
  // nothing is paid.
  const Case cases[] = {{10, false, 5, CastFree, 0},       {9, false, 5, CastNoPoints, 9},
                        {9, true, 5, CastNoPoints, 9},     {10, true, 5, CastSilenced, 10},
                        {10, true, 0, CastFree, 0},        {9999, false, 5, CastFree, 9999},
                        {20000, false, 5, CastFree, 20000}};
  for (const Case& tc : cases) {
    SpellBattle sb;
    Fighter& caster = sb.b().Party[0];
    caster.MP = tc.mp;
    caster.conditions[silence] = tc.silenced ? 1 : 0;
    // The cases share one spell, so its share has to be set before castBlock and castSpell read
    // it.
    s.spirit = tc.spirit;
    EXPECT_EQ(caster.castBlock(s), tc.block);
    // The list stays empty for a blocked cast, which has to end before even the hit is drawn.
    Draws draws;
    // A spirit share makes the damage 16, which draws nothing with spread 0; without, 1 draws 0 or 1.
    if (tc.block == CastFree) draws = tc.spirit > 0 ? Draws{{100, 0}} : Draws{{100, 0}, {2, 1}};
    ScriptedDraws rolls(sb.b(), draws);
    auto [impacts, took] = inside(sb.b()).castSpell(s, caster, 0, sb.b().Party, sb.b().Opponents, 0, true);
    EXPECT_EQ(took, tc.block == CastFree);
    EXPECT_EQ(caster.MP, tc.mpAfter);
  }
}

TEST(Assault, AbsorbingAndDefeating) {
  struct Case {
    const char* name;
    std::array<std::uint8_t, 3> bits;
    std::int64_t damage, targetHP, casterHP;
    bool absorbed;
  };
  // The spell is worth 100 against a target with 30 HP. Absorbing limits the damage to those 30,
  // which take the caster from 50 to 80. Without absorbing the whole 100 is reported, yet the
  // target still ends at 0 and not below.
  const Case cases[] = {
      {"absorbs what the target had", {0x80, 0x40, 0}, 30, 0, 80, true},
      {"without absorbing the damage is whole", {0xA0, 0, 0}, 100, 0, 50, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    SpellBattle sb;
    Fighter& caster = sb.b().Party[0];
    caster.HP = 50;
    Fighter& target = sb.b().Opponents[0];
    target.HP = 30;
    // A defeat puts the stats back to their base and clears the charge. Both start away from their
    // resting values so that the checks for 40 and 0 mean something.
    target.Attack = 99;
    target.charge = 2;
    // No draw for the poison bit: the target is down.
    ScriptedDraws rolls(sb.b(), {{100, 0}});
    auto [impacts, took] = inside(sb.b()).castSpell(spell(targetEnemy, tc.bits, 100), caster, 0, sb.b().Party,
                                                    sb.b().Opponents, 0, true);
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(impacts[0].Damage, tc.damage);
    EXPECT_EQ(impacts[0].Absorbed, tc.absorbed);
    EXPECT_EQ(impacts[0].Afflicted, 0);
    EXPECT_EQ(target.HP, tc.targetHP);
    EXPECT_EQ(caster.HP, tc.casterHP);
    EXPECT_EQ(target.Attack, 40);
    EXPECT_EQ(target.charge, 0);
  }
}

TEST(Assault, MindDrainConditionsAndStats) {
  struct Case {
    const char* name;
    std::array<std::uint8_t, 3> bits;
    int base;
    std::function<void(Fighter&)> setup;
    Draws draws;
    std::int64_t mindLost;
    // Bit n stands for condition n, whose affinity sits at n + 2: sleep, resisted through affinity
    // 6, gives 0x10, and death, through 8, gives 0x40. A condition the target already held is set
    // in both masks.
    std::uint8_t afflicted, already;
    // Holds what was really taken from each stat, attack first. A fall stops at half the base, so
    // 500 asked of a stat at 40 takes 20.
    std::array<std::int64_t, 4> lowered;
    bool miss;
  };
  auto plain = [](Fighter&) {};
  // The first draw decides the hit. Conditions and lowering take a second one, where 89 passes and
  // 90 fails on affinity 0, the same border the Afflict test has for strength 64. Draining MP
  // takes none. In the last case the scripted 100 is not below the hit chance of 100, and that
  // forces the miss.
  const Case cases[] = {
      {"drain at most the MP held", {0x40, 0x40, 0}, 80, plain, {{100, 0}}, 50, 0, 0, {}, false},
      {"drain by affinity 0",
       {0x40, 0, 0},
       30,
       [](Fighter& t) { t.affinities[0] = 1; },
       {{100, 0}},
       15,
       0,
       0,
       {},
       false},
      {"endless MP is not drained",
       {0x40, 0, 0},
       30,
       [](Fighter& t) { t.MP = 9999; },
       {{100, 0}},
       30,
       0,
       0,
       {},
       false},
      {"sleep", {0x02, 0, 0}, 1, plain, {{100, 0}, {100, 89}}, 0, 0x10, 0, {}, false},
      {"sleep already held",
       {0x02, 0, 0},
       1,
       [](Fighter& t) { t.conditions[sleep] = 1; },
       {{100, 0}, {100, 0}},
       0,
       0x10,
       0x10,
       {},
       false},
      {"sleep resisted",
       {0x02, 0, 0},
       1,
       [](Fighter& t) { t.affinities[6] = 1; },
       {{100, 0}, {100, 60}},
       0,
       0,
       0,
       {},
       true},
      {"death on affinity 3 always works",
       {0, 0x80, 0},
       1,
       [](Fighter& t) { t.affinities[8] = 3; },
       {{100, 0}, {100, 99}},
       0,
       0x40,
       0,
       {},
       false},
      {"death on affinity 2 never works",
       {0, 0x80, 0},
       1,
       [](Fighter& t) { t.affinities[8] = 2; },
       {{100, 0}, {100, 0}},
       0,
       0,
       0,
       {},
       true},
      {"lowering by 15", {0, 0x20, 0}, 15, plain, {{100, 0}, {100, 89}}, 0, 0, 0, {15, 0, 0, 0}, false},
      {"lowering above its chance", {0, 0x20, 0}, 15, plain, {{100, 0}, {100, 90}}, 0, 0, 0, {}, true},
      {"lowering at half the base",
       {0, 0x20, 0},
       15,
       [](Fighter& t) { t.Attack = 20; },
       {{100, 0}, {100, 0}},
       0,
       0,
       0,
       {},
       true},
      {"lowering against affinity 2",
       {0, 0x20, 0},
       15,
       [](Fighter& t) { t.affinities[10] = 2; },
       {{100, 0}, {100, 0}},
       0,
       0,
       0,
       {},
       true},
      {"lowering stops at half the base",
       {0, 0x04, 0},
       500,
       plain,
       {{100, 0}, {100, 0}},
       0,
       0,
       0,
       {0, 0, 0, 20},
       false},
      {"a miss", {0x80, 0, 0}, 30, plain, {{100, 100}}, 0, 0, 0, {}, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    SpellBattle sb;
    Fighter& target = sb.b().Opponents[0];
    tc.setup(target);
    // Has to be read after the setup, which may raise the MP to 9999. Such MP is endless: the
    // impact still reports 30 as lost, while the target keeps all of it.
    const std::int64_t mpBefore = target.MP;
    ScriptedDraws rolls(sb.b(), tc.draws);
    auto [impacts, took] =
        inside(sb.b()).castSpell(spell(targetEnemy, tc.bits, tc.base, 100), sb.b().Party[0], 0, sb.b().Party,
                                 sb.b().Opponents, 0, true);
    EXPECT_TRUE(took);
    ASSERT_EQ(impacts.size(), 1u);
    const BattleImpact& i = impacts[0];
    EXPECT_EQ(i.MindLost, tc.mindLost);
    EXPECT_EQ(i.Afflicted, tc.afflicted);
    EXPECT_EQ(i.Already, tc.already);
    EXPECT_EQ(i.Lowered, tc.lowered);
    // A hit can still count as a miss when its only effect fails, as with the resisted sleep or
    // the attack that is already at half its base.
    EXPECT_EQ(i.Miss, tc.miss);
    const std::int64_t wantMP = mpBefore >= 9999 ? mpBefore : mpBefore - tc.mindLost;
    EXPECT_EQ(target.MP, wantMP);
    // What is absorbed fills the caster's MP up to its maximum.
    EXPECT_EQ(sb.b().Party[0].MP, 50);
  }
}

TEST(Afflict, Chances) {
  struct Case {
    int strength;
    std::uint8_t affinity;
    int condition;
    int draw;
    bool want;
  };
  // Strength 64 gives a chance of 90 on affinity 0 and 60 on affinity 1, each tried just below the
  // border and on it. One point more lets even 99 pass, and one less drops the chance to 60.
  // Affinity 3 lets a draw of 79 pass at strength 1 and 19 at strength 0, while affinity 2 refuses
  // a draw of 0 at strength 128.
  const Case cases[] = {
      {64, 0, poison, 89, true},  {64, 0, poison, 90, false}, {64, 1, poison, 59, true},
      {64, 1, poison, 60, false}, {65, 0, poison, 99, true},  {63, 0, poison, 59, true},
      {63, 0, poison, 60, false}, {1, 3, poison, 79, true},   {0, 0, poison, 0, false},
      {0, 3, poison, 19, true},   {128, 2, poison, 0, false}, {64, 3, deathCondition, 99, true},
  };
  for (const Case& tc : cases) {
    Fighter f = fighter(10);
    // Conditions start at the third affinity; slot 0, for instance, is the one that weakens an MP
    // drain.
    f.affinities[tc.condition + 2] = tc.affinity;
    ScriptedDraws rolls({{100, tc.draw}});
    EXPECT_EQ(f.afflict(tc.condition, tc.strength, rolls), tc.want)
        << tc.strength << " " << int(tc.affinity) << " " << tc.draw;
    // Death is recognised by the HP going from 10 to 0, the other conditions by their mark.
    if (tc.want) {
      EXPECT_EQ(tc.condition == deathCondition ? f.HP == 0 : f.conditions[tc.condition] != 0, true);
    }
  }
}

TEST(Support, HealCureRaiseRevive) {
  {
    // Heal and cure with spread 12 on a poisoned ally: a fresh amount for the cure.
    FieldSpell s = spell(targetMember, {0xA0, 0, 0}, 100);
    s.spread = 12;
    Fighter caster = fighter(10);
    Fighter ally = fighter(20, 200);
    ally.conditions[poison] = 1;
    BattleImpact impact;
    ScriptedDraws rolls({{3, 0}, {100, 0}, {3, 1}, {101, 50}});
    EXPECT_TRUE(s.support(caster, ally, impact, rolls));
    // The ally goes from 20 to 170, below its maximum of 200, so nothing of the 150 is cut off.
    EXPECT_EQ(impact.Healed, 150);
    EXPECT_EQ(ally.HP, 170);
    EXPECT_EQ(impact.Cured, 1);
    EXPECT_EQ(ally.conditions[poison], 0);
  }
  {
    FieldSpell s = spell(targetMember, {0, 0x20, 0}, 60);
    Fighter caster = fighter(10);
    Fighter ally = fighter(20);
    BattleImpact impact;
    ScriptedDraws rolls;
    // The spell is worth 60, but the attack can rise only from 40 to its cap of 90, and Raised
    // reports the 50 that took effect.
    EXPECT_TRUE(s.support(caster, ally, impact, rolls));
    EXPECT_EQ(ally.Attack, 90);
    EXPECT_EQ(impact.Raised, (std::array<std::int64_t, 4>{50, 0, 0, 0}));
    // At the cap nothing rises and nothing applied.
    BattleImpact again;
    EXPECT_FALSE(s.support(caster, ally, again, rolls));
    EXPECT_EQ(again.Raised, (std::array<std::int64_t, 4>{}));
  }
  {
    // The fallen come back only by revival, with the amount and no heal on top.
    FieldSpell heal = spell(targetMember, {0x80, 0, 0}, 500);
    FieldSpell raise = spell(targetMember, {0x80, 0x80, 0}, 500);
    Fighter caster = fighter(10);
    Fighter ally = fighter(0, 300);
    ally.conditions[poison] = 1;
    BattleImpact impact;
    ScriptedDraws rolls;
    // The heal has to come first and leave the ally fallen, or the revival would have nobody to
    // bring back. The revival's 500 is cut to the maximum of 300, and Healed stays 0 because those
    // points are not reported as a heal.
    EXPECT_FALSE(heal.support(caster, ally, impact, rolls));
    EXPECT_EQ(ally.HP, 0);
    EXPECT_TRUE(raise.support(caster, ally, impact, rolls));
    EXPECT_TRUE(impact.Revived);
    EXPECT_EQ(impact.Healed, 0);
    EXPECT_EQ(ally.HP, 300);
  }
  {
    // A full heal is reported as at most 9999.
    FieldSpell s = spell(targetMember, {0x80, 0, 0}, 20000);
    Fighter caster = fighter(10);
    Fighter ally = fighter(10, 3000000000LL);
    BattleImpact impact;
    ScriptedDraws rolls;
    EXPECT_TRUE(s.support(caster, ally, impact, rolls));
    // Only the report is limited: the HP itself rises by the whole 20000, from 10 to 20010.
    EXPECT_EQ(impact.Healed, 9999);
    EXPECT_EQ(ally.HP, 20010);
  }
}

TEST(ApplySpell, TargetsAndSides) {
  // The blocks below share this battle and build on one another. Enemies 0 and 1 stay fallen to
  // the end, and member 1 falls after the first block.
  SpellBattle sb;
  Battle& b = sb.b();
  // A member's attacking spell at a fallen enemy goes to the first living one.
  b.Opponents[0].HP = 0;
  b.Opponents[1].HP = 0;
  FieldSpell bolt = spell(targetEnemy, {0x80, 0, 0}, 10);
  {
    ScriptedDraws rolls(b, {{100, 0}});
    auto [impacts, took] = inside(b).applySpell(bolt, b.Party[0], 0, b.Party, b.Opponents, 0, true);
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(impacts[0].Index, 2);
    EXPECT_TRUE(impacts[0].Enemy);
  }
  // An enemy's at a fallen member finds nobody.
  b.Party[1].HP = 0;
  {
    // Nothing may be drawn here. The spell is not passed on to another member, although three of
    // them still live.
    ScriptedDraws rolls(b);
    auto [impacts, took] = inside(b).applySpell(bolt, b.Opponents[2], 2, b.Opponents, b.Party, 1, false);
    EXPECT_TRUE(impacts.empty());
    EXPECT_FALSE(took);
  }
  // A target outside the list: an enemy's kind-2 spell chooses weighted among three living.
  {
    // Members 0, 2 and 3 share a total weight of 14. The highest draw, 13, falls to the last of
    // them, member 3; the second pair is the hit.
    ScriptedDraws rolls(b, {{14, 13}, {100, 0}});
    auto [impacts, took] = inside(b).applySpell(bolt, b.Opponents[2], 2, b.Opponents, b.Party, -1, false);
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(impacts[0].Index, 3);
    EXPECT_FALSE(impacts[0].Enemy);
  }
  // A group spell on the other side passes the fallen over; on its own side it takes everyone.
  {
    FieldSpell storm = spell(targetEnemies, {0x80, 0, 0}, 1);
    // Each of the two living enemies takes a hit and an amount. An amount of 1 is drawn as 0 or 1,
    // and the script picks 0, so the spell lands but does no damage.
    ScriptedDraws rolls(b, {{100, 0}, {2, 0}, {100, 0}, {2, 0}});
    auto [impacts, took] = inside(b).applySpell(storm, b.Party[0], 0, b.Party, b.Opponents, -1, true);
    ASSERT_EQ(impacts.size(), 2u);
    EXPECT_TRUE(took);
    EXPECT_TRUE(impacts[0].Miss);  // 0 damage
    FieldSpell cure = spell(targetParty, {0x20, 0, 0}, 1);
    // There are four hit draws because the fallen member 1 is a target too and gets an impact of
    // its own.
    ScriptedDraws more(b, {{100, 0}, {100, 0}, {100, 0}, {100, 0}});
    auto [own, any] = inside(b).applySpell(cure, b.Party[0], 0, b.Party, b.Opponents, -1, true);
    EXPECT_EQ(own.size(), 4u);
    EXPECT_TRUE(any);  // made impacts, though all of them missed
    EXPECT_TRUE(own[1].Miss);
    EXPECT_FALSE(own[1].Enemy);
  }
  // Flags, travel and unknown kinds.
  {
    ScriptedDraws rolls(b);
    FieldSpell flag = spell(targetFlag, {}, 0);
    // Flag 999 is the last one; 1000 is refused without an impact or a change.
    flag.flag = 999;
    EXPECT_TRUE(inside(b).applySpell(flag, b.Party[0], 0, b.Party, b.Opponents, 0, true).second);
    EXPECT_TRUE(inside(*sb.p.s).Flags[999]);
    flag.flag = 1000;
    EXPECT_FALSE(inside(b).applySpell(flag, b.Party[0], 0, b.Party, b.Opponents, 0, true).second);
    // These kinds have no effect in battle. The spell reports that it did not take, and no draw is
    // scripted for it.
    for (std::uint8_t kind : {targetTeleport, targetExit, std::uint8_t{7}, std::uint8_t{255}}) {
      EXPECT_FALSE(inside(b)
                       .applySpell(spell(kind, {0x80, 0, 0}, 1), b.Party[0], 0, b.Party, b.Opponents, 0, true)
                       .second);
    }
  }
}

TEST(ApplySpell, SacrificeAndDarkness) {
  {
    SpellBattle sb;
    Battle& b = sb.b();
    FieldSpell blast = spell(targetEnemy, {0x80, 0, 0x08}, 0);
    blast.attack = 8;
    b.Party[1].HP = 200;
    b.Opponents[0].HP = 1000;
    b.Opponents[0].MaxHP = 1000;
    b.Opponents[0].Defense = 40;
    ScriptedDraws rolls(b, {{100, 0}});
    auto [impacts, took] = inside(b).applySpell(blast, b.Party[1], 1, b.Party, b.Opponents, 0, true);
    EXPECT_TRUE(took);
    // The sacrifice adds an impact for the caster behind the target's, with the caster's whole 200
    // HP as its HP before. The target survives, since 1000 less 384 leaves 616.
    ASSERT_EQ(impacts.size(), 2u);
    EXPECT_EQ(impacts[0].Damage, 384);
    EXPECT_EQ(impacts[1].Index, 1);
    EXPECT_FALSE(impacts[1].Enemy);
    EXPECT_EQ(impacts[1].BeforeHP, 200);
    EXPECT_EQ(b.Party[1].HP, 0);
    EXPECT_EQ(b.Opponents[0].HP, 616);
  }
  {
    // A darkened caster of a spell with an attack share of 10 fails whatever it draws.
    SpellBattle sb;
    Battle& b = sb.b();
    b.Opponents[3].conditions[darkness] = 1;
    FieldSpell slash = spell(targetEnemy, {0x80, 0, 0}, 10);
    slash.attack = 10;
    // The first pair lets the spell hit; the second is the darkness draw, whose highest outcome, 9
    // of 10, still makes it fail.
    ScriptedDraws rolls(b, {{100, 0}, {10, 9}});
    auto [impacts, took] = inside(b).castSpell(slash, b.Opponents[3], 3, b.Opponents, b.Party, 0, false);
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_TRUE(impacts[0].Miss);
    EXPECT_EQ(b.Party[0].HP, 100);
  }
}

TEST(SpellWeights, AllyAndOpponent) {
  struct Case {
    const char* name;
    std::array<std::uint8_t, 3> bits;
    std::function<void(Fighter&)> setup;
    int ally, opponent;
  };
  auto plain = [](Fighter&) {};
  // With a maximum of 100 HP the heal weights change at 25, 50 and 75: 24 HP gives 120, 49 gives
  // 80, 74 gives 40 and 75 only 1. A living fighter on whom the spell would do nothing still
  // weighs 1, while a fallen one weighs 0 unless an ally can be revived. A spell without any
  // effect bit weighs 60 on either side, but an element bit alone brings that down to 1.
  const Case cases[] = {
      {"fallen", {0x80, 0, 0}, [](Fighter& f) { f.HP = 0; }, 0, 0},
      {"fallen, revival", {0, 0x80, 0}, [](Fighter& f) { f.HP = 0; }, 200, 0},
      {"heal below a quarter", {0x80, 0, 0}, [](Fighter& f) { f.HP = 24; }, 120, 100},
      {"heal below half", {0x80, 0, 0}, [](Fighter& f) { f.HP = 49; }, 80, 100},
      {"heal, a third below a quarter", {0x80, 0, 0}, [](Fighter& f) { f.HP = 74; }, 40, 100},
      {"heal, healthy", {0x80, 0, 0}, [](Fighter& f) { f.HP = 75; }, 1, 100},
      {"cure sleep", {0x02, 0, 0}, [](Fighter& f) { f.conditions[sleep] = 1; }, 160, 1},
      {"poison the healthy", {0x20, 0, 0}, plain, 1, 80},
      {"drain one without MP", {0x40, 0, 0}, [](Fighter& f) { f.MP = 0; }, 1, 1},
      {"drain", {0x40, 0, 0}, plain, 1, 100},
      {"death", {0, 0x80, 0}, plain, 1, 80},
      {"raise or lower attack", {0, 0x20, 0}, plain, 100, 100},
      {"attack at its limits", {0, 0x20, 0}, [](Fighter& f) { f.Attack = 90; }, 1, 100},
      {"attack at half", {0, 0x20, 0}, [](Fighter& f) { f.Attack = 20; }, 100, 1},
      {"nothing at all", {0, 0, 0}, plain, 60, 60},
      {"only an element", {0, 0, 0x80}, plain, 1, 1},
      {"only sacrifice", {0, 0, 0x08}, plain, 60, 60},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    FieldSpell s = spell(0, tc.bits, 1);
    Fighter f = fighter(100);
    tc.setup(f);
    EXPECT_EQ(s.allyWeight(f), tc.ally);
    EXPECT_EQ(s.opponentWeight(f), tc.opponent);
  }
}

TEST(Aim, ByKind) {
  SpellBattle sb;
  Battle& b = sb.b();
  b.Party[1].HP = 0;
  b.Party[3].conditions[poison] = 1;
  FieldSpell venom = spell(targetEnemies, {0x20, 0, 0}, 1);
  ScriptedDraws rolls(b);
  // Poison weighs 80 on members 0 and 2, 0 on the fallen member 1 and 1 on the already poisoned
  // member 3, and 161 / 4 is 40. The -1 means that no single target was chosen.
  EXPECT_EQ(inside(b).aim(0, venom), (std::pair<int, int>{40, -1}));
  venom.target = targetEnemy;
  // Members 0 and 2 tie at 80, and the first of them wins without a draw.
  EXPECT_EQ(inside(b).aim(0, venom), (std::pair<int, int>{80, 0}));
  venom.target = targetTeleport;
  EXPECT_EQ(inside(b).aim(0, venom), (std::pair<int, int>{1, -1}));

  // Allies: fled ones are passed over but counted; a selfish enemy looks only at itself.
  FieldSpell cure = spell(targetParty, {0x20, 0, 0}, 1);
  b.Opponents[1].conditions[poison] = 1;
  b.Opponents[2].conditions[poison] = 1;
  // Enemy 2 is poisoned but has fled, so it adds 0 while the divisor stays 4: 82 / 4 is 20.
  inside(b).fled[2] = true;
  EXPECT_EQ(inside(b).aim(0, cure), (std::pair<int, int>{(1 + 80 + 1) / 4, -1}));
  cure.target = targetMember;
  EXPECT_EQ(inside(b).aim(0, cure), (std::pair<int, int>{80, 1}));
  // Enemy 0 is not poisoned itself, so the cure weighs 1 for it and the poisoned enemy 1 no longer
  // counts.
  b.Enemies[0].selfish = true;
  EXPECT_EQ(inside(b).aim(0, cure), (std::pair<int, int>{1, 0}));
  cure.target = targetParty;
  EXPECT_EQ(inside(b).aim(0, cure), (std::pair<int, int>{1, -1}));
}

// For a selfish enemy the sum is not divided by the four fighters. Against the party that makes
// 161 instead of 40. On the allies it counts only itself, which makes 80 instead of 83 / 4 = 20.
TEST(Aim, SelfishSumsUndividedForBothGroupKinds) {
  struct Case {
    const char* name;
    std::uint8_t target;
    bool selfish;
    std::pair<int, int> want;
  } cases[] = {
      // Party: members 0 and 2 lack the poison (80 each), 1 has fallen, 3 is poisoned (1).
      {"on the party", targetEnemies, false, {(80 + 0 + 80 + 1) / 4, -1}},
      {"on the party, selfish", targetEnemies, true, {80 + 0 + 80 + 1, -1}},
      // Allies: a cure weighs 80 on the poisoned caster (enemy 1), 1 on the others.
      {"on the allies", targetParty, false, {(1 + 80 + 1 + 1) / 4, -1}},
      {"on the allies, selfish", targetParty, true, {80, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpellBattle sb;
    Battle& b = sb.b();
    b.Party[1].HP = 0;
    b.Party[3].conditions[poison] = 1;
    b.Opponents[1].conditions[poison] = 1;
    b.Enemies[1].selfish = c.selfish;
    ScriptedDraws rolls(b);
    EXPECT_EQ(inside(b).aim(1, spell(c.target, {0x20, 0, 0}, 1)), c.want);
  }
}

}  // namespace
}  // namespace kelmo

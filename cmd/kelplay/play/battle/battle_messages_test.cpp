/*
 * Checks the message window's text by setting a started battle's phase, page, ticks, turn and
 * result by hand instead of playing up to them. shown() prepares a turn being resolved; the first
 * test calls effectMessages() directly, the others go through messages(), so timing and trimming
 * count too. The table tests build a rig for each case, which keeps changed HP or names from
 * reaching the next one.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/battle/battle_rig.h"

namespace kelplay {
namespace {

using lines = std::vector<std::string>;

// One small enemy named スライム against A, B and C, with turn shown at tick.
battleView& shown(battleRig& r, kelmo::BattleTurn turn, int tick) {
  // The view belongs to the rig's screen, so the returned reference must not outlive r or its
  // battle.
  battleView& v = r.start(0);
  // Replaces the name from the enemy record, since the expected lines carry this one.
  v.model->Opponents[0].Name = "スライム";
  v.phase = battleResolving;
  v.turn = std::move(turn);
  // Without this flag messages() would ignore the turn and look at the page instead.
  v.haveTurn = true;
  v.ticks = tick;
  return v;
}

// Message stays empty, so the line of use is built from the name, as in AはFireを使った！
kelmo::FieldSpell spell(const std::string& name, bool flash = false) {
  kelmo::FieldSpell s;
  s.Name = name;
  if (flash) s.flash = base::Color{255, 0, 0, 255};
  return s;
}

// Each case gives one impact and the kind of action behind it, because the same figures read
// differently: 0 damage is told for an attack but not for a spell. Condition masks count from bit
// 0, so 0x11 is conditions 0 and 4, and 0x04 is condition 2.
TEST(BattleMessages, TheLinesOfOneImpact) {
  enum kind { attack, magic, item };
  // hp and mp come last with defaults, so a row names them just when it needs others. The
  // restoring item sets hp to 30 and keeps mp at 10; from 10 HP and 2 MP before, that gives 20 and
  // 8.
  struct Case {
    const char* what;
    kind by;
    kelmo::BattleImpact impact;
    lines want;
    std::int64_t hp = 50, mp = 10;  // the member's or the enemy's after the turn
  } cases[] = {
      {"damage", attack, {.Enemy = true, .Damage = 12}, {"スライムに12のダメージ！"}},
      {"an attack for 0", attack, {.Enemy = true}, {"スライムに0のダメージ！"}},
      {"a spell for 0 says nothing of damage", magic, {.Enemy = true}, {}},
      {"enemy drained",
       magic,
       {.Enemy = true, .Damage = 12, .Absorbed = true},
       {"スライムのＨＰを12奪った！"}},
      {"member drained", magic, {.Damage = 12, .Absorbed = true}, {"AはＨＰを12奪われた！"}},
      {"MP drained", magic, {.Absorbed = true, .MindLost = 3}, {"AはＭＰを3奪われた！"}},
      {"MP lost", magic, {.MindLost = 3}, {"AのＭＰが3減った！"}},
      {"missed", attack, {.Enemy = true, .Damage = 5, .Miss = true}, {"スライムは攻撃をかわした！"}},
      {"unaffected", magic, {.Enemy = true, .Miss = true}, {"スライムには効かなかった！"}},
      {"healed", magic, {.Healed = 30}, {"AのＨＰが30回復した！"}},
      {"healed fully", magic, {.Healed = 9999}, {"AのＨＰが全回復した！"}},
      {"an item lifts a fallen member", item, {.BeforeHP = 0}, {"Aの意識が戻った！"}, 20},
      {"an item revives an enemy", item, {.Enemy = true, .Revived = true}, {"スライムが生き返った！"}},
      {"an item restores by the difference",
       item,
       {.BeforeHP = 10, .BeforeMP = 2},
       {"AのＨＰが20回復した！", "AのＭＰが8回復した！"},
       30},
      {"figures",
       magic,
       {.Raised = {3, 0, 0, 0}, .Lowered = {0, 0, 0, 2}},
       {"Aの攻撃力が3上がった！", "Aの素早さが2下がった！"}},
      {"conditions by side",
       magic,
       {.Enemy = true, .Afflicted = 0x11, .Cured = 0x04},
       {"スライムは毒に侵された！", "スライムの魔法封じが解けた！", "スライムを眠らせた！"}},
      {"one already held is lasting, not inflicted again",
       magic,
       {.Afflicted = 0x01, .Already = 0x01},
       {"Aは毒に侵されている！"}},
      {"woke", attack, {.Damage = 1, .Woke = true}, {"Aに1のダメージ！", "Aは目を覚ました！"}},
      {"a former form's name",
       attack,
       {.Enemy = true, .Damage = 2, .Former = "タマゴ"},
       {"タマゴに2のダメージ！"}},
  };
  for (const Case& c : cases) {
    battleRig r;
    kelmo::BattleTurn turn{.Attacker = "A"};
    // effectMessages() tells a spell from an item by these two members; an attack leaves both
    // unset.
    if (c.by == magic) turn.Magic = spell("Fire");
    if (c.by == item) turn.Item = "Herb";
    // effectMessages() compares no ticks itself, so the tick passed here does not affect the
    // lines.
    battleView& v = shown(r, turn, battleImpact);
    kelmo::Fighter& f = c.impact.Enemy ? v.model->Opponents[0] : v.model->Party[0];
    // Set after the battle has started, as the present HP and MP are what an item's gains are
    // measured by.
    f.HP = c.hp;
    f.MP = c.mp;
    EXPECT_EQ(v.effectMessages(c.impact), c.want) << c.what;
  }
}

// Rows come in pairs around a border where they can: 14 and 15 for the announcement, 37 and 38 for
// the critical hit and the failed spell. The row with two freed conditions yields four lines, of
// which the first, for condition 0, is cut.
TEST(BattleMessages, ATurnsLinesByTick) {
  // 20 HP less 12 leaves the 8 that the loop gives the enemy, so it still stands and no defeat
  // line is due.
  const kelmo::BattleImpact hit{.Enemy = true, .BeforeHP = 20, .Damage = 12};
  struct Case {
    const char* what;
    kelmo::BattleTurn turn;
    int tick;
    lines want;
  } cases[] = {
      {"nothing before tick 15", {.Attacker = "A", .Impacts = {hit}}, 14, {}},
      {"the attack line", {.Attacker = "A", .Impacts = {hit}}, 15, {"Aの攻撃！"}},
      {"the damage on the impact tick",
       {.Attacker = "A", .Impacts = {hit}},
       38,
       {"Aの攻撃！", "スライムに12のダメージ！"}},
      {"the last three of freed conditions, attack and damage",
       {.Attacker = "A", .Freed = {0, 4}, .Impacts = {hit}},
       38,
       {"Aは目を覚ました！", "Aの攻撃！", "スライムに12のダメージ！"}},
      {"a member's critical hit from tick 38",
       {.Attacker = "A", .Critical = true},
       38,
       {"Aの攻撃！", "会心の一撃！"}},
      {"not before", {.Attacker = "A", .Critical = true}, 37, {"Aの攻撃！"}},
      {"an enemy's",
       {.Attacker = "スライム", .Critical = true, .Enemy = true},
       38,
       {"スライムの攻撃！", "痛恨の一撃！"}},
      {"sleep lasting", {.Attacker = "A", .Skipped = 4}, 15, {"Aは眠っている！"}},
      {"an item without effect",
       {.Attacker = "A", .Item = "Herb"},
       38,
       {"AはHerbを使った！", "しかし何も起こらなかった！"}},
      {"a quiet one", {.Attacker = "A", .Item = "Bell", .Quiet = true}, 38, {"AはBellを使った！"}},
      {"a spell without MP",
       {.Attacker = "A", .Blocked = kelmo::CastNoPoints, .Magic = spell("Fire")},
       38,
       {"AはFireを使った！", "ＭＰが足りない！"}},
      {"a sealed spell",
       {.Attacker = "A", .Blocked = kelmo::CastSilenced, .Magic = spell("Fire")},
       38,
       {"AはFireを使った！", "しかしAの魔法は封じられている！"}},
      {"a failed spell from tick 38 though its impact is at 56",
       {.Attacker = "A", .Magic = spell("Fire", true)},
       38,
       {"AはFireを使った！", "しかし魔法は効かなかった！"}},
      {"not before", {.Attacker = "A", .Magic = spell("Fire", true)}, 37, {"AはFireを使った！"}},
  };
  for (const Case& c : cases) {
    battleRig r;
    battleView& v = shown(r, c.turn, c.tick);
    v.model->Opponents[0].HP = 8;
    EXPECT_EQ(v.messages(), c.want) << c.what;
  }
}

TEST(BattleMessages, AFallenEnemysLine) {
  struct Case {
    const char* what;
    kelmo::BattleImpact impact;
    int tick;
    lines want;
  } cases[] = {
      {"not yet", {.Enemy = true, .BeforeHP = 5, .Damage = 5}, 71, {"Aの攻撃！", "スライムに5のダメージ！"}},
      {"34 ticks after the impact",
       {.Enemy = true, .BeforeHP = 5, .Damage = 5},
       72,
       {"Aの攻撃！", "スライムに5のダメージ！", "スライムを倒した！"}},
      {"the new form's name after the former one",
       {.Enemy = true, .BeforeHP = 5, .Damage = 5, .Former = "タマゴ"},
       72,
       {"Aの攻撃！", "タマゴに5のダメージ！", "スライムを倒した！"}},
      {"a knock-out reported as an affliction gives one line",
       {.Enemy = true, .BeforeHP = 5, .Damage = 5, .Afflicted = 0x40},
       72,
       {"Aの攻撃！", "スライムに5のダメージ！", "スライムを倒した！"}},
  };
  for (const Case& c : cases) {
    battleRig r;
    battleView& v = shown(r, {.Attacker = "A", .Impacts = {c.impact}}, c.tick);
    // The impact's 5 damage from 5 HP leaves 0; the model must agree, since the hit is not played
    // out here.
    v.model->Opponents[0].HP = 0;
    EXPECT_EQ(v.messages(), c.want) << c.what;
  }
}

// One view passes through all the steps, so what a step does not set carries over from the one
// before.
TEST(BattleMessages, EntryTrappedAndResults) {
  battleRig r;
  battleView& v = r.start(0);
  // The first element spells out the pair type for the braced ones after it. The ticks sit on both
  // borders of the 28 tick window: 64 and 91 show the line, 63 and 92 do not.
  for (auto [tick, want] :
       {std::pair{63, lines{}}, {64, {"敵と遭遇した！"}}, {91, {"敵と遭遇した！"}}, {92, {}}}) {
    v.ticks = tick;
    EXPECT_EQ(v.messages(), want) << tick;
  }
  v.phase = battleResolving;
  // No turn has been set, so the page alone brings up this line.
  v.page = 1;
  EXPECT_EQ(v.messages(), lines{"逃げられない！"}) << "a failed escape";

  v.phase = battleFinished;
  v.model->Result = kelmo::BattleEscaped;
  // Page is still 1 from the step before, which an escape or a defeat does not look at. One tick
  // short of 4 the window is still empty.
  v.ticks = 3;
  EXPECT_EQ(v.messages(), lines{});
  v.ticks = 4;
  EXPECT_EQ(v.messages(), lines{"無事に逃げ出した‥‥"});
  // Ticks need no change here, as the defeat line has no delay.
  v.model->Result = kelmo::BattleLost;
  EXPECT_EQ(v.messages(), lines{"負けてしまった‥‥"});
}

// Page 0 is the victory line, page 1 the spoils, and pages 2 to 4 the promotions of A, B and C.
// Page 5 therefore finds nothing and must leave the window empty.
TEST(BattleMessages, RewardPagesCountFromOneAfterTheVictoryLine) {
  battleWork w;
  // Drop 1 in the table refers to this item, whose name the third line of the spoils shows.
  w.items.items[1] = testkit::KelmoItem{.name = "Herb", .kind = 6, .hp = 10};
  struct Case {
    const char* what;
    // The rows fill these by position, so their order here must match: 30, 25, 1, 1, 46 is
    // experience, money, drop, page and tick.
    int experience, money, drop, page, tick;
    lines want;
  } cases[] = {
      {"victory", 30, 25, 1, 0, 0, {"戦闘に勝利した！"}},
      {"the spoils wait for tick 16", 30, 25, 1, 1, 15, {}},
      {"then their first line", 30, 25, 1, 1, 16, {"それぞれ30の経験値を獲得！"}},
      {"all of them from tick 46",
       30,
       25,
       1,
       1,
       46,
       {"それぞれ30の経験値を獲得！", "お金を25Ｇ手に入れた！", "Herbを手に入れた！"}},
      {"the first promotion on the next page", 30, 25, 1, 2, 46, {"Aはレベル3になった！"}},
      {"the last promotion on a page of its own", 30, 25, 1, 4, 16, {"Cはレベル3になった！"}},
      {"no page beyond the last", 30, 0, kelmo::noDrop, 5, 46, {}},
  };
  for (const Case& c : cases) {
    battleRig r(w);
    battleView& v = r.start(0);
    // The result and the spoils are written straight into the model; no round is fought.
    v.model->Result = kelmo::BattleWon;
    v.model->Experience = c.experience;
    v.model->Money = c.money;
    v.model->Drop = static_cast<std::uint8_t>(c.drop);
    v.phase = battleFinished;
    v.page = c.page;
    v.ticks = c.tick;
    EXPECT_EQ(v.messages(), c.want) << c.what;
  }
}

}  // namespace
}  // namespace kelplay

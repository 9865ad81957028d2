/*
 * Checks battle items and spells by playing them with scripted random draws and comparing the
 * pages shown and the state left behind. Most cases are rows of a table: runActions builds the
 * same fight for each, applies the row's own changes, runs one action, and then compares texts,
 * the number of draws used and whatever the row's check asks for. The last two tests play whole
 * battles on automatic, one won and one lost, so that turn order, reports and rewards are seen
 * together. Draws are consumed in order, so a change in when the code draws shifts the later
 * results.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "internal/classic/battle_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

// Items of the stock in the cases below.
constexpr int potion = 1;
constexpr int antidote = 2;
constexpr int dud = 4;
constexpr int scroll = 5;
constexpr int ashes = 6;
constexpr int ember = 7;
// Not part of the common stock; the one case that needs it defines the item and adds it.
constexpr int phoenix = 8;
// Defined as a healing item but left out of the stock, so that its case meets the refusal.
constexpr int elixir = 9;

// Adds the spells of the cases to the common work. Entries without a cost are free, so their cases
// can leave MP aside, while the costed ones let a case tell from the 20 MP a member starts with
// whether the cost was taken.
testkit::ClassicWork spellWork() {
  testkit::ClassicWork w = fieldWork();
  w.magic[0] = {.name = "HEAL", .cost = 3, .power = 30};
  w.magic[1] = {.name = "MEND", .cost = 7, .power = 25};
  // So large a power reaches the range of applySpell's special results, so the healing happens but
  // battleSpell prints nothing about it.
  w.magic[2] = {.name = "GRACE", .power = 32767};
  w.magic[3] = {.name = "WAVE", .power = 30};
  w.magic[5] = {.name = "AWAY", .cost = 4};
  w.magic[6] = {.name = "RISE"};
  w.magic[7] = {.name = "PURE", .cost = 3, .power = 5};
  w.magic[11] = {.name = "DAZE", .power = 1};
  w.magic[13] = {.name = "DOOM", .cost = 5, .power = 1};
  w.magic[14] = {.name = "MIGHT", .power = 20};
  w.magic[15] = {.name = "WARD", .power = 20};
  w.magic[17] = {.name = "WEAK", .power = 20};
  w.magic[19] = {.name = "SLOW", .power = 20};
  w.magic[20] = {.name = "FIRE", .cost = 5, .power = 10};
  w.magic[21] = {.name = "BOLT", .cost = 12, .power = 40};
  w.magic[23] = {.name = "STORM", .power = 30};
  return w;
}

// Adds up the counts of the places that hold the item, so an item that is used up and one that was
// not added both give 0.
int inStock(const logicTask& t, int id) {
  int n = 0;
  for (std::size_t i = 0; i < inside(t).State.Items.size(); ++i)
    n += inside(t).State.Items[i] == id ? inside(t).State.Counts[i] : 0;
  return n;
}

// One row of a table. Actor and target are battle slots: 0 to 2 are the members, 4 to 6 the
// enemies A to C, 8 is an empty place and -1 is no one. setUp and check may be null.
struct actionCase {
  const char* name;
  int actor;
  // A plain number is a spell; itemAction plus an id is an item from the stock.
  int action;
  int target;
  std::function<void(logicTask&)> setUp;
  // Has to list exactly the draws the action makes, because runActions compares the count.
  std::vector<int> draws;
  std::vector<std::string> shown;
  std::vector<std::string> absent;
  std::function<void(logicTask&, const played&)> check;
};

// Members M0 to M2 (HP 30, 30, 0 of 100, MP 20) and enemies A, B, C (HP 50 of 50, shown) face each other;
// the actor's action runs as its turn would run it, after its name.
void runActions(const std::vector<actionCase>& cases) {
  // A fresh play is started for each row, so nothing a case changes reaches the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScriptedRand draws(c.draws);
    const actionCase* k = &c;
    played p = start(
        spellWork(), draws,
        [k](logicTask& t) {
          fighting(t, {30, 30, 0}, {foe("A", 50, 50), foe("B", 50, 50), foe("C", 50, 50)});
          for (int slot = 0; slot < 3; ++slot) {
            Member& m = inside(t).State.Members[static_cast<std::size_t>(slot)];
            m.bytes[memberStats + 2] = 70;  // HP up to 100
            m.bytes[memberStats + 3] = 99;
            m.setWord(memberMP, 20);
          }
          inside(t).battling.fight->shown = {pictureShown, pictureShown, pictureShown};
          // The stock is emptied first, so that inStock counts only what is added below: two
          // potions and one of each other item in the list.
          inside(t).State.Items.fill(noItem);
          inside(t).State.Counts.fill(0);
          for (std::uint8_t id : {potion, antidote, dud, scroll, ashes, ember}) inside(t).State.addItem(id);
          inside(t).State.addItem(potion);
          setItem(t, potion, "POTION", healKind, 20);
          setItem(t, antidote, "ANTIDOTE", antidoteKind, 0);
          setItem(t, dud, "DUD", spellKind, -5);
          setItem(t, scroll, "SCROLL", spellKind, 33);
          setItem(t, ashes, "ASHES", spellKind, 38);
          setItem(t, ember, "EMBER", spellKind, 20);
          setItem(t, elixir, "ELIXIR", healKind, 50);
          inside(t).battling.fight->action = k->action;
          inside(t).battling.fight->target = k->target;
          // Comes last so that a case can override anything set above, including HP, status and
          // stock.
          if (k->setUp) k->setUp(t);
        },
        [k](logicTask& t) {
          // The entry point is called directly, without the turn that prints the actor's name,
          // which is why the expected pages begin with は.
          if (k->action >= itemAction)
            inside(t).battleItem(k->actor);
          else
            inside(t).battleSpell(k->actor, false);
        });
    p.read();
    for (const auto& text : c.shown) EXPECT_TRUE(p.shown(text)) << text << " in " << p.texts;
    for (const auto& text : c.absent) EXPECT_FALSE(p.shown(text)) << text << " in " << p.texts;
    // Catches a draw that was expected but not made, for example when a refusal comes earlier than
    // the case assumes.
    EXPECT_EQ(draws.used(), c.draws.size());
    if (c.check) c.check(p.t(), p);
  }
}

// Sets the bit that lets the spell take effect on the enemy in that slot. Without it applySpell
// answers that the spell had no effect, so cases that need a spell to work on an enemy call this
// first.
void resisted(logicTask& t, int slot, int number) {
  setBit(inside(t).battling.fight->enemies[enemyAt(slot)].resists, number);
}

TEST(BattleItem, HeldFitAndUsedUp) {
  runActions({
      {"one not in the stock",
       0,
       itemAction + elixir,
       0,
       nullptr,
       {},
       {"ELIXIRを持っていない！"},
       {"使った"},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[0].HP(), 30); }},
      {"an antidote on a healthy member is used up for nothing",
       0,
       itemAction + antidote,
       1,
       nullptr,
       {},
       {"ANTIDOTEを使った！", "しかし、何も起きなかった！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inStock(t, antidote), 0); }},
      {"an antidote cures poison",
       0,
       itemAction + antidote,
       1,
       [](logicTask& t) { inside(t).State.Members[1].bytes[memberStatus] = Poisoned | sealed; },
       {},
       {"M1の毒が消えた！"},
       {"何も起きなかった"},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[1].Status(), sealed); }},
      {"a heal at a member who is down stays in the stock",
       0,
       itemAction + potion,
       2,
       nullptr,
       {},
       {},
       {},
       [](logicTask& t, const played& p) {
         // The # in a printed text appears as a slash in the page. Comparing the whole page shows
         // that no failure line follows the refusal.
         EXPECT_EQ(p.pages.back(), "は/POTIONを使った！/M2は気絶している‥‥");
         EXPECT_EQ(inStock(t, potion), 2);
         EXPECT_EQ(inside(t).State.Members[2].HP(), 0);
       }},
      {"a heal reads the drawn amount though the limit cuts it",
       0,
       itemAction + potion,
       1,
       [](logicTask& t) { inside(t).State.Members[1].setWord(memberHP, 90); },
       {3, 0},
       {"M1のＨＰが23 p.回復した！"},
       {},
       [](logicTask& t, const played&) {
         // The value 20 with draws 3 and 0 gives 23. From 90 HP that would be 113, so the limit
         // cuts it to 100 while the report keeps 23.
         EXPECT_EQ(inside(t).State.Members[1].HP(), 100);
         EXPECT_EQ(inStock(t, potion), 1);
       }},
      {"a spell item naming no spell does nothing and stays",
       0,
       itemAction + dud,
       4,
       nullptr,
       {},
       {"DUDを使った！", "しかし、何も起きなかった！"},
       {"唱えた"},
       [](logicTask& t, const played&) {
         // Unlike the antidote, which is used up even when it does nothing, this item stays in the
         // stock.
         EXPECT_EQ(inStock(t, dud), 1);
         EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 50);
       }},
      {"value 33 casts spell 1 without MP",
       0,
       itemAction + scroll,
       1,
       nullptr,
       {0, 0},
       {"SCROLLを使った！", "M1のＨＰが25 p.回復した！"},
       {"唱えた", "ＭＰが足りない"},
       [](logicTask& t, const played&) {
         // 33 & 31 is 1, MEND with power 25, so 30 HP become 55. The 7 MP it costs when cast are
         // not taken, because an item's spell skips the spending.
         EXPECT_EQ(inside(t).State.Members[1].HP(), 55);
         EXPECT_EQ(inside(t).State.Members[0].MP(), 20);
         EXPECT_EQ(inStock(t, scroll), 0);
       }},
      {"value 6 raises a member who is down",
       0,
       itemAction + phoenix,
       2,
       [](logicTask& t) {
         // The value has to be exactly 6: targetFits compares it before masking, and only then
         // lets a fallen member be chosen.
         setItem(t, phoenix, "PHOENIX", spellKind, 6);
         inside(t).State.addItem(phoenix);
       },
       {0, 0},
       {"M2が生き返った！"},
       {"気絶している"},
       [](logicTask& t, const played&) {
         // 100 / 8 is 12 in whole numbers.
         EXPECT_EQ(inside(t).State.Members[2].HP(), 12);
         EXPECT_EQ(inStock(t, phoenix), 0);
       }},
      {"value 38 names spell 6 but needs a standing member and stays",
       0,
       itemAction + ashes,
       2,
       nullptr,
       {},
       {},
       {"生き返った"},
       [](logicTask& t, const played& p) {
         // 38 & 31 is also 6, but the comparison came before the mask, so the standing test
         // applies. The row lists no draws because the refusal comes before them.
         EXPECT_EQ(p.pages.back(), "は/ASHESを使った！/M2は気絶している‥‥");
         EXPECT_EQ(inside(t).State.Members[2].HP(), 0);
         EXPECT_EQ(inStock(t, ashes), 1);
       }},
      {"a spell item meets an enemy's resistance",
       0,
       itemAction + ember,
       4,
       nullptr,
       {0, 0},
       {"Aには効かなかった！"},
       {},
       [](logicTask& t, const played&) {
         // An enemy that is unaffected still costs the item, unlike a target that does not fit.
         EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 50);
         EXPECT_EQ(inStock(t, ember), 0);
       }},
  });
}

TEST(BattleSpell, CostSealingFailureAndSingleTargets) {
  // Shared by two cases that together fix the order of the tests: MP first, then the seal.
  auto sealedCaster = [](logicTask& t) { inside(t).State.Members[0].bytes[memberStatus] = sealed; };
  runActions({
      {"sealed: the MP is spent",
       0,
       20,
       4,
       sealedCaster,
       {},
       {"FIREの魔法を唱えた！", "しかし、魔法は封じられている！"},
       {"失敗", "ダメージ"},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[0].MP(), 15); }},
      {"too few MP is all it reads",
       0,
       21,
       4,
       [&](logicTask& t) {
         // BOLT costs 12 and only 10 MP are left, so spending fails before the seal is looked at.
         // The seal is set to prove that its message does not appear.
         sealedCaster(t);
         inside(t).State.Members[0].setWord(memberMP, 10);
       },
       {},
       {},
       {},
       [](logicTask& t, const played& p) {
         EXPECT_EQ(p.pages.back(), "は/BOLTの魔法を唱えた！/ＭＰが足りない！");
         EXPECT_EQ(inside(t).State.Members[0].MP(), 10);
       }},
      {"11 confuses",
       0,
       11,
       4,
       [](logicTask& t) { resisted(t, 4, 11); },
       {},
       {"Aは混乱してしまった！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).battling.fight->enemies[0].status, confused); }},
      {"11 brings the confused round",
       0,
       11,
       4,
       [](logicTask& t) {
         // An enemy that is already confused takes the other branch of spell 11, and the poison
         // must survive it.
         resisted(t, 4, 11);
         inside(t).battling.fight->enemies[0].status = confused | Poisoned;
       },
       {},
       {"Aは正気に戻った！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).battling.fight->enemies[0].status, Poisoned); }},
      {"7 on a healthy member fails and costs",
       0,
       7,
       1,
       nullptr,
       {},
       {"しかし、失敗してしまった！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[0].MP(), 17); }},
      {"7 clears poison and paralysis",
       0,
       7,
       1,
       [](logicTask& t) { inside(t).State.Members[1].bytes[memberStatus] = Poisoned | Paralyzed | asleep; },
       {},
       {"M1の毒が消えた！", "M1の麻痺が回復した！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[1].Status(), asleep); }},
      {"5 by a member fails and costs",
       0,
       5,
       4,
       nullptr,
       {},
       {"しかし、失敗してしまった！"},
       {},
       [](logicTask& t, const played&) {
         // AWAY costs 4, so 20 becomes 16. applySpell returns 0 for a caster who is not an enemy,
         // and the target keeps its place.
         EXPECT_EQ(inside(t).State.Members[0].MP(), 16);
         EXPECT_EQ(inside(t).battling.fight->enemies[0].maxHP, 50);
       }},
      {"5 by an enemy takes it away, aimed at no one",
       4,
       5,
       -1,
       nullptr,
       {},
       {"消えてしまった‥‥"},
       {},
       [](logicTask& t, const played&) {
         // Both values drop to 0. The maxHP of 0 is what makes targetFits call the place empty
         // instead of its enemy dead, and what keeps revive from bringing it back.
         EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 0);
         EXPECT_EQ(inside(t).battling.fight->enemies[0].maxHP, 0);
         EXPECT_EQ(inside(t).battling.fight->shown[0], pictureGone);
       }},
      {"13 at an enemy down earlier draws and reads only that it is dead",
       0,
       13,
       5,
       [](logicTask& t) {
         // The bit has to be set, or the spell would end at the resistance test, before its draw.
         resisted(t, 5, 13);
         inside(t).battling.fight->enemies[1].hp = 0;
       },
       {16000},
       {},
       {},
       [](logicTask& t, const played& p) {
         // applySpell runs even though targetFits refused: the draw is used and the 5 MP are gone,
         // but the report of a knockout is left out.
         EXPECT_EQ(p.pages.back(), "は/DOOMの魔法を唱えた！/Bは死んでいる‥‥");
         EXPECT_EQ(inside(t).State.Members[0].MP(), 15);
       }},
      {"13 that works knocks out",
       0,
       13,
       4,
       [](logicTask& t) { resisted(t, 4, 13); },
       {16000},
       {"Aを倒した！"},
       {},
       [](logicTask& t, const played&) {
         // 16000 is the lowest draw that works, since only smaller ones fail.
         EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 0);
         EXPECT_EQ(inside(t).battling.fight->shown[0], pictureGone);
       }},
      {"13 at a member fails below 25000",
       4,
       13,
       0,
       nullptr,
       {24999},
       {"しかし、失敗してしまった！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[0].HP(), 30); }},
      {"14 raises to at most 9999",
       0,
       14,
       1,
       [](logicTask& t) { inside(t).battling.fight->stats[1].attack = 9990; },
       {},
       {"M1の攻撃力が", "20 p.上がった！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).battling.fight->stats[1].attack, 9999); }},
      {"17 lowers to at least 0",
       0,
       17,
       4,
       [](logicTask& t) {
         // 5 - 20 would be negative and stops at 0, while the report still reads the full 20.
         resisted(t, 4, 17);
         inside(t).battling.fight->enemies[0].attack = 5;
       },
       {},
       {"Aの攻撃力が", "20 p.下がった！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).battling.fight->enemies[0].attack, 0); }},
      {"15 raises the defence alone",
       0,
       15,
       1,
       [](logicTask& t) { inside(t).battling.fight->stats[1] = {.attack = 5, .defence = 5, .quickness = 5}; },
       {},
       {"M1の防御力が", "20 p.上がった！"},
       {},
       [](logicTask& t, const played&) {
         // (15 - 14) % 3 is 1, the defence, so only the middle value moves, from 5 to 25.
         const fighterStats& s = inside(t).battling.fight->stats[1];
         EXPECT_EQ((std::array{s.attack, s.defence, s.quickness}), (std::array{5, 25, 5}));
       }},
      {"19 lowers the quickness alone",
       0,
       19,
       4,
       [](logicTask& t) {
         // Equal values make a change to the wrong ability visible; (19 - 14) % 3 is 2, the
         // quickness, which falls by 20 to 10.
         resisted(t, 4, 19);
         enemy& e = inside(t).battling.fight->enemies[0];
         e.attack = e.defence = e.quickness = 30;
       },
       {},
       {"Aのすばやさが", "20 p.下がった！"},
       {},
       [](logicTask& t, const played&) {
         const enemy& e = inside(t).battling.fight->enemies[0];
         EXPECT_EQ((std::array{e.attack, e.defence, e.quickness}), (std::array{30, 30, 10}));
       }},
      {"an enemy's heal stops at its most HP",
       4,
       0,
       4,
       [](logicTask& t) {
         // Resistance is tested even when an enemy heals itself, so the bit is needed here too. 40
         // + 30 would be 70 and stops at 50.
         resisted(t, 4, 0);
         inside(t).battling.fight->enemies[0].hp = 40;
       },
       {},
       {"AのＨＰが30 p.回復した！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 50); }},
      {"8 on a member poisoned already keeps the poison",
       4,
       8,
       0,
       [](logicTask& t) { inside(t).State.Members[0].bytes[memberStatus] = Poisoned; },
       {},
       {"M0は毒に侵された！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[0].Status(), Poisoned); }},
      {"doubled magic of 10 on draws 4, 0",
       4,
       20,
       0,
       [](logicTask& t) { inside(t).battling.fight->enemies[0].flags = doubleMagic; },
       {4, 0},
       {"M0は24 p.のダメージ！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[0].HP(), 6); }},
      {"doubled magic of 10 on draws 4, 16000",
       4,
       20,
       0,
       [](logicTask& t) { inside(t).battling.fight->enemies[0].flags = doubleMagic; },
       {4, 16000},
       {"M0は16 p.のダメージ！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[0].HP(), 14); }},
      {"a clumsy enemy's magic fails below 16000",
       4,
       20,
       0,
       [](logicTask& t) { inside(t).battling.fight->enemies[0].flags = clumsy; },
       {15999},
       {"しかし、失敗してしまった！"},
       {},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[0].HP(), 30); }},
      {"a hidden enemy that is unaffected",
       0,
       20,
       4,
       [](logicTask& t) { inside(t).battling.fight->hidden[4] = true; },
       {},
       {},
       {},
       [](logicTask& t, const played& p) {
         // Two messages from two places: targetFits says the enemy is hidden, then applySpell,
         // which goes on regardless, stops at the missing bit.
         EXPECT_EQ(p.pages.back(), "は/FIREの魔法を唱えた！/Aは隠れている‥‥Aには効かなかった！");
         EXPECT_EQ(inside(t).State.Members[0].MP(), 15);
       }},
      {"a hidden enemy that would be affected hides twice",
       0,
       20,
       4,
       [](logicTask& t) {
         // With the bit set, applySpell passes the resistance test and reaches its own test for
         // hiding, so the same message is printed a second time.
         inside(t).battling.fight->hidden[4] = true;
         resisted(t, 4, 20);
       },
       {},
       {},
       {},
       [](logicTask& t, const played& p) {
         EXPECT_EQ(p.pages.back(), "は/FIREの魔法を唱えた！/Aは隠れている‥‥Aは隠れている‥‥");
         EXPECT_EQ(inside(t).battling.fight->enemies[0].hp, 50);
       }},
      {"a heal at an ally down earlier costs and heals nobody",
       0,
       0,
       2,
       nullptr,
       {},
       {"M2は気絶している‥‥"},
       {"回復"},
       [](logicTask& t, const played&) {
         // HEAL takes its 3 MP although the target is refused, and healing does not lift a fallen
         // member from 0.
         EXPECT_EQ(inside(t).State.Members[0].MP(), 17);
         EXPECT_EQ(inside(t).State.Members[2].HP(), 0);
       }},
      {"a power read as 32767 heals without a report",
       0,
       2,
       1,
       nullptr,
       {},
       {},
       {"回復", "失敗"},
       [](logicTask& t, const played&) { EXPECT_EQ(inside(t).State.Members[1].HP(), 100); }},
      {"6 brings an enemy and its picture back",
       4,
       6,
       5,
       [](logicTask& t) {
         // The spell has to affect the enemy, its HP has to be exactly 0 for revive to accept it,
         // and its picture is taken away so that its return can be seen.
         resisted(t, 5, 6);
         inside(t).battling.fight->enemies[1].hp = 0;
         inside(t).battling.fight->shown[1] = pictureGone;
       },
       {},
       {"Bが生き返った！"},
       {},
       [](logicTask& t, const played&) {
         // 50 / 8 is 6 in whole numbers.
         EXPECT_EQ(inside(t).battling.fight->enemies[1].hp, 6);
         EXPECT_EQ(inside(t).battling.fight->shown[1], pictureShown);
       }},
      {"an absent place is not there", 0, 20, 8, nullptr, {}, {"はいない‥‥"}, {"ダメージ"}, nullptr},
  });
}

TEST(BattleSpell, WholeSides) {
  runActions({
      {"all enemies, the middle one unaffected, each hit by the power",
       0,
       23,
       4,
       [](logicTask& t) {
         // Slot 5 is left out on purpose: resistance is tested for each enemy separately, and one
         // that is unaffected must not stop the spell from reaching the next.
         resisted(t, 4, 23);
         resisted(t, 6, 23);
       },
       {},
       {},
       {},
       [](logicTask& t, const played& p) {
         // The first report shares the page of the casting line; the later enemies get a page
         // each.
         EXPECT_EQ(p.pages, (std::vector<std::string>{"は/STORMの魔法を唱えた！/Aは30 p.のダメージ！",
                                                      "Bには効かなかった！", "Cは30 p.のダメージ！"}));
         EXPECT_EQ(
             (std::array{inside(t).battling.fight->enemies[0].hp, inside(t).battling.fight->enemies[1].hp,
                         inside(t).battling.fight->enemies[2].hp}),
             (std::array{20, 50, 20}));
       }},
      {"one of them felled goes",
       0,
       23,
       4,
       [](logicTask& t) {
         // B is left with exactly the spell's power, so it ends at 0 and falls, while A and C keep
         // 20.
         for (int slot : {4, 5, 6}) resisted(t, slot, 23);
         inside(t).battling.fight->enemies[1].hp = 30;
       },
       {},
       {"Bは30 p.のダメージ！", "Bを倒した！"},
       {"Aを倒した", "Cを倒した"},
       [](logicTask& t, const played&) {
         // The array has five places; the last two stay 0 because the fight has only three
         // enemies.
         EXPECT_EQ(inside(t).battling.fight->enemies[1].hp, 0);
         EXPECT_EQ(inside(t).battling.fight->shown,
                   (std::array{pictureShown, pictureGone, pictureShown, 0, 0}));
       }},
      {"a heal of the party passes over the fallen on one page",
       0,
       3,
       0,
       [](logicTask& t) { inside(t).State.Members[1].setWord(memberHP, 80); },
       {},
       {},
       {},
       [](logicTask& t, const played& p) {
         // Healing a side prints one line with the common amount, not one line for each member.
         EXPECT_EQ(p.pages,
                   (std::vector<std::string>{"は/WAVEの魔法を唱えた！/ＨＰがそれぞれ30 p.ずつ回復した！"}));
         // 30 + 30 is 60, 80 + 30 is cut to 100, and the fallen member stays at 0.
         EXPECT_EQ((std::array{inside(t).State.Members[0].HP(), inside(t).State.Members[1].HP(),
                               inside(t).State.Members[2].HP()}),
                   (std::array{60, 100, 0}));
       }},
  });
}

// A member who knows only FIRE, and a slime that casts nothing but FIRE.
testkit::ClassicWork duelWork() {
  // Starts from the spells above and makes FIRE cheaper, with a single slime as the only enemy.
  // Its 25 HP survive FIRE's 10 but not the 16 of the critical hit that follows.
  testkit::ClassicWork w = spellWork();
  w.magic[20].cost = 2;
  testkit::ClassicEnemy slime;
  slime.name = "SLIME";
  slime.hp = 25;
  slime.exp = 3;
  slime.gold = 4;
  slime.actions[3] = 0x08;  // choice 28: FIRE
  slime.resists[2] = 0x08;  // FIRE takes effect
  w.enemies = {slime};
  return w;
}

// Seats one member with 30 HP and 8 MP, then overwrites the byte of each spell so that FIRE alone
// is left to choose.
void hero(logicTask& t) {
  seat(t, 0, {.name = "HERO", .growth = {0, 0, 0, 20, 0}, .hp = 30, .mp = 8}, 30);
  Member& m = inside(t).State.Members[0];
  for (int n = 0; n < magicCount; ++n)
    m.bytes[static_cast<std::size_t>(memberSpells + n)] = n == 20 ? 1 : 255;
}

TEST(WholeBattle, WonOnAutomaticPageByPage) {
  // The order is that of the battle itself, turn order first and then each action, so an added or
  // missing draw moves the ones after it to the wrong place.
  testkit::ScriptedRand draws({
      16000, 16000, 16000, 16000,  // no turns swapped
      0, 0,                        // the slime's FIRE at HERO
      0,                           // HERO's target, then FIRE
      16000, 16000, 16000, 16000,  //
      0, 0,                        // FIRE again
      1, 0, 4999,                  // HERO, short of MP, attacks: 11 and a critical hit
  });
  // Filled in only when battle returns, which happens after the last page has been read; empty
  // means the battle did not finish.
  std::optional<int> result;
  auto setUp = [](logicTask& t) {
    hero(t);
    inside(t).State.Gold = 10;
  };
  played p = start(duelWork(), draws, setUp, [&result](logicTask& t) { result = t.battle(0, true); });
  ASSERT_TRUE(p.enter("自動戦闘"));
  p.read();
  EXPECT_EQ(result, battleWon);
  EXPECT_EQ(p.pages, (std::vector<std::string>{
                         "敵と遭遇した！",
                         "SLIMEは/FIREの魔法を唱えた！/HEROは10 p.のダメージ！",
                         "HEROは/FIREの魔法を唱えた！/SLIMEは10 p.のダメージ！",
                         "SLIMEは/FIREの魔法を唱えた！/HEROは10 p.のダメージ！",
                         "HEROの攻撃！/会心の一撃！/SLIMEは16 p.のダメージ！/SLIMEを倒した！",
                         "敵を全滅させた！/経験値をそれぞれ 3p.獲得！/お金を 4 手に入れた！",
                     }));
  // Four draws for the turn order in each of two rounds, two for each of the slime's spells, one
  // for HERO's spell and three for the attack.
  EXPECT_EQ(draws.used(), 16u);
  const logicTask& t = p.t();
  // Two hits of 10 leave 10 of 30 HP, one FIRE at 2 MP leaves 6 of 8, and the slime's 4 gold join
  // the 10 from the setup.
  EXPECT_EQ(inside(t).State.Members[0].HP(), 10);
  EXPECT_EQ(inside(t).State.Members[0].MP(), 6);
  EXPECT_EQ(inside(t).State.Members[0].Exp(), 3);
  EXPECT_EQ(inside(t).State.Gold, 14);
}

TEST(WholeBattle, LostEndsThePlay) {
  // Goes through run instead of calling battle directly, so that the defeat can be seen to end the
  // whole play.
  testkit::ClassicWork w = spellWork();
  w.enemyMap[0] = 0;
  testkit::ClassicEnemy ogre;
  ogre.name = "OGRE";
  ogre.hp = 50;
  ogre.quickness = 5;
  ogre.actions[3] = 0x01;  // choice 31: STORM at the party
  w.enemies = {ogre};
  testkit::ScriptedRand draws({16000, 16000, 16000, 16000, 0});
  auto setUp = [](logicTask& t) {
    inside(t).titled = false;
    inside(t).field.encounter = 1;
    // Both members have 10 HP, so one STORM of power 30 fells them before either acts.
    seat(t, 0, {.name = "HERO", .hp = 10}, 30);
    seat(t, 1, {.name = "ALLY", .hp = 10}, 30);
  };
  played p = start(w, draws, setUp, [](logicTask& t) { t.run(); });
  // Walks until a fight has begun. The loop also stops when a step is refused, and then the choice
  // of automatic battle below fails instead of the test hanging.
  while (!inside(p.t()).battling.fight && p.step("D")) {
  }
  ASSERT_TRUE(p.enter("自動戦闘"));
  p.read();
  // Update returning false without an error tells a normal end from a play that broke off.
  EXPECT_FALSE(p.game->Update(held("-"))) << "the play has ended";
  EXPECT_TRUE(p.game->Err().ok()) << p.game->Err().Message();
  // The spell strikes the members one after the other, and the line for the lost battle comes only
  // after both have fallen.
  EXPECT_EQ(p.pages, (std::vector<std::string>{
                         "敵と遭遇した！",
                         "OGREは/STORMの魔法を唱えた！/HEROは30 p.のダメージ！/HEROは気絶してしまった‥‥",
                         "ALLYは30 p.のダメージ！/ALLYは気絶してしまった‥‥",
                         "全滅してしまった‥‥",
                     }));
  EXPECT_EQ(draws.used(), 5u);
}

}  // namespace
}  // namespace classic

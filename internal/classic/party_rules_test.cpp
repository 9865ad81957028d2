/*
 * Checks the party's number rules against small tables of cases: varied amounts, HP and MP
 * changes, defence, item lookup, condition marks and which members can act. Members and items are
 * written straight into a fresh Game's state, then one rule is called and its result or the
 * changed state is compared. Several setups plant misleading values, such as stored maxima of 999,
 * that would show if a rule read the wrong field.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/classic/party_play.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/testkit.h"

namespace classic {
namespace {

// For 100 the spread is 24 % 25 = 24; a second draw of 15999 adds it to give 124, and 16000 takes
// it off to give 76. The number of draws is checked as well, because an extra or missing one would
// shift every later result from the same source.
TEST(Vary, SpreadsByAQuarterAndDrawsOnlyAboveThree) {
  struct {
    int amount;
    std::vector<int> draws;
    int want;
    std::size_t used;
  } cases[] = {
      {3, {}, 3, 0},
      {0, {}, 0, 0},
      {-5, {}, -5, 0},
      {4, {32767, 0}, 4, 2},  // a spread of 4 / 4 = 1 is always 0
      {7, {32767, 0}, 7, 2},
      {100, {24, 15999}, 124, 2},
      {100, {24, 16000}, 76, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    testkit::ScriptedRand rand(c.draws);
    Game g;
    logicTask& t = engineSide::task(g);
    inside(t).randomSource = rand.AsRand();
    EXPECT_EQ(t.vary(c.amount), c.want);
    EXPECT_EQ(rand.used(), c.used);
  }
}

// Level 10 with HP growth 5 and MP growth 3: limits 80 and 30. The stored maxima say otherwise, so a
// rule that reads them shows.
Member limited(int hp, int mp) {
  Member m = makeMember({.level = 10, .growth = {0, 0, 5, 3, 0}, .hp = hp, .mp = mp});
  m.setWord(memberMaxHP, 999);
  m.setWord(memberMaxMP, 999);
  return m;
}

// Limits are 80 HP and 30 MP. Healing 50 from 70 stops at 80, and restoring 50 from 25 stops at
// 30. A dead member refuses healing but accepts MP: 5 - (-7) = 12.
TEST(HarmAndSpend, KeepHPAndMPWithinZeroAndTheLimits) {
  enum op { harmOp, spendOp };
  struct {
    std::string name;
    op which;
    int hp, mp, amount;
    bool want;
    int hpAfter, mpAfter;
  } cases[] = {
      {"the dead are not healed", harmOp, 0, 5, -50, false, 0, 5},
      {"a heal stops at the limit", harmOp, 70, 5, -50, true, 80, 5},
      {"damage of all HP kills", harmOp, 40, 5, 40, false, 0, 5},
      {"damage of one less leaves 1", harmOp, 40, 5, 39, true, 1, 5},
      {"overkill stops at 0", harmOp, 40, 5, 1000, false, 0, 5},
      {"more than the MP is refused", spendOp, 40, 5, 6, false, 40, 5},
      {"all the MP", spendOp, 40, 5, 5, true, 40, 0},
      {"restoring works on the dead", spendOp, 0, 5, -7, true, 0, 12},
      {"restoring stops at the limit", spendOp, 40, 25, -50, true, 40, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    logicTask& t = engineSide::task(g);
    inside(t).State.Members[2] = limited(c.hp, c.mp);
    // Member 2 stands in slot 1, so taking the slot number for a member id would change the wrong
    // record.
    inside(t).State.Party = {noMember, 2, noMember, noMember};
    bool got = c.which == harmOp ? t.harm(1, c.amount) : t.spend(1, c.amount);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(inside(t).State.Members[2].HP(), c.hpAfter);
    EXPECT_EQ(inside(t).State.Members[2].MP(), c.mpAfter);
  }
}

// Slot 0 is empty while member 0 exists in slot 3, so a rule that used the slot as an id would be
// caught. The whole state is compared, not just that member.
TEST(HarmAndSpend, AnEmptySlotChangesNobody) {
  Game g;
  logicTask& t = engineSide::task(g);
  inside(t).State.Members[0] = limited(40, 5);
  inside(t).State.Party = {noMember, noMember, noMember, 0};
  State before = inside(t).State;
  EXPECT_FALSE(t.harm(0, 10));
  EXPECT_FALSE(t.spend(0, -10));
  EXPECT_EQ(inside(t).State, before);
}

// Level 3 with HP growth 5 gives 15, and the fixed 10 makes 25 with nothing worn. Armour 4, shield
// 2 and helmet 1 raise it to 32; the weapon's 9 must not count.
TEST(Defence, CountsArmourShieldAndHelmetButNotWeaponOrEmptyPlaces) {
  Game g;
  logicTask& t = engineSide::task(g);
  setItem(t, 1, "weapon", weaponKind, 9);
  setItem(t, 2, "armour", armorKind, 4);
  setItem(t, 3, "shield", shieldKind, 2);
  setItem(t, 4, "helmet", helmetKind, 1);
  // What a place holding 200 would read if the id's top bit were only cleared.
  setItem(t, 200 & 0x7F, "stray", armorKind, 1000);
  // The stray item sits at 200 - 128 = 72. Reading it would give 1028 where 28 is wanted, since
  // ids from noItem up count as an empty place.
  struct {
    std::string name;
    std::array<std::uint8_t, gearSlots> gear;
    int want;
  } cases[] = {
      {"all worn", {1, 2, 3, 4, noItem}, 32},
      {"a place holding 200 is empty", {1, 200, 3, 4, noItem}, 28},
      {"nothing worn", {noItem, noItem, noItem, noItem, noItem}, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.defence(makeMember({.level = 3, .growth = {0, 0, 5, 0, 0}, .gear = c.gear})), c.want);
  }
}

TEST(Item, ReadsTheRecordOfTheIdWithoutItsTopBit) {
  Game g;
  logicTask& t = engineSide::task(g);
  setItem(t, 5, "five", healKind, 55);
  // 5 with the top bit set is 133 and reads record 5 again; 255 reads record 127, the last one an
  // id can reach.
  EXPECT_EQ(t.item(5 | 0x80).Value(), 55);
  EXPECT_EQ(t.item(255).Value(), inside(t).partyRules.tables.items[127].Value());
}

// No HP left wins over any status bit. Among the living a later mark replaces an earlier one, so
// sleep hides confusion and confusion hides the seal.
TEST(Condition, ShowsDeathOverTheLastSetStatusBit) {
  struct {
    std::string name;
    int hp;
    std::uint8_t status;
    std::string want;
  } cases[] = {
      {"dead and poisoned", 0, Poisoned, "　死"},
      {"dead without a status", 0, 0, "　死"},
      {"poison and paralysis", 9, Poisoned | Paralyzed, "　ﾏﾋ"},
      {"sleep and confusion", 9, asleep | confused, "　眠"},
      {"sealed and poisoned", 9, sealed | Poisoned, "　封"},
      {"confused and sealed", 9, confused | sealed, "　乱"},
      {"poison alone", 9, Poisoned, "　毒"},
      {"none", 9, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(condition(makeMember({.hp = c.hp, .status = c.status})), c.want);
  }
}

TEST(Able, IsTheLivingMemberOfTheSlot) {
  Game g;
  logicTask& t = engineSide::task(g);
  inside(t).State.Members[4] = makeMember({.hp = 1});
  inside(t).State.Members[5] = makeMember({.hp = 0});
  // Covers a living member, one with 0 HP, an empty slot and id 9, for which the test sets up no
  // member. Only the first may be returned, as a pointer to the stored record itself.
  inside(t).State.Party = {4, 5, noMember, 9};
  EXPECT_EQ(t.able(0), &inside(t).State.Members[4]);
  EXPECT_EQ(t.able(1), nullptr);
  EXPECT_EQ(t.able(2), nullptr);
  EXPECT_EQ(t.able(3), nullptr);
}

}  // namespace
}  // namespace classic

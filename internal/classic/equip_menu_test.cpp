/*
 * Tests changing gear at two levels. The Wear tests call wear directly on an idle task and compare
 * the stock and gear afterwards. The EquipMenu tests run the whole menu inside a played game, feed
 * it keys and look at the open windows, counted from the back of the window list, as well as at
 * State. In those, a returned flag set after equipMenu tells whether the menu has ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "internal/classic/menu_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

constexpr int oldSword = 10;
constexpr int newSword = 11;
constexpr int potion = 3;

rectangle bounds(const Window& w) { return rectangle{w.Left, w.Top, w.Right, w.Bottom}; }

// Every slot used, one each of ids 60 to 109, none of them a sword.
void fullStock(logicTask& t) {
  // The ids are all different and none is a sword, so a sword taken off finds no stack to join.
  for (std::size_t i = 0; i < stockSize; ++i) {
    inside(t).State.Items[i] = static_cast<std::uint8_t>(60 + i);
    inside(t).State.Counts[i] = 1;
  }
}

void swords(logicTask& t) {
  setItem(t, oldSword, "OLD", weaponKind, 3);
  setItem(t, newSword, "NEW", weaponKind, 9);
  setItem(t, potion, "POTION", healKind, 5);
}

TEST(Wear, TheOldPieceEntersTheStockBeforeTheNewOneLeavesIt) {
  struct {
    std::string name;
    std::uint8_t worn;
    std::function<void(logicTask&)> stock;
    bool want;
    std::function<void(const State&)> check;
  } cases[] = {
      {"the old sword joins its first stack below 99", oldSword,
       [](logicTask& t) {
         // The 99 stack is passed over, so the old sword raises the 5 to 6. The new sword's stack
         // falls from 2 to 1 and keeps its slot, so nothing moves up.
         fillStock(t, {{oldSword, 99}, {newSword, 2}, {oldSword, 5}});
       },
       true,
       [](const State& s) {
         EXPECT_EQ(s.Counts[0], 99);
         EXPECT_EQ(s.Counts[1], 1);
         EXPECT_EQ(s.Items[2], oldSword);
         EXPECT_EQ(s.Counts[2], 6);
       }},
      {"the old sword takes the first empty slot", oldSword,
       [](logicTask& t) {
         // The old sword first goes to slot 1, because slot 0 still holds the new one. When the
         // last new sword leaves, slot 0 closes up and the old sword ends there.
         fillStock(t, {{newSword, 1}});
       },
       true,
       [](const State& s) {
         EXPECT_EQ(s.Items[0], oldSword);
         EXPECT_EQ(s.Counts[0], 1);
         EXPECT_EQ(s.Items[1], noItem);
       }},
      {"an empty place with a full stock", noItem,
       [](logicTask& t) {
         fullStock(t);
         // With nothing worn, no room is needed and the full stock does not matter. Slot 7
         // empties, so id 68 moves there from slot 8 and the last slot, 49, becomes free.
         inside(t).State.Items[7] = newSword;
       },
       true,
       [](const State& s) {
         EXPECT_EQ(s.Items[7], 68) << "the later slots moved up";
         EXPECT_EQ(s.Items[49], noItem);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    idleTask idle;
    logicTask& t = idle.task;
    swords(t);
    inside(t).State.Members[2] = makeMember({.gear = {c.worn, noItem, noItem, noItem, noItem}});
    // Member 2 stands in party slot 1, so a wear that took the slot for a member number would
    // change the wrong member.
    inside(t).State.Party = {noMember, 2, noMember, noMember};
    c.stock(t);
    EXPECT_EQ(inside(t).wear(1, newSword), c.want);
    EXPECT_EQ(inside(t).State.Members[2].bytes[memberGear], newSword);
    c.check(inside(t).State);
  }
}

TEST(Wear, AFullStockRefusesTheChangeEvenForTheLastOfTheNewPiece) {
  // With a count of 1, slot 4 would become free if the new sword left first. Refusing that case as
  // well pins down the order of the two steps.
  for (int count : {1, 3}) {
    SCOPED_TRACE(count);
    idleTask idle;
    logicTask& t = idle.task;
    swords(t);
    inside(t).State.Members[0] = makeMember({.gear = {oldSword, noItem, noItem, noItem, noItem}});
    inside(t).State.Party = {0, noMember, noMember, noMember};
    fullStock(t);
    inside(t).State.Items[4] = newSword;
    inside(t).State.Counts[4] = static_cast<std::uint8_t>(count);
    // The whole state is compared, so a partial change to the stock or the gear would also fail
    // the test.
    State before = inside(t).State;
    EXPECT_FALSE(inside(t).wear(0, newSword));
    EXPECT_EQ(inside(t).State, before);
  }
}

// HERO (member 0, may wear the swords) in party slot 0 and BORIS (member 3, may not) in slot 1.
void twoWearers(logicTask& t) {
  swords(t);
  for (int id : {oldSword, newSword})
    base::PutU16(inside(t).partyRules.tables.items[static_cast<std::size_t>(id)].bytes, 22, 1);
  inside(t).State.Members[0] = makeMember(
      {.level = 1, .growth = {5, 0, 10, 0, 0}, .hp = 30, .gear = {oldSword, noItem, noItem, noItem, noItem}});
  inside(t).State.Members[3] = makeMember({.name = "BORIS", .level = 2, .growth = {7, 0, 10, 0, 0}, .hp = 8});
  inside(t).State.Party = {0, 3, noMember, noMember};
}

// The strength line as the panel prints it, padded to four places.
std::string strength(int value) { return wide(fmt::format("力…{:<4}", value)); }

TEST(EquipMenu, OnlyGearIsOfferedAndOnlyToItsWearers) {
  bool returned = false;
  auto g = playing([&](logicTask& t) {
    twoWearers(t);
    fillStock(t, {{potion, 2}, {newSword, 1}});
    t.equipMenu();
    returned = true;
  });
  const logicTask& t = engineSide::task(*g);
  pressed(*g, {"-", "C", "-"});
  // The list of items is the last window, and the caption opened before it lies just below.
  EXPECT_EQ(textAt(*inside(t).windowing.windows[inside(t).windowing.windows.size() - 2], 52, 2),
            "※装備品の選択");
  // The cursor starts on the potion in slot 0. Choosing it must reopen the same list and leave the
  // state as it was.
  State before = inside(t).State;
  pressed(*g, {"C", "-", "-"});
  EXPECT_EQ(bounds(*inside(t).windowing.windows.back()), (rectangle{4, 2, 31, 13}))
      << "a potion is not worn: the list again";
  EXPECT_EQ(textAt(*inside(t).windowing.windows[inside(t).windowing.windows.size() - 2], 52, 2),
            "※装備品の選択");
  EXPECT_EQ(inside(t).State, before);

  // One step down reaches the new sword in slot 1, and choosing it opens the list of wearers over
  // the ability panel.
  pressed(*g, {"D", "-", "C", "-"});
  const Window& list = *inside(t).windowing.windows.back();
  const Window& panel = *inside(t).windowing.windows[inside(t).windowing.windows.size() - 2];
  EXPECT_EQ(bounds(list), (rectangle{38, 1, 77, 6}));
  // The left edge is 30 less the layout's shift, so these members need no shift.
  EXPECT_EQ(bounds(panel), (rectangle{30, 6, 77, 15}));
  EXPECT_EQ(textAt(list, 42, 2), "HERO");
  EXPECT_EQ(textAt(list, 60, 2), "  30/  40    0");
  EXPECT_EQ(textAt(list, 42, 3), "BORIS");
  EXPECT_EQ(textAt(list, 60, 3), "装備できません");
  EXPECT_EQ(textAt(panel, 39, 10), strength(15)) << "the panel shows slot 0 from the first frame";

  pressed(*g, {"D", "-"});
  EXPECT_EQ(textAt(*inside(t).windowing.windows[inside(t).windowing.windows.size() - 2], 39, 10),
            strength(24))
      << "and follows the cursor";
  pressed(*g, {"C", "-", "-"});
  EXPECT_EQ(list.Cursor->Line, 3) << "BORIS cannot be chosen";
  EXPECT_EQ(inside(t).State.Members[0].bytes[memberGear], oldSword);

  // Back up to HERO, who may wear it.
  pressed(*g, {"U", "-", "C", "-"});
  EXPECT_EQ(inside(t).State.Members[0].bytes[memberGear], newSword);
  // The old sword entered slot 2, behind the potion and the new sword, and moved up to slot 1 when
  // the new one left.
  EXPECT_EQ(inside(t).State.Items[1], oldSword);
  // The menu has already gone round to the next choice of an item, so the result lies under a
  // fresh caption and list.
  const Window& result = *inside(t).windowing.windows[inside(t).windowing.windows.size() - 3];
  EXPECT_EQ(bounds(result), (rectangle{30, 5, 77, 14}));
  EXPECT_EQ(textAt(result, 33, 6), "HERO");
  // The strength of 15 shown before and the new sword's 9 add up to 24.
  EXPECT_EQ(textAt(result, 35, 8), wide(fmt::format("攻撃力…{:<4}", 24))) << "the attack with the new sword";
  EXPECT_EQ(textAt(result, 53, 8), "武器／NEW");
  // The first cancel leaves the item list, the second the choice between putting on and taking
  // off.
  pressed(*g, {"-", "X", "-", "X", "-"});
  EXPECT_TRUE(returned);
}

TEST(EquipMenu, AFullStockEndsTheMenuWithTheNoticeAndChangesNothing) {
  for (bool takingOff : {false, true}) {
    SCOPED_TRACE(takingOff ? "taking off" : "equipping");
    bool returned = false;
    State before;
    auto g = playing([&](logicTask& t) {
      twoWearers(t);
      fullStock(t);
      // The new sword replaces a filler item, so the stock stays full. HERO's old sword has no
      // stack to join, which makes both ways fail.
      inside(t).State.Items[0] = newSword;
      before = inside(t).State;
      t.equipMenu();
      returned = true;
    });
    const logicTask& t = engineSide::task(*g);
    if (takingOff)
      pressed(*g, {"-", "D", "-", "C", "-", "C", "-", "C", "-"});
    else
      pressed(*g, {"-", "C", "-", "C", "-", "C", "-"});
    EXPECT_EQ(messageTexts(t), (std::vector<std::string>{"持物がいっぱいです！"}));
    // The notice waits for a key, so the menu has not returned yet.
    EXPECT_FALSE(returned);
    pressed(*g, {"C", "-", "-"});
    EXPECT_TRUE(returned) << "the whole menu ends";
    EXPECT_EQ(inside(t).State, before);
  }
}

TEST(EquipMenu, TakingOffPutsThePieceInTheStockAndEmptiesThePlace) {
  bool returned = false;
  auto g = playing([&](logicTask& t) {
    twoWearers(t);
    // The only stack of the old sword is full, so the piece taken off has to open slot 1.
    fillStock(t, {{oldSword, 99}});
    t.equipMenu();
    returned = true;
  });
  const logicTask& t = engineSide::task(*g);
  pressed(*g, {"-", "D", "-", "C", "-", "C", "-"});
  const Window& gear = *inside(t).windowing.windows.back();
  EXPECT_EQ(bounds(gear), (rectangle{40, 8, 67, 14}));
  EXPECT_EQ(textAt(gear, 44, 9), "武器／OLD" + std::string(13, ' '));
  EXPECT_EQ(textAt(gear, 44, 13), "指輪／" + std::string(16, ' '));

  State before = inside(t).State;
  // Up from the first place wraps round to the ring, which is empty.
  pressed(*g, {"U", "-", "C", "-", "-"});
  EXPECT_EQ(inside(t).State, before) << "an empty place gives nothing";

  // Down from the ring wraps back to the weapon.
  pressed(*g, {"D", "-", "C", "-", "-"});
  EXPECT_EQ(inside(t).State.Members[0].bytes[memberGear], noItem);
  EXPECT_EQ(inside(t).State.Items[1], oldSword) << "a stack of 99 takes no more";
  EXPECT_EQ(inside(t).State.Counts[1], 1);
  const Window& again = *inside(t).windowing.windows.back();
  EXPECT_EQ(textAt(again, 44, 9), "武器／" + std::string(16, ' '));
  EXPECT_EQ(again.Cursor->Line, 9) << "the cursor stays on the place";
  // Three levels to leave: the gear list, the choice of member and the first menu.
  pressed(*g, {"X", "-", "X", "-", "X", "-"});
  EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace classic

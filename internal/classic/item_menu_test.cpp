/*
 * Checks the item menu from its text helpers up to whole sessions driven by keys. The helpers and
 * the stock changes run on an idle task; pickStock, useItem and itemMenu block on input, so they
 * run inside a scripted play while the test feeds keys and reads windows and state between them. A
 * flag or optional set after the blocking call shows whether it has returned. Most checks read the
 * state twice, before and after the key that should change it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/classic/menu_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

constexpr int potion = 3;

// Widths are counted in columns: "やくそう" takes eight, so asking for six returns it whole instead of
// cutting a character.
TEST(PadText, FillsToTheColumnsAndNeverCuts) {
  struct {
    std::string text;
    int columns;
    std::string want;
  } cases[] = {
      {"", 4, "    "},      {"AB", 4, "AB  "},
      {"ｱｲ", 4, "ｱｲ  "},  // half-width katakana take one column
      {"やく", 5, "やく "}, {"やくそう", 6, "やくそう"},
      {"ABCD", 4, "ABCD"},
  };
  for (const auto& c : cases) EXPECT_EQ(padText(c.text, c.columns), c.want) << c.text;
}

// "やくそう" is eight columns wide and gets eight spaces to reach 16, while the sixteen-letter name
// gets none. A count of 1 is left blank, and 5 is padded to two places so that the column stays
// even.
TEST(StockEntry, PadsTheNameAndShowsCountsAboveOne) {
  idleTask idle;
  logicTask& t = idle.task;
  setItem(t, potion, "やくそう", healKind, 20);
  setItem(t, 4, "LONGSWORDLONGSWO", weaponKind, 9);
  fillStock(t, {{potion, 1}, {potion, 12}, {potion, 5}, {4, 99}});
  EXPECT_EQ(inside(t).stockEntry(0), "やくそう" + std::string(8, ' ') + std::string(5, ' '));
  EXPECT_EQ(inside(t).stockEntry(1), "やくそう" + std::string(8, ' ') + " ×12");
  EXPECT_EQ(inside(t).stockEntry(2), "やくそう" + std::string(8, ' ') + " ×5 ");
  EXPECT_EQ(inside(t).stockEntry(3), "LONGSWORDLONGSWO ×99");
  EXPECT_EQ(inside(t).stockEntry(4), std::string(22, ' '));
  inside(t).State.Counts[4] = 7;  // an empty slot's count means nothing
  EXPECT_EQ(inside(t).stockEntry(4), std::string(22, ' '));
}

// Slots 0 to 41 hold potions, slot 40 a rope; 42 to 49 are empty.
void pagedStock(logicTask& t) {
  setItem(t, potion, "POTION", healKind, 5);
  setItem(t, 5, "ROPE", keyKind, 0);
  fillStock(t, {});
  for (std::size_t i = 0; i < 42; ++i) inside(t).State.Items[i] = potion, inside(t).State.Counts[i] = 1;
  // A different item in the first slot of page 5 makes that page recognizable by its top line.
  inside(t).State.Items[40] = 5;
}

TEST(PickStock, OpensOnTheLastChosenSlotAndTurnsPagesRound) {
  std::optional<std::pair<int, bool>> got;
  auto g = playing([&](logicTask& t) {
    pagedStock(t);
    inside(t).menus.lastItem = 37;
    got = inside(t).pickStock(rectangle{});
  });
  const logicTask& t = engineSide::task(*g);
  ASSERT_TRUE(g->Update(Input{}));
  ASSERT_EQ(inside(t).windowing.windows.size(), 1u);
  const Window& w = *inside(t).windowing.windows[0];
  EXPECT_EQ((rectangle{w.Left, w.Top, w.Right, w.Bottom}), (rectangle{4, 2, 31, 13}));
  EXPECT_EQ(textAt(w, 12, 3), "← Page 4 →");
  EXPECT_EQ(textAt(w, 8, 4), inside(t).stockEntry(30));
  EXPECT_EQ(w.Cursor->Column, 6);
  EXPECT_EQ(w.Cursor->Line, 11);

  pressed(*g, {"-", "R", "-"});
  EXPECT_EQ(textAt(w, 12, 3), "← Page 5 →");
  EXPECT_EQ(textAt(w, 8, 4), "ROPE" + std::string(17, ' '));
  EXPECT_EQ(textAt(w, 8, 13), std::string(22, ' '));
  EXPECT_EQ(w.Cursor->Line, 11) << "the cursor keeps its line";

  // Right from the last page comes round to page 1, and Left from page 1 goes back to page 5. The
  // cursor stays in row 7 throughout.
  pressed(*g, {"R", "-"});
  EXPECT_EQ(textAt(w, 12, 3), "← Page 1 →");
  EXPECT_EQ(textAt(w, 8, 4), inside(t).stockEntry(0));
  pressed(*g, {"L", "-"});
  EXPECT_EQ(textAt(w, 12, 3), "← Page 5 →");
  EXPECT_EQ(w.Cursor->Line, 11);

  // Line 7 of page 5 is slot 47, empty.
  EXPECT_EQ(pressed(*g, {"C", "-"}), (std::vector<Sound>{{EffectSound, confirmEffect}}));
  // The confirm sound is played, yet an empty slot is not accepted: the call has not returned and
  // its window is still open.
  EXPECT_FALSE(got.has_value());
  EXPECT_EQ(inside(t).windowing.windows.size(), 1u);
  EXPECT_EQ(w.Cursor->Line, 11);

  // Six steps up lead from slot 47 to slot 41, the last one filled, where Confirm is accepted and
  // the slot remembered.
  pressed(*g, {"U", "-", "U", "-", "U", "-", "U", "-", "U", "-", "U", "-", "C", "-"});
  EXPECT_EQ(got, (std::pair{41, true}));
  EXPECT_EQ(inside(t).menus.lastItem, 41);
}

// The cursor is moved off slot 12 before the cancel, so a remembered 13 would show that moving
// alone had been stored.
TEST(PickStock, CancelGivesNothingAndKeepsTheLastSlot) {
  std::optional<std::pair<int, bool>> got;
  auto g = playing([&](logicTask& t) {
    pagedStock(t);
    inside(t).menus.lastItem = 12;
    got = inside(t).pickStock(rectangle{});
  });
  pressed(*g, {"-", "D", "-", "X", "-"});
  EXPECT_EQ(got, (std::pair{0, false}));
  EXPECT_EQ(inside(engineSide::task(*g)).menus.lastItem, 12);
}

// HP limit 100.
Member patient(int hp, std::uint8_t status = 0) {
  return makeMember({.level = 7, .growth = {0, 0, 10, 10, 0}, .hp = hp, .mp = 0, .status = status});
}

// Each case starts with seven units: an item that worked leaves six, one that did nothing leaves
// seven. The cases on the dead and on the wrong ailment show that the random numbers are drawn
// even when the item has no effect.
TEST(UseItem, ActsOnTheMemberOrPrintsThatNothingHappened) {
  const std::string nothing = "しかし、何も起きなかった！";
  struct {
    std::string name;
    std::uint8_t kind;
    int value;
    int hp;
    std::uint8_t status;
    std::vector<std::string> lines;
    // How many numbers the use must take from the scripted source: two for the varied amount, none
    // for the spell items.
    std::size_t draws;
    int hpAfter;
    std::uint8_t statusAfter;
    int countAfter;
  } cases[] = {
      {"a heal reports the varied amount",
       healKind,
       20,
       10,
       0,
       {"ITEMを使った！", "HEROのＨＰが23 p.回復した！"},
       2,
       33,
       0,
       6},
      {"a heal on the dead still draws", healKind, 20, 0, 0, {"ITEMを使った！", nothing}, 2, 0, 0, 7},
      {"a weapon does nothing", weaponKind, 20, 10, 0, {"ITEMを使った！", nothing}, 2, 10, 0, 7},
      {"an antidote on the healthy",
       antidoteKind,
       20,
       10,
       Paralyzed,
       {"ITEMを使った！", nothing},
       2,
       10,
       Paralyzed,
       7},
      {"an antidote clears only poison",
       antidoteKind,
       20,
       10,
       Poisoned | Paralyzed,
       {"ITEMを使った！", "HEROの毒が消えた！"},
       2,
       10,
       Paralyzed,
       6},
      {"freeing on the dead", freeingKind, 20, 0, Paralyzed, {"ITEMを使った！", nothing}, 2, 0, Paralyzed, 7},
      {"a spirit item on the dead", spiritKind, 20, 0, 0, {"ITEMを使った！", nothing}, 2, 0, 0, 7},
      {"a spell item naming no spell", spellKind, -5, 10, 0, {"ITEMを使った！", nothing}, 0, 10, 0, 7},
      {"a spell item of 33 is kept", spellKind, 33, 10, 0, {"ITEMを使った！", nothing}, 0, 10, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With 3 and 0 drawn, an item of value 20 heals 23, which takes the patient from 10 to 33 HP.
    testkit::ScriptedRand rand({3, 0});
    bool returned = false;
    auto g = playing([&](logicTask& t) {
      inside(t).randomSource = rand.AsRand();
      setItem(t, potion, "ITEM", c.kind, c.value);
      inside(t).partyRules.tables.magic[1][17] = 0;  // spell 1 costs nothing and has no power to draw for
      inside(t).State.Members[0] = patient(c.hp, c.status);
      inside(t).State.Party = {0, noMember, noMember, noMember};
      fillStock(t, {{potion, 7}});
      inside(t).useItem(potion, 0);
      returned = true;
    });
    const logicTask& t = engineSide::task(*g);
    // Gives the message time to print in full before its lines are compared; useItem is still
    // waiting for a key then.
    ASSERT_TRUE(idle(*g, 3));
    EXPECT_EQ(messageTexts(t), c.lines);
    EXPECT_EQ(rand.used(), c.draws);
    // The key ends the message wait. State is compared after this, when useItem has returned and
    // the unit has been taken.
    pressed(*g, {"C", "-", "-"});
    EXPECT_TRUE(returned);
    EXPECT_EQ(inside(t).State.Members[0].HP(), c.hpAfter);
    EXPECT_EQ(inside(t).State.Members[0].Status(), c.statusAfter);
    EXPECT_EQ(inside(t).State.Counts[0], c.countAfter);
    // Back at its first row, the message window is ready for the next message.
    EXPECT_EQ(inside(t).windowing.message.row, 1);
  }
}

// The stock is three swords, two potions, one scroll and one more potion. Consuming a potion
// lowers the first stack from 2 to 1, while discarding the swords takes all three and moves the
// later slots up by one.
TEST(ConsumeAndDiscard, TakeOutAUnitOrTheWholeStack) {
  idleTask idle;
  logicTask& t = idle.task;
  setItem(t, potion, "POTION", healKind, 5);
  setItem(t, 4, "SWORD", weaponKind, 5);
  setItem(t, 5, "SCROLL", spellKind, -1);
  fillStock(t, {{4, 3}, {potion, 2}, {5, 1}, {potion, 1}});
  State before = inside(t).State;
  inside(t).consume(4);
  inside(t).consume(5);
  EXPECT_EQ(inside(t).State, before) << "neither gear nor a scroll of no spell is used up";
  inside(t).consume(potion);
  EXPECT_EQ(inside(t).State.Counts[1], 1);
  inside(t).discard(4);
  EXPECT_EQ((std::vector<int>{inside(t).State.Items[0], inside(t).State.Items[1], inside(t).State.Items[2],
                              inside(t).State.Items[3]}),
            (std::vector<int>{potion, 5, potion, noItem}));
  // Without the scroll two potion stacks are left side by side; discarding potions removes the
  // first, and the second moves into slot 0.
  inside(t).discard(5);
  inside(t).discard(potion);
  EXPECT_EQ(inside(t).State.Items[0], potion) << "only the first stack goes";
  EXPECT_EQ(inside(t).State.Items[1], noItem);
}

// The party: HERO at 10 of 100 HP; the stock: a sword, then potions in slots 1 to 3, the last slot 3
// with one, and every slot after it filled.
void menuStock(logicTask& t) {
  setItem(t, 4, "SWORD", weaponKind, 5);
  setItem(t, potion, "POTION", healKind, 2);
  setItem(t, 6, "HERB", healKind, 2);
  inside(t).State.Members[0] = patient(10);
  inside(t).State.Party = {0, noMember, noMember, noMember};
  fillStock(t, {{4, 1}, {6, 7}, {6, 2}, {potion, 1}});
  // Each slot gets its own id, 14 in slot 4 up to 59 in slot 49, so that a shift by one slot can
  // be seen in every place.
  for (std::size_t i = 4; i < stockSize; ++i)
    inside(t).State.Items[i] = static_cast<std::uint8_t>(10 + i), inside(t).State.Counts[i] = 1;
}

// Uses up the single potion in slot 3, so its slot closes and the full stock behind it moves up.
// The menu must then come back to the list at the same place.
TEST(ItemMenu, UsesTheLastUnitOfASlotAndTheLaterSlotsMoveUp) {
  bool returned = false;
  auto g = playing([&](logicTask& t) {
    menuStock(t);
    t.itemMenu();
    returned = true;
  });
  const logicTask& t = engineSide::task(*g);
  ASSERT_TRUE(g->Update(Input{}));
  EXPECT_EQ(textAt(*inside(t).windowing.windows.front(), 52, 2), "※アイテムの選択");
  // Three steps down reach slot 3, and Confirm opens the choice between using and throwing away as
  // the newest window.
  pressed(*g, {"-", "D", "-", "D", "-", "D", "-", "C", "-"});
  const Window& choice = *inside(t).windowing.windows.back();
  EXPECT_EQ((rectangle{choice.Left, choice.Top, choice.Right, choice.Bottom}), (rectangle{22, 3, 33, 6}));
  EXPECT_EQ(textAt(choice, 26, 4), "使う　");
  EXPECT_EQ(textAt(choice, 26, 5), "捨てる");
  pressed(*g, {"R", "-", "L", "-"});
  EXPECT_EQ(choice.Cursor->Line, 4) << "Left and Right move nothing";
  pressed(*g, {"C", "-"});
  EXPECT_EQ(textAt(*inside(t).windowing.windows.back(), 52, 2), "※だれに使いますか？");
  // Picks HERO, the one member in the party; the updates after it let the message print.
  pressed(*g, {"C", "-", "-"});
  EXPECT_EQ(messageTexts(t), (std::vector<std::string>{"POTIONを使った！", "HEROのＨＰが2 p.回復した！"}));
  pressed(*g, {"C", "-", "-"});
  EXPECT_EQ(inside(t).State.Members[0].HP(), 12);
  // Slot 3 now holds what was in slot 4, id 14, and so on to the end, which leaves slot 49 empty.
  for (std::size_t i = 3; i + 1 < stockSize; ++i) EXPECT_EQ(inside(t).State.Items[i], 10 + i + 1) << i;
  EXPECT_EQ(inside(t).State.Items[49], noItem);
  EXPECT_EQ(textAt(*inside(t).windowing.windows.back(), 12, 3), "← Page 1 →") << "the list again";
  EXPECT_EQ(inside(t).windowing.windows.back()->Cursor->Line, 7);
  pressed(*g, {"X", "-"});
  EXPECT_TRUE(returned);
}

// Goes through the question twice: first with Confirm on the No it opens with, which changes
// nothing, then with a step up to Yes.
TEST(ItemMenu, DiscardsAWholeStackOnlyAfterYes) {
  bool returned = false;
  auto g = playing([&](logicTask& t) {
    menuStock(t);
    t.itemMenu();
    returned = true;
  });
  const logicTask& t = engineSide::task(*g);
  // Slot 1, discard, and the question's cursor starts on No.
  pressed(*g, {"-", "D", "-", "C", "-", "D", "-", "C", "-"});
  const Window& question = *inside(t).windowing.windows.back();
  EXPECT_EQ((rectangle{question.Left, question.Top, question.Right, question.Bottom}),
            (rectangle{34, 5, 46, 8}));
  EXPECT_EQ(textAt(question, 38, 7), "いいえ");
  EXPECT_EQ(question.Cursor->Line, 7);
  State before = inside(t).State;
  pressed(*g, {"C", "-"});
  EXPECT_EQ(inside(t).State, before) << "No keeps the stack";

  // The list reopens on slot 1, so no step down is needed there. The D picks throwing away and the
  // U moves from No to Yes.
  pressed(*g, {"C", "-", "D", "-", "C", "-", "U", "-", "C", "-"});
  EXPECT_EQ(messageTexts(t), (std::vector<std::string>{"HERBを捨てました。"}));
  EXPECT_EQ(inside(t).State, before) << "thrown away only after the key";
  // This key ends the wait on the message, and the whole stack of seven herbs goes with it.
  pressed(*g, {"C", "-", "-"});
  EXPECT_EQ(inside(t).State.Items[1], 6) << "slot 2's two herbs moved up";
  EXPECT_EQ(inside(t).State.Counts[1], 2);
  EXPECT_EQ(inside(t).State.Items[2], potion);
  EXPECT_EQ(inside(t).windowing.message.row, 1);
  pressed(*g, {"X", "-"});
  EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace classic

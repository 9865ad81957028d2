/*
 * Plays the battle command menus with scripted keys and checks the windows drawn and the commands,
 * targets and flags left in the fight. fightWith builds the battle inside a running task; playing
 * starts that task from a script, and feed, act and idle move it on by updates. A dash in a key
 * list is an update with nothing held, which ends the press before it. Many scripts go on calling
 * frame after the code under test returns, so that the final state can be looked at. The last
 * tests cover healing on a level gained and the comfort switches.
 */
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/classic/menu_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

enemy foe(std::string name, int hp) {
  enemy e;
  e.name = std::move(name);
  e.hp = hp;
  e.maxHP = hp;
  return e;
}

// These negative marks share the array with status bits, which are 0 or more; fightWith turns both
// into status 0.
constexpr int emptySlot = -1;
constexpr int dead = -2;

// A battle straight in the play: its message window, party slot i holding member i in the status
// given (or empty or dead), the enemies as given.
void fightWith(logicTask& t, std::array<int, partySize> party, std::vector<enemy> enemies) {
  // A new fight each time, so commands start as autoAction and nobody is hidden or guarding.
  inside(t).battling.fight = std::make_shared<fight>();
  // The message window has to be the first one open, because askCommand keeps only the bottom
  // window.
  inside(t).windowing.message.window = t.openWindow(messageLeft, 0, messageRight, 4);
  inside(t).windowing.message.row = 1;
  for (int slot = 0; slot < partySize; ++slot) {
    auto at = static_cast<std::size_t>(slot);
    int status = party[at];
    inside(t).State.Party[at] = status == emptySlot ? noMember : static_cast<std::uint8_t>(slot);
    // The record is filled even for an empty slot; the Party entry alone makes it empty.
    inside(t).State.Members[at] = learned({}, {.name = "M" + std::to_string(slot),
                                               .level = 6,
                                               .growth = {0, 0, 20, 5, 0},
                                               .hp = status == dead ? 0 : 45,
                                               .mp = 12,
                                               .status = static_cast<std::uint8_t>(std::max(status, 0))});
  }
  // The enemies are packed from place 0, so the first is slot 4; at most enemySlots of them fit.
  for (std::size_t i = 0; i < enemies.size(); ++i) inside(t).battling.fight->enemies[i] = enemies[i];
}

// Searches from the bottom of the stack and compares all four edges; null when no such window is
// open.
const Window* windowOf(const logicTask& t, int left, int top, int right, int bottom) {
  for (const windowPtr& w : inside(t).windowing.windows) {
    if (w->Left == left && w->Top == top && w->Right == right && w->Bottom == bottom) return w.get();
  }
  return nullptr;
}

const Window& top(const logicTask& t) { return *inside(t).windowing.windows.back(); }

// The party slot the command menu asks for, or -1 when it is not shown.
int askedSlot(const logicTask& t) {
  const Window* box = windowOf(t, 42, 10, 79, 15);
  // The empty check comes first because top must not be called on an empty stack. The menu is told
  // by its left and top edges.
  if (inside(t).windowing.windows.empty() || top(t).Left != 0 || top(t).Top != 10 || box == nullptr)
    return -1;
  return box->Highlight - 11;
}

// Keys for a command menu that has just opened, each ended by a release.
const std::map<std::string, std::vector<std::string_view>> actions{
    {"fight", {"C", "-", "C", "-"}},
    {"cancel", {"X", "-"}},
    {"flee", {"D", "-", "D", "-", "D", "-", "C", "-"}},
    {"auto", {"U", "-", "C", "-"}},
};

// The keys assume the cursor on the first entry: three downs reach flee, and one up wraps round to
// automatic battle. An ASSERT failing here leaves only this helper, not the test that called it.
void act(Game& g, const std::string& action) {
  for (std::string_view k : actions.at(action)) ASSERT_TRUE(g.Update(held(k))) << action;
}

// The mark is put before the HP text, and that order matters because the vectors are compared
// whole. 150 is the limit for level 6 with this growth, and 0 HP shows the dead mark even over
// Poisoned.
TEST(PutVitals, HPLimitAndMPOrTheMarkInPlaceOfMP) {
  struct {
    std::string name;
    int hp;
    std::uint8_t status;
    std::vector<Text> texts;
  } cases[] = {
      {"standing", 45, 0, {{63, 11, 0, "  45/ 150   12"}}},
      {"dead", 0, Poisoned, {{73, 11, 0, "　死"}, {63, 11, 0, "   0/ 150 "}}},
      {"poisoned and paralysed", 45, Poisoned | Paralyzed, {{73, 11, 0, "　ﾏﾋ"}, {63, 11, 0, "  45/ 150 "}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    idleTask idle;
    Window w;
    inside(idle.task).putVitals(
        w, makeMember({.level = 6, .growth = {0, 0, 20, 0, 0}, .hp = c.hp, .mp = 12, .status = c.status}), 63,
        11);
    EXPECT_EQ(w.Texts, c.texts);
  }
}

TEST(CommandScreens, WhatIsShownWhileAMemberIsAsked) {
  auto g = playing([](logicTask& t) {
    enemy down = foe("BAT", 5);
    down.hp = 0;
    fightWith(t, {0, Poisoned | Paralyzed, emptySlot, dead}, {foe("SLIME  ", 5), down, foe("GHOST", 3)});
    // Slot 6 is GHOST, so this shows that a hidden enemy is still listed.
    inside(t).battling.fight->hidden[6] = true;
    // An extra window that has to be gone once the menu opens.
    t.openWindow(0, 6, 10, 8);
    inside(t).chooseCommands();
    for (;;) t.frame();
  });
  ASSERT_TRUE(feed(*g, {"-"}));
  const logicTask& t = engineSide::task(*g);
  // Message window, party box, enemy list and menu, from the bottom up.
  ASSERT_EQ(inside(t).windowing.windows.size(), 4u) << "the stack is cut back to the message window";
  EXPECT_EQ(inside(t).windowing.windows[0], inside(t).windowing.message.window);

  const Window& box = *inside(t).windowing.windows[1];
  EXPECT_EQ((rectangle{box.Left, box.Top, box.Right, box.Bottom}), (rectangle{42, 10, 79, 15}));
  EXPECT_TRUE(box.vitals);
  EXPECT_EQ(box.Highlight, 11);
  EXPECT_EQ(box.Texts, (std::vector<Text>{{63, 11, 0, "  45/ 150   12"},
                                          {45, 11, 0, "M0"},
                                          {73, 12, 0, "　ﾏﾋ"},
                                          {63, 12, 0, "  45/ 150 "},
                                          {45, 12, 0, "M1"},
                                          {73, 14, 0, "　死"},
                                          {63, 14, 0, "   0/ 150 "},
                                          {45, 14, 0, "M3"}}));

  const Window& list = *inside(t).windowing.windows[2];
  EXPECT_EQ((rectangle{list.Left, list.Top, list.Right, list.Bottom}), (rectangle{20, 10, 41, 15}));
  EXPECT_EQ(list.Texts, (std::vector<Text>{{23, 11, 0, "SLIME"}, {23, 12, 0, "GHOST"}}));

  const Window& menu = top(t);
  EXPECT_EQ((rectangle{menu.Left, menu.Top, menu.Right, menu.Bottom}), (rectangle{0, 10, 19, 15}));
  EXPECT_EQ(menu.Texts, (std::vector<Text>{{4, 11, 0, "戦う"},
                                           {4, 12, 0, "魔法"},
                                           {4, 13, 0, "アイテム"},
                                           {4, 14, 0, "逃げる"},
                                           {4, 15, 0, "自動戦闘"}}));
  ASSERT_TRUE(menu.Cursor);
  EXPECT_EQ(menu.Cursor->Column, 2);
  EXPECT_EQ(menu.Cursor->Line, 11);

  // The enemy list's chooser offers the listed ones; the second is the third place.
  ASSERT_TRUE(feed(*g, {"C", "-", "D", "-", "C", "-"}));
  EXPECT_EQ(askedSlot(t), -1) << "nobody else can act";
  EXPECT_EQ(inside(t).battling.fight->commands[0], attackAction);
  // The second row of the list is GHOST at place 2, since the fallen BAT has no row, hence slot 4
  // + 2.
  EXPECT_EQ(inside(t).battling.fight->targets[0], 6);
}

// Cancel at slot 1 finds nothing asked before it and falls back to slot 0, which is paralysed in
// that row, so slot 1 comes round again. With slot 1 paralysed, cancel at slot 2 goes straight to
// slot 0.
TEST(ChooseCommands, AsksEachMemberThatCanActAndGoesBackOnCancel) {
  struct {
    std::string name;
    std::array<int, partySize> party;
    std::vector<std::string> actions;
    std::vector<int> asked;  // before each action
    std::array<int, partySize> commands;
  } cases[] = {
      {"a paralysed member is skipped",
       {Paralyzed, 0, 0, 0},
       {"fight", "fight", "fight"},
       {1, 2, 3},
       {7, attackAction, attackAction, attackAction}},
      {"empty, dead, asleep and confused slots are skipped",
       {emptySlot, dead, asleep, confused},
       {},
       {},
       {7, 7, 7, 7}},
      {"a sealed and poisoned member is asked",
       {sealed | Poisoned, emptySlot, dead, dead},
       {"fight"},
       {0},
       {attackAction, 7, 7, 7}},
      {"cancel on the first asked asks it again",
       {Paralyzed, 0, 0, dead},
       {"cancel", "fight", "fight"},
       {1, 1, 2},
       {7, attackAction, attackAction, 7}},
      {"cancel goes back to the nearest slot asked",
       {0, Paralyzed, 0, 0},
       {"fight", "cancel", "fight", "fight", "fight"},
       {0, 2, 0, 2, 3},
       {attackAction, 7, attackAction, attackAction}},
      {"cancel on the last goes back one",
       {0, 0, 0, 0},
       {"fight", "fight", "fight", "cancel", "fight", "fight"},
       {0, 1, 2, 3, 2, 3},
       {attackAction, attackAction, attackAction, attackAction}},
      {"flee covers the later slots and keeps the earlier",
       {0, 0, 0, 0},
       {"fight", "flee"},
       {0, 1},
       {attackAction, fleeAction, fleeAction, fleeAction}},
      {"automatic battle covers the later slots",
       {0, 0, Paralyzed, 0},
       {"fight", "auto"},
       {0, 1},
       {attackAction, autoAction, autoAction, autoAction}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool done = false;
    auto g = playing([&](logicTask& t) {
      fightWith(t, c.party, {foe("SLIME", 5)});
      // None of the actions played here stores 7, so a 7 left at the end shows that the slot was
      // passed over.
      inside(t).battling.fight->commands.fill(7);
      inside(t).chooseCommands();
      done = true;
      for (;;) t.frame();
    });
    const logicTask& t = engineSide::task(*g);
    ASSERT_TRUE(feed(*g, {"-"}));
    std::vector<int> asked;
    // The asked slot is noted before the keys are fed, while the menu is still open.
    for (const std::string& a : c.actions) {
      asked.push_back(askedSlot(t));
      act(*g, a);
    }
    EXPECT_EQ(asked, c.asked);
    // Shows that chooseCommands returned, so no further member was waiting to be asked.
    EXPECT_TRUE(done);
    EXPECT_EQ(inside(t).battling.fight->commands, c.commands);
    EXPECT_FALSE(inside(t).battling.fight->auto_);
  }
}

// Automatic battle lasts the round, or with battleComfort goes on after Cancel is looked for.
TEST(ChooseCommands, AutomaticBattleAndTheLooksForCancel) {
  for (bool comfort : {false, true}) {
    SCOPED_TRACE(comfort);
    int rounds = 0;
    std::array<int, partySize> entered{};
    auto g = playing([&](logicTask& t) {
      fightWith(t, {0, 0, emptySlot, emptySlot}, {foe("SLIME", 5)});
      for (;;) {
        inside(t).chooseCommands();
        ++rounds;
        // Keeps what the round stored before the commands are overwritten with 7, which shows that
        // the next automatic round writes all four again, empty slots included.
        entered = inside(t).battling.fight->commands;
        inside(t).battling.fight->commands.fill(7);
        inside(t).partyBox();
        t.frame();
      }
    });
    if (comfort) g->ComfortBattle();
    const logicTask& t = engineSide::task(*g);
    ASSERT_TRUE(feed(*g, {"-"}));
    act(*g, "auto");
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(inside(t).battling.fight->auto_, comfort);
    if (!comfort) {
      EXPECT_EQ(askedSlot(t), 0) << "the next round asks again";
      continue;
    }
    // After 28 updates the fourth look is still to come; the 29th completes it, and the second
    // round is entered without a menu.
    ASSERT_TRUE(idle(*g, 28));
    EXPECT_EQ(rounds, 1);
    ASSERT_TRUE(idle(*g, 1));
    EXPECT_EQ(rounds, 2) << "four looks take 29 updates";
    EXPECT_EQ(entered, (std::array{autoAction, autoAction, autoAction, autoAction}));
    // Cancel held through the looks stops at the first, waits for the release and asks.
    ASSERT_TRUE(feed(*g, {"X", "X", "X", "X", "X", "X", "X", "X", "X"}));
    EXPECT_FALSE(inside(t).battling.fight->auto_);
    // The first look has found Cancel down and keepsAuto is waiting for the release, so the same
    // press does not reach the menu.
    EXPECT_EQ(askedSlot(t), -1);
    ASSERT_TRUE(feed(*g, {"-"}));
    EXPECT_EQ(askedSlot(t), 0);
    EXPECT_EQ(rounds, 2);
  }
}

// The expected numbers fit a debt of 60 for each millisecond less 1000 for each update. Four looks
// of 124 ms come to 29760, which is 29 updates and 760 left; with Shift, four of 53 ms come to
// 12720, so 12 and 720. Cancel at the second look gives 14880: 14 updates, 880 left, and one more
// update for the release.
TEST(KeepsAuto, LooksForCancelAtTheEndOfEachOfFourDelays) {
  struct {
    std::string name;
    std::string keys;  // held from the first update
    int at;            // the update after the start holding them alone; -1 for every update
    bool keeps;
    int updates;
    int debt;
  } cases[] = {
      {"nothing held", "-", -1, true, 29, 760},
      {"Shift held", "S", -1, true, 12, 720},
      // The release is waited for: one update more.
      {"Cancel at the first look", "X", 7, false, 8, 440},
      {"Cancel just before the first look", "X", 6, true, 29, 760},
      {"Cancel at the second look", "X", 14, false, 15, 880},
      {"Cancel just before the third look", "X", 21, true, 29, 760},
      {"Cancel at the third look", "X", 22, false, 23, 320},
      {"Cancel at the fourth look", "X", 29, false, 30, 760},
      {"Confirm at the first look", "C", 7, true, 29, 760},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<bool> keeps;
    int updates = 0, debt = -1;
    bool autoAfter = true;
    auto g = playing([&](logicTask& t) {
      fightWith(t, {0, emptySlot, emptySlot, emptySlot}, {foe("SLIME", 5)});
      inside(t).battling.fight->auto_ = true;
      // Stops the script here, so that u = 0 below is the update on which keepsAuto starts and the
      // clock is read.
      t.frame();
      int start = inside(t).clock;
      int debtBefore = inside(t).debt;
      keeps = inside(t).keepsAuto();
      updates = inside(t).clock - start;
      debt = inside(t).debt - debtBefore;
      autoAfter = inside(t).battling.fight->auto_;
      t.frame();
    });
    ASSERT_TRUE(feed(*g, {"-"}));
    // With c.at set, the key is down on that one update alone, which is why a press at 6 misses
    // the look at 7. The bound of 40 ends the loop if keepsAuto does not return; the longest case
    // needs 30.
    for (int u = 0; u <= 40 && !keeps; ++u)
      ASSERT_TRUE(g->Update(c.at < 0 || c.at == u ? held(c.keys) : Input{}));
    ASSERT_TRUE(keeps.has_value());
    EXPECT_EQ(*keeps, c.keeps);
    EXPECT_EQ(autoAfter, c.keeps);
    EXPECT_EQ(updates, c.updates);
    EXPECT_EQ(debt, c.debt);
  }
}

// Down moves to the second row, which is slot 1 in the party but slot 5 among the enemies. Spells
// 3 and 23 aim at a side and store its first slot, 0 or 4, without a question.
TEST(CommandTargets, EachSpellKindAsksItsOwnQuestion) {
  struct {
    std::string name;
    int number;
    std::vector<std::string_view> keys;  // after the spell was chosen
    int target;
  } cases[] = {
      {"one member asks an ally", 0, {"D", "-", "C", "-"}, 1},
      {"one enemy asks an enemy", 8, {"D", "-", "C", "-"}, 5},
      {"the whole party asks nothing", 3, {}, 0},
      {"all enemies ask nothing", 23, {}, enemyStart},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool done = false;
    auto g = playing([&](logicTask& t) {
      fightWith(t, {0, 0, emptySlot, emptySlot}, {foe("SLIME", 5), foe("BAT", 5)});
      setSpell(t, c.number, "SPELL", 3, 10);
      // Member 0 knows just this one spell, so it is the first entry in the spell list.
      inside(t).State.Members[0] = learned({c.number}, {.level = 5, .hp = 20});
      // A target that none of the rows expects, so each row proves that a new one was stored.
      inside(t).battling.fight->targets[0] = 7;
      inside(t).askCommand(0, inside(t).State.Members[0]);
      done = true;
      for (;;) t.frame();
    });
    const logicTask& t = engineSide::task(*g);
    // Down and confirm open the spell list; the second confirm takes its first entry.
    ASSERT_TRUE(feed(*g, {"-", "D", "-", "C", "-", "C", "-"}));
    if (c.number == 0) {
      const Window& allies = top(t);
      // The ally list has the same edges as the party box, but a cursor in column 43 shows that it
      // is asking.
      EXPECT_EQ((rectangle{allies.Left, allies.Top, allies.Right, allies.Bottom}),
                (rectangle{42, 10, 79, 15}));
      EXPECT_EQ(textAt(allies, 45, 12), "M1");
      EXPECT_EQ(textAt(allies, 63, 12), "  45/ 150   12");
      EXPECT_EQ(allies.Cursor->Column, 43);
    }
    for (std::string_view k : c.keys) ASSERT_TRUE(g->Update(held(k)));
    EXPECT_TRUE(done);
    EXPECT_EQ(inside(t).battling.fight->commands[0], c.number);
    EXPECT_EQ(inside(t).battling.fight->targets[0], c.target);
  }
}

// The command is stored together with the -1 before askCommand looks at the answer, so targets[0]
// reads -1 while the menu is open again. The script does not get past askCommand here, so it needs
// no frames after it.
TEST(CommandTargets, ACancelledQuestionShowsTheMenuAgain) {
  for (int number : {0, 8}) {
    SCOPED_TRACE(number);
    bool done = false;
    auto g = playing([&](logicTask& t) {
      fightWith(t, {0, emptySlot, emptySlot, emptySlot}, {foe("SLIME", 5)});
      inside(t).State.Members[0] = learned({number}, {.level = 5, .hp = 20});
      inside(t).askCommand(0, inside(t).State.Members[0]);
      done = true;
    });
    const logicTask& t = engineSide::task(*g);
    ASSERT_TRUE(feed(*g, {"-", "D", "-", "C", "-", "C", "-", "X", "-"}));
    EXPECT_FALSE(done);
    EXPECT_EQ(askedSlot(t), 0);
    EXPECT_EQ(top(t).Cursor->Line, 11) << "on the first entry";
    EXPECT_EQ(inside(t).battling.fight->targets[0], -1);
  }
}

// The rows that expect 7 are items used on nobody: the target put in beforehand stays. A spell
// item's value goes through the low five bits, 33 & 31 = 1, so that row asks for an ally as spell
// 1 does.
TEST(CommandTargets, AnItemAsksTheTargetItsKindNeeds) {
  struct {
    std::string name;
    std::uint8_t kind;
    int value;
    std::vector<std::string_view> keys;  // after the item was chosen
    int target;
  } cases[] = {
      {"a spell item naming no spell keeps the target", spellKind, -5, {}, 7},
      {"a spell item of 33 aims as spell 1: an ally", spellKind, 33, {"D", "-", "C", "-"}, 1},
      {"a spell item of 8 asks an enemy", spellKind, 8, {"D", "-", "C", "-"}, 5},
      {"a spell item of 23 aims at all enemies", spellKind, 23, {}, enemyStart},
      {"a healing item asks an ally", healKind, 30, {"D", "-", "C", "-"}, 1},
      {"a freeing item asks an ally", freeingKind, 0, {"C", "-"}, 0},
      {"a weapon keeps the target", weaponKind, 5, {}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool done = false;
    auto g = playing([&](logicTask& t) {
      fightWith(t, {0, 0, emptySlot, emptySlot}, {foe("SLIME", 5), foe("BAT", 5)});
      setItem(t, 9, "THING", c.kind, c.value);
      // Two in stock, so the count at the end can show that choosing took none.
      fillStock(t, {{9, 2}});
      inside(t).battling.fight->targets[0] = 7;
      inside(t).askCommand(0, inside(t).State.Members[0]);
      done = true;
      for (;;) t.frame();
    });
    const logicTask& t = engineSide::task(*g);
    ASSERT_TRUE(feed(*g, {"-", "D", "-", "D", "-", "C", "-"}));
    const Window& list = top(t);
    EXPECT_EQ((rectangle{list.Left, list.Top, list.Right, list.Bottom}), (rectangle{24, 10, 79, 15}));
    EXPECT_EQ(textAt(list, 27, 10), "← Page 1 →");
    EXPECT_EQ(textAt(list, 27, 11), padText(padText("THING", 16) + " × 2", 22));
    ASSERT_TRUE(feed(*g, {"C", "-"}));
    for (std::string_view k : c.keys) ASSERT_TRUE(g->Update(held(k)));
    EXPECT_TRUE(done);
    EXPECT_EQ(inside(t).battling.fight->commands[0], itemAction + 9);
    EXPECT_EQ(inside(t).battling.fight->targets[0], c.target);
    // battleItem takes the item out of the stock only when the turn is played.
    EXPECT_EQ(inside(t).State.Counts[0], 2) << "choosing uses nothing up";
  }
}

// The window shows eight entries, two columns of four, but a page turn moves on by four: page 2
// starts at entry 4 and has S31 alone. 32 places make 8 pages, and the last one runs on from entry
// 31 to entry 0.
TEST(PickBattleSpell, FivePagesOfTwoColumnsThatWrapAroundThirtyTwo) {
  std::optional<int> got;
  auto g = playing([&](logicTask& t) {
    fightWith(t, {0, emptySlot, emptySlot, emptySlot}, {foe("SLIME", 5)});
    for (int n : {1, 4, 9, 20, 31}) setSpell(t, n, "S" + std::to_string(n), n, 1);
    setSpell(t, 4, "ファイア", 12, 30);
    got = inside(t).pickBattleSpell(learned({1, 4, 9, 20, 31}));
    for (;;) t.frame();
  });
  const logicTask& t = engineSide::task(*g);
  ASSERT_TRUE(feed(*g, {"-"}));
  const Window& w = top(t);
  EXPECT_EQ((rectangle{w.Left, w.Top, w.Right, w.Bottom}), (rectangle{24, 10, 79, 15}));
  const std::string blank(22, ' ');
  auto entry = [](std::string name, std::string cost) { return padText(padText(name, 16) + cost, 22); };
  // Reads the left column from top to bottom and then the right, the order in which the entries
  // are numbered.
  auto page = [&] {
    std::vector<std::optional<std::string>> out;
    for (int column : {27, 55})
      for (int line = 11; line < 15; ++line) out.push_back(textAt(w, column, line));
    return out;
  };
  EXPECT_EQ(textAt(w, 27, 10), "← Page 1 →");
  EXPECT_EQ(page(), (std::vector<std::optional<std::string>>{entry("S1", "  1p."), entry("ファイア", " 12p."),
                                                             entry("S9", "  9p."), entry("S20", " 20p."),
                                                             entry("S31", " 31p."), blank, blank, blank}));
  // Down goes to the second line, the first right to the second column, and only the next right
  // turns the page.
  ASSERT_TRUE(feed(*g, {"D", "-", "R", "-", "R", "-"}));
  EXPECT_EQ(textAt(w, 27, 10), "← Page 2 →");
  EXPECT_EQ(page(), (std::vector<std::optional<std::string>>{entry("S31", " 31p."), blank, blank, blank,
                                                             blank, blank, blank, blank}));
  EXPECT_EQ(w.Cursor->Column, 53);
  EXPECT_EQ(w.Cursor->Line, 12) << "the cursor keeps its place on the screen";
  // Seven more turns from page 2 pass page 8 and come back to page 1.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(feed(*g, {"R", "-"}));
  EXPECT_EQ(textAt(w, 27, 10), "← Page 1 →");
  EXPECT_EQ(textAt(w, 27, 11), entry("S1", "  1p."));
  // The first left returns to the left column, the second turns back from page 1 to page 8.
  ASSERT_TRUE(feed(*g, {"L", "-", "L", "-"}));
  EXPECT_EQ(textAt(w, 27, 10), "← Page 8 →");
  EXPECT_EQ(textAt(w, 55, 11), entry("S1", "  1p.")) << "page 8 ends with the first four";
  ASSERT_TRUE(feed(*g, {"C", "-"}));
  EXPECT_FALSE(got.has_value()) << "a blank entry cannot be chosen";
  // One column to the right is entry 33, which wraps to 1, and the second learned spell is 4.
  ASSERT_TRUE(feed(*g, {"R", "-", "C", "-"}));
  EXPECT_EQ(got, 4);
}

TEST(PickBattleSpell, WithoutSpellsTheNoticeThenTheMenuAgain) {
  for (const char* key : {"C", "X"}) {
    SCOPED_TRACE(key);
    bool done = false;
    auto g = playing([&](logicTask& t) {
      fightWith(t, {0, emptySlot, emptySlot, emptySlot}, {foe("SLIME", 5)});
      // fightWith teaches nobody a spell, so choosing magic leads to the notice.
      inside(t).askCommand(0, inside(t).State.Members[0]);
      done = true;
    });
    const logicTask& t = engineSide::task(*g);
    // The last down shows that a key other than confirm or cancel leaves the notice open.
    ASSERT_TRUE(feed(*g, {"-", "D", "-", "C", "-", "D", "-"}));
    const Window& w = top(t);
    EXPECT_EQ((rectangle{w.Left, w.Top, w.Right, w.Bottom}), (rectangle{42, 10, 79, 15}));
    EXPECT_EQ(w.Texts, (std::vector<Text>{{52, 12, 0, "魔法は使えません"}}));
    ASSERT_TRUE(feed(*g, {key, "-"}));
    EXPECT_FALSE(done);
    EXPECT_EQ(askedSlot(t), 0);
  }
}

// The limit of 60 differs from the stored maximum of 40, so the test can tell that the heal goes
// by hpLimit; the maximum itself stays as it was. The second gain, of 1, returns 0, and then no
// heal follows.
TEST(GainExperience, LevelUpHealFillsHPAndMPToTheNewLevelsLimits) {
  for (bool heal : {false, true}) {
    SCOPED_TRACE(heal);
    idleTask idle;
    idle.comforts.levelUpHeal = heal;
    logicTask& t = idle.task;
    inside(t).State.Members[0] = makeMember({.level = 1, .growth = {0, 0, 10, 5, 0}, .hp = 5, .mp = 1});
    inside(t).State.Members[0].setWord(memberMaxHP, 40);
    inside(t).State.Party = {0, noMember, noMember, noMember};
    EXPECT_EQ(t.gainExperience(0, 25), 3);
    const Member& m = inside(t).State.Members[0];
    EXPECT_EQ(m.HP(), heal ? 60 : 5);
    EXPECT_EQ(m.MP(), heal ? 15 : 1);
    EXPECT_EQ(m.MaxHP(), 40);
    EXPECT_EQ(t.gainExperience(0, 1), 0);
  }
}

// Whole Comforts values are compared, so a setter that touched a second field would fail. Calling
// it twice rules out a switch that toggles. SetSaveSlots(6) is stored as 2 extra slots.
TEST(ComfortSetters, EachSetsOnlyItsFlagAndTwiceIsOnce) {
  struct {
    std::string name;
    std::function<void(Game&)> set;
    std::function<void(Comforts&)> want;
  } cases[] = {
      {"OverlayMenu", [](Game& g) { g.OverlayMenu(0.75); }, [](Comforts& c) { c.menuOpacity = 0.75; }},
      {"SmoothCharacterWalk", [](Game& g) { g.SmoothCharacterWalk(); },
       [](Comforts& c) { c.smoothWalk = true; }},
      {"PlaceEventsFirst", [](Game& g) { g.PlaceEventsFirst(); }, [](Comforts& c) { c.placeFirst = true; }},
      {"SetSaveSlots", [](Game& g) { g.SetSaveSlots(6); }, [](Comforts& c) { c.extraSlots = 2; }},
      {"ShowSavePreview", [](Game& g) { g.ShowSavePreview(); }, [](Comforts& c) { c.previewSaves = true; }},
      {"ComfortShop", [](Game& g) { g.ComfortShop(); }, [](Comforts& c) { c.shopComfort = true; }},
      {"ComfortEquipment", [](Game& g) { g.ComfortEquipment(); }, [](Comforts& c) { c.equipComfort = true; }},
      {"HealOnLevelUp", [](Game& g) { g.HealOnLevelUp(); }, [](Comforts& c) { c.levelUpHeal = true; }},
      {"RetryDefeat", [](Game& g) { g.RetryDefeat(); }, [](Comforts& c) { c.retryDefeat = true; }},
      {"ComfortBattle", [](Game& g) { g.ComfortBattle(); }, [](Comforts& c) { c.battleComfort = true; }},
      {"ShowItemHelp", [](Game& g) { g.ShowItemHelp(); }, [](Comforts& c) { c.itemHelp = true; }},
      {"ShowMagicHelp", [](Game& g) { g.ShowMagicHelp(); }, [](Comforts& c) { c.magicHelp = true; }},
      {"CancelIsNo", [](Game& g) { g.CancelIsNo(); }, [](Comforts& c) { c.cancelIsNo = true; }},
      {"MarkMessageWait", [](Game& g) { g.MarkMessageWait(); }, [](Comforts& c) { c.waitMark = true; }},
      {"FaceWalkingDirection", [](Game& g) { g.FaceWalkingDirection(); },
       [](Comforts& c) { c.walkFacing = true; }},
      {"TurnToPlayer", [](Game& g) { g.TurnToPlayer(); }, [](Comforts& c) { c.turnToPlayer = true; }},
      {"KeepHistory", [](Game& g) { g.KeepHistory(); }, [](Comforts& c) { c.keepHistory = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    const Comforts& flags = inside(engineSide::task(g)).comforts;
    Comforts want;
    c.want(want);
    c.set(g);
    EXPECT_EQ(flags, want);
    c.set(g);
    EXPECT_EQ(flags, want);
  }
}

// SetComforts takes the switches over but limits the two numbers, opacity to 0 through 1 and extra
// slots to 0 through 4: 1.5 and 9 become 1 and 4, and negatives become 0. A field left out of
// every would keep its default, and losing it on the way would go unnoticed, so a new switch
// belongs in this list too.
TEST(ComfortSetters, AllAtOnceTakeEverySwitchWithinTheSettersBounds) {
  Comforts every{.menuOpacity = 0.75,
                 .smoothWalk = true,
                 .placeFirst = true,
                 .extraSlots = 2,
                 .previewSaves = true,
                 .shopComfort = true,
                 .equipComfort = true,
                 .levelUpHeal = true,
                 .retryDefeat = true,
                 .battleComfort = true,
                 .itemHelp = true,
                 .magicHelp = true,
                 .cancelIsNo = true,
                 .waitMark = true,
                 .walkFacing = true,
                 .turnToPlayer = true,
                 .keepHistory = true};
  struct {
    double opacity;
    int extra;
    double wantOpacity;
    int wantExtra;
  } cases[] = {{0.75, 2, 0.75, 2}, {0, 0, 0, 0}, {1.5, 9, 1, 4}, {-0.25, -3, 0, 0}, {1, 4, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opacity << " " << c.extra);
    Game g;
    Comforts given = every;
    given.menuOpacity = c.opacity;
    given.extraSlots = c.extra;
    g.SetComforts(given);
    Comforts want = every;
    want.menuOpacity = c.wantOpacity;
    want.extraSlots = c.wantExtra;
    EXPECT_EQ(inside(engineSide::task(g)).comforts, want);
  }
}

}  // namespace
}  // namespace classic

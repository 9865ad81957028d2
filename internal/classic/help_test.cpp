/*
 * Checks the effect sentences and the wrapping by direct calls, then the help windows on an idle
 * task, and last the whole item and magic menus driven by key presses through a Game. The window
 * tests judge by the window stack: a help window counts as shown while it is on it, and the last
 * element is the topmost. The menu tests run their body on the logic task and look at its state
 * between updates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "internal/classic/menu_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

// Compares pointers, so another window with the same bounds and texts does not count.
bool onStack(const logicTask& t, const windowPtr& w) {
  return std::find(inside(t).windowing.windows.begin(), inside(t).windowing.windows.end(), w) !=
         inside(t).windowing.windows.end();
}

rectangle boundsOf(const Window& w) { return {w.Left, w.Top, w.Right, w.Bottom}; }

// Keeps the order in which the texts were put, which for a help window is top to bottom.
std::vector<std::string> valuesOf(const Window& w) {
  std::vector<std::string> values;
  for (const Text& text : w.Texts) values.push_back(text.Value);
  return values;
}

TEST(ItemEffect, TellsWhatEachKindDoesInTheWorksWords) {
  const std::string nothingSpecial = "特別な効果はないが、持っていることに意味がある品物";
  idleTask idle;
  logicTask& t = idle.task;
  // Spell 1 serves the case of value 33, which reads this record's name and power but not its
  // rule.
  setSpell(t, 1, "BOLT", 3, 9);
  // The name ends in a full-width and a half-width blank; both must be gone inside the brackets of
  // the sentence.
  setSpell(t, 3, "ヒール　 ", 5, 40);
  struct {
    std::uint8_t kind;
    int value;
    std::string want;
  } cases[] = {
      {weaponKind, 5, "武器。攻撃力が +5"},
      {weaponKind, 12, "武器。攻撃力が+12"},
      {armorKind, -3, "鎧。防御力が -3"},
      {shieldKind, 0, "盾。防御力が +0"},
      {helmetKind, 100, "兜。防御力が+100"},
      {ringKind, -2, "指輪。すばやさが -2"},
      {keyKind, 7, "扉を開ける鍵"},
      {healKind, 8, "味方1人のＨＰを  8前後回復"},
      {healKind, 120, "味方1人のＨＰを120前後回復"},
      {spiritKind, 30, "味方1人のＭＰを 30前後回復"},
      {antidoteKind, 0, "味方1人の毒を治す"},
      {freeingKind, 0, "味方1人の麻痺を治す"},
      {0, 5, nothingSpecial},
      {12, 5, nothingSpecial},
      {255, 5, nothingSpecial},
      {spellKind, 3, "魔法「ヒール」。味方全員のＨＰを 40前後回復"},
      // A negative value names no spell.
      {spellKind, -5, nothingSpecial},
      // 33 is spell 1's record, but past the table it reads as a spell on the whole enemy group.
      {spellKind, 33, "魔法「BOLT」。敵全体にダメージ(威力  9)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    // Item 20 is rewritten for each case, so the cases do not depend on one another.
    setItem(t, 20, "THING", c.kind, c.value);
    EXPECT_EQ(inside(t).itemEffect(20), std::vector<std::string>{c.want});
    EXPECT_EQ(inside(t).itemEffect(20 + noItem), std::vector<std::string>{c.want})
        << "the id's top bit is ignored";
  }
}

TEST(SpellEffect, ChoosesByTheWholeNumberAndReadsThePowerOfItsLowBits) {
  idleTask idle;
  logicTask& t = idle.task;
  // Each power is 100 plus the spell's number, so the figure in a sentence tells which record was
  // read: 23 must show 123.
  for (int n = 0; n < magicCount; ++n) setSpell(t, n, "S", 1, 100 + n);
  // Set after the loop so that they replace its values. The short powers 12 and 7 check the
  // padding, and they also show that 58 reads record 26 and 33 reads record 1.
  setSpell(t, 26, "S", 1, 12);
  setSpell(t, 1, "S", 1, 7);
  struct {
    int number;
    std::string want;
  } cases[] = {
      {0, "味方1人のＨＰを100前後回復"},
      {1, "味方1人のＨＰを  7前後回復"},
      {4, "味方全員のＨＰを104前後回復"},
      {5, "登録した場所へ戻る"},
      {6, "倒れた味方を生き返らせる"},
      {7, "味方1人の毒と麻痺を治す"},
      {8, "敵1体を毒にする"},
      {9, "敵1体を麻痺させる"},
      {10, "敵1体の魔法を封じる"},
      {11, "敵1体を混乱させる(混乱していれば治す)"},
      {12, "敵1体を眠らせる"},
      {13, "敵1体を戦えなくする"},
      {14, "味方1人の攻撃力を上げる"},
      {15, "味方1人の防御力を上げる"},
      {16, "味方1人のすばやさを上げる"},
      {17, "敵1体の攻撃力を下げる"},
      {18, "敵1体の防御力を下げる"},
      {19, "敵1体のすばやさを下げる"},
      {20, "敵1体にダメージ(威力120)"},
      {22, "敵1体にダメージ(威力122)"},
      {23, "敵全体にダメージ(威力123)"},
      {25, "敵全体にダメージ(威力125)"},
      {26, "敵1体にダメージ(威力 12)"},
      {28, "敵1体にダメージ(威力128)"},
      {29, "敵全体にダメージ(威力129)"},
      {31, "敵全体にダメージ(威力131)"},
      {33, "敵全体にダメージ(威力  7)"},
      {58, "敵全体にダメージ(威力 12)"},
  };
  // The number is printed on failure because several of them share one form of sentence.
  for (const auto& c : cases) EXPECT_EQ(inside(t).spellEffect(c.number), c.want) << c.number;
}

// Widths count display columns, not bytes or characters: 19 full-width characters fill 38 of 39
// columns, and a twentieth would end at 40. An empty text still gives one empty row.
TEST(WrapColumns, BreaksBetweenAnyTwoCharactersByDisplayWidth) {
  auto repeat = [](std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct {
    std::string name;
    std::string text;
    int columns;
    std::vector<std::string> want;
  } cases[] = {
      {"60 half-width columns", repeat("a", 60), 39, {repeat("a", 39), repeat("a", 21)}},
      {"30 full-width characters", repeat("あ", 30), 39, {repeat("あ", 19), repeat("あ", 11)}},
      {"a full-width character that would end past the row moves whole",
       repeat("a", 38) + "あb",
       39,
       {repeat("a", 38), "あb"}},
      {"half-width katakana take one column", repeat("ｱ", 5) + "あ", 6, {repeat("ｱ", 5), "あ"}},
      {"exactly full", repeat("a", 39), 39, {repeat("a", 39)}},
      {"empty", "", 39, {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapColumns(c.text, c.columns), c.want) << c.name;
}

TEST(HelpWindow, AOneLineAreaGrowsDownToItsRowsOfWhichItShowsThree) {
  idleTask idle;
  logicTask& t = idle.task;
  // The area is the field menu's, one line high, so the window's bottom follows its text.
  helpPane pane = inside(t).helpWindow(menuHelp);
  EXPECT_FALSE(onStack(t, pane.window)) << "not shown before it has text";

  pane.show({std::string(60, 'a')});
  ASSERT_TRUE(onStack(t, pane.window));
  // The reference stays good through the later calls, since the pane keeps its window and each
  // show rewrites that same object.
  const Window& w = *pane.window;
  // Sixty letters at 39 columns make two rows, so the bottom is 9 + 2 + 1 = 12.
  EXPECT_EQ(boundsOf(w), (rectangle{32, 9, 75, 12}));
  // Text starts two columns and one line inside the corner at 32, 9.
  EXPECT_EQ(textAt(w, 34, 10), std::string(39, 'a'));
  EXPECT_EQ(textAt(w, 34, 11), std::string(21, 'a'));

  // The rows of all lines run on; a fourth is cut.
  pane.show({std::string(50, 'b'), std::string(50, 'c')});
  EXPECT_EQ(valuesOf(w),
            (std::vector<std::string>{std::string(39, 'b'), std::string(11, 'b'), std::string(39, 'c')}));
  // Three rows are left after the cut: 9 + 3 + 1.
  EXPECT_EQ(w.Bottom, 13);

  pane.show({"x"});
  EXPECT_EQ(valuesOf(w), std::vector<std::string>{"x"}) << "the earlier rows are gone";
  // The window shrinks again as well: 9 + 1 + 1.
  EXPECT_EQ(w.Bottom, 11);
  // Showing a window that is already up must not put it on the stack twice.
  EXPECT_EQ(std::count(inside(t).windowing.windows.begin(), inside(t).windowing.windows.end(), pane.window),
            1);

  // No lines at all withdraws the window, unlike a single empty line, which would wrap to one
  // empty row.
  pane.show({});
  EXPECT_FALSE(onStack(t, pane.window));
}

TEST(HelpWindow, TheBattleAreaKeepsItsBoundsAndShowsOverTheWindowsBelow) {
  idleTask idle;
  logicTask& t = idle.task;
  // Opened first, so that the help has a window below it that must survive both show and done.
  windowPtr message = t.openWindow(messageLeft, 1, messageRight, 5);
  helpPane pane = inside(t).helpWindow(battleHelp);
  pane.show({std::string(50, 'a')});
  const Window& w = *pane.window;
  // Two rows would fit in less, but this area has a height of its own and keeps it. Its text width
  // is 63 - 16 - 4 = 43, so fifty letters split into 43 and 7.
  EXPECT_EQ(boundsOf(w), (rectangle{16, 0, 63, 5}));
  EXPECT_EQ(textAt(w, 18, 1), std::string(43, 'a'));
  EXPECT_EQ(textAt(w, 18, 2), std::string(7, 'a'));
  EXPECT_EQ(inside(t).windowing.windows, (std::vector<windowPtr>{message, pane.window}))
      << "the window below stays";
  pane.done();
  EXPECT_EQ(inside(t).windowing.windows, std::vector<windowPtr>{message});
}

TEST(ItemHelper, WithdrawsForAnEmptyEntryAndTheFieldMenusWindowUntilItEnds) {
  idleTask idle;
  logicTask& t = idle.task;
  setItem(t, 4, "KEY", keyKind, 0);
  helpHooks first = inside(t).itemHelper(menuHelp);
  first.show(4);
  // The helper does not hand out its window, so the test takes the topmost one right after the
  // first show.
  windowPtr w = inside(t).windowing.windows.back();
  EXPECT_EQ(valuesOf(*w), std::vector<std::string>{"扉を開ける鍵"});
  first.show(noItem);
  EXPECT_FALSE(onStack(t, w));
  first.show(4);
  EXPECT_TRUE(onStack(t, w));
  first.show(200);
  EXPECT_FALSE(onStack(t, w)) << "a stock slot shows any id past the table as empty";

  first.show(4);
  // Making the second helper is enough to withdraw the first one's window; nothing has been shown
  // through it yet.
  helpHooks spells = inside(t).spellHelper(menuHelp);
  EXPECT_FALSE(onStack(t, w)) << "a new list's help replaces the old one";
  spells.show(5);
  windowPtr s = inside(t).windowing.windows.back();
  EXPECT_EQ(valuesOf(*s), std::vector<std::string>{"登録した場所へ戻る"});
  // A negative number stands for a line without a spell.
  spells.show(-1);
  EXPECT_FALSE(onStack(t, s));
  spells.show(5);
  inside(t).endMenuHelp();
  EXPECT_FALSE(onStack(t, s));
  EXPECT_EQ(inside(t).menus.menuHelpWindow, nullptr);
  // The slot is already empty here, and ending the help again must do no harm.
  inside(t).endMenuHelp();

  // The battle's area never enters the menu slot, so only its own done hook takes the window down.
  helpHooks battle = inside(t).itemHelper(battleHelp);
  battle.show(4);
  inside(t).endMenuHelp();
  EXPECT_EQ(inside(t).windowing.windows.size(), 1u) << "the battle's help is not the field menu's";
  battle.done();
  EXPECT_TRUE(inside(t).windowing.windows.empty());
}

TEST(CloseMenuMessage, WithdrawsTheMessageWindowOnlyWhenEnabled) {
  idleTask idle;
  logicTask& t = idle.task;
  // Must pass without a window to withdraw.
  inside(t).closeMenuMessage(true);  // no message window yet
  inside(t).menuMessage();
  windowPtr message = inside(t).windowing.message.window;
  inside(t).closeMenuMessage(false);
  EXPECT_TRUE(onStack(t, message));
  inside(t).closeMenuMessage(true);
  EXPECT_FALSE(onStack(t, message));
  // Withdrawing takes the window off the stack only; the pointer stays set, so a set pointer does
  // not mean that the message is in sight.
  EXPECT_EQ(inside(t).windowing.message.window, message) << "the message state keeps it";
}

constexpr int potion = 5;
constexpr int rope = 6;

// HERO at 10 of 100 HP; potions in slot 0, nothing in slot 1, a rope in slot 2.
void helpStock(logicTask& t) {
  setItem(t, potion, "POTION", healKind, 8);
  setItem(t, rope, "ROPE", 0, 0);
  inside(t).State.Members[0] = makeMember({.level = 7, .growth = {0, 0, 10, 10, 0}, .hp = 10});
  inside(t).State.Party = {0, noMember, noMember, noMember};
  // The gap in slot 1 gives the cursor an empty entry between two filled ones.
  fillStock(t, {{potion, 3}, {noItem, 0}, {rope, 1}});
}

TEST(ItemMenu, WithItemHelpShowsTheEffectUnderTheCursorUntilTheMenuEnds) {
  // The run without the switch shows that the help window comes from the switch alone.
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    Game g;
    if (on) g.ShowItemHelp();
    bool returned = false;
    // The body ends only when the menu does, so the returned flag tells that the menu was left.
    ASSERT_TRUE(engineSide::start(g, [&](logicTask& t) {
                  helpStock(t);
                  t.itemMenu();
                  returned = true;
                }).ok());
    const logicTask& t = engineSide::task(g);
    // Looks the window up by its top left corner on every call, as it comes and goes while the
    // menu runs.
    auto help = [&]() -> const Window* {
      for (const windowPtr& w : inside(t).windowing.windows)
        if (w->Left == 32 && w->Top == 9) return w.get();
      return nullptr;
    };
    ASSERT_TRUE(g.Update(Input{}));
    if (!on) {
      EXPECT_EQ(help(), nullptr);
      pressed(g, {"X", "-"});
      EXPECT_TRUE(returned);
      continue;
    }
    ASSERT_NE(help(), nullptr);
    EXPECT_EQ(inside(t).windowing.windows.back().get(), help());
    EXPECT_EQ(valuesOf(*help()), std::vector<std::string>{"味方1人のＨＰを  8前後回復"});
    EXPECT_EQ(help()->Bottom, 11);
    pressed(g, {"D", "-"});
    EXPECT_EQ(help(), nullptr) << "an empty entry";
    pressed(g, {"D", "-"});
    ASSERT_NE(help(), nullptr);
    // The sentence breaks after its nineteenth full-width character, which makes two rows and a
    // bottom of 12.
    EXPECT_EQ(valuesOf(*help()),
              (std::vector<std::string>{"特別な効果はないが、持っていることに意", "味がある品物"}));
    EXPECT_EQ(help()->Bottom, 12);

    // The help stays over the use-or-drop choice and leaves with the menu's message.
    pressed(g, {"U", "-", "U", "-", "C", "-"});
    EXPECT_NE(help(), nullptr);
    pressed(g, {"C", "-", "C", "-", "-"});
    EXPECT_EQ(help(), nullptr);
    ASSERT_TRUE(inside(t).windowing.message.window);
    EXPECT_TRUE(onStack(t, inside(t).windowing.message.window));
    pressed(g, {"C", "-", "-"});
    EXPECT_FALSE(onStack(t, inside(t).windowing.message.window))
        << "the list shows again without the message over it";
    // The menu is still running after the use, so the potion's help has to come back with the
    // list.
    ASSERT_NE(help(), nullptr);
    EXPECT_EQ(valuesOf(*help()), std::vector<std::string>{"味方1人のＨＰを  8前後回復"});
    pressed(g, {"X", "-"});
    EXPECT_TRUE(returned);
    EXPECT_EQ(help(), nullptr);
  }
}

TEST(MagicMenu, WithMagicHelpShowsTheSpellUnderTheCursorAndTheMessageLeavesAfterTheCast) {
  Game g;
  g.ShowMagicHelp();
  bool returned = false;
  ASSERT_TRUE(engineSide::start(g, [&](logicTask& t) {
                setSpell(t, 3, "ALL", 1, 30);
                setSpell(t, 16, "QUICK", 1, 0);
                Member m = makeMember({.level = 5, .growth = {0, 0, 10, 10, 0}, .hp = 10, .mp = 20});
                // Every spell entry is first set to 255 and then 3 and 16 to 1, which leaves a
                // list of two spells with nothing on its third line.
                for (int n = 0; n < magicCount; ++n)
                  m.bytes[static_cast<std::size_t>(memberSpells + n)] = 255;
                m.bytes[memberSpells + 3] = 1;
                m.bytes[memberSpells + 16] = 1;
                inside(t).State.Members[0] = m;
                inside(t).State.Party = {0, noMember, noMember, noMember};
                t.magicMenu();
                returned = true;
              }).ok());
  const logicTask& t = engineSide::task(g);
  pressed(g, {"-", "C", "-"});
  ASSERT_TRUE(inside(t).menus.menuHelpWindow);
  EXPECT_EQ(inside(t).windowing.windows.back(), inside(t).menus.menuHelpWindow);
  EXPECT_EQ(valuesOf(*inside(t).menus.menuHelpWindow),
            std::vector<std::string>{"味方全員のＨＰを 30前後回復"});
  pressed(g, {"D", "-"});
  EXPECT_EQ(valuesOf(*inside(t).menus.menuHelpWindow), std::vector<std::string>{"味方1人のすばやさを上げる"});
  pressed(g, {"D", "-"});
  // The slot still holds the window while it is withdrawn, so moving back up can show it again.
  EXPECT_FALSE(onStack(t, inside(t).menus.menuHelpWindow)) << "no spell on the third line";

  // Back to the first line, where the confirm casts spell 3 on the whole party.
  pressed(g, {"U", "-", "U", "-", "C", "-"});
  idle(g, 40);
  // Here the slot itself is empty, unlike on the blank line above: the help has ended and is not
  // just hidden.
  EXPECT_EQ(inside(t).menus.menuHelpWindow, nullptr) << "the cast's message ends the help";
  pressed(g, {"C", "-", "-"});
  EXPECT_FALSE(onStack(t, inside(t).windowing.message.window));
  pressed(g, {"X", "-"});
  EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace classic

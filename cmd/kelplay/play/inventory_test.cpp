/*
 * Plays the item menu through key presses on a session rig and checks pages, cursors, stock, key
 * sounds and drawn text. itemWork builds the data, and bagOn starts a field, hands out three
 * stacks and opens the menu through the field menu. The stacks lie in the order they were given:
 * herb, antidote, broom.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/field_menu_rig.h"
#include "internal/testkit/kelmo_battle.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

using namespace controls;
using stock = std::vector<kelmo::StockItem>;

constexpr int herb = 1, antidote = 2, broom = 3;

// Two members (ALICE and BOB) and the items the tests hand them.
testkit::KelmoWork itemWork() {
  testkit::KelmoWork w = menuWork();
  testkit::KelmoItemFile items;
  items.items[herb] = {.name = "やくそう", .kind = kelmo::itemRecovers, .hp = 30};
  items.items[antidote] = {.name = "どくけし", .kind = kelmo::itemRecovers, .cure = 1};
  items.items[broom] = {.name = "ほうき", .kind = 11};
  for (int id = 10; id < 20; id++) items.items[id] = {.name = "石" + std::to_string(id), .kind = 11};
  w.Add("DAT_RPG/ITEM.DAT", items.Bytes());
  w.Add("DAT_RPG/MAGIC.DAT", testkit::KelmoSpellFile{}.Bytes());
  return w;
}

// Pieces are added one at a time and gather in one stack: three calls for the herb give {herb, 3}.
void give(sessionRig& r, int id, int quantity) {
  for (int i = 0; i < quantity; i++) ASSERT_TRUE(r.scenario().BuyItem(id, 0));
}

// The field menu's first action opens the item menu.
void openBag(sessionRig& r) {
  // Cancel on the idle field opens the field menu, with its cursor on the first action.
  press(r, Cancel);
  ASSERT_EQ(r.g.play->field.page, fieldActions);
  press(r, Confirm);
  ASSERT_TRUE(r.g.play->bag) << r.g.play->notice << r.errors.str();
}

// A field with herbs, antidotes and brooms held, the item menu open on the stack at index at.
void bagOn(sessionRig& r, int at) {
  r.startField(itemWork());
  give(r, herb, 3);
  give(r, antidote, 2);
  give(r, broom, 1);
  openBag(r);
  // Each Down moves one stack on, so at = 1 rests on the antidotes.
  for (int i = 0; i < at; i++) press(r, Down);
}

// The action rows are 使う 0, 整理 1 and 捨てる 2, so one Down reaches 整理 and two reach 捨てる. The question
// then opens on its second row, やめる: Confirm at once keeps the three herbs, Up and Confirm drops
// them all.
TEST(ItemMenu, ArrangeAndDiscardActOnTheWholeStack) {
  struct Case {
    const char* name;
    std::vector<Buttons> keys;  // on the action page
    stock after;
  } cases[] = {
      {"整理 moves the stack behind the last one", {Down, Confirm}, {{antidote, 2}, {broom, 1}, {herb, 3}}},
      {"捨てる asks on やめる, which keeps it",
       {Down, Down, Confirm, Confirm},
       {{herb, 3}, {antidote, 2}, {broom, 1}}},
      {"捨てる removes the whole stack", {Down, Down, Confirm, Up, Confirm}, {{antidote, 2}, {broom, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session for each case, as the one before has changed the stock.
    sessionRig r;
    bagOn(r, 0);
    press(r, Confirm);
    ASSERT_EQ(r.g.play->bag->page, inventoryActions);
    for (Buttons b : c.keys) press(r, b);
    EXPECT_FALSE(r.g.play->bag) << "the item menu closes";
    EXPECT_EQ(r.g.play->field.page, fieldActions) << "over the field menu's action list";
    EXPECT_EQ(r.scenario().Inventory(), c.after);
  }
}

// More presses than there are rows show that the cursor stops and does not wrap: four Downs on
// three actions end on 2, three Downs on two members end on 1. The question starts on row 1, so
// Down leaves it there.
TEST(ItemMenu, ActionTargetAndDiscardRowsStopAtTheirEnds) {
  struct Case {
    const char* name;
    std::vector<Buttons> toPage;
    inventoryPage page;
    Buttons pressed;
    int times;
    int want;
  } cases[] = {
      {"action, up from the first", {Confirm}, inventoryActions, Up, 1, 0},
      {"action, down past the last", {Confirm}, inventoryActions, Down, 4, 2},
      {"target, up from the first member", {Confirm, Confirm}, inventoryTarget, Up, 1, 0},
      {"target, down past the last member", {Confirm, Confirm}, inventoryTarget, Down, 3, 1},
      {"discard, down from やめる", {Confirm, Down, Down, Confirm}, inventoryDiscard, Down, 2, 1},
      {"discard, up past 捨てる", {Confirm, Down, Down, Confirm}, inventoryDiscard, Up, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sessionRig r;
    bagOn(r, 0);
    for (Buttons b : c.toPage) press(r, b);
    const fieldInventory& bag = *r.g.play->bag;
    ASSERT_EQ(bag.page, c.page);
    for (int i = 0; i < c.times; i++) press(r, c.pressed);
    // The target page and the discard question share the target field; only the action page has
    // its own.
    EXPECT_EQ(c.page == inventoryActions ? bag.action : bag.target, c.want);
  }
}

TEST(ItemMenu, ConfirmOnAnEmptyCellDoesNothingAndTheCursorIsKept) {
  sessionRig r;
  bagOn(r, 0);
  // Herb, antidote, broom: the second column is empty.
  press(r, Right);
  // Right adds five to the index, from 0 to 5, while the three stacks fill only 0 to 2.
  ASSERT_EQ(r.g.play->bag->grid.selected, 5);
  press(r, Confirm);
  EXPECT_EQ(r.g.play->bag->page, inventoryItems);
  // Left goes back from 5 to 0 and Down to 1, the index the reopened menu must show.
  press(r, Left);
  press(r, Down);
  press(r, Menu);
  EXPECT_FALSE(r.g.play->bag);
  EXPECT_EQ(r.g.play->field.page, fieldActions) << "Menu closes the item menu alone";
  press(r, Confirm);
  ASSERT_TRUE(r.g.play->bag);
  EXPECT_EQ(r.g.play->bag->grid.selected, 1) << "the item menu opens where it was left";
}

// The player gets a short notice, while the name of the failing file goes to the error stream.
TEST(ItemMenu, AnItemFileThatDoesNotReadKeepsTheMenuClosed) {
  sessionRig r;
  testkit::KelmoWork w = itemWork();
  w.files.erase("DAT_RPG/ITEM.DAT");
  r.startField(w);
  // The keys are pressed by hand here, as openBag asserts that the menu opens.
  press(r, Cancel);
  press(r, Confirm);
  EXPECT_FALSE(r.g.play->bag);
  EXPECT_EQ(r.g.play->notice, "道具を読み込めません");
  EXPECT_NE(r.errors.str().find("ITEM.DAT"), std::string::npos) << r.errors.str();
}

// Effect 11 is expected where the key can move a cursor, and -1, which plays nothing, where it
// cannot: the action and target lists have no columns. The sound is asked for without pressing the
// key, so the page stays as toPage left it.
TEST(ItemMenu, LeftAndRightSoundOnTheGridOnly) {
  struct Case {
    std::vector<Buttons> toPage;
    Buttons pressed;
    int effect;
  } cases[] = {
      {{}, Left, 11},
      {{}, Right, 11},
      {{Confirm}, Left, -1},
      {{Confirm}, Down, 11},
      {{Confirm, Confirm}, Right, -1},
  };
  for (const Case& c : cases) {
    sessionRig r;
    bagOn(r, 0);
    for (Buttons b : c.toPage) press(r, b);
    EXPECT_EQ(r.g.play->keySound(c.pressed), c.effect) << c.toPage.size() << " " << c.pressed;
  }
}

TEST(ItemMenuDrawing, ActionListDiscardQuestionAndTheMembers) {
  sessionRig r;
  bagOn(r, 0);
  r.g.Draw(*r.frame);
  expectText(*r.frame, "やくそう", fieldInventoryBounds.x0 + 36, fieldInventoryBounds.y0 + 12, menuText);
  press(r, Confirm);
  r.g.Draw(*r.frame);
  expectText(*r.frame, "使う", 280, 96, menuText);
  expectText(*r.frame, "捨てる", 280, 144, menuText);
  press(r, Down);
  press(r, Down);
  press(r, Confirm);
  r.g.Draw(*r.frame);
  expectText(*r.frame, "やめる", 288, 152, menuText);

  // A second session, as the first has been led into the discard question and this part needs the
  // target page.
  sessionRig t;
  bagOn(t, 0);
  press(t, Confirm);
  press(t, Confirm);
  ASSERT_EQ(t.g.play->bag->page, inventoryTarget);
  t.g.Draw(*t.frame);
  expectText(*t.frame, "BOB", 224, 84 + 24 + 12, menuText);
}

}  // namespace
}  // namespace kelplay

/*
 * Plays the item menu through a session rig by key presses and checks the stock, the result
 * window, the sounds and the drawn frames. itemWork() builds the game files, give() fills the
 * stock, and openBag(), bagOn() and bagWith() bring the menu to the page a test starts from. Stock
 * has to be given before the menu opens, because the menu works on a copy taken at that moment.
 * Tests that count frames call step() themselves, one call a frame.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/field/history_rig.h"
#include "internal/testkit/kelmo_battle.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

using namespace controls;
using stock = std::vector<kelmo::StockItem>;

// These ids are also the slots that itemWork() fills in the item file, so a changed number moves
// the definition with it.
constexpr int herb = 1, antidote = 2, broom = 3, scroll = 4, bell = 5, brokenBell = 6, wing = 7, water = 8,
              fireOrb = 9, charm = 20;
// Slots in the spell file; the items below name their spells by them.
constexpr int heal = 5, teleport = 6, fire = 7, lock = 8;

// Two members (ALICE, who may learn the healing spell, and BOB) and the items the tests hand them; the one
// in front of the player runs script.
testkit::KelmoWork itemWork(bool aliceKnowsHeal = false, base::Bytes script = {}) {
  testkit::KelmoWork w = talkWork(std::move(script));
  testkit::KelmoPlayerFile player = menuPlayer();
  testkit::KelmoDefinition& a = player.members[0];
  a.base = {120, 15, 0, 0, 0, 0};  // the maxima the party is read with
  // Only ALICE gets the healing spell to learn, which makes BOB the unfit member in the teaching
  // test.
  a.learnSpells[0] = heal;
  // Already knowing the spell from the start leads to the "known" title and an unspent scroll.
  if (aliceKnowsHeal) a.start.spells[0] = heal;
  w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());

  testkit::KelmoItemFile items;
  items.items[herb] = {.name = "やくそう", .kind = kelmo::itemRecovers, .hp = 30};
  items.items[antidote] = {.name = "どくけし", .kind = kelmo::itemRecovers, .cure = 1};
  items.items[broom] = {.name = "ほうき", .kind = 11};
  items.items[scroll] = {.name = "まきもの", .kind = kelmo::itemTeaches, .spell = heal};
  items.items[bell] = {.name = "すず", .kind = kelmo::itemSwitches, .flag = 7};
  // Flag 1000 is past the last one a switch can set, so using this item has no effect, while the
  // bell sets flag 7.
  items.items[brokenBell] = {.name = "われたすず", .kind = kelmo::itemSwitches, .flag = 1000};
  items.items[wing] = {.name = "つばさ", .kind = kelmo::itemCasts, .spell = teleport};
  items.items[water] = {.name = "せいすい", .kind = kelmo::itemCasts, .spell = heal};
  items.items[fireOrb] = {.name = "ひのたま", .kind = kelmo::itemCasts, .spell = fire};
  items.items[charm] = {.name = "おまもり", .kind = kelmo::itemCasts, .spell = lock};
  for (int id = 10; id < 20; id++) items.items[id] = {.name = "石" + std::to_string(id), .kind = 11};
  w.Add("DAT_RPG/ITEM.DAT", items.Bytes());
  testkit::KelmoSpellFile spells;
  // A base of 20 is what the healing test sees as 20 recovered HP when the random source returns
  // 0.
  spells.spells[heal] = {.name = "ホイミ", .target = kelmo::targetMember, .base = 20, .sound = 33};
  spells.spells[heal].With(kelmo::spellHeals);
  // Cast from the menu, an enemy spell finds nothing to act on; it carries a sound so that the
  // test can tell that the sound was not played.
  spells.spells[fire] = {.name = "メラ", .target = kelmo::targetEnemy, .base = 20, .sound = 34};
  spells.spells[lock] = {.name = "ロック", .target = kelmo::targetFlag, .flag = 9, .sound = 35};
  spells.spells[teleport] = {.name = "ルーラ", .target = kelmo::targetTeleport};
  w.Add("DAT_RPG/MAGIC.DAT", spells.Bytes());
  return w;
}

// A failed assertion leaves only this helper, not the test that called it; the same holds for the
// other helpers here.
void give(sessionRig& r, int id, int quantity) {
  for (int i = 0; i < quantity; i++) ASSERT_TRUE(r.scenario().BuyItem(id, 0));
}

// The field menu's first action opens the item menu.
void openBag(sessionRig& r) {
  // Cancel on the field opens the field menu, whose cursor starts on the item action.
  press(r, Cancel);
  ASSERT_EQ(fieldMenuOf(*r.g.play).page, fieldActions);
  press(r, Confirm);
  ASSERT_TRUE(r.inventory().isOpen()) << r.g.play->report().notice << r.errors.str();
}

// A field with herbs, antidotes and brooms held, the item menu open on the stack at index at.
void bagOn(sessionRig& r, int at) {
  r.startField(itemWork());
  give(r, herb, 3);
  give(r, antidote, 2);
  give(r, broom, 1);
  openBag(r);
  // The grid fills downwards, so each Down moves on by one stack: 0 herbs, 1 antidotes, 2 brooms.
  for (int i = 0; i < at; i++) press(r, Down);
}

// The discard page opens on its second row. Confirm there keeps the stack, while Up and Confirm
// removes all three herbs at once and not just one.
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
    sessionRig r;
    bagOn(r, 0);
    press(r, Confirm);
    ASSERT_EQ(r.inventory().bag()->page, inventoryActions);
    for (Buttons b : c.keys) press(r, b);
    EXPECT_FALSE(r.inventory().isOpen()) << "the item menu closes";
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldActions) << "over the field menu's action list";
    EXPECT_EQ(r.scenario().Inventory(), c.after);
  }
}

// The press counts go past the ends on purpose: four Downs over three actions stop at 2, and three
// Downs over two members stop at 1. On the discard page the cursor starts at 1, so Down leaves it
// there and Up stops at 0.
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
    const fieldInventory& bag = *r.inventory().bag();
    ASSERT_EQ(bag.page, c.page);
    for (int i = 0; i < c.times; i++) press(r, c.pressed);
    // The action page has a row of its own; the target and discard pages share the other one.
    EXPECT_EQ(c.page == inventoryActions ? bag.action : bag.target, c.want);
  }
}

TEST(ItemMenu, ConfirmOnAnEmptyCellDoesNothingAndTheCursorIsKept) {
  sessionRig r;
  bagOn(r, 0);
  // Herb, antidote, broom: the second column is empty.
  press(r, Right);
  // Right moves by a column of five, from index 0 to 5, and only indices 0 to 2 hold stacks.
  ASSERT_EQ(r.inventory().bag()->grid.selected, 5);
  press(r, Confirm);
  EXPECT_EQ(r.inventory().bag()->page, inventoryItems);
  press(r, Left);
  // Back on the first column, Down goes to index 1. The session's cursors keep it, and the
  // reopened menu has to start from it.
  press(r, Down);
  press(r, Menu);
  EXPECT_FALSE(r.inventory().isOpen());
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldActions) << "Menu closes the item menu alone";
  press(r, Confirm);
  ASSERT_TRUE(r.inventory().isOpen());
  EXPECT_EQ(r.inventory().bag()->grid.selected, 1) << "the item menu opens where it was left";
}

TEST(ItemMenu, AnItemFileThatDoesNotReadKeepsTheMenuClosed) {
  sessionRig r;
  testkit::KelmoWork w = itemWork();
  // open() fails on the item list before it stores anything, so the menu stays closed, with a
  // notice for the player and the file's name in the error log.
  w.files.erase("DAT_RPG/ITEM.DAT");
  r.startField(w);
  press(r, Cancel);
  press(r, Confirm);
  EXPECT_FALSE(r.inventory().isOpen());
  EXPECT_EQ(r.g.play->report().notice, "道具を読み込めません");
  EXPECT_NE(r.errors.str().find("ITEM.DAT"), std::string::npos) << r.errors.str();
}

// Sideways keys count only on pages laid out as a grid. On the action and target pages Left and
// Right give -1, no sound, while Down still moves a row and sounds.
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

// The item menu open on the only stack, of the item id.
void bagWith(sessionRig& r, int id, bool aliceKnowsHeal = false) {
  r.startField(itemWork(aliceKnowsHeal));
  give(r, id, 2);
  openBag(r);
  // The action page opens on its first row, so the next Confirm in a test uses the item.
  press(r, Confirm);
  ASSERT_EQ(r.inventory().bag()->page, inventoryActions);
}

// An item that is no longer in the stock counts as 0.
int held(sessionRig& r, int id) {
  for (const kelmo::StockItem& e : r.scenario().Inventory())
    if (e.ID == id) return e.Quantity;
  return 0;
}

TEST(ItemUse, ARecoveryShowsItsFirstOutcomeAfterTheOpeningPause) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "Shift held" : "no Shift");
    sessionRig r;
    bagWith(r, herb);
    press(r, Confirm);
    ASSERT_EQ(r.inventory().bag()->page, inventoryTarget);
    const Buttons shift = fast ? Shift : Buttons{};
    // The step that uses the item is frame 0; the loop below counts the frames after it.
    ASSERT_TRUE(r.step(Confirm | shift).ok());
    // This refers into the open menu, so it may be read only until the key that closes the result.
    const fieldResult& result = r.inventory().bag()->result;
    EXPECT_EQ(result.title, "やくそうを使った！");
    int frames = 0;
    // The cap of 40 ends the loop if no outcome ever shows, and the frame count then fails the
    // test.
    while (result.shown == 0 && frames < 40) {
      ASSERT_TRUE(r.step(shift).ok());
      frames++;
    }
    EXPECT_EQ(frames, fast ? 6 : 14);
    EXPECT_EQ(result.lines()[1], "ALICEのＨＰが30回復した！");
    EXPECT_EQ(held(r, herb), 1);
    // ALICE goes from 35 to 65 HP with the herb's 30, well below her maximum of 120.
    EXPECT_EQ(fieldMenuOf(*r.g.play).party[0].HP, 65);
    EXPECT_EQ(result.party[0].HP, 35) << "the result keeps the party of before";
    // Left has no meaning on the result page; it stands for any key that closes a settled result.
    press(r, Left);
    EXPECT_FALSE(r.inventory().isOpen()) << "a settled result closes on a key";
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldActions);
  }
}

// Only a spell that was really learned spends a scroll and sounds; the two refusals leave both
// scrolls and no effect.
TEST(ItemUse, TeachingTitlesShowAtOnce) {
  struct Case {
    const char* name;
    bool knows;
    int member;
    std::string title;
    int left;    // scrolls held afterwards
    int effect;  // the pending sound
  } cases[] = {
      {"learned", false, 0, "ALICEはホイミを覚えた！", 1, learnEffect},
      {"known", true, 0, "すでに覚えている。", 2, -1},
      {"unfit", false, 1, "BOBはまきものを使えない。", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sessionRig r;
    bagWith(r, scroll, c.knows);
    press(r, Confirm);
    if (c.member == 1) press(r, Down);
    // Clears the sound left by the earlier key presses, so the value read later can come only from
    // the use.
    r.scenario().Effect = -1;
    ASSERT_TRUE(r.step(Confirm).ok());
    const fieldInventory& bag = *r.inventory().bag();
    ASSERT_EQ(bag.page, inventoryResult);
    EXPECT_EQ(bag.result.title, c.title);
    EXPECT_FALSE(bag.result.busy()) << "no pause, flash or outcomes";
    EXPECT_EQ(bag.result.lines()[1], "");
    EXPECT_EQ(held(r, scroll), c.left);
    EXPECT_EQ(r.scenario().Effect, c.effect);
    EXPECT_EQ(r.errors.str(), "");
  }
}

TEST(ItemUse, TeachingWithoutThePlayerFileTellsOfItOnce) {
  sessionRig r;
  bagWith(r, scroll);
  press(r, Confirm);
  auto view = std::make_shared<base::MemoryView>();
  for (const auto& [name, data] : itemWork().files)
    if (name != "DAT_RPG/PLAYER.DAT") view->Add(name, data);
  // The files are swapped once the menu is open and its lists are loaded, so the missing player
  // file is first noticed when the scroll is used.
  r.g.play->work().data = view;
  ASSERT_TRUE(r.step(Confirm).ok());
  EXPECT_EQ(r.inventory().bag()->result.title, "ALICEはまきものを使えない。");
  EXPECT_EQ(r.g.play->report().notice, "魔法を覚えられません");
  const std::string err = r.errors.str();
  // Each report ends in a newline, so a single one shows that the failure was logged once.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("PLAYER.DAT"), std::string::npos) << err;
  EXPECT_EQ(held(r, scroll), 2);
}

// None of these items asks for a target: Confirm on the action page leads straight to the result.
// Those that do nothing keep both pieces and return to the field menu; the working switch spends
// one and closes the field menu too.
TEST(ItemUse, SwitchesAndTeleportsWithoutADestination) {
  struct Case {
    const char* name;
    int id;
    std::string outcome;  // after the opening; empty: the title alone
    bool closesField;
    int left;
  } cases[] = {
      {"a switch", bell, "", true, 1},
      {"a switch past the thousand", brokenBell, nothingHappened, false, 2},
      {"a teleport with nowhere registered", wing, nothingHappened, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sessionRig r;
    bagWith(r, c.id);
    ASSERT_TRUE(r.step(Confirm).ok());
    const fieldInventory& bag = *r.inventory().bag();
    ASSERT_EQ(bag.page, inventoryResult) << "used at once";
    EXPECT_EQ(bag.result.title, r.inventory().bag()->item(c.id).Name + "を使った！");
    // The outcome waits for the end of the opening, so the result runs until it settles; the cap
    // stops a result that never does.
    for (int i = 0; i < 40 && bag.result.busy(); i++) ASSERT_TRUE(r.step().ok());
    EXPECT_EQ(bag.result.lines()[1], c.outcome);
    EXPECT_EQ(held(r, c.id), c.left);
    // Flag 7 belongs to the bell alone and has to stay off after the other two items.
    EXPECT_EQ(r.scenario().flag(7), c.id == bell);
    press(r, Confirm);
    EXPECT_FALSE(r.inventory().isOpen());
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, c.closesField ? fieldClosed : fieldActions);
  }
}

TEST(ItemUse, ItemsThatCastSpells) {
  struct Case {
    const char* name;
    int id;
    bool choosesMember;
    bool sounds;  // the spell's sound is the pending effect after the use
    std::string outcome;
    bool closesField;
    int left;
  } cases[] = {
      {"a heal on a member", water, true, true, "ALICEのＨＰが20回復した！", false, 1},
      {"an enemy spell", fireOrb, false, false, nothingHappened, false, 2},
      {"a flag spell", charm, false, true, "", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sessionRig r;
    bagWith(r, c.id);
    // A random source fixed at 0 makes the healed amount exactly the spell's base.
    r.scenario().SetRand([](int) { return 0; });
    if (c.choosesMember) {
      press(r, Confirm);
      ASSERT_EQ(r.inventory().bag()->page, inventoryTarget);
    }
    // -1 marks that no sound is pending; the enemy spell has to leave it so.
    r.scenario().Effect = -1;
    ASSERT_TRUE(r.step(Confirm).ok());
    const fieldInventory& bag = *r.inventory().bag();
    ASSERT_EQ(bag.page, inventoryResult);
    const int sound = bag.spellOf(bag.item(c.id)).Sound();
    // Without a real sound number, the check for the silent case would prove nothing.
    ASSERT_GT(sound, 0);
    EXPECT_EQ(r.scenario().Effect, c.sounds ? sound : -1);
    for (int i = 0; i < 60 && bag.result.busy(); i++) ASSERT_TRUE(r.step().ok());
    EXPECT_EQ(bag.result.lines()[1], c.outcome);
    EXPECT_EQ(held(r, c.id), c.left);
    press(r, Down);
    // Any key closes the settled result, and the flag spell closes the field menu with it, as the
    // working switch does.
    EXPECT_FALSE(r.inventory().isOpen());
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, c.closesField ? fieldClosed : fieldActions);
  }
}

TEST(ItemUse, ATeleportItemFadesMovesAndSpendsOnePiece) {
  // The one in front registers map 1 at (9, 9) as a teleport destination.
  const testkit::KelmoWork w = itemWork(false, testkit::KelmoCommand(0x2D, {1, 0, 9, 9}));
  sessionRig r;
  r.startField(w);
  // Talks to the one in front so that its script registers the destination; the script has to be
  // over before the menu can be opened.
  press(r, Confirm);
  ASSERT_FALSE(r.scenario().Busy());
  give(r, wing, 2);
  openBag(r);
  press(r, Confirm);
  // The second Confirm uses the item, and since one destination is known, its list opens instead
  // of a result.
  press(r, Confirm);
  // The pointer holds only while the menu is open, so the loop asks the rig, not the pointer,
  // whether it has closed.
  const fieldInventory* bag = r.inventory().bag();
  ASSERT_EQ(bag->page, inventoryDestination);
  ASSERT_EQ(bag->destinations.size(), 1u);
  // The destination list is a grid too, so Left sounds here, unlike on the target page.
  EXPECT_EQ(r.g.play->keySound(Left), 11);
  r.g.Draw(*r.frame);
  expectText(*r.frame, "MAP001", 232, 72, menuText);

  ASSERT_TRUE(r.step(Confirm).ok());
  EXPECT_EQ(bag->result.title, "つばさを使った！");
  int frames = 0;
  while (r.inventory().isOpen() && frames < 100) {
    ASSERT_TRUE(r.step().ok()) << r.errors.str();
    frames++;
  }
  // The move itself happens on the last frame of the fade, 55 in all, and closes both menus
  // without a key.
  EXPECT_EQ(frames, 21 + 34) << "the opening pause, then the departure fade";
  EXPECT_FALSE(r.inventory().isOpen());
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldClosed);
  EXPECT_EQ(r.scenario().Tile, (kelmo::Point{9, 9}));
  EXPECT_EQ(held(r, wing), 1);
  EXPECT_EQ(r.errors.str(), "");
}

// A busy result makes every tested key silent and ignores Cancel. Once settled it still gives no
// sound, because the result page blocks key sounds.
TEST(ItemUse, NoKeySoundWhileTheResultIsBusyAndTheResultPageBlocks) {
  sessionRig r;
  bagWith(r, herb);
  press(r, Confirm);
  ASSERT_TRUE(r.step(Confirm).ok());
  EXPECT_EQ(r.g.play->keySound(Cancel), -1);
  EXPECT_EQ(r.g.play->keySound(Left), -1);
  ASSERT_TRUE(r.step(Cancel).ok());
  EXPECT_TRUE(r.inventory().isOpen()) << "Cancel does nothing while it is busy";
  for (int i = 0; i < 40 && r.inventory().bag()->result.busy(); i++) ASSERT_TRUE(r.step().ok());
  EXPECT_EQ(r.g.play->keySound(Confirm), -1) << "the result page blocks";
  EXPECT_EQ(r.g.play->keySound(Down), -1);
}

// The window needs both the extension and the grid page; moving on to the actions takes it away
// even with the extension on.
TEST(ItemMenuDrawing, TheHelpWindowOnTheGridOnly) {
  struct Case {
    bool help;
    bool onActions;
    bool shown;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.help << c.onActions);
    sessionRig r;
    bagOn(r, 0);
    r.g.play->work().extensions.ItemHelp = c.help;
    if (c.onActions) press(r, Confirm);
    r.g.Draw(*r.frame);
    EXPECT_EQ(r.frame->At(188, 188), c.shown ? menuInterior : menuBackground);
    // The interior spans x 188 to 595, which is 408 pixels; x 597 falls in its border.
    EXPECT_EQ(r.frame->At(595, 200), c.shown ? menuInterior : menuBackground) << "408 wide";
    EXPECT_EQ(r.frame->At(597, 200), c.shown ? menuText : menuBackground);
  }
}

TEST(ItemMenuDrawing, TheMembersOfBeforeWhileTheResultIsOpen) {
  sessionRig r;
  bagWith(r, herb);
  press(r, Confirm);
  press(r, Confirm);
  for (int i = 0; i < 40 && r.inventory().bag()->result.busy(); i++) ASSERT_TRUE(r.step().ok());
  // The real party is already healed here, while the frame drawn next must still show 35 from the
  // result's copy.
  ASSERT_EQ(fieldMenuOf(*r.g.play).party[0].HP, 65);
  r.g.Draw(*r.frame);
  expectText(*r.frame, "  35/ 120", 424, 96, menuText);
  expectText(*r.frame, "ALICEのＨＰが30回復した！", 104, 296, menuText);
}

TEST(ItemMenuDrawing, ActionListDiscardQuestionAndTheMembers) {
  sessionRig r;
  bagOn(r, 0);
  r.g.Draw(*r.frame);
  expectText(*r.frame, "やくそう", fieldInventoryBounds.x0 + 36, fieldInventoryBounds.y0 + 12, menuText);
  press(r, Confirm);
  r.g.Draw(*r.frame);
  // The action list starts at (252, 84) and its text 28 to the right and 12 down, at (280, 96).
  // Rows are 24 apart, so the third one is at y 144.
  expectText(*r.frame, "使う", 280, 96, menuText);
  expectText(*r.frame, "捨てる", 280, 144, menuText);
  press(r, Down);
  press(r, Down);
  press(r, Confirm);
  r.g.Draw(*r.frame);
  // The discard list starts at (260, 116), so its second row lies at 116 + 12 + 24 = 152.
  expectText(*r.frame, "やめる", 288, 152, menuText);

  sessionRig t;
  bagOn(t, 0);
  press(t, Confirm);
  press(t, Confirm);
  ASSERT_EQ(t.inventory().bag()->page, inventoryTarget);
  t.g.Draw(*t.frame);
  // BOB is the second member: the list's top at 84, one row of 24, then 12 down to the text.
  expectText(*t.frame, "BOB", 224, 84 + 24 + 12, menuText);
}

}  // namespace
}  // namespace kelplay

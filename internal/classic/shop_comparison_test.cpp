/*
 * Checks the shop's comfort features: the table that compares a piece of gear with what the party
 * wears, the count of owned units, the offer to equip a bought piece, and the hooks that join
 * these to buying and selling. Tests on an idleTask call the task's methods directly and read the
 * windows afterwards. Tests on a Game start a body that stops to wait for keys, so they run one
 * Update before looking for its windows and then feed key states. goods() has to fill the item
 * records first, because headings, rows and help texts are drawn from them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/classic/badges.h"
#include "internal/classic/menu_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

// The ids are also indices into the item table, which lets goods() reach the sword's record as
// items[sword]. Its value of 20 lies between the dagger's 15 and the axe's 25, so the same piece
// can give a better, a worse and, against the spare, an equal row.
constexpr int sword = 1;  // attack +20
constexpr int dagger = 2;
constexpr int axe = 3;
constexpr int spare = 4;  // another +20 weapon
constexpr int herb = 5;
constexpr int cap = 6;
constexpr int ring = 7;

rectangle boundsOf(const Window& w) { return {w.Left, w.Top, w.Right, w.Bottom}; }

// The defaults describe ordinary text. A marked line has to name its mark, and a line with a
// picture its badge, because the expected texts are compared as whole values.
Text at(int column, int line, std::string value, Mark mark = Plain, const badge* picture = nullptr) {
  return Text{.Column = column, .Line = line, .Value = std::move(value), .Mark = mark, .Badge = picture};
}

// Attack 20 bare; the weapon's value on top.
Member fighter(std::string name, std::uint8_t weapon) {
  // Only the weapon place is filled. The other four gear places hold noItem, so a fighter wears
  // neither a cap nor a ring when those are compared.
  return makeMember({.name = std::move(name),
                     .level = 1,
                     .growth = {10, 0, 0, 0, 0},
                     .gear = {weapon, noItem, noItem, noItem, noItem}});
}

// swordWearers is a bit mask with bit n for Members[n], not for the party slot. The value 0b1100
// admits CORA and DAN, members 2 and 3, while they stand in party slots 0 and 1.
void goods(logicTask& t, std::uint16_t swordWearers) {
  setItem(t, sword, "SWORD", weaponKind, 20);
  base::PutU16(inside(t).partyRules.tables.items[sword].bytes, 22, swordWearers);
  setItem(t, dagger, "DAGGER", weaponKind, 15);
  setItem(t, axe, "AXE", weaponKind, 25);
  setItem(t, spare, "SPARE", weaponKind, 20);
  setItem(t, herb, "HERB", healKind, 30);
  setItem(t, cap, "CAP", helmetKind, 2);
  setItem(t, ring, "RING", ringKind, 2);
}

TEST(ShowComparison, GivesEachMemberOfThePartyTheirLineInSlotOrder) {
  idleTask idle;
  logicTask& t = idle.task;
  goods(t, 0b0110);
  inside(t).State.Members[0] = fighter("ALEX", sword);
  // The name ends in a full-width and a plain space. The expected row holds the bare name, so both
  // kinds of trailing blank have to be cut.
  inside(t).State.Members[1] = fighter("ＢＥＮ　 ", dagger);
  inside(t).State.Members[2] = fighter("CORA", axe);
  inside(t).State.Members[3] = fighter("DAN", noItem);
  // Slot 1 is empty; member 3 may not wear the sword, and stands in slot 3.
  inside(t).State.Party = {0, noMember, 1, 3};
  Window w = *windowOver(buyingComparison);
  EXPECT_TRUE(inside(t).showComparison(w, sword));
  // BEN's row reads as attack now, bare attack in brackets, attack with the sword: 20 + 15 = 35,
  // then 20, then 20 + 20 = 40, which makes the difference +5. Rows without such numbers put a
  // badge and a note there instead.
  EXPECT_EQ(w.Texts, (std::vector<Text>{
                         at(33, 7, "攻撃力"),
                         at(33, 8, "ALEX"),
                         at(54, 8, "\u3000", Worn, &EquippedBadge),
                         at(57, 8, "装備中", Worn),
                         at(33, 9, "ＢＥＮ"),
                         at(50, 9, "  35(  20)→  40"),
                         at(68, 9, "   +5", Better),
                         at(33, 10, "DAN"),
                         at(51, 10, "\u3000", Barred, &BarredBadge),
                         at(54, 10, "装備できない", Barred),
                     }));

  // CORA, with the better axe, and a member whose weapon is as good.
  inside(t).State.Members[3] = fighter("DAN", spare);
  // CORA drops from 20 + 25 = 45 to 40, hence -5 and the mark Worse. DAN holds the spare, another
  // id with the sword's value, so he is a candidate and not a wearer; his difference of 0 is shown
  // as a dash without a mark.
  inside(t).State.Party = {2, 3, noMember, noMember};
  base::PutU16(inside(t).partyRules.tables.items[sword].bytes, 22, 0b1100);
  EXPECT_TRUE(inside(t).showComparison(w, sword));
  EXPECT_EQ(w.Texts, (std::vector<Text>{
                         at(33, 7, "攻撃力"),
                         at(33, 8, "CORA"),
                         at(50, 8, "  45(  20)→  40"),
                         at(68, 8, "   -5", Worse),
                         at(33, 9, "DAN"),
                         at(50, 9, "  40(  20)→  40"),
                         at(70, 9, "－"),
                     }))
      << "the earlier texts are gone";

  // A herb is no gear, so the result is false, and the window is emptied all the same. A caller
  // can rely on the result to choose between the table and the help text.
  EXPECT_FALSE(inside(t).showComparison(w, herb));
  EXPECT_TRUE(w.Texts.empty());
  EXPECT_TRUE(inside(t).compareGear(noItem).empty()) << "no item is no piece, though it reads as record 0";
}

// The mask of 0 lets nobody wear the sword, and its table is still shown with a heading. The
// heading follows from the kind of the item: attack for a weapon, defence for a helmet, agility
// for a ring.
TEST(ShowComparison, HeadsTheTableWithTheAbilityOfThePiecesPlace) {
  idleTask idle;
  logicTask& t = idle.task;
  goods(t, 0);
  inside(t).State.Members[0] = fighter("ALEX", noItem);
  inside(t).State.Party = {0, noMember, noMember, noMember};
  struct {
    int id;
    std::string heading;
  } cases[] = {{sword, "攻撃力"}, {cap, "防御力"}, {ring, "すばやさ"}};
  for (const auto& c : cases) {
    Window w = *windowOver(sellingComparison);
    ASSERT_TRUE(inside(t).showComparison(w, c.id));
    EXPECT_EQ(textAt(w, 15, 1), c.heading);
  }
}

TEST(ShowGearOrHelp, ShowsTheTableForGearAndTheHelpTextForOtherGoods) {
  idleTask idle;
  logicTask& t = idle.task;
  goods(t, 0b1);
  inside(t).State.Members[0] = fighter("ALEX", noItem);
  inside(t).State.Members[1] = fighter("BEN", noItem);
  inside(t).State.Party = {0, 1, noMember, noMember};
  windowPtr table = windowOver(buyingComparison);
  // Leaves room for the heading and one row for each of the two members: Top is 7, so Bottom
  // becomes 9. showGearOrHelp is expected to keep this height.
  table->Bottom = table->Top + 2;
  windowPtr help = windowOver(buyingHelpAside);
  // The list is opened last and is still the lowest window in the checks below, because windowOver
  // only makes a window and does not put it on the stack.
  windowPtr list = t.openWindow(2, 7, 28, 10);

  inside(t).showGearOrHelp(table, help, herb);
  EXPECT_EQ(inside(t).windowing.windows, (std::vector<windowPtr>{list, help}));
  EXPECT_EQ(help->Texts, std::vector<Text>{at(32, 8, "味方1人のＨＰを 30前後回復")});
  EXPECT_EQ(help->Bottom, 9);

  inside(t).showGearOrHelp(table, help, sword);
  EXPECT_EQ(inside(t).windowing.windows, (std::vector<windowPtr>{list, table}))
      << "the table replaces the help";
  EXPECT_EQ(table->Bottom, 9) << "a heading and two members";
  // A second call for the same piece must leave one table on the stack, since the hook can run
  // again without a change of item.
  inside(t).showGearOrHelp(table, help, sword);
  EXPECT_EQ(inside(t).windowing.windows, (std::vector<windowPtr>{list, table}));

  // noItem is what an empty place gives. Neither table nor help applies then, so both are off the
  // stack and only the list remains.
  inside(t).showGearOrHelp(table, help, noItem);
  EXPECT_EQ(inside(t).windowing.windows, std::vector<windowPtr>{list});
}

// The units are summed over the slots: 99 + 3 = 102 for the sword split into two stacks. ALEX
// wears a sword in every case, and the last one still expects 0. Numbers are padded to two places,
// so 5 gets an extra blank and 102 does not.
TEST(ShowOwned, CountsEveryStackButNotWornGear) {
  idleTask idle;
  logicTask& t = idle.task;
  goods(t, 0);
  inside(t).State.Members[0] = fighter("ALEX", sword);
  inside(t).State.Party = {0, noMember, noMember, noMember};
  struct {
    std::vector<stockSlot> stock;
    std::string want;
  } cases[] = {
      {{{sword, 99}, {herb, 4}, {sword, 3}}, "持っている数 102"},
      {{{herb, 4}, {sword, 5}}, "持っている数  5"},
      {{{herb, 4}}, "持っている数  0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    // The cases share one task. Without this the 3 swords in slot 2 of the first case would stay
    // for the second, which fills only two slots, and its count would be 8 instead of 5.
    fillStock(t, {});
    for (std::size_t i = 0; i < c.stock.size(); ++i) {
      inside(t).State.Items[i] = static_cast<std::uint8_t>(c.stock[i].id);
      inside(t).State.Counts[i] = static_cast<std::uint8_t>(c.stock[i].count);
    }
    Window w = *windowOver(buyingOwned);
    // A text at another place than the count's, to show that showOwned replaces what the window
    // held and does not just write over its own line.
    w.put(40, 13, "old");
    inside(t).showOwned(w, sword);
    EXPECT_EQ(w.Texts, std::vector<Text>{at(35, 14, c.want)});
  }
}

// ALEX (member 0) may not wear the sword, BEN (member 1) may; the sword was just bought.
struct offering {
  // Declared first because t is taken from it while the members are initialised. The body started
  // in the constructor captures this, so an offering has to stay where it was built.
  Game g;
  logicTask& t = engineSide::task(g);
  windowPtr table = windowOver(buyingComparison);
  // Holds no value until the body has come back from its question. That tells a question still
  // waiting for a key from one that ended with an empty string.
  std::optional<std::string> said;

  // setUp runs after the party and the stock are laid out, so it can override them. With offer the
  // body calls offerEquip, which prints the outcome itself; otherwise it calls askWearer and keeps
  // the returned text.
  explicit offering(std::uint16_t wearers = 0b10, std::function<void(logicTask&)> setUp = nullptr,
                    bool offer = false) {
    goods(t, wearers);
    inside(t).State.Members[0] = fighter("ALEX", noItem);
    inside(t).State.Members[1] = fighter("BEN", dagger);
    inside(t).State.Party = {0, 1, noMember, noMember};
    fillStock(t, {{sword, 1}});
    table->Bottom = table->Top + 2;
    if (setUp) setUp(t);
    EXPECT_TRUE(engineSide::start(g, [this, offer](logicTask& t) {
                  // The message window and the table are both up before the question. askWearer
                  // prints into the first and adds a row and a cursor to the second.
                  t.openMessage();
                  t.overlayWindow(table);
                  if (offer) {
                    inside(t).offerEquip(table, sword);
                    // Marks only that offerEquip has returned; the text it printed is read from
                    // the message window.
                    said = "";
                  } else {
                    said = inside(t).askWearer(*table, sword);
                  }
                }).ok());
  }
};

TEST(AskWearer, StartsOnLaterAndMovesRoundTheRows) {
  offering o;
  const logicTask& t = o.t;
  ASSERT_TRUE(o.g.Update(Input{}));
  EXPECT_EQ(messageTexts(t), std::vector<std::string>{"誰が装備しますか？"});
  EXPECT_EQ(textAt(*o.table, 33, 10), "あとで");
  EXPECT_EQ(textAt(*o.table, 50, 9), "  35(  20)→  40");
  EXPECT_EQ(o.table->Bottom, 10);
  EXPECT_EQ(textAt(*inside(t).windowing.windows.back(), 54, 14), goldText(0)) << "the gold shows";
  ASSERT_TRUE(o.table->Cursor);
  // Bound once and read again after each key, so the checks follow the cursor as it moves. It
  // belongs to the open question, and the table has no cursor once that has ended.
  const Cursor& cursor = *o.table->Cursor;
  EXPECT_EQ(cursor.Column, 31);
  EXPECT_EQ(cursor.Line, 10);

  EXPECT_EQ(pressed(o.g, {"U", "-"}), (std::vector<Sound>{{EffectSound, cursorEffect}}));
  EXPECT_EQ(cursor.Line, 9) << "the last member";
  pressed(o.g, {"U", "-"});
  EXPECT_EQ(cursor.Line, 8);
  EXPECT_EQ(pressed(o.g, {"C", "-", "R", "-", "L", "-"}), std::vector<Sound>{})
      << "ALEX cannot wear it; Right and Left move nothing";
  EXPECT_FALSE(o.said);
  EXPECT_EQ(cursor.Line, 8);
  pressed(o.g, {"U", "-"});
  EXPECT_EQ(cursor.Line, 10) << "round to later";
  pressed(o.g, {"D", "-"});
  EXPECT_EQ(cursor.Line, 8) << "round to the first row";

  EXPECT_TRUE(cursor.Shown);
  // Seventeen updates without a key span one change of Shown, and seventeen more the change back.
  idle(o.g, 17);
  EXPECT_FALSE(cursor.Shown);
  idle(o.g, 17);
  EXPECT_TRUE(cursor.Shown);
}

TEST(AskWearer, EndsWithWhatToPrintAndPutsTheTableBack) {
  // The underscore at the end is not printed. When offerEquip prints this text, the window shows
  // it without the underscore and the message waits for a key.
  const std::string later = "装備はメニューから行えます_";
  // Starts at slot 1, so slot 0 keeps the one bought sword while the other slots hold full stacks
  // of 99. Equipping would empty slot 0, but the case expects the dagger to find no room: that
  // slot does not count as free for it.
  auto fullStock = [](logicTask& t) {
    for (std::size_t i = 1; i < stockSize; ++i)
      inside(t).State.Items[i] = herb, inside(t).State.Counts[i] = 99;
  };
  struct {
    std::string name;
    std::function<void(logicTask&)> setUp;
    std::vector<std::string> keys;
    std::string said;
    std::vector<Sound> sounds;
    std::uint8_t weapon;
  } cases[] = {
      {"Cancel", nullptr, {"X", "-"}, later, {{EffectSound, cancelEffect}}, dagger},
      {"later", nullptr, {"C", "-"}, later, {{EffectSound, confirmEffect}}, dagger},
      {"BEN wears it",
       nullptr,
       {"U", "-", "C", "-"},
       "装備しました_",
       {{EffectSound, cursorEffect}, {EffectSound, confirmEffect}},
       sword},
      {"the dagger finds no room",
       fullStock,
       {"U", "-", "C", "-"},
       "持物がいっぱいです！_",
       {{EffectSound, cursorEffect}, {EffectSound, confirmEffect}},
       dagger},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    offering o(0b10, c.setUp);
    ASSERT_TRUE(o.g.Update(Input{}));
    // Taken while the question is open. The cases that equip nothing compare the whole state with
    // it, so a half-done exchange, such as a sword gone from the stock, would show.
    State before = inside(o.t).State;
    std::vector<Sound> sounds;
    for (const std::string& k : c.keys) {
      o.g.Update(held(k));
      // Sounds are taken after each update and appended, so their order over all keys of the case
      // is checked.
      for (const Sound& sound : o.g.TakeSounds()) sounds.push_back(sound);
    }
    EXPECT_EQ(sounds, c.sounds);
    EXPECT_EQ(o.said, c.said);
    EXPECT_TRUE(messageTexts(o.t).empty());
    // The first gear byte of a member is the weapon place, the one fighter() fills.
    EXPECT_EQ(inside(o.t).State.Members[1].bytes[memberGear], c.weapon);
    if (c.weapon == sword) {
      EXPECT_EQ(inside(o.t).State.Items[0], dagger) << "the old piece goes into the stock";
    } else {
      EXPECT_EQ(inside(o.t).State, before);
    }
    // The cursor and the row for later belong to the question. Both have to go at its end, or the
    // table would stay at Bottom 10 and show a cursor that no longer answers.
    EXPECT_EQ(o.table->Cursor, nullptr);
    EXPECT_EQ(o.table->Bottom, 9);
  }
}

// With 0b1000 only member 3 may wear the sword, and the party holds members 0 and 1. Permission
// outside the party counts for nothing, so askWearer returns an empty text in the first update,
// without a key and without adding its row.
TEST(AskWearer, OffersNothingWhenNobodyCanWearThePiece) {
  for (std::uint16_t wearers : {0b00, 0b1000}) {
    offering o(wearers);
    o.g.Update(Input{});
    EXPECT_EQ(o.said, "");
    EXPECT_EQ(textAt(*o.table, 33, 10), std::nullopt);
    EXPECT_EQ(o.table->Bottom, 9);
  }
}

TEST(OfferEquip, PrintsTheOutcomeAndWaitsForAKey) {
  offering o(0b10, nullptr, true);
  // The first update brings up the question and X declines it. The outcome is then printed, and
  // offerEquip does not return until the C below.
  pressed(o.g, {"-", "X", "-"});
  EXPECT_EQ(messageTexts(o.t), std::vector<std::string>{"装備はメニューから行えます"});
  EXPECT_FALSE(o.said) << "the message waits";
  pressed(o.g, {"C", "-"});
  EXPECT_EQ(o.said, "");

  offering nobody(0b00, nullptr, true);
  nobody.g.Update(Input{});
  EXPECT_EQ(nobody.said, "") << "nothing to offer, nothing printed";
  EXPECT_TRUE(messageTexts(nobody.t).empty());
}

// ALEX and BEN; a herb and a sword at 32 in the goods list, as the shop lays it out.
struct buying {
  idleTask idle;
  logicTask& t = idle.task;
  windowPtr choice;
  windowPtr list;

  explicit buying(int lines) {
    goods(t, 0b1);
    inside(t).State.Members[0] = fighter("ALEX", noItem);
    inside(t).State.Members[1] = fighter("BEN", noItem);
    inside(t).State.Party = {0, 1, noMember, noMember};
    // The herb lies in two stacks around the sword, so the count beside the list has to be 99 + 2
    // = 101.
    fillStock(t, {{herb, 99}, {sword, 1}, {herb, 2}});
    choice = t.openWindow(22, 7, 38, 10);
    list = t.openWindow(28, 7, 54, 8 + lines);
    for (int i = 0; i < lines; ++i) list->put(32, 8 + i, "entry");
  }
};

TEST(ComfortBuying, WithGearAmongTheGoodsMovesTheListLeftAndShowsTheTableOrHelpBesideIt) {
  buying b(2);
  logicTask& t = b.t;
  buyingHooks comfort = inside(t).comfortBuying(std::vector<int>{herb, sword}, b.list, b.choice);
  ASSERT_EQ(inside(t).windowing.windows.size(), 2u);
  EXPECT_EQ(inside(t).windowing.windows[0], b.list) << "the first choice is withdrawn";
  windowPtr owned = inside(t).windowing.windows[1];

  // The argument is the line in the goods and not an item id: 0 is the herb here and 1 the sword.
  // The list's left edge goes from 28 to 2, and its entries move by the same 26 columns, from 32
  // to 6.
  comfort.show(0);
  EXPECT_EQ(boundsOf(*b.list), (rectangle{2, 7, 28, 10}));
  EXPECT_EQ(textAt(*b.list, 6, 9), "entry");
  EXPECT_EQ(owned->Texts, std::vector<Text>{at(35, 14, "持っている数 101")});
  windowPtr help = inside(t).windowing.windows.back();
  EXPECT_EQ(help->Texts, std::vector<Text>{at(32, 8, "味方1人のＨＰを 30前後回復")});
  EXPECT_EQ(boundsOf(*help), (rectangle{30, 7, 76, 9}));

  comfort.show(1);
  EXPECT_EQ(boundsOf(*b.list), (rectangle{2, 7, 28, 10})) << "placed once";
  EXPECT_EQ(inside(t).windowing.windows, (std::vector<windowPtr>{b.list, owned, comfort.table}));
  EXPECT_EQ(boundsOf(*comfort.table), (rectangle{30, 7, 76, 9}));
  EXPECT_EQ(textAt(*comfort.table, 33, 7), "攻撃力");
  EXPECT_EQ(owned->Texts, std::vector<Text>{at(35, 14, "持っている数  1")});

  // quiet removes the help or table and keeps the count, so a message can appear while the owned
  // number stays in view.
  comfort.show(0);
  comfort.quiet();
  EXPECT_EQ(inside(t).windowing.windows, (std::vector<windowPtr>{b.list, owned}));
  comfort.show(1);
  // done takes the count away as well. The first choice, withdrawn when the hooks were made, is
  // not put back by it.
  comfort.done();
  EXPECT_EQ(inside(t).windowing.windows, std::vector<windowPtr>{b.list});
}

// Without gear there is no wide table to make room for. The list keeps its place, the first choice
// stays lowest on the stack, the count goes to the right of the list and the help to the top of
// the screen.
TEST(ComfortBuying, WithoutGearKeepsTheListAndShowsHelpAboveAndTheCountBeside) {
  buying b(1);
  logicTask& t = b.t;
  buyingHooks comfort = inside(t).comfortBuying(std::vector<int>{herb}, b.list, b.choice);
  comfort.show(0);
  ASSERT_EQ(inside(t).windowing.windows.size(), 4u);
  EXPECT_EQ(inside(t).windowing.windows[0], b.choice);
  EXPECT_EQ(boundsOf(*b.list), (rectangle{28, 7, 54, 9}));
  const Window& owned = *inside(t).windowing.windows[2];
  EXPECT_EQ(boundsOf(owned), (rectangle{56, 11, 74, 12}));
  EXPECT_EQ(owned.Texts, std::vector<Text>{at(59, 12, "持っている数 101")});
  const Window& help = *inside(t).windowing.windows[3];
  EXPECT_EQ(boundsOf(help), (rectangle{12, 1, 67, 3}));
  EXPECT_EQ(help.Texts, std::vector<Text>{at(14, 2, "味方1人のＨＰを 30前後回復")});
}

TEST(ComfortBuying, TheChoosersCursorMovesWithTheList) {
  std::optional<int> chosen;
  auto g = playing([&](logicTask& t) {
    goods(t, 0);
    inside(t).State.Members[0] = fighter("ALEX", noItem);
    inside(t).State.Party = {0, noMember, noMember, noMember};
    windowPtr choice = t.openWindow(22, 7, 38, 10);
    windowPtr list = t.openWindow(28, 7, 54, 10);
    buyingHooks comfort = inside(t).comfortBuying(std::vector<int>{herb, sword}, list, choice);
    // The chooser puts its cursor at x and the text two cells further right. With the list's left
    // edge at 2 that gives cursor column 4 and text column 6.
    chosen = t.choose(*list, classic::menu{.items = {"HERB", "SWORD"},
                                           .width = 22,
                                           .rows = 2,
                                           .x = list->Left + 2,
                                           .y = 8,
                                           .show = comfort.show});
    // Called only after choose has returned, so the table is still on the stack while the test
    // reads it between keys.
    comfort.done();
  });
  const logicTask& t = engineSide::task(*g);
  ASSERT_TRUE(g->Update(Input{}));
  const Window& list = *inside(t).windowing.windows.front();
  EXPECT_EQ(textAt(list, 6, 8), "HERB");
  EXPECT_EQ(list.Cursor->Column, 4);
  pressed(*g, {"D", "-"});
  EXPECT_EQ(list.Cursor->Column, 4);
  EXPECT_EQ(list.Cursor->Line, 9);
  EXPECT_EQ(textAt(*inside(t).windowing.windows.back(), 33, 8), "ALEX") << "the table for the sword";
  pressed(*g, {"C", "-"});
  // chosen is the index of the entry in the menu. It equals the sword's id here only because both
  // are 1.
  EXPECT_EQ(chosen, 1);
}

// The message window is second of three on the stack, so going back means its old index and not
// the top. In the shorter run the stack is emptied meanwhile, index 1 no longer exists, and the
// message becomes the only window.
TEST(ComfortSelling, TakesTheMessageWindowAwayAndPutsItBackWhereItWas) {
  for (bool shorter : {false, true}) {
    SCOPED_TRACE(shorter);
    idleTask idle;
    logicTask& t = idle.task;
    goods(t, 0b1);
    inside(t).State.Members[0] = fighter("ALEX", noItem);
    inside(t).State.Party = {0, noMember, noMember, noMember};
    windowPtr below = t.openWindow(0, 16, 10, 16);
    t.openMessage();
    windowPtr message = inside(t).windowing.message.window;
    windowPtr above = t.openWindow(70, 7, 75, 8);
    helpHooks comfort = inside(t).comfortSelling();
    EXPECT_EQ(inside(t).windowing.windows, (std::vector<windowPtr>{below, above}));

    comfort.show(sword);
    ASSERT_EQ(inside(t).windowing.windows.size(), 3u);
    const windowPtr table = inside(t).windowing.windows.back();
    // One heading line and one member: Top 1 gives Bottom 2.
    EXPECT_EQ(boundsOf(*table), (rectangle{12, 1, 67, 2}));
    EXPECT_EQ(textAt(*table, 15, 2), "ALEX");
    comfort.show(herb);
    ASSERT_EQ(inside(t).windowing.windows.size(), 3u);
    EXPECT_EQ(inside(t).windowing.windows.back()->Texts,
              std::vector<Text>{at(14, 2, "味方1人のＨＰを 30前後回復")});
    comfort.show(noItem);
    EXPECT_EQ(inside(t).windowing.windows, (std::vector<windowPtr>{below, above}));

    comfort.show(herb);
    if (shorter) inside(t).windowing.windows.clear();
    comfort.done();
    if (shorter)
      EXPECT_EQ(inside(t).windowing.windows, std::vector<windowPtr>{message});
    else
      EXPECT_EQ(inside(t).windowing.windows, (std::vector<windowPtr>{below, message, above}));
  }
}

// The message window was already off the stack before the hooks were made, so done must not add
// it.
TEST(ComfortSelling, LeavesAMessageWindowThatWasNotOnTheStackAway) {
  idleTask idle;
  logicTask& t = idle.task;
  t.openMessage();
  t.withdrawWindow(inside(t).windowing.message.window);
  helpHooks comfort = inside(t).comfortSelling();
  comfort.done();
  EXPECT_TRUE(inside(t).windowing.windows.empty());
}

// Both settings of the switch run the same keys. Slot 0 holds the herb and slot 1 the sword, so
// one step down changes the help text into the table.
TEST(ChooseItem, WithShopComfortShowsTheTableOverTheSellingListWhileTheMessageIsAway) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    Game g;
    if (on) g.ComfortShop();
    std::optional<std::pair<int, bool>> got;
    ASSERT_TRUE(engineSide::start(g, [&](logicTask& t) {
                  goods(t, 0b1);
                  inside(t).State.Members[0] = fighter("ALEX", noItem);
                  inside(t).State.Party = {0, noMember, noMember, noMember};
                  fillStock(t, {{herb, 2}, {sword, 1}});
                  t.openMessage();
                  got = inside(t).chooseItem();
                }).ok());
    const logicTask& t = engineSide::task(g);
    ASSERT_TRUE(g.Update(Input{}));
    ASSERT_TRUE(inside(t).windowing.message.window);
    // The search for the message window fails exactly when the switch is on, so one check covers
    // both runs.
    EXPECT_EQ(std::find(inside(t).windowing.windows.begin(), inside(t).windowing.windows.end(),
                        inside(t).windowing.message.window) == inside(t).windowing.windows.end(),
              on);
    const Window& top = *inside(t).windowing.windows.back();
    if (on) {
      EXPECT_EQ(textAt(top, 14, 2), "味方1人のＨＰを 30前後回復");
    }
    pressed(g, {"D", "-"});
    if (on) {
      EXPECT_EQ(textAt(*inside(t).windowing.windows.back(), 15, 2), "ALEX");
    }
    pressed(g, {"X", "-"});
    EXPECT_EQ(got, (std::pair{0, false}));
    EXPECT_EQ(inside(t).windowing.windows.front(), inside(t).windowing.message.window)
        << "the message window is back below the list";
  }
}

}  // namespace
}  // namespace classic

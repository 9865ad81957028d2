/*
 * Plays the stock chooser, the shop and the inn with scripted keys and checks windows, messages,
 * gold, stock and member values. A body started on a Game sets up the state and calls the method
 * under test, which then waits for keys between updates. A first update brings up its window or
 * message, and later key states drive it on. Variables such as got and left change only when the
 * method returns, so they also tell whether it has ended. The checks depend on the exact step,
 * because gold and stock need not change at the same key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "internal/base/bytes.h"
#include "internal/classic/menu_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

rectangle bounds(const Window& w) { return rectangle{w.Left, w.Top, w.Right, w.Bottom}; }

// The same bounds as in selling, kept as a plain rectangle because the shop tests recognise the
// list by its place on the screen.
const rectangle sellingList{12, 7, 67, 12};
// entries is where the cursor of the left column starts. The text stands two cells further right,
// at 15, and the right column lies 28 cells on, with its cursor at 41 and its text at 43.
const stockPage selling{.window = {12, 7, 67, 12}, .title = {15, 7}, .entries = {13, 8}};

// Slot i holds one unit of item i + 60, named "I" and i; slots 47 to 49 are empty.
void namedStock(logicTask& t) {
  fillStock(t, {});
  for (int i = 0; i < 47; ++i) {
    setItem(t, 60 + i, "I" + std::to_string(i), healKind, 0);
    inside(t).State.Items[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(60 + i);
    inside(t).State.Counts[static_cast<std::size_t>(i)] = 1;
  }
}

// Builds the expected text of one slot: the name in 16 cells, the sign, the count in two places
// and a blank. With the sign taking two cells this is 16 + 1 + 2 + 2 + 1 = 22, the width of the
// blanks expected for an empty slot.
std::string entry(std::string_view name, int count) {
  return padText(name, 16) + " ×" + (count < 10 ? " " : "") + std::to_string(count) + " ";
}

TEST(ChooseFromStock, OpensOnThePageAndPlaceOfTheLastStockChoice) {
  struct {
    int last;
    std::string title;
    int column, line;  // of the cursor
    std::string under;
  } cases[] = {
      {0, "← Page 1 →", 13, 8, "I0"},
      {37, "← Page 7 →", 41, 10, "I37"},
      {45, "← Page 9 →", 41, 8, "I45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    auto g = playing([&](logicTask& t) {
      namedStock(t);
      inside(t).menus.lastItem = static_cast<std::uint8_t>(c.last);
      inside(t).chooseFromStock(selling);
    });
    const logicTask& t = engineSide::task(*g);
    ASSERT_TRUE(g->Update(Input{}));
    const Window& w = *inside(t).windowing.windows.back();
    EXPECT_EQ(bounds(w), sellingList);
    EXPECT_EQ(textAt(w, 15, 7), c.title);
    EXPECT_EQ(w.Cursor->Column, c.column);
    EXPECT_EQ(w.Cursor->Line, c.line);
    EXPECT_EQ(textAt(w, c.column + 2, c.line), entry(c.under, 1)) << "the count shows also for one";
  }
}

// Page numbers count columns, so neighbouring pages share one. Slot 40 opens page 9 on the left.
// Right goes to slot 45, Right again turns to page 10, whose left column starts at 45 and whose
// right column wraps to slot 0. Left returns to 45, and Left from there turns back to page 9 at
// slot 40.
TEST(ChooseFromStock, PagesByOneColumnRoundTheStock) {
  std::optional<std::pair<int, bool>> got;
  std::vector<int> told;
  auto g = playing([&](logicTask& t) {
    namedStock(t);
    // Gives slot 0 a count of two digits, so the wrapped column also checks how such a count is
    // aligned.
    inside(t).State.Counts[0] = 12;
    inside(t).menus.lastItem = 40;
    stockPage page = selling;
    // Records the id for the place the list opens on and for each move after it.
    page.show = [&](int id) { told.push_back(id); };
    got = inside(t).chooseFromStock(page);
  });
  const logicTask& t = engineSide::task(*g);
  pressed(*g, {"-", "R", "-"});
  const Window& w = *inside(t).windowing.windows.back();
  EXPECT_EQ(textAt(w, 15, 7), "← Page 9 →");
  EXPECT_EQ(w.Cursor->Column, 41) << "within the page Right moves to the right column";

  pressed(*g, {"R", "-"});
  EXPECT_EQ(textAt(w, 15, 7), "← Page 10→");
  EXPECT_EQ(textAt(w, 15, 8), entry("I45", 1)) << "the left column shows what was the right one";
  EXPECT_EQ(textAt(w, 15, 10), std::string(22, ' ')) << "an empty slot";
  EXPECT_EQ(textAt(w, 43, 8), entry("I0", 12)) << "the right column wraps to slot 0";
  EXPECT_EQ(w.Cursor->Column, 41) << "the cursor keeps its place in the grid";

  pressed(*g, {"L", "-", "L", "-"});
  EXPECT_EQ(textAt(w, 15, 7), "← Page 9 →") << "Left pages back only from the left column";
  EXPECT_EQ(textAt(w, 15, 8), entry("I40", 1));

  // Two steps down lead from slot 40 to 42, which holds item 60 + 42 = 102. The result carries the
  // item id, while lastItem remembers the slot.
  pressed(*g, {"D", "-", "D", "-", "C", "-"});
  EXPECT_EQ(got, (std::pair{102, true}));
  EXPECT_EQ(inside(t).menus.lastItem, 42);
  EXPECT_EQ(told, (std::vector<int>{100, 105, 60, 105, 100, 101, 102}))
      << "show is told the id under the cursor";
}

TEST(ChooseFromStock, AnEmptySlotIsNoChoiceAndCancelGivesNothing) {
  std::optional<std::pair<int, bool>> got;
  auto g = playing([&](logicTask& t) {
    namedStock(t);
    inside(t).menus.lastItem = 48;
    got = inside(t).chooseFromStock(selling);
  });
  const logicTask& t = engineSide::task(*g);
  pressed(*g, {"-", "C", "-", "-"});
  EXPECT_FALSE(got.has_value());
  EXPECT_EQ(inside(t).windowing.windows.back()->Cursor->Line, 11);
  pressed(*g, {"X", "-"});
  EXPECT_EQ(got, (std::pair{0, false}));
  EXPECT_EQ(inside(t).menus.lastItem, 48);
}

constexpr int potion = 5;
constexpr int herb = 7;
constexpr int rope = 9;

// The price is a 16-bit value at byte 17 of the record. The cast stores a negative price as its
// two's complement pattern, and the shop reads it back signed: -30 is listed as -30.
void priced(logicTask& t, int id, std::string_view name, int price) {
  setItem(t, id, name, healKind, 0);
  base::PutU16(inside(t).partyRules.tables.items[static_cast<std::size_t>(id)].bytes, 17,
               static_cast<std::uint16_t>(price));
}

// A play of the shop as its event command runs it, with the message window open; the switch is set
// before the first update.
std::unique_ptr<Game> shopping(base::Bytes goods, std::function<void(logicTask&)> setUp, bool comfort = false,
                               bool* left = nullptr) {
  auto g = std::make_unique<Game>();
  if (comfort) g->ComfortShop();
  // goods and setUp are moved into the body because it goes on running in updates after this
  // function has returned. left is kept as a pointer, so the caller's flag has to outlive the
  // play.
  auto body = [goods = std::move(goods), setUp = std::move(setUp), left](logicTask& t) {
    if (setUp) setUp(t);
    t.openMessage();
    t.shop(goods);
    if (left != nullptr) *left = true;
  };
  if (!engineSide::start(*g, body).ok()) g->Close();
  return g;
}

const rectangle shopMenu{22, 7, 38, 10};

// The topmost window with these bounds.
const Window* windowAt(const logicTask& t, rectangle area) {
  // The top of the stack is its last element, so the search runs from the back. The pointer is
  // borrowed from the stack and is null when nothing matches, so a test has to check it before
  // reading and must not keep it after the window closes.
  for (auto w = inside(t).windowing.windows.rbegin(); w != inside(t).windowing.windows.rend(); ++w) {
    if (bounds(**w) == area) return w->get();
  }
  return nullptr;
}

// An id above 128 ends the goods as well as 128 itself: 200 in second place leaves one line, and
// 200 in first place leaves none. In that last case the buying choice opens no list and the menu
// simply stays.
TEST(Shop, OffersTheGoodsUpToTheFirstIdOf128) {
  struct {
    base::Bytes goods;
    std::vector<std::string> lines;
  } cases[] = {
      {{potion, 200, herb, rope}, {"POTION" + std::string(12, ' ') + "  30"}},
      {{potion, herb, rope, 128},
       {"POTION" + std::string(12, ' ') + "  30", "やくそう" + std::string(10, ' ') + "1234",
        "ROPE" + std::string(14, ' ') + " -30"}},
      {{200, potion, herb, rope}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.size());
    bool left = false;
    auto g = shopping(
        c.goods,
        [](logicTask& t) {
          priced(t, potion, "POTION", 30);
          priced(t, herb, "やくそう", 1234);
          priced(t, rope, "ROPE", -30);
        },
        false, &left);
    const logicTask& t = engineSide::task(*g);
    pressed(*g, {"-", "C", "-"});
    if (c.lines.empty()) {
      EXPECT_EQ(bounds(*inside(t).windowing.windows.back()), shopMenu)
          << "buying without goods returns at once";
      EXPECT_EQ(inside(t).windowing.windows.back()->Cursor->Line, 8);
    } else {
      // The list grows with the goods: one line gives Bottom 9, three give 11. A line is the name
      // in 18 cells and the price in 4. The Japanese name has four characters of two cells, so it
      // takes 10 blanks where POTION takes 12.
      const Window* list = windowAt(t, rectangle{28, 7, 54, 8 + static_cast<int>(c.lines.size())});
      ASSERT_NE(list, nullptr);
      for (std::size_t i = 0; i < c.lines.size(); ++i)
        EXPECT_EQ(textAt(*list, 32, 8 + static_cast<int>(i)), c.lines[i]);
      // The first X closes the list and the one below leaves the shop. Without goods there is no
      // list to close, and a single X is enough.
      pressed(*g, {"X", "-"});
    }
    pressed(*g, {"X", "-"});
    EXPECT_TRUE(left);
  }
}

// The unit is in the stock when the message appears, and the gold goes only with the key that
// dismisses it. A negative price runs through the same sum: 0 - (-30) = 30. When gold or room is
// short, neither stock nor gold changes.
TEST(Shop, BuyingAddsTheUnitBeforeItsMessageAndPaysAfterTheKey) {
  struct {
    std::string name;
    int gold;
    int price;
    std::function<void(logicTask&)> stock;
    std::string said;
    int paid;  // gold after the key
    std::function<void(const State&)> check;
  } cases[] = {
      {"exact gold leaves none", 30, 30, [](logicTask& t) { fillStock(t, {}); }, "POTIONを購入しました", 0,
       [](const State& s) {
         EXPECT_EQ(s.Items[0], potion);
         EXPECT_EQ(s.Counts[0], 1);
       }},
      {"the 100th unit starts a stack", 100, 30,
       [](logicTask& t) {
         // The full stack cannot take another unit, so the new one needs a slot of its own. The
         // gap at slot 1 is used, before the herb behind it.
         fillStock(t, {{potion, 99}, {noItem, 0}, {herb, 1}});
       },
       "POTIONを購入しました", 70,
       [](const State& s) {
         EXPECT_EQ(s.Counts[0], 99);
         EXPECT_EQ(s.Items[1], potion);
         EXPECT_EQ(s.Counts[1], 1);
       }},
      {"a negative price gives gold", 0, -30, [](logicTask& t) { fillStock(t, {}); }, "POTIONを購入しました",
       30, [](const State& s) { EXPECT_EQ(s.Items[0], potion); }},
      {"short of gold", 29, 30, [](logicTask& t) { fillStock(t, {}); }, "お金が足りません。", 29,
       [](const State& s) { EXPECT_EQ(s.Items[0], noItem); }},
      {"no room", 100, 30,
       [](logicTask& t) {
         for (std::size_t i = 0; i < stockSize; ++i)
           inside(t).State.Items[i] = herb, inside(t).State.Counts[i] = 99;
       },
       "持物がいっぱいです。", 100, [](const State& s) { EXPECT_EQ(s.Items[49], herb); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = shopping({potion}, [&](logicTask& t) {
      priced(t, potion, "POTION", c.price);
      inside(t).State.Gold = c.gold;
      c.stock(t);
    });
    const logicTask& t = engineSide::task(*g);
    // The first C picks buying and the second the only goods line. The updates without a key that
    // follow show that the message waits.
    pressed(*g, {"-", "C", "-", "C", "-", "-"});
    EXPECT_EQ(messageTexts(t), std::vector<std::string>{c.said});
    EXPECT_EQ(inside(t).State.Gold, c.gold) << "not paid while the message waits";
    // Taken while the message waits. Equal stock after the key means that the purchase had already
    // been entered by then.
    State before = inside(t).State;
    pressed(*g, {"C", "-", "-"});
    EXPECT_EQ(inside(t).State.Gold, c.paid);
    EXPECT_EQ(inside(t).State.Items, before.Items) << "the stock changed before the message";
    EXPECT_EQ(inside(t).State.Counts, before.Counts);
    c.check(inside(t).State);
    ASSERT_NE(windowAt(t, rectangle{28, 7, 54, 9}), nullptr);
    EXPECT_EQ(windowAt(t, rectangle{28, 7, 54, 9})->Cursor->Line, 8) << "the goods again";
  }
}

// Half the price is truncated, but a price of 1 still pays 1 although 1 / 2 is 0. A price of 25
// pays 12, so 10 becomes 22. With maxGold - 10 in hand an offer of 20 stops at maxGold, and -30
// takes 15 from 100.
TEST(Shop, SellingPaysHalfThePriceWithinTheGoldLimit) {
  struct {
    std::string name;
    int price;
    int gold;
    bool yes;
    std::string offer;
    int paid;
  } cases[] = {
      {"a price of 1 gives 1", 1, 10, true, "ひとつ1 になります。", 11},
      {"half, truncated", 25, 10, true, "ひとつ12 になります。", 22},
      {"the gold limit holds", 40, maxGold - 10, true, "ひとつ20 になります。", maxGold},
      {"a negative price costs gold", -30, 100, true, "ひとつ-15 になります。", 85},
      {"no sells nothing", 25, 10, false, "ひとつ12 になります。", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = shopping({}, [&](logicTask& t) {
      priced(t, potion, "POTION", c.price);
      priced(t, herb, "HERB", 8);
      inside(t).State.Gold = c.gold;
      // The potion is a single unit between two stacks, so selling it empties its slot and the
      // herbs behind it have to move up. lastItem set to 1 opens the list with the cursor on it.
      fillStock(t, {{herb, 2}, {potion, 1}, {herb, 4}});
      inside(t).menus.lastItem = 1;
    });
    const logicTask& t = engineSide::task(*g);
    pressed(*g, {"-", "D", "-", "C", "-"});
    EXPECT_EQ(bounds(*inside(t).windowing.windows.back()), sellingList);
    pressed(*g, {"C", "-"});
    EXPECT_EQ(messageTexts(t), (std::vector<std::string>{c.offer, "よろしいですか？"}));
    if (c.yes)
      pressed(*g, {"C", "-"});
    else
      pressed(*g, {"D", "-", "C", "-"});
    // Read while the message of the sale still stands. Unlike in buying, the gold changes before
    // the key that dismisses it.
    EXPECT_EQ(inside(t).State.Gold, c.paid);
    if (c.yes) {
      EXPECT_EQ(messageTexts(t),
                (std::vector<std::string>{c.offer, "よろしいですか？", "POTIONを売りました"}));
      EXPECT_EQ(inside(t).State.Items[1], herb) << "the last unit leaves its slot and the later ones move up";
      EXPECT_EQ(inside(t).State.Counts[1], 4);
      pressed(*g, {"C", "-", "-"});
    } else {
      EXPECT_EQ(inside(t).State.Items[1], potion);
    }
    EXPECT_EQ(bounds(*inside(t).windowing.windows.back()), sellingList) << "the list again";
  }
}

// A price of 0 is refused before any question, and it is not raised to the smallest payment of 1
// that a price of 1 gets.
TEST(Shop, AnItemWithoutAPriceIsNotBoughtBack) {
  auto g = shopping({}, [](logicTask& t) {
    priced(t, rope, "ROPE", 0);
    inside(t).State.Gold = 10;
    fillStock(t, {{rope, 1}});
  });
  const logicTask& t = engineSide::task(*g);
  pressed(*g, {"-", "D", "-", "C", "-", "C", "-"});
  EXPECT_EQ(messageTexts(t), std::vector<std::string>{"この品物は買い取れません。"});
  pressed(*g, {"C", "-", "-"});
  EXPECT_EQ(bounds(*inside(t).windowing.windows.back()), sellingList) << "the list comes back";
  pressed(*g, {"X", "-"});
  EXPECT_EQ(bounds(*inside(t).windowing.windows.back()), shopMenu);
  EXPECT_EQ(inside(t).State.Gold, 10);
  EXPECT_EQ(inside(t).State.Items[0], rope);
}

// The last X closes the list and leads back to the shop menu. With the switch on, the stack then
// has to equal the one seen before the choice, in the same order. Without it, the list and the
// gold window are still on the stack at that point.
TEST(Shop, WithItsSwitchTheWindowStackIsPutBackAfterBuyingOrSelling) {
  for (bool comfort : {false, true}) {
    for (bool selling : {false, true}) {
      SCOPED_TRACE(fmt::format("comfort {} selling {}", comfort, selling));
      auto g = shopping(
          {potion},
          [](logicTask& t) {
            priced(t, potion, "POTION", 30);
            fillStock(t, {{potion, 1}});
            // A window from before the shop, so that the comparison also covers windows the shop
            // did not open itself.
            t.openWindow(0, 0, 8, 3);
          },
          comfort);
      const logicTask& t = engineSide::task(*g);
      pressed(*g, {"-"});
      std::vector<windowPtr> before = inside(t).windowing.windows;
      if (selling)
        pressed(*g, {"D", "-", "C", "-", "X"});
      else
        pressed(*g, {"C", "-", "X"});
      if (comfort) {
        EXPECT_EQ(inside(t).windowing.windows, before);
      } else {
        EXPECT_NE(windowAt(t, selling ? sellingList : rectangle{28, 7, 54, 9}), nullptr);
        EXPECT_NE(windowAt(t, rectangle{goldColumn, 13, 75, 14}), nullptr);
      }
    }
  }
}

// HP and MP limits of member 0: level 7 with growth 10.
Member sleeper(int hp, std::uint8_t status = 0) {
  // MP starts at 1, well under the limit, so a restored value can be told from one left alone.
  return makeMember({.level = 7, .growth = {0, 0, 10, 10, 0}, .hp = hp, .mp = 1, .status = status});
}

// The three members cover who may rest: one hurt but well, one alive and poisoned, and one at 0 HP
// with two conditions. The first and the last are filled up to their limits, and the last keeps
// both conditions. Declining, or having 49 gold for a price of 50, changes nobody.
TEST(Inn, RestoresTheMembersWhoCanRest) {
  struct {
    std::string name;
    int price;
    int gold;
    std::vector<std::string_view> keys;
    std::vector<std::string> said;
    int paid;
    bool rested;
  } cases[] = {
      {"paid", 50, 80, {"-", "C", "-"}, {}, 30, true},
      {"no", 50, 80, {"-", "D", "-", "C", "-"}, {}, 80, false},
      {"short of gold", 50, 49, {"-", "C", "-"}, {"お金が足りません。"}, 49, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool left = false;
    auto g = playing([&](logicTask& t) {
      inside(t).State.Gold = c.gold;
      inside(t).State.Members[0] = sleeper(3);
      inside(t).State.Members[1] = sleeper(4, Poisoned);
      inside(t).State.Members[2] = sleeper(0, Poisoned | Paralyzed);
      inside(t).State.Party = {0, 1, 2, noMember};
      t.inn(c.price);
      left = true;
    });
    const logicTask& t = engineSide::task(*g);
    ASSERT_TRUE(g->Update(Input{}));
    EXPECT_EQ(messageTexts(t), (std::vector<std::string>{"宿泊料金は50 です。泊まりますか？"}));
    EXPECT_EQ(inside(t).windowing.message.window->Texts[0].Line, 3) << "below the first line, 2";
    for (std::string_view k : c.keys) pressed(*g, {k});
    if (!c.said.empty()) {
      EXPECT_EQ(messageTexts(t), c.said);
    }
    // Runs the play to its end, with C to dismiss any message. The 300 rounds make 600 updates,
    // enough to outlast a night whose two songs lie 242 updates apart, and the limit keeps a body
    // that does not return from hanging the test.
    for (int i = 0; i < 300 && !left; ++i) pressed(*g, {"-", "C"});
    ASSERT_TRUE(left);
    EXPECT_EQ(inside(t).State.Gold, c.paid);
    const Member& well = inside(t).State.Members[0];
    EXPECT_EQ(well.HP(), c.rested ? well.hpLimit() : 3);
    EXPECT_EQ(well.MP(), c.rested ? well.mpLimit() : 1);
    EXPECT_EQ(inside(t).State.Members[1].HP(), 4) << "the poisoned who live do not rest";
    EXPECT_EQ(inside(t).State.Members[1].MP(), 1);
    const Member& dead = inside(t).State.Members[2];
    EXPECT_EQ(dead.HP(), c.rested ? dead.hpLimit() : 0);
    EXPECT_EQ(dead.Status(), Poisoned | Paralyzed) << "rest cures no condition";
  }
}

// The rest song is played without being written to the state, so Song is still 4 and can be
// started again afterwards. The screen has to reach a fade of 15 in between and be back at 0 when
// the play ends.
TEST(Inn, TheNightFadesOverTheRestSong) {
  auto g = playing([](logicTask& t) {
    inside(t).State.Gold = 50;
    inside(t).State.Song = 4;
    inside(t).State.Members[0] = sleeper(3);
    inside(t).State.Party = {0, noMember, noMember, noMember};
    t.inn(50);
  });
  const logicTask& t = engineSide::task(*g);
  std::vector<int> fades;
  std::vector<std::pair<int, Sound>> songs;  // with the update that queued them
  const char* keys[] = {"-", "-", "C"};
  // The third update presses C to accept the price, and from then on no key is held. The fade is
  // recorded before the check for the end, so the value of the last update is included.
  for (int n = 0; n < 400; ++n) {
    bool going = g->Update(held(n < 3 ? keys[n] : "-"));
    for (const Sound& s : g->TakeSounds())
      if (s.Kind == SongSound) songs.emplace_back(n, s);
    fades.push_back(inside(t).showing.fade);
    if (!going) break;
  }
  ASSERT_EQ(songs.size(), 2u);
  EXPECT_EQ(songs[0].second, (Sound{SongSound, restSong}));
  EXPECT_EQ(songs[1].second, (Sound{SongSound, 4})) << "the state's song again";
  // The songs are told apart by the update that queued them: 30 + 180 + 32 = 242 updates from the
  // rest song to the return of the old one.
  EXPECT_EQ(songs[1].first - songs[0].first, 30 + 180 + 32);
  EXPECT_EQ(inside(t).State.Song, 4);
  EXPECT_EQ(*std::max_element(fades.begin(), fades.end()), 15);
  EXPECT_EQ(inside(t).showing.fade, 0);
}

// No question, no window and no sound: one update has to be enough for the inn to return. A price
// of -20 hands out no gold, unlike a negative price in the shop. The poisoned member is still left
// out.
TEST(Inn, IsFreeAndSilentAtAPriceOfZeroOrBelow) {
  for (int price : {0, -20}) {
    SCOPED_TRACE(price);
    bool left = false;
    auto g = playing([&](logicTask& t) {
      inside(t).State.Gold = 10;
      inside(t).State.Members[0] = sleeper(3);
      inside(t).State.Members[1] = sleeper(4, Poisoned);
      inside(t).State.Party = {0, 1, noMember, noMember};
      t.inn(price);
      left = true;
    });
    const logicTask& t = engineSide::task(*g);
    EXPECT_EQ(pressed(*g, {"-"}), std::vector<Sound>{});
    EXPECT_TRUE(left) << "at once";
    EXPECT_TRUE(inside(t).windowing.windows.empty());
    EXPECT_EQ(inside(t).State.Gold, 10);
    EXPECT_EQ(inside(t).State.Members[0].HP(), inside(t).State.Members[0].hpLimit());
    EXPECT_EQ(inside(t).State.Members[1].HP(), 4);
  }
}

}  // namespace
}  // namespace classic

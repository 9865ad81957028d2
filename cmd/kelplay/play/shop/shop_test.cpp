/*
 * Plays the shop through key presses and checks what its view, the scenario and the drawn frame
 * then hold. A shopWork describes items, stock, inventory and money, shopRig resumes that save,
 * and enterShop confirms the event in front. The event's script says "N" after the shop, so that
 * message shows the script went on. Cases that change money or inventory build a rig of their own,
 * while the sound cases share one. The comfort switch stays off, and the money windows run another
 * script instead of the shop.
 */
#include <gtest/gtest.h>

#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "cmd/kelplay/play/shop/shop_rig.h"

namespace kelplay {
namespace {

using namespace controls;

TEST(ShopPages, WhereTheShopOpensAndWhereCancelLeadsDependOnTheRequest) {
  struct Case {
    const char* name;
    std::uint8_t op;
    shopPage first;
    bool backToActions;  // Cancel on the first list goes to the actions instead of closing
  } cases[] = {
      {"buys and sells", shopAll, shopActions, true},
      {"only sells goods", shopBuyOnly, shopBuy, false},
      {"only buys from the party", shopSellOnly, shopSell, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shopWork w;
    w.op = c.op;
    w.items.items[1] = {.name = "やくそう", .kind = 6, .price = 10};
    w.stock = {1};
    shopRig r(w);
    r.enterShop();
    ASSERT_EQ(r.view().page, c.first);
    // Only the shop with an action list needs a Confirm to reach its first list; the other two
    // open on theirs.
    if (c.first == shopActions) {
      press(r, Confirm);
      ASSERT_EQ(r.view().page, shopBuy);
    }
    // A single step, so the checks see the state of the very frame that took the Cancel.
    ASSERT_TRUE(r.step(Cancel).ok());
    if (c.backToActions) {
      ASSERT_TRUE(r.shop().isOpen());
      EXPECT_EQ(r.view().page, shopActions);
      ASSERT_TRUE(r.step().ok());
      ASSERT_TRUE(r.step(Cancel).ok());
    }
    EXPECT_FALSE(r.shop().isOpen());
    EXPECT_FALSE(r.scenario().Shop);
    EXPECT_EQ(r.scenario().Message, std::vector<std::string>{"N"}) << "the script goes on in the same frame";
  }
}

TEST(ShopPages, TheActionListLeadsToBothListsAndCloses) {
  shopWork w;
  w.items.items[1] = {.name = "やくそう", .kind = 6, .price = 10};
  w.stock = {1};
  w.save.inventory = {{1, 2}};
  shopRig r(w);
  r.enterShop();
  press(r, Down);
  press(r, Confirm);
  EXPECT_EQ(r.view().page, shopSell);
  press(r, Cancel);
  ASSERT_EQ(r.view().page, shopActions);
  // Coming back from the sell grid puts the cursor on buying again, not on the row it left from.
  EXPECT_EQ(r.view().selected, 0);
  // Up from the first row wraps round to the last, やめる.
  press(r, Up);
  ASSERT_TRUE(r.step(Confirm).ok());
  EXPECT_FALSE(r.shop().isOpen()) << "やめる";
  EXPECT_EQ(r.scenario().Message, std::vector<std::string>{"N"});
}

TEST(ShopLists, GoodsLeaveOutEmptyIdsAndNamesAndTheSellGridListsTheWholeInventory) {
  shopWork w;
  w.items.items[1] = {.name = "やくそう", .kind = 6, .price = 10};
  w.items.items[2] = {.name = "どくけし", .kind = 6, .price = 8};
  w.items.items[3] = {.name = "", .kind = 6, .price = 8};
  // Both 255s and the nameless item 3 drop out, which leaves item 1 as the only one of four
  // entries.
  w.stock = {255, 3, 1, 255};
  w.save.inventory = {{2, 3}, {1, 1}};
  shopRig r(w);
  r.enterShop();
  press(r, Confirm);
  // Goods carry a count of 0; in the sell grid the same field holds the number owned.
  EXPECT_EQ(r.view().items, (std::vector<kelmo::StockItem>{{1, 0}}));
  press(r, Cancel);
  press(r, Down);
  press(r, Confirm);
  EXPECT_EQ(r.view().items, (std::vector<kelmo::StockItem>{{2, 3}, {1, 1}}))
      << "also items the shop does not stock";
}

TEST(ShopBuying, MoneyAndRoomDecideAndTheWordsTellWhatHappened) {
  struct Case {
    const char* name;
    std::uint32_t money;
    std::uint8_t held;
    std::string bought;  // the shop's own line for a purchase; empty: the built-in words
    std::string message;
    std::uint32_t moneyAfter;
    int heldAfter;
  } cases[] = {
      {"exactly the price", 10, 0, "", "やくそうを買いました", 0, 1},
      {"one short", 9, 0, "", "お金が足りません。", 9, 0},
      {"a hundredth piece", 10, 99, "", "これ以上持てません。", 10, 99},
      {"a line without a name mark", 10, 0, "まいど", "まいど", 0, 1},
  };
  // The edges of both checks: 10 pays a price of 10 and 9 does not, and with 99 held the purchase
  // fails although the money would do. A failed purchase changes neither money nor count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shopWork w;
    w.op = shopBuyOnly;
    w.items.items[1] = {.name = "やくそう", .kind = 6, .price = 10};
    w.stock = {1};
    w.save.place.money = c.money;
    if (c.held) w.save.inventory = {{1, c.held}};
    // Without a line of its own the case gets no WORD.DAT from shopWork, and the built-in words
    // show.
    if (!c.bought.empty()) w.words = shopWords({.Bought = c.bought});
    shopRig r(w);
    r.enterShop();
    press(r, Confirm);
    EXPECT_EQ(r.view().message, c.message);
    EXPECT_EQ(r.scenario().Money, c.moneyAfter);
    EXPECT_EQ(owned(r.scenario(), 1), c.heldAfter);
    r.g.Draw(*r.frame);
    expectText(*r.frame, c.message, 96, 256, menuText);
    // Any key only clears the message; the next press acts again.
    press(r, Left);
    EXPECT_TRUE(r.view().message.empty());
    EXPECT_EQ(r.view().page, shopBuy);
  }
}

// An item sells for half its price, rounded down, but for 1 at least: 5 gives 2, 3 gives 1, and 1
// gives 1 instead of 0. A price of 0 is refused, as the next test shows.
TEST(ShopSelling, TheConfirmationShowsTheSalePriceAndTheEnginePaysIt) {
  struct Case {
    std::uint32_t price, paid;
    const char* line;
  } cases[] = {
      {1, 1, "ひとつ1になります。"},
      {2, 1, "ひとつ1になります。"},
      {3, 1, "ひとつ1になります。"},
      {5, 2, "ひとつ2になります。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    shopWork w;
    w.op = shopSellOnly;
    w.items.items[1] = {.name = "やくそう", .kind = 6, .price = c.price};
    w.save.inventory = {{1, 2}};
    w.save.place.money = 0;
    shopRig r(w);
    r.enterShop();
    press(r, Confirm);
    ASSERT_EQ(r.view().page, shopConfirm);
    r.g.Draw(*r.frame);
    expectText(*r.frame, c.line, 96, 256, menuText);
    expectText(*r.frame, "よろしいですか？", 96, 280, menuText);
    // The question starts on its yes, so Confirm alone sells. One of the two goes, which leaves
    // the entry with a count of 1.
    press(r, Confirm);
    EXPECT_EQ(r.scenario().Money, c.paid);
    EXPECT_EQ(r.view().message, "やくそうを売りました");
    EXPECT_EQ(r.view().page, shopSell);
    EXPECT_EQ(r.view().items, (std::vector<kelmo::StockItem>{{1, 1}}));
  }
}

TEST(ShopSelling, RefusalsAndTheCursorPastTheEnd) {
  shopWork w;
  w.op = shopSellOnly;
  w.items.items[1] = {.name = "やくそう", .kind = 6, .price = 10};
  w.items.items[2] = {.name = "いし", .kind = 6, .price = 0};
  w.save.inventory = {{2, 1}, {1, 1}};
  shopRig r(w);
  r.enterShop();
  press(r, Confirm);
  EXPECT_EQ(r.view().message, "この品物は買い取れません。");
  EXPECT_EQ(r.view().page, shopSell);
  press(r, Confirm);

  // いいえ sells nothing; Cancel on the question goes back as well.
  press(r, Down);
  press(r, Confirm);
  ASSERT_EQ(r.view().page, shopConfirm);
  press(r, Down);
  EXPECT_TRUE(r.view().refusing);
  press(r, Confirm);
  EXPECT_EQ(r.view().page, shopSell);
  press(r, Confirm);
  press(r, Cancel);
  EXPECT_EQ(r.view().page, shopSell);
  EXPECT_EQ(owned(r.scenario(), 1), 1);

  // The last piece goes; the cursor stays where it was, past the end, and Confirm there does nothing.
  press(r, Confirm);
  press(r, Confirm);
  ASSERT_EQ(r.view().items, (std::vector<kelmo::StockItem>{{2, 1}}));
  press(r, Confirm);
  // Index 1, while the single entry left has index 0.
  EXPECT_EQ(r.view().sellGrid.selected, 1);
  press(r, Confirm);
  EXPECT_EQ(r.view().page, shopSell);
  EXPECT_TRUE(r.view().message.empty());
  EXPECT_EQ(r.g.play->cursors().lists.items.selected, 1) << "the grid is the item menu's remembered cursor";
}

TEST(ShopSounds, KeysSoundInTheShopButNotOverItsMessage) {
  struct Case {
    const char* name;
    shopPage page;
    bool message;
    Buttons pressed;
    // The number of the sound the key makes, -1 for none.
    int effect;
  } cases[] = {
      {"cursor on the actions", shopActions, false, Down, 11},
      {"confirm", shopBuy, false, Confirm, 12},
      {"cancel on the goods", shopBuy, false, Cancel, 13},
      {"menu on the goods", shopBuy, false, Menu, 13},
      {"sideways on the sell grid", shopSell, false, Left, 11},
      {"sideways on the goods", shopBuy, false, Right, -1},
      {"confirm over a message", shopBuy, true, Confirm, -1},
      {"cancel over a message", shopBuy, true, Cancel, -1},
      {"sideways over a message on the sell grid", shopSell, true, Right, -1},
  };
  shopWork w;
  w.items.items[1] = {.name = "やくそう", .kind = 6, .price = 10};
  w.stock = {1};
  shopRig r(w);
  EXPECT_EQ(r.g.play->keySound(Down), -1) << "the walking field is silent";
  r.enterShop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Page and message are set straight on the open view, so a case needs no presses to get there.
    // The silent cases match shopScreen::keys: a message blocks the keys, and sideways counts on
    // the sell grid alone.
    r.view().page = c.page;
    r.view().message = c.message ? "m" : "";
    EXPECT_EQ(r.g.play->keySound(c.pressed), c.effect);
  }
}

TEST(ShopDrawing, AMessageHidesTheListsAndTheDialogueWordsFollowThePage) {
  shopWork w;
  w.items.items[1] = {.name = "やくそう", .kind = 6, .price = 10};
  w.stock = {1};
  w.save.inventory = {{1, 1}};
  shopRig r(w);
  r.enterShop();
  r.g.Draw(*r.frame);
  expectText(*r.frame, "ご用は何ですか？", 96, 256, menuText);
  expectText(*r.frame, "買う", 496, 96, menuText);
  expectText(*r.frame, "やめる", 496, 144, menuText);

  press(r, Confirm);
  r.g.Draw(*r.frame);
  expectText(*r.frame, "何を買いますか？", 96, 256, menuText);
  expectText(*r.frame, "やくそう", 112, 64, menuText);
  expectText(*r.frame, "    10", 240, 64, menuText);
  // One good ends the list at 24 + 68 = 92.
  expectWindow(*r.frame, screenRect{84, 52, 300, 92});

  press(r, Confirm);
  r.g.Draw(*r.frame);
  expectText(*r.frame, "やくそうを買いました", 96, 256, menuText);
  // The point lies inside the list window checked above, so the field's colour there means the
  // window is gone.
  EXPECT_EQ(r.frame->At(150, 70), groundColor) << "no goods list under a message";
  expectWindow(*r.frame, screenRect{84, 244, 556, 364});
}

TEST(MoneyWindows, RightAlignedAndGrowingToTheLeft) {
  struct Case {
    const char* name;
    std::uint32_t money;
    std::string moneyWindow;  // a message's own money text; empty: the inn's question
    // The window is 32 wider than its text, at 8 for a half-width character: 120Ｇ takes 40 and
    // gives 72, from 468 to 540; six places and Ｇ take 64 and give 96, from 444.
    screenRect inside;
    std::string text;
  } cases[] = {
      {"the inn", 5, "", {444, 308, 540, 348}, "     5Ｇ"},
      {"the inn, more than six figures", 1234567, "", {444, 308, 540, 348}, "999999Ｇ"},
      {"a message's money window", 0, "120Ｇ", {468, 308, 540, 348}, "120Ｇ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shopWork w;
    w.script = testkit::KelmoScript({testkit::KelmoCommand(0x3F, {3, 0}, 1)});
    w.save.place.money = 10;
    shopRig r(w);
    if (c.moneyWindow.empty()) {
      press(r, Confirm);
      ASSERT_TRUE(r.scenario().InnBalanceVisible());
      // Changed after the question is up, so the window has to show the money at drawing time.
      // Above 999999 it stays at 999999, which keeps the width.
      r.scenario().Money = c.money;
    } else {
      r.scenario().Message = {"x"};
      r.scenario().MoneyWindow = c.moneyWindow;
    }
    r.g.Draw(*r.frame);
    expectWindow(*r.frame, c.inside);
    expectText(*r.frame, c.text, c.inside.x0 + 20, c.inside.y0 + 12, menuText);
  }
}

}  // namespace
}  // namespace kelplay

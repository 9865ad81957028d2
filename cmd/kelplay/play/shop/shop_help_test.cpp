/*
 * Checks where the help of the item under the cursor goes and what it pushes aside. The first test
 * gives shopHelpArea bare numbers; the others open a shop with the comfort switch on and read its
 * layout, once against the drawn frame as well. herbWork supplies six goods, enough for the list
 * to force the dialogue down.
 */
#include <gtest/gtest.h>

#include "cmd/kelplay/play/shop/shop_rig.h"

namespace kelplay {
namespace {

using namespace controls;

TEST(ShopHelp, TheHelpSitsUnderItsListAndTheDialogueUnderTheHelp) {
  struct Case {
    int listBottom, lines;
    screenRect area;
    int dialogueTop;
  } cases[] = {
      {92, 1, {84, 100, 556, 140}, 244},   // room to spare: the dialogue stays up
      {212, 2, {84, 220, 556, 284}, 292},  // the dialogue moves down under the help
      {230, 2, {84, 237, 556, 301}, 308},  // no lower than 308: the gaps shrink
      {255, 1, {84, 261, 556, 301}, 308},  // half of an odd gap, rounded down
      {270, 1, {84, 274, 556, 314}, 308},  // never under 4
  };
  // A help window is 24 a line plus 16 high. Below a list ending at 230, two lines take 64 of the
  // 78 down to 308, and the 14 left split into gaps of 7.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listBottom);
    const auto [area, top] = shopHelpArea(84, 556, c.listBottom, c.lines);
    EXPECT_EQ(area, c.area);
    EXPECT_EQ(top, c.dialogueTop);
  }
}

// Six herbs; herb 1 has two help lines, herb 2 more than two.
shopWork herbWork() {
  shopWork w;
  w.op = shopBuyOnly;
  w.items.items[1] = {.name = "やくそう", .kind = 6, .price = 10, .consumable = false, .hp = 10};
  w.items.items[2] = {
      .name = "せいすい", .kind = 6, .price = 10, .consumable = false, .hp = 100, .mp = 100, .cure = 0x3F};
  // They need names: goods with an empty one are left out, and the list would end higher.
  for (int id = 3; id <= 6; id++) w.items.items[id] = {.name = "くさ", .kind = 6, .price = 1, .hp = 1};
  w.stock = {1, 2, 3, 4, 5, 6};
  return w;
}

TEST(ShopHelp, SixGoodsWithTwoHelpLinesPushTheDialogueAndMoneyDown) {
  shopRig r(herbWork(), true);
  r.enterShop();
  const shopLayout l = r.shop().layout();
  ASSERT_TRUE(l.help);
  EXPECT_EQ(l.help->area, (screenRect{84, 220, 556, 284}));
  EXPECT_EQ(l.dialog, (screenRect{84, 292, 556, 392}));
  EXPECT_EQ(l.balance, 336);
  r.g.Draw(*r.frame);
  expectWindow(*r.frame, screenRect{84, 220, 556, 284});
  expectText(*r.frame, "使っても減らない", 112, 256, menuText);
  expectWindow(*r.frame, screenRect{84, 292, 556, 392});
  expectText(*r.frame, "何を買いますか？", 96, 304, menuText);
  expectWindow(*r.frame, screenRect{444, 336, 540, 376});

  // Of more lines only the first two show.
  press(r, Down);
  // 416 is 556 - 84 - 56, the width helpWindow wraps to. Three lines or more have to come out
  // here, or the count of two below would show no cut.
  ASSERT_GE(r.g.play->help().effectLines(r.view().catalog[2], {416}).size(), 3u);
  const shopLayout more = r.shop().layout();
  ASSERT_TRUE(more.help);
  EXPECT_EQ(more.help->lines.size(), 2u);
  EXPECT_EQ(more.help->area, (screenRect{84, 220, 556, 284}));
}

TEST(ShopHelp, EquipmentGetsTheTableInsteadAndTheSellGridGetsHelpBelowIt) {
  shopWork w = herbWork();
  w.op = shopAll;
  w.items.items[7] = {.name = "つるぎ", .kind = 1, .price = 10};
  w.stock = {7, 1};
  w.save.inventory = {{7, 1}, {1, 1}};
  shopRig r(w, true);
  r.enterShop();
  press(r, Confirm);
  EXPECT_FALSE(r.shop().layout().help) << "the sword has its table";
  press(r, Down);
  const shopLayout goods = r.shop().layout();
  ASSERT_TRUE(goods.help);
  EXPECT_EQ(goods.help->area.x0, 26) << "beside equipment the help spans the screen";
  EXPECT_EQ(goods.help->area.x1, 614);
  EXPECT_EQ(goods.help->area.y0, 24 * 2 + 68 + 8);

  press(r, Cancel);
  press(r, Down);
  press(r, Confirm);
  ASSERT_EQ(r.view().page, shopSell);
  press(r, Down);
  const shopLayout grid = r.shop().layout();
  ASSERT_TRUE(grid.help);
  // The grid's window ends at 188: the help starts 8 below, its two lines reach 260, and the
  // dialogue follows at 268.
  EXPECT_EQ(grid.help->area, (screenRect{84, 196, 556, 260}));
  EXPECT_EQ(grid.dialog.y0, 268);

  // Without the switch there is no help at all.
  r.g.play->work().extensions.ShopComfort = false;
  // layout asks the switch anew on each call, so the open shop loses its help at once.
  EXPECT_FALSE(r.shop().layout().help);
}

}  // namespace
}  // namespace kelplay

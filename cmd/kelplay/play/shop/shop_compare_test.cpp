/*
 * Checks the shop's gear comparison, from loading the party to answering the wearer question. Each
 * test takes a work from gearWork, builds the rig from it and enters the shop, then reads the view
 * and the scenario or draws a frame and looks at its pixels, windows and text. The coordinates are
 * written out as numbers, so a change to the shop's layout constants needs the matching change
 * here.
 */
#include <gtest/gtest.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/play/shop/shop_rig.h"
#include "internal/classic/badges.h"

namespace kelplay {
namespace {

using namespace controls;

// Item 1 a sword that members A, B and C may wear (A already does), 2 a herb.
shopWork gearWork(int members) {
  // The buy-only shop opens straight on the goods. A wears one sword and another is in the bag, so
  // the table can show A as wearing and still count one owned. wearers holds one bit for each
  // member, which tests change to bar or admit someone.
  shopWork w(members);
  w.op = shopBuyOnly;
  w.items.items[1] = {.name = "つるぎ", .kind = 1, .price = 10, .wearers = 0b111, .bonuses = {-3, 0, 5, 0}};
  w.items.items[2] = {.name = "やくそう", .kind = 6, .price = 10};
  w.stock = {1, 2};
  w.save.members[0].equip[0] = 1;
  w.save.inventory = {{1, 1}, {2, 3}};
  return w;
}

// Whether the badge shows at (x, y) in colour: its set bits and only those.
void expectBadge(frameSurface& f, const classic::badge& b, int x, int y, base::Color colour) {
  // Bit 15 of a row is its leftmost pixel. A missing pixel and a stray one both fail, and the
  // check stops at the first, so that one misplaced badge does not report up to 256 failures.
  for (int r = 0; r < 16; r++)
    for (int c = 0; c < 16; c++)
      if ((f.At(x + c, y + r) == colour) != ((b[static_cast<size_t>(r)] >> (15 - c)) & 1)) {
        ADD_FAILURE() << "badge at (" << x << ", " << y << "): pixel (" << x + c << ", " << y + r << ")";
        return;
      }
}

TEST(ShopComparison, WithoutTheComfortSwitchTheShopShowsNoneOfIt) {
  // The rig's second argument switches the comparison on; it is left out here.
  shopRig r(gearWork(3));
  r.enterShop();
  EXPECT_FALSE(r.view().compare);
  r.g.Draw(*r.frame);
  expectText(*r.frame, "つるぎ", 112, 64, menuText);
  EXPECT_EQ(r.frame->At(320, 60), groundColor) << "no table beside the goods";
  // The first press brings up a message and the second clears it, which is when a wearer question
  // would appear.
  press(r, Confirm);
  press(r, Confirm);
  EXPECT_EQ(r.view().page, shopBuy) << "no wearer question";
  r.g.Draw(*r.frame);
  expectWindow(*r.frame, screenRect{84, 244, 556, 364});
}

TEST(ShopComparison, TheTableShowsEachMembersFitAndChanges) {
  shopWork w = gearWork(3);
  w.items.items[1].wearers = 0b101;  // B may not
  // The bytes after C must be trimmed for the names to match below.
  w.player.members[2].name = "C\x81\x40 ";
  shopRig r(w, true);
  r.enterShop();
  ASSERT_TRUE(r.view().compare);
  EXPECT_EQ(r.view().compare->names, (std::vector<std::string>{"A", "B", "C"}));
  // Set by hand to cover a trailing ideographic space, a fourth character to cut off and an empty
  // caption.
  r.view().compare->stats = {"ちから　", "すばやさ", "ま", ""};
  r.g.Draw(*r.frame);
  // Some goods are equipment: the list moves left and the table stands beside it.
  expectText(*r.frame, "つるぎ", 54, 64, menuText);
  expectText(*r.frame, "    10", 182, 64, menuText);
  // The list starts at 26 and is 216 wide with a margin of 12, which puts the table at 254. The
  // stat columns begin after 12 of padding and 128 for the name.
  const int x = 254 + 12, column = 254 + 140;
  expectWindow(*r.frame, screenRect{254, 52, 614, 52 + 24 * 5 + 16});
  expectText(*r.frame, "持っている数  1", x, 64, menuText);
  expectText(*r.frame, "ちから", column, 88, menuText);
  EXPECT_EQ(r.frame->At(column + 50, 95), menuInterior) << "the ideographic space is dropped";
  expectText(*r.frame, "すばや", column + 52, 88, menuText);
  expectText(*r.frame, "A", x, 112, menuText);
  // Badge, gap and word are centred over the stat columns: 4 * 52 - 16 - 8 = 184, less the word's
  // 48 pixels, halved. B's word is 96 wide, hence the 44 below.
  expectBadge(*r.frame, classic::EquippedBadge, column + (184 - 48) / 2, 112, wornColour);
  expectText(*r.frame, "装備中", column + (184 - 48) / 2 + 24, 112, wornColour);
  expectBadge(*r.frame, classic::BarredBadge, column + 44, 136, barredColour);
  expectText(*r.frame, "装備できない", column + 68, 136, barredColour);
  expectText(*r.frame, "C", x, 160, menuText);
  // C's changes equal the sword's own bonuses, and the zero among them is drawn as a dash.
  expectText(*r.frame, "  -3", column, 160, worseColour);
  expectText(*r.frame, "－", column + 52, 160, menuText);
  expectText(*r.frame, "  +5", column + 104, 160, betterColour);

  // Something that is not equipment gets the owned count in the table's place.
  press(r, Down);
  r.g.Draw(*r.frame);
  expectWindow(*r.frame, screenRect{254, 52, 254 + textWidth("持っている数  3") + 24, 92});
  expectText(*r.frame, "持っている数  3", x, 64, menuText);
}

TEST(ShopComparison, TheSellGridRisesForLargerParties) {
  struct Case {
    int members;
    screenRect stock;
    int tableTop;
    bool ownedRow;
  } cases[] = {
      {1, {148, 16, 556, 152}, 164, true},
      {3, {148, 16, 556, 152}, 164, true},
      {4, {148, 4, 556, 140}, 144, true},
      {5, {148, 4, 556, 140}, 144, false},
  };
  // Three is the largest party whose table fits with nothing moved, and four the largest that
  // keeps the owned row, so the cases sit on both sides of the second limit and at the edge of the
  // first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    shopWork w = gearWork(c.members);
    // Opens on the sell grid with the sword under the cursor.
    w.op = shopSellOnly;
    shopRig r(w, true);
    r.enterShop();
    const shopLayout l = r.shop().layout();
    EXPECT_EQ(l.stock, c.stock);
    EXPECT_EQ(l.tableTop, c.tableTop);
    EXPECT_EQ(l.dialog, loweredDialog);
    EXPECT_EQ(l.balance, 346);
    r.g.Draw(*r.frame);
    expectWindow(*r.frame, c.stock);
    expectWindow(*r.frame, loweredDialog);
    const int lines = c.members + 1 + (c.ownedRow ? 1 : 0);
    expectWindow(*r.frame, screenRect{148, c.tableTop, 508, c.tableTop + 24 * lines + 16});
    if (c.ownedRow) expectText(*r.frame, "持っている数  1", 160, c.tableTop + 12, menuText);
    expectText(*r.frame, "攻撃力", 288, c.tableTop + 12 + (c.ownedRow ? 24 : 0), menuText);

    // The herb next in the grid has no table: the sell grid stays where it always is.
    press(r, Down);
    EXPECT_EQ(r.shop().layout().stock, (screenRect{148, 52, 556, 188}));
  }
}

TEST(ShopComparison, TheWearerQuestionAfterAPurchase) {
  shopWork w = gearWork(5);
  w.items.items[1].wearers = 0b11111;
  // Enough for the three swords at 10 each bought below.
  w.save.place.money = 100;
  shopRig r(w, true);
  r.enterShop();
  r.g.Draw(*r.frame);
  // Owned count, captions and five members: 7 rows.
  expectWindow(*r.frame, screenRect{254, 52, 614, 236});

  const int before = owned(r.scenario(), 1);
  press(r, Confirm);
  EXPECT_EQ(r.view().message, "つるぎを買いました");
  ASSERT_EQ(r.view().page, shopEquip);
  EXPECT_EQ(r.view().wearer.at, 5) << "starts on あとで";
  // Clears the purchase message, behind which the question was waiting.
  press(r, Confirm);
  r.g.Draw(*r.frame);
  expectText(*r.frame, "誰が装備しますか？", 96, 256, menuText);
  // The owned row gives way to あとで; a cursor column comes in front.
  expectWindow(*r.frame, screenRect{254, 52, 630, 236});
  expectText(*r.frame, "攻撃力", 254 + 16 + 140, 64, menuText);
  expectText(*r.frame, "あとで", 254 + 16 + 12, 208, menuText);

  press(r, Up);
  EXPECT_EQ(r.view().wearer.at, 4);
  press(r, Down);
  press(r, Down);
  EXPECT_EQ(r.view().wearer.at, 0) << "wraps to the first";
  press(r, Confirm);
  EXPECT_EQ(r.view().page, shopEquip) << "A already wears it";
  EXPECT_TRUE(r.view().message.empty());

  // Moves from A to B, who may wear the sword and does not yet.
  press(r, Down);
  press(r, Confirm);
  EXPECT_EQ(r.view().message, "装備しました");
  EXPECT_EQ(r.view().page, shopBuy);
  EXPECT_EQ(r.scenario().PartyMemberDetails(1).Equipment[0], 1);
  EXPECT_EQ(owned(r.scenario(), 1), before) << "bought and worn at once: the worn piece is not counted";
  press(r, Confirm);

  // Cancel and あとで answer alike and leave the piece in the bag.
  for (Buttons answer : {Cancel, Confirm}) {
    // C, D and E can still wear the sword, so buying another brings the question back.
    const int was = owned(r.scenario(), 1);
    press(r, Confirm);
    press(r, Confirm);
    ASSERT_EQ(r.view().page, shopEquip);
    press(r, answer);
    EXPECT_EQ(r.view().message, "装備はメニューから行えます");
    EXPECT_EQ(r.view().page, shopBuy);
    EXPECT_EQ(owned(r.scenario(), 1), was + 1);
    // Clears the message so that the next round starts on the goods.
    press(r, Confirm);
  }
}

TEST(ShopComparison, APartyThatDoesNotReadLeavesTheShopWithoutIt) {
  shopWork w = gearWork(1);
  // This party makes the load fail, which must cost the comparison only: the shop still opens,
  // with a notice and a line in the error stream.
  w.save.place.party = {0, 13};
  shopRig r(w, true);
  r.enterShop();
  EXPECT_FALSE(r.view().compare);
  EXPECT_EQ(r.g.play->report().notice, "パーティーを読み込めません");
  EXPECT_NE(r.errors.str(), "");
}

}  // namespace
}  // namespace kelplay

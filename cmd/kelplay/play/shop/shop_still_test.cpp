// The shop's frames that its picture key calls unchanged are the frames on screen.

#include <gtest/gtest.h>

#include "cmd/kelplay/play/shop/shop_rig.h"
#include "cmd/kelplay/play/still_frames_rig.h"

namespace kelplay {
namespace {

using namespace controls;

// The same tour runs with the comfort switch off and then on, each time in a new session from the
// same save.
TEST(ShopStillFrames, EveryPageStandingStillIsSkippedAndEachSkippedFrameIsTheOneOnScreen) {
  // A sword that A already wears and B and C may, a herb; a lamp that sells for nothing.
  shopWork w(3);
  w.op = shopAll;
  w.items.items[1] = {.name = "つるぎ", .kind = 1, .price = 10, .wearers = 0b111, .bonuses = {-3, 0, 5, 0}};
  w.items.items[2] = {.name = "やくそう", .kind = 6, .price = 10};
  w.items.items[3] = {.name = "ランプ", .kind = 6, .price = 0};
  w.stock = {1, 2};
  w.save.members[0].equip[0] = 1;
  // Three herbs and the one bought on the way make four, so selling one lowers a count and leaves
  // its entry in the grid.
  w.save.inventory = {{1, 1}, {2, 3}, {3, 1}};
  // With the comfort switch on, 25 pays for a herb and a sword at 10 each, and the 5 left make the
  // third purchase fail.
  w.save.place.money = 25;
  struct step {
    Buttons press;
    const char* what;
    shopPage comfortPage;  // where the press leads with the comfort switch on
  };
  // Each press starts from the state the one before it left, so the order matters: the Confirm
  // after a purchase, a refusal or a sale clears its message.
  const step tour[] = {
      {Confirm, "the shop opens on its actions", shopActions},
      {Down, "the actions, sell", shopActions},
      {Up, "the actions, buy", shopActions},
      {Confirm, "the goods", shopBuy},
      {Down, "the goods, the herb", shopBuy},
      {Confirm, "the herb bought", shopBuy},
      {Confirm, "the goods again", shopBuy},
      {Up, "the goods, the sword", shopBuy},
      {Confirm, "the sword bought", shopEquip},
      {Confirm, "who wears it", shopEquip},
      {Up, "who wears it, C", shopEquip},
      {Up, "who wears it, B", shopEquip},
      {Confirm, "B wears it", shopBuy},
      {Confirm, "the goods, money spent", shopBuy},
      {Confirm, "too poor", shopBuy},
      {Confirm, "the goods once more", shopBuy},
      {Cancel, "the actions", shopActions},
      {Down, "the actions, sell", shopActions},
      {Confirm, "the sell grid", shopSell},
      {Down, "the sell grid, the herb", shopSell},
      {Down, "the sell grid, the lamp", shopSell},
      {Confirm, "the lamp refused", shopSell},
      {Confirm, "the sell grid again", shopSell},
      {Up, "the sell grid, the herb", shopSell},
      {Confirm, "sell the herb?", shopConfirm},
      {Down, "sell the herb? no", shopConfirm},
      {Up, "sell the herb? yes", shopConfirm},
      {Confirm, "the herb sold", shopSell},
      {Confirm, "the sell grid, one herb fewer", shopSell},
      {Right, "the sell grid, the next column", shopSell},
      {Cancel, "the actions from selling", shopActions},
  };
  for (bool comfort : {false, true}) {
    SCOPED_TRACE(comfort ? "comfort" : "original");
    stillRig r;
    r.resume(w.Work(), w.save);
    // A fatal failure inside resume returns from resume alone, so the test has to stop itself.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    r.g.play->work().extensions.ShopComfort = comfort;
    r.steps(30, {}, "the field");
    for (const step& s : tour) {
      r.pressAndStand(s.press, s.what);
      const shopView* v = shownShop(*r.g.play);
      ASSERT_TRUE(v) << s.what;
      if (comfort) {
        EXPECT_EQ(v->page, s.comfortPage) << s.what;
      }
      // After a fatal failure the rest of the tour would start from the wrong place.
      if (::testing::Test::HasFatalFailure()) return;
    }
    // The tour ends on the actions, the page from which Cancel closes the shop.
    r.pressAndStand(Cancel, "the shop left");
    // Closing drops only the view; the screen object stays and can still be asked.
    EXPECT_FALSE(r.g.play->screens().find<shopScreen>()->isOpen());
  }
}

}  // namespace
}  // namespace kelplay

/*
 * Tests how a stack of play screens shares out a frame's work: which screen gets the input, in
 * which order they draw, which one judges the keys and who hears that the field was left. Most
 * tests use fake screens that append each call to one shared log, so a single string comparison
 * checks both the calls and their order. The last test runs real menus through a session rig
 * instead.
 */
#include "cmd/kelplay/play/session/play_screen.h"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/menus/inventory.h"
#include "cmd/kelplay/play/play_works.h"
#include "cmd/kelplay/play/session_rig.h"
#include "internal/testkit/kelmo_battle.h"

namespace kelplay {
namespace {

using namespace controls;

// A screen that writes what the stack asks of it into a log.
struct fakeScreen final : playScreen {
  fakeScreen(std::string name, std::string& log, screenLayer layer)
      : name(std::move(name)), log(log), onLayer(layer) {}
  screenLayer layer() const override { return onLayer; }
  bool up() const override { return isUp; }
  bool takesInput() const override { return takes; }
  bool coversField() const override { return covers; }
  bool hidesBelow() const override { return hides; }
  base::Status update(const frameInput&) override {
    log += "update " + name + ";";
    return {};
  }
  void draw(frameSurface&) override { log += name + ";"; }
  void drawAbove(frameSurface&) override { log += "/" + name + ";"; }
  void fieldLeft() override { log += "left " + name + ";"; }
  std::optional<pageKeys> keys(Buttons) const override { return page; }

  std::string name;
  // A reference to the stack's log, shared by its screens, so entries stand in call order.
  std::string& log;
  screenLayer onLayer;
  bool isUp = true, takes = true, covers = false, hides = false;
  std::optional<pageKeys> page;
};

// Owns the log and the screens that write to it. Tests keep the references add() returns and
// change the flags between calls to put a screen up or down.
struct fakeStack {
  // Each on the layer above the last one's.
  fakeScreen& add(const std::string& name) { return add(name, static_cast<screenLayer>(added)); }
  fakeScreen& add(const std::string& name, screenLayer layer) {
    // Counted after the one-argument add() has read it, so the first screen gets layer 0, the
    // second 1 and so on.
    ++added;
    return stack.push(std::make_unique<fakeScreen>(name, log, layer));
  }
  int added = 0;
  std::string log;
  // Declared after log so that it is destroyed first, since its screens refer to the log.
  screenStack stack;
};

TEST(ScreenStack, TheFrameGoesToTheTopmostScreenThatIsUpAndTakesIt) {
  fakeStack f;
  fakeScreen& bottom = f.add("bottom");
  fakeScreen& middle = f.add("middle");
  fakeScreen& top = f.add("top");
  struct Case {
    const char* what;
    bool middleUp, topUp, topTakes;
    const char* want;
  } cases[] = {
      {"all up", true, true, true, "update top;"},
      {"the top down", true, false, true, "update middle;"},
      {"the top takes no input", true, true, false, "update middle;"},
      {"only the bottom", false, false, true, "update bottom;"},
  };
  for (const Case& c : cases) {
    // The same three screens serve each case, so each flag that varies is set again and the log
    // emptied.
    middle.isUp = c.middleUp;
    top.isUp = c.topUp;
    top.takes = c.topTakes;
    f.log.clear();
    base::Status result;
    EXPECT_TRUE(f.stack.update(frameInput{}, result)) << c.what;
    EXPECT_EQ(f.log, c.want) << c.what;
  }
  // With no screen up, update() reports false and calls none of them.
  bottom.isUp = middle.isUp = top.isUp = false;
  f.log.clear();
  base::Status result;
  EXPECT_FALSE(f.stack.update(frameInput{}, result)) << "no screen up";
  EXPECT_EQ(f.log, "");
}

TEST(ScreenStack, AScreenTakesItsLayersPlaceWhenItIsPushed) {
  fakeStack f;
  // Pushed out of layer order on purpose: battle goes in first yet must come out on top.
  f.add("battle", screenLayer::battle);
  f.add("start", screenLayer::start);
  f.add("shop", screenLayer::shop);
  f.add("another shop", screenLayer::shop);
  auto frame = frameSurface::New();
  ASSERT_TRUE(frame.has_value());
  f.stack.draw(**frame);
  // The two shops share a layer and keep the order they were pushed in. The drawAbove() calls,
  // marked with a slash, run back from the top to the bottom.
  EXPECT_EQ(f.log, "start;shop;another shop;battle;/battle;/another shop;/shop;/start;");
  f.log.clear();
  base::Status result;
  f.stack.update(frameInput{}, result);
  // Input follows the layers too, so battle gets the frame although it was pushed before the
  // others.
  EXPECT_EQ(f.log, "update battle;");
}

TEST(ScreenStack, DrawingStartsAtTheTopmostScreenThatHidesAndClosesInReverse) {
  fakeStack f;
  fakeScreen& a = f.add("a");
  fakeScreen& b = f.add("b");
  fakeScreen& c = f.add("c");
  fakeScreen& d = f.add("d");
  // The lowest screen hides throughout; as nothing lies below it, drawing from it still covers the
  // whole stack.
  a.hides = true;
  struct Case {
    const char* what;
    bool bHides, cUp, dHides;
    // Drawing stops before this screen; null draws up to the top.
    const playScreen* end;
    const char* want;
  } cases[] = {
      {"from the bottom", false, true, false, nullptr, "a;b;c;d;/d;/c;/b;/a;"},
      {"a screen down is skipped", false, false, false, nullptr, "a;b;d;/d;/b;/a;"},
      {"from the screen that hides", true, true, false, nullptr, "b;c;d;/d;/c;/b;"},
      {"the top hides all", true, true, true, nullptr, "d;/d;"},
      {"up to a screen", true, true, true, &d, "b;c;/c;/b;"},
  };
  auto frame = frameSurface::New();
  ASSERT_TRUE(frame.has_value());
  for (const Case& k : cases) {
    b.hides = k.bHides;
    c.isUp = k.cUp;
    d.hides = k.dHides;
    f.log.clear();
    f.stack.draw(**frame, k.end);
    EXPECT_EQ(f.log, k.want) << k.what;
  }
}

TEST(ScreenStack, TheFieldIsCoveredWhileACoveringScreenIsUp) {
  fakeStack f;
  f.add("field");
  fakeScreen& shop = f.add("shop");
  shop.covers = true;
  EXPECT_TRUE(f.stack.fieldCovered());
  // The covers flag stays set; being down is enough to uncover the field.
  shop.isUp = false;
  EXPECT_FALSE(f.stack.fieldCovered());
}

TEST(ScreenStack, TheScreenTheFrameGoesToJudgesItsKeysOrLeavesThemToTheOneBelow) {
  fakeStack f;
  fakeScreen& bottom = f.add("bottom");
  fakeScreen& top = f.add("top");
  // An empty page passes the question to the screen below, while silent is an answer in itself and
  // stops there.
  const pageKeys menu{.cancels = true}, list{.sideways = true}, silent{.silent = true};
  struct Case {
    const char* what;
    bool topUp, topTakes;
    std::optional<pageKeys> topPage, bottomPage, want;
  } cases[] = {
      {"the top judges", true, true, menu, list, menu},
      {"the top's silence is its answer", true, true, silent, list, silent},
      {"the top has no page of its own", true, true, std::nullopt, list, list},
      {"the top is down", false, true, menu, list, list},
      {"the top takes no input", true, false, menu, list, list},
      {"no screen judges", true, true, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // A screen that is down or takes no input is passed over even when it has a page, so the last
    // assertion expects the bottom's answer in those cases.
    top.isUp = c.topUp;
    top.takes = c.topTakes;
    top.page = c.topPage;
    bottom.page = c.bottomPage;
    EXPECT_EQ(f.stack.keys(Confirm), c.want) << c.what;
  }
}

// The field is left after its scenario is gone, when no screen of it is up any more.
TEST(ScreenStack, LeavingTheFieldReachesEveryScreenFromTheTopDown) {
  fakeStack f;
  f.add("bottom");
  // Down screens are skipped by update() and draw(), but must still hear fieldLeft().
  f.add("middle").isUp = false;
  f.add("top").isUp = false;
  f.stack.fieldLeft();
  EXPECT_EQ(f.log, "left top;left middle;left bottom;");
}

// Two screens open at once, as the field menu and the item menu over it are: the upper one takes the
// frame.
TEST(PlayScreens, TheItemMenuOverTheFieldMenuTakesTheFrame) {
  testkit::KelmoWork w = fieldWork();
  // fieldWork() supplies no item or spell file, so both are added before the field starts.
  w.Add("DAT_RPG/ITEM.DAT", testkit::KelmoItemFile{}.Bytes());
  w.Add("DAT_RPG/MAGIC.DAT", testkit::KelmoSpellFile{}.Bytes());
  sessionRig r;
  r.startField(w);
  // Cancel on the walking field opens the field menu. Each press is followed by a step without one
  // before the next.
  ASSERT_TRUE(r.step(Cancel).ok());
  ASSERT_TRUE(r.step().ok());
  ASSERT_NE(fieldMenuOf(*r.g.play).page, fieldClosed);
  ASSERT_TRUE(r.step(Confirm).ok()) << "the first row: the items";
  ASSERT_TRUE(r.step().ok());
  ASSERT_TRUE(r.inventory().isOpen()) << r.errors.str();

  // One Cancel must close only the upper menu; if both screens took the frame, the field menu
  // would close as well.
  ASSERT_TRUE(r.step(Cancel).ok());
  EXPECT_FALSE(r.inventory().isOpen()) << "the item menu closed";
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldMenuPage::fieldActions) << "the field menu stays on its page";

  ASSERT_TRUE(r.step().ok());
  // With the item menu gone, the same key now reaches the field menu and closes it.
  ASSERT_TRUE(r.step(Cancel).ok());
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldClosed) << "then the field menu takes the frame";
}

}  // namespace
}  // namespace kelplay

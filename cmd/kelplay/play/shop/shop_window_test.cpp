#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/ground/window_run.h"
#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "cmd/kelplay/play/shop/shop_rig.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

// The kit work on a field of one colour whose new game starts facing an event that opens a shop, then
// says "N" and ends the program.
tw::files shopKit() {
  shopWork w;
  w.items.items[1] = {.name = "やくそう", .kind = 6, .price = 10};
  w.script = testkit::KelmoScript({testkit::KelmoCommand(shopAll), testkit::KelmoCommand(0x70, {1}),
                                   testkit::KelmoCommand(0x01, {'N'}), testkit::KelmoCommand(0x62)});
  tw::files f = tw::kelmo();
  for (const auto& [name, data] : w.Work().files) f[name] = data;
  return f;
}

TEST(ShopWindow, TheGreetingOnScreenIsTheFrameAtTwiceItsSizeAndEscapeGoesOnWithTheScript) {
  if (!windowtest::haveTools()) GTEST_SKIP() << windowtest::toolsNeeded;
  const tw::files kit = shopKit();
  std::vector<windowtest::expectedPicture> shots;
  sessionRig r;
  auto view = tw::view(kit);
  r.open(view);
  press(r, controls::Confirm);
  press(r, controls::Confirm);
  ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
  press(r, controls::Confirm);
  ASSERT_TRUE(r.shop().isOpen()) << r.errors.str() << r.g.play->report().notice;
  r.g.Draw(*r.frame);
  // The action list's cursor blinks.
  shots.push_back(windowtest::twiceTheFrame(*r.frame, screenRect{481, 97, 495, 110}));
  press(r, controls::Cancel);
  ASSERT_FALSE(r.shop().isOpen());
  for (int i = 0; i < 120 && !r.scenario().WaitingForDialogueInput(); i++) ASSERT_TRUE(r.step().ok());
  ASSERT_EQ(r.scenario().Message, std::vector<std::string>{"N"});
  r.g.Draw(*r.frame);
  shots.push_back(windowtest::twiceTheFrame(*r.frame));

  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("Work"), kit);
  testkit::WriteFile(root.path(), "config/Kelplay/settings.yml", "extensions:\n  overlayMenu: false\n");
  // New Game, then Confirm on the event in front; Escape leaves the shop, Return the message after it.
  const windowtest::windowRun run =
      windowtest::runWindow(root, root.Path("config"), "Return Return Return shot Escape shot Return",
                            windowtest::programArgument(root.Path("Work")), shots);
  windowtest::expectShownAndEnded(run, shots, "the script's exit ends the program");
}

}  // namespace
}  // namespace kelplay

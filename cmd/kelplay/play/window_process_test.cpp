#include <string>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/shell/test_works.h"
#include "cmd/kelplay/shell/window_run.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

using windowtest::expectTwiceTheFrame;
using windowtest::haveTools;

struct windowRun {
  std::string geometry, status, errors, shot;
};

// Runs the program on args under Xvfb with a settings file in place, so that no first-run prompt shows:
// the keys of before, the window's picture, the keys of after.
windowRun runWindow(const std::string& before, const std::string& after, const std::string& args) {
  testkit::TempHome home;
  testkit::TempDir root;
  testkit::WriteFile(root.path(), "config/Kelplay/settings.yml", "extensions:\n  overlayMenu: false\n");
  tw::write(root.Path("Work"), tw::kelmo());
  windowtest::windowRun run = windowtest::runWindow(root, root.Path("config"), before + " shot " + after,
                                                    args + " '" + root.Path("Work") + "'");
  return {run.geometry, run.status, run.errors, run.shots.empty() ? "" : run.shots[0]};
}

TEST(StartWindow, TheStartMenuOnScreenIsTheFrameAtTwiceItsSize) {
  if (!haveTools()) GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick";
  const windowRun run = runWindow("Return", "Up Return", "");
  EXPECT_EQ(run.geometry, "1280x800\n") << run.errors;
  EXPECT_EQ(run.status, "0\n") << "ゲーム終了 ends the program: " << run.errors;

  sessionRig r;
  auto view = std::make_shared<base::MemoryView>();
  for (const auto& [name, data] : tw::kelmo()) view->Add(name, data);
  r.open(view);
  ASSERT_TRUE(r.step(controls::Confirm).ok());
  r.frame->Fill(base::Color{0, 0, 0, 255});
  r.g.Draw(*r.frame);
  // The cursor blinks, so its cell may show either way.
  expectTwiceTheFrame(run.shot, *r.frame, screenRect{249, 161, 263, 174});
}

TEST(InspectionWindow, TheMapOnScreenIsTheFrameAtTwiceItsSize) {
  if (!haveTools()) GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick";
  const windowRun run = runWindow("", "Escape", "--map " + std::to_string(tw::inspectedMap));
  EXPECT_EQ(run.geometry, "1280x800\n") << run.errors;
  EXPECT_EQ(run.status, "0\n") << "Escape ends the view: " << run.errors;

  sessionRig r;
  auto view = std::make_shared<base::MemoryView>();
  for (const auto& [name, data] : tw::kelmo()) view->Add(name, data);
  ASSERT_TRUE(r.g.openView(view, std::make_shared<base::MemoryView>(), tw::inspectedMap).has_value());
  r.frame->Fill(base::Color{0, 0, 0, 255});
  r.g.Draw(*r.frame);
  expectTwiceTheFrame(run.shot, *r.frame);
}

}  // namespace
}  // namespace kelplay

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/shell/frame.h"
#include "cmd/kelplay/shell/test_works.h"
#include "cmd/kelplay/shell/window_run.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

void expectLauncher(const std::string& shot, const std::vector<std::string>& recent) {
  auto frame = frameSurface::New();
  ASSERT_TRUE(frame.has_value());
  (*frame)->Fill({0, 0, 0, 255});
  dropLauncher("", -1, recent).draw(**frame);
  windowtest::expectTwiceTheFrame(shot, **frame);
}

// The launcher lists the recent works; the second one chosen opens, and leaving it brings the launcher
// back with that work first.
TEST(LauncherWindow, ChoosingARecentWorkAndComingBack) {
  if (!windowtest::haveTools()) GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick";
  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("First"), tw::classic());
  tw::write(root.Path("Second"), tw::classic());
  const std::string first = root.Path("First"), second = root.Path("Second");
  testkit::WriteFile(home.config(), "Kelplay/settings.yml", "extensions:\n  overlayMenu: false\n");
  testkit::WriteFile(home.config(), "Kelplay/recent.txt", first + "\n" + second + "\n");

  const windowtest::windowRun run =
      windowtest::runWindow(root, home.config(), "shot Down Return Escape shot Escape", "");
  EXPECT_EQ(run.geometry, "1280x800\n") << run.errors;
  EXPECT_EQ(run.status, "0\n") << "Escape on the launcher ends the program: " << run.errors;
  EXPECT_EQ(run.errors, "");
  ASSERT_EQ(run.shots.size(), 2u);
  expectLauncher(run.shots[0], {first, second});
  expectLauncher(run.shots[1], {second, first});
}

}  // namespace
}  // namespace kelplay

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/ground/window_run.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

windowtest::expectedPicture launcherWith(const std::vector<std::string>& recent) {
  auto frame = frameSurface::New();
  EXPECT_TRUE(frame.has_value());
  if (!frame) return {};
  (*frame)->Fill({0, 0, 0, 255});
  dropLauncher launcher("", -1, recent);
  if (windowtest::underWine()) launcher.paths = PathStyle::Windows;
  launcher.draw(**frame);
  return windowtest::twiceTheFrame(**frame);
}

// The launcher lists the recent works; the second one chosen opens, and leaving it brings the launcher
// back with that work first.
TEST(LauncherWindow, ChoosingARecentWorkAndComingBack) {
  if (!windowtest::haveTools()) GTEST_SKIP() << windowtest::toolsNeeded;
  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("First"), tw::classic());
  tw::write(root.Path("Second"), tw::classic());
  // Spelled as the program spells them, which under wine is with drive and backslashes.
  const std::string first = windowtest::programPath(root.Path("First")),
                    second = windowtest::programPath(root.Path("Second"));
  testkit::WriteFile(home.config(), "Kelplay/settings.yml", "extensions:\n  overlayMenu: false\n");
  testkit::WriteFile(home.config(), "Kelplay/recent.txt", first + "\n" + second + "\n");

  const std::vector<windowtest::expectedPicture> shots = {launcherWith({first, second}),
                                                          launcherWith({second, first})};
  const windowtest::windowRun run =
      windowtest::runWindow(root, home.config(), "shot Down Return Escape shot Escape", "", shots);
  EXPECT_EQ(run.errors, "");
  windowtest::expectShownAndEnded(run, shots, "Escape on the launcher ends the program");
}

}  // namespace
}  // namespace kelplay

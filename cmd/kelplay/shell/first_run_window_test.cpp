#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/window_run.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/shell/first_run.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool holds(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Starts the program twice with the settings folders of the test's own home: the first time its prompt is
// shown, answered with Return and the launcher shown; the second time only the launcher.
TEST(FirstRunWindow, ThePromptOnScreenIsTheFrameAndItsAnswerLastsToTheNextStart) {
  if (!windowtest::haveTools()) GTEST_SKIP() << windowtest::toolsNeeded;
  auto picture = [](const std::function<void(frameSurface&)>& draw) {
    auto f = frameSurface::New();
    EXPECT_TRUE(f.has_value());
    if (!f) return windowtest::expectedPicture{};
    draw(**f);
    return windowtest::twiceTheFrame(**f);
  };
  const windowtest::expectedPicture prompt = picture([](frameSurface& f) { recommendPrompt().draw(f); });
  const windowtest::expectedPicture launcher = picture([](frameSurface& f) { dropLauncher().draw(f); });
  testkit::TempHome home;
  testkit::TempDir root;

  const windowtest::windowRun first =
      windowtest::runWindow(root, "", "shot Return shot", "", {prompt, launcher}, true);
  EXPECT_EQ(first.geometry, "1280x800\n") << first.errors;
  EXPECT_EQ(first.errors, "");
  EXPECT_EQ(first.status, "0\n");
  ASSERT_EQ(first.shots.size(), 2u);
  windowtest::expectShows(first.shots[0], prompt);
  EXPECT_TRUE(holds(text(home.config() + "/Kelplay/settings.yml"), "saveSlots: 8")) << "the recommended text";
  {
    SCOPED_TRACE("the launcher after the answer");
    windowtest::expectShows(first.shots[1], launcher);
  }

  const windowtest::windowRun second = windowtest::runWindow(root, "", "shot", "", {launcher}, true);
  EXPECT_EQ(second.errors, "");
  ASSERT_EQ(second.shots.size(), 1u);
  SCOPED_TRACE("no prompt at the second start");
  windowtest::expectShows(second.shots[0], launcher);
}

// The prompt takes a key while it is held: it has no cursor that blinks, so a key that acted only when let
// go, or when the longest wait ran out, would show here every time.
TEST(FirstRunWindow, AKeyActsWhileItIsHeld) {
  if (!windowtest::haveTools()) GTEST_SKIP() << windowtest::toolsNeeded;
  testkit::TempHome home;
  testkit::TempDir root;
  const windowtest::windowRun run =
      windowtest::runWindow(root, "", "press:Down press:Down Return shot", "", {}, true);
  EXPECT_EQ(run.status, "0\n") << run.errors;
  EXPECT_EQ(run.shots.size(), 1u) << run.errors;
  EXPECT_TRUE(holds(text(home.config() + "/Kelplay/settings.yml"), "saveSlots: 8"))
      << "down and back to the recommended answer";
}

}  // namespace
}  // namespace kelplay

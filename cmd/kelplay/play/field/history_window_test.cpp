/*
 * Runs one sequence of keys twice, in a session inside the test and in the program's own window,
 * and expects the same two pictures. The session comes first because its frames, stored in shots
 * in the order taken, are what the window run is compared with. Both start from the same kit of
 * files.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/ground/window_run.h"
#include "cmd/kelplay/play/field/history_rig.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

TEST(HistoryWindow, HOpensTheLastEventsMessagesAndEscapeClosesThem) {
  if (!windowtest::haveTools()) GTEST_SKIP() << windowtest::toolsNeeded;
  tw::files kit = tw::kelmo();
  const base::Bytes talk =
      testkit::KelmoScript({message({"HELLO THERE", "NICE DAY"}), message({"SEE YOU", "GOOD BYE"})});
  // Files of the talking work replace those of the same name in the kit.
  for (const auto& [name, data] : talkWork(talk).files) kit[name] = data;
  std::vector<windowtest::expectedPicture> shots;
  sessionRig r;
  auto view = tw::view(kit);
  r.open(view);
  press(r, controls::Confirm);
  press(r, controls::Confirm);
  ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
  // Set by hand here, as openOnKey reads it at the key press; the window run gets it from
  // settings.yml.
  r.g.play->work().extensions.MessageHistory = true;
  press(r, controls::Confirm);
  // One round for each of the two messages in talk.
  for (int i = 0; i < 2; i++) {
    untilWaiting(r);
    press(r, controls::Confirm);
  }
  press(r, controls::History);
  ASSERT_TRUE(r.history().isOpen());
  r.g.Draw(*r.frame);
  shots.push_back(windowtest::twiceTheFrame(*r.frame));
  press(r, controls::Cancel);
  ASSERT_FALSE(r.history().isOpen());
  r.g.Draw(*r.frame);
  shots.push_back(windowtest::twiceTheFrame(*r.frame));

  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("Work"), kit);
  testkit::WriteFile(root.path(), "config/Kelplay/settings.yml", "extensions:\n  messageHistory: true\n");
  // New Game; Return talks to the one in front, twice more reads both messages; then the history, and
  // after it the field menu's システム, 終了.
  const windowtest::windowRun run = windowtest::runWindow(
      root, root.Path("config"),
      "Return Return Return Return Return h shot Escape shot Tab Up Return Down Down Return",
      windowtest::programArgument(root.Path("Work")), shots);
  windowtest::expectShownAndEnded(run, shots, "終了 ends the program");
}

}  // namespace
}  // namespace kelplay

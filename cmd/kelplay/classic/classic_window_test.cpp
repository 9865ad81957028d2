/*
 * Checks that the map viewer in the real program's window matches the frame drawn in-process, at
 * twice its size. The expected picture comes first, from a session rig; then the program runs on
 * the same work, written to disk, with scripted keys and a screenshot.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/ground/window_run.h"
#include "cmd/kelplay/play/session_rig.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

TEST(ClassicWindow, TheMapViewerOnScreenIsTheFrameAtTwiceItsSize) {
  if (!windowtest::haveTools()) GTEST_SKIP() << windowtest::toolsNeeded;
  windowtest::expectedPicture viewer;
  {
    // The rig lives only in this block, so it is gone before the program starts; the picture
    // outlives it.
    sessionRig r;
    auto view = tw::view(tw::classic());
    ASSERT_TRUE(r.g.openView(view, std::make_shared<base::MemoryView>(), -1).has_value());
    ASSERT_TRUE(r.g.classic->update(controls::Menu, controls::Menu).ok());
    // An opaque ground gives a known color to pixels that Draw leaves alone.
    r.frame->Fill({0, 0, 0, 255});
    r.g.Draw(*r.frame);
    viewer = windowtest::twiceTheFrame(*r.frame);
  }

  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("Work"), tw::classic());
  testkit::WriteFile(home.config(), "Kelplay/settings.yml", "extensions:\n  overlayMenu: false\n");
  const windowtest::windowRun run =
      windowtest::runWindow(root, home.config(), "Tab shot Escape Escape",
                            windowtest::programArgument(root.Path("Work")), {viewer});
  windowtest::expectShownAndEnded(run, {viewer}, "Escape closes the viewer, then leaves the work");
}

}  // namespace
}  // namespace kelplay

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/shell/test_works.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the program under its own X server (arguments from the fourth on); once the window shows, it
// presses the keys of the second argument, takes the window's picture, presses the keys of the third and
// waits for the program to end. The X libraries that SDL loads leave allocations behind that the leak
// checker cannot attribute, so leaks are checked in-process.
constexpr char script[] = R"(#!/bin/sh
out="$1"; before="$2"; after="$3"; shift 3
ASAN_OPTIONS=detect_leaks=0 "$@" 2>"$out/stderr" &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name '^Kelplay - ' | head -n 1)
press() { for key in "$@"; do xdotool keydown "$key"; sleep 0.3; xdotool keyup "$key"; sleep 0.3; done; }
if [ -n "$wid" ]; then
  xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p' >"$out/geometry"
  xdotool windowfocus --sync "$wid"
  sleep 2
  press $before
  sleep 2
  import -window "$wid" -depth 8 "rgb:$out/shot.rgb"
  press $after
fi
( sleep 30; kill -KILL "$pid" ) >/dev/null 2>&1 </dev/null &
watchdog=$!
wait "$pid"
echo $? >"$out/status"
kill "$watchdog" 2>/dev/null
)";

struct windowRun {
  std::string geometry, status, errors, shot;
};

// Runs the program on args under Xvfb with a settings file in place, so that no first-run prompt shows.
windowRun runWindow(const std::string& before, const std::string& after, const std::string& args) {
  testkit::TempHome home;
  testkit::TempDir root;
  testkit::WriteFile(root.path(), "show.sh", script);
  testkit::WriteFile(root.path(), "config/Kelplay/settings.yml", "extensions:\n  overlayMenu: false\n");
  tw::write(root.Path("Work"), tw::kelmo());
  const std::string out = root.Path("out");
  testkit::MakeDir(root.path(), "out");
  // The tests' own video driver would keep the window off the X server.
  const std::string command = "env -u SDL_VIDEODRIVER XDG_CONFIG_HOME='" + root.Path("config") +
                              "' xvfb-run -a -s '-screen 0 1280x1024x24 -dpi 96' sh '" +
                              root.Path("show.sh") + "' '" + out + "' '" + before + "' '" + after + "' '" +
                              KELPLAY_BINARY + "' " + args + " '" + root.Path("Work") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return {text(out + "/geometry"), text(out + "/status"), text(out + "/stderr"), text(out + "/shot.rgb")};
}

// The first difference between the picture of the window and the frame at twice its size, outside skip.
void expectTwiceTheFrame(const std::string& shot, frameSurface& frame, screenRect skip = {}) {
  ASSERT_EQ(shot.size(), 1280u * 800 * 3);
  for (int y = 0; y < 800; y++)
    for (int x = 0; x < 1280; x++) {
      if (x / 2 >= skip.x0 && x / 2 < skip.x1 && y / 2 >= skip.y0 && y / 2 < skip.y1) continue;
      const base::Color want = frame.At(x / 2, y / 2);
      const size_t i = (static_cast<size_t>(y) * 1280 + x) * 3;
      const base::Color got{static_cast<std::uint8_t>(shot[i]), static_cast<std::uint8_t>(shot[i + 1]),
                            static_cast<std::uint8_t>(shot[i + 2]), 255};
      if (got != want) {
        ADD_FAILURE() << "screen pixel (" << x << ", " << y << ")";
        return;
      }
    }
}

bool haveTools() {
  return std::system(
             "command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v import "
             ">/dev/null") == 0;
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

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

// Starts the program on a work under its own X server; once the window shows, Return opens the start
// menu, whose picture is taken; Up and Return choose ゲーム終了. The X libraries that SDL loads leave
// allocations behind that the leak checker cannot attribute, so leaks are checked in-process.
constexpr char script[] = R"(#!/bin/sh
ASAN_OPTIONS=detect_leaks=0 "$1" "$2" 2>"$3/stderr" &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name '^Kelplay - ' | head -n 1)
press() { xdotool keydown "$1"; sleep 0.3; xdotool keyup "$1"; sleep 0.3; }
if [ -n "$wid" ]; then
  xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p' >"$3/geometry"
  xdotool windowfocus --sync "$wid"
  sleep 2
  press Return
  sleep 2
  import -window "$wid" -depth 8 "rgb:$3/shot.rgb"
  press Up
  press Return
fi
( sleep 30; kill -KILL "$pid" ) >/dev/null 2>&1 </dev/null &
watchdog=$!
wait "$pid"
echo $? >"$3/status"
kill "$watchdog" 2>/dev/null
)";

TEST(StartWindow, TheStartMenuOnScreenIsTheFrameAtTwiceItsSize) {
  if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v import "
                  ">/dev/null") != 0)
    GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick";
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
                              root.Path("show.sh") + "' '" + KELPLAY_BINARY + "' '" + root.Path("Work") +
                              "' '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(text(out + "/geometry"), "1280x800\n") << text(out + "/stderr");
  EXPECT_EQ(text(out + "/status"), "0\n") << text(out + "/stderr");

  sessionRig r;
  auto view = std::make_shared<base::MemoryView>();
  for (const auto& [name, data] : tw::kelmo()) view->Add(name, data);
  r.open(view);
  ASSERT_TRUE(r.step(controls::Confirm).ok());
  r.frame->Fill(base::Color{0, 0, 0, 255});
  r.g.Draw(*r.frame);

  const std::string shot = text(out + "/shot.rgb");
  ASSERT_EQ(shot.size(), 1280u * 800 * 3) << text(out + "/stderr");
  int differing = 0;
  for (int y = 0; y < 800; y++)
    for (int x = 0; x < 1280; x++) {
      // The cursor blinks, so its cell may show either way.
      if (x / 2 >= 249 && x / 2 < 263 && y / 2 >= 161 && y / 2 < 174) continue;
      const base::Color want = r.frame->At(x / 2, y / 2);
      const size_t i = (static_cast<size_t>(y) * 1280 + x) * 3;
      const base::Color got{static_cast<std::uint8_t>(shot[i]), static_cast<std::uint8_t>(shot[i + 1]),
                            static_cast<std::uint8_t>(shot[i + 2]), 255};
      if (got != want && differing++ < 5) ADD_FAILURE() << "screen pixel (" << x << ", " << y << ")";
    }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace kelplay

#pragma once

// Test helper: the real program in a window of its own X server, driven by keys, with screenshots.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/shell/frame.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/testkit/testkit.h"

namespace kelplay::windowtest {

inline std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the program (arguments from the third on); once its window shows, it takes the steps of the
// second argument: a key name is pressed and released, "shot" takes the window's picture. Then it waits
// for the program to end. The X libraries that SDL loads leave allocations behind that the leak checker
// cannot attribute, so leaks are checked in-process.
constexpr char script[] = R"(#!/bin/sh
out="$1"; steps="$2"; shift 2
ASAN_OPTIONS=detect_leaks=0 "$@" 2>"$out/stderr" &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name '^Kelplay - ' | head -n 1)
if [ -n "$wid" ]; then
  xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p' >"$out/geometry"
  xdotool windowfocus --sync "$wid"
  sleep 2
  n=0
  for step in $steps; do
    if [ "$step" = shot ]; then
      sleep 2
      import -window "$wid" -depth 8 "rgb:$out/shot$n.rgb"
      n=$((n + 1))
    else
      xdotool keydown "$step"; sleep 0.3; xdotool keyup "$step"; sleep 0.3
    fi
  done
fi
( sleep 30; kill -KILL "$pid" ) >/dev/null 2>&1 </dev/null &
watchdog=$!
wait "$pid"
echo $? >"$out/status"
kill "$watchdog" 2>/dev/null
)";

struct windowRun {
  std::string geometry, status, errors;
  std::vector<std::string> shots;
};

// Runs the program on args (already quoted for the shell) under Xvfb with XDG_CONFIG_HOME at config.
inline windowRun runWindow(const testkit::TempDir& root, const std::string& config, const std::string& steps,
                           const std::string& args) {
  testkit::WriteFile(root.path(), "show.sh", script);
  const std::string out = root.Path("out");
  testkit::MakeDir(root.path(), "out");
  // The tests' own video driver would keep the window off the X server. Window tests of other build trees
  // run at the same time: each starts its display search at a number of its own, as two searches from the
  // same number can both pick it.
  const std::string command =
      "env -u SDL_VIDEODRIVER XDG_CONFIG_HOME='" + config +
      "' xvfb-run -a -n $(($$ % 20000 + 100)) -s '-screen 0 1280x1024x24 -dpi 96' sh '" +
      root.Path("show.sh") + "' '" + out + "' '" + steps + "' '" + KELPLAY_BINARY + "' " + args;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  windowRun run{text(out + "/geometry"), text(out + "/status"), text(out + "/stderr"), {}};
  for (int i = 0;; i++) {
    std::string shot = text(out + "/shot" + std::to_string(i) + ".rgb");
    if (shot.empty()) break;
    run.shots.push_back(std::move(shot));
  }
  return run;
}

// The first difference between the picture of the window and the frame at twice its size, outside skip.
inline void expectTwiceTheFrame(const std::string& shot, frameSurface& frame, screenRect skip = {}) {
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

inline bool haveTools() {
  return std::system(
             "command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v import "
             ">/dev/null") == 0;
}

}  // namespace kelplay::windowtest

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "cmd/kelplay/shell/test_works.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the program on a work under its own X server, reads the window's title once the window shows,
// then ends it with SIGTERM. The X libraries that SDL loads and unloads again leave allocations behind that
// the leak checker cannot attribute; leaks of the player itself are checked in-process.
constexpr char script[] = R"(#!/bin/sh
ASAN_OPTIONS=detect_leaks=0 "$1" "$2" 2>"$3/stderr" &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name '^Kelplay - ' | head -n 1)
[ -n "$wid" ] && xdotool getwindowname "$wid" >"$3/title"
kill -TERM "$pid"
wait "$pid"
echo $? >"$3/status"
)";

TEST(WorkWindow, ShowsTheWorksTitleAndEndsNormallyOnSIGTERM) {
  if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "needs xvfb-run and xdotool";
  testkit::TempHome home;
  testkit::TempDir root;
  testkit::WriteFile(root.path(), "show.sh", script);
  tw::write(root.Path("Alpha"), tw::classic());
  tw::write(root.Path("Beta"), tw::kelmo());
  struct windowCase {
    std::string work;
    std::string title;
  };
  const windowCase cases[] = {
      {"Alpha", "Kelplay - Alpha - 初代 Kelmora"},
      {"Beta", "Kelplay - Beta - 移植版"},
  };
  for (const auto& c : cases) {
    std::string out = root.Path("out-" + c.work);
    testkit::MakeDir(root.path(), "out-" + c.work);
    // The tests' own video driver would keep the window off the X server.
    std::string command = "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x1024x24 -dpi 96' sh '" +
                          root.Path("show.sh") + "' '" + KELPLAY_BINARY + "' '" + root.Path(c.work) + "' '" +
                          out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(text(out + "/title"), c.title + "\n") << text(out + "/stderr");
    EXPECT_EQ(text(out + "/status"), "0\n") << text(out + "/stderr");
  }
}

}  // namespace
}  // namespace kelplay

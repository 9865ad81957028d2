#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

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

bool haveWindowTools() {
  return std::system(
             "command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && "
             "command -v import >/dev/null") == 0;
}

// Starts the program on a work under its own X server, reads the window's title and takes three
// screenshots in a row as soon as the window shows, then ends it with SIGTERM. The X libraries that SDL loads
// and unloads again leave allocations behind that the leak checker cannot attribute; leaks of the player
// itself are checked in-process.
constexpr char script[] = R"sh(#!/bin/sh
ASAN_OPTIONS=detect_leaks=0 "$1" "$2" 2>"$3/stderr" &
pid=$!
# Looked for without pause (--sync waits half a second between looks), so that the screenshot is of the
# first frames shown.
end=$(($(date +%s) + 60))
wid=
while [ -z "$wid" ] && [ "$(date +%s)" -lt "$end" ]; do
  wid=$(xdotool search --onlyvisible --pid "$pid" --name '^Kelplay - ' 2>/dev/null | head -n 1)
done
if [ -n "$wid" ]; then
  for i in 1 2 3; do import -window "$wid" -depth 8 "ppm:$3/shot$i.ppm"; done
  xdotool getwindowname "$wid" >"$3/title"
fi
kill -TERM "$pid"
wait "$pid"
echo $? >"$3/status"
)sh";

struct shown {
  std::string title, status, errors;
  int width = 0, height = 0;
  // The first screenshot with anything drawn (a busy machine may map the window a moment before its
  // first frame reaches it), three bytes a pixel.
  std::vector<std::uint8_t> rgb;
};

shown showWork(const testkit::TempDir& root, const std::string& work) {
  testkit::WriteFile(root.path(), "show.sh", script);
  std::string out = root.Path("out-" + work);
  testkit::MakeDir(root.path(), "out-" + work);
  // The tests' own video driver would keep the window off the X server.
  std::string command =
      "env -u SDL_VIDEODRIVER xvfb-run -a -n $(($$ % 20000 + 100)) -s '-screen 0 1280x1024x24 -dpi 96' "
      "sh '" +
      root.Path("show.sh") + "' '" + KELPLAY_BINARY + "' '" + root.Path(work) + "' '" + out + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  shown s;
  s.title = text(out + "/title");
  s.status = text(out + "/status");
  s.errors = text(out + "/stderr");
  for (int i = 1; i <= 3; ++i) {
    std::ifstream ppm(out + "/shot" + std::to_string(i) + ".ppm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(ppm >> magic >> s.width >> s.height >> maxValue) || magic != "P6" || maxValue != 255 || !ppm.get())
      continue;
    s.rgb.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 3);
    ppm.read(reinterpret_cast<char*>(s.rgb.data()), static_cast<std::streamsize>(s.rgb.size()));
    if (!ppm) s.rgb.clear();
    if (std::any_of(s.rgb.begin(), s.rgb.end(), [](std::uint8_t v) { return v != 0; })) break;
  }
  return s;
}

TEST(WorkWindow, ShowsTheWorksTitleAndEndsNormallyOnSIGTERM) {
  if (!haveWindowTools()) GTEST_SKIP() << "needs xvfb-run, xdotool and import";
  testkit::TempHome home;
  testkit::TempDir root;
  const std::string sjisGame = "\x83\x51\x81\x5b\x83\x80";  // ゲーム in Shift_JIS
  tw::write(root.Path("Alpha"), tw::classic());
  tw::write(root.Path("Beta"), tw::kelmo());
  tw::write(root.Path(sjisGame), tw::kelmo());
  struct windowCase {
    std::string work;
    std::string title;
  };
  const windowCase cases[] = {
      {"Alpha", "Kelplay - Alpha - 初代 Kelmora"},
      {"Beta", "Kelplay - Beta - 移植版"},
      {sjisGame, "Kelplay - ゲーム - 移植版"},
  };
  for (const auto& c : cases) {
    shown s = showWork(root, c.work);
    EXPECT_EQ(s.title, c.title + "\n") << s.errors;
    EXPECT_EQ(s.status, "0\n") << s.errors;
  }
}

TEST(WorkWindow, TheFirstShownFrameFillsTheWholeWindowAtTwiceItsSize) {
  if (!haveWindowTools()) GTEST_SKIP() << "needs xvfb-run, xdotool and import";
  testkit::TempHome home;
  // A settings file keeps the first-run prompt off the title.
  testkit::WriteFile(home.config(), "Kelplay/settings.yml", "");
  testkit::TempDir root;
  // A title picture of three colours in a pattern that no other scale or offset reproduces.
  auto colourAt = [](int x, int y) { return static_cast<std::uint8_t>((x + 2 * y + x / 7) % 3 * 7); };
  testkit::KelmoPicture title;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) title.pixels.push_back(colourAt(x, y));
  title.palette = tw::titlePalette();
  title.palette[7] = {0, 15, 0};
  title.palette[14] = {0, 0, 15};
  tw::files work = tw::kelmo();
  work["DAT_RPG/TITLE.DAT"] = title.Bytes();
  tw::write(root.Path("Patterned"), work);

  shown s = showWork(root, "Patterned");
  ASSERT_EQ(s.width, 1280) << s.errors;
  ASSERT_EQ(s.height, 800);
  ASSERT_FALSE(s.rgb.empty());
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 800; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const auto& c = title.palette[colourAt(x / 2, y / 2)];
      const std::uint8_t* p = &s.rgb[(static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 3];
      if (p[0] == c[0] * 17 && p[1] == c[1] * 17 && p[2] == c[2] * 17) continue;
      if (wrong++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;
}

// Runs the real program with only the given variables changed, and gives its status and standard error.
struct finished {
  int status = -1;
  std::string errors;
};

finished runWithout(const testkit::TempDir& root, const std::string& env, const std::string& args) {
  std::string err = root.Path("stderr");
  // A player that does not stop by itself is ended after a few seconds, as SIGTERM ends it normally.
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env +
                        " ASAN_OPTIONS=detect_leaks=0 timeout -s TERM --preserve-status 5 '" +
                        KELPLAY_BINARY + "' " + args + " 2>'" + err + "'";
  int rc = std::system(command.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, text(err)};
}

TEST(NoDisplay, EndsAtOnceWithOneLineUnlessAWindowlessDriverWasChosen) {
  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("Beta"), tw::kelmo());
  const std::string work = "'" + root.Path("Beta") + "'";

  finished none = runWithout(root, "", work);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.errors.rfind("no display: ", 0), 0u) << none.errors;
  EXPECT_EQ(none.errors.find('\n'), none.errors.size() - 1) << none.errors;
  // The launcher, with no work, is no different.
  EXPECT_EQ(runWithout(root, "", "").status, 1);

  for (const char* driver : {"offscreen", "dummy"}) {
    finished chosen = runWithout(root, std::string("SDL_VIDEODRIVER=") + driver, work);
    EXPECT_EQ(chosen.status, 0) << driver << ": " << chosen.errors;
    EXPECT_EQ(chosen.errors.find("no display"), std::string::npos) << driver << ": " << chosen.errors;
  }
}

// The program's peak resident memory in bytes, run to its end.
long peakMemory(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    // The sanitizer's quarantine would hold freed buffers and hide whether the bytes were copied.
    setenv("ASAN_OPTIONS", "detect_leaks=0:quarantine_size_mb=0", 1);
    std::vector<char*> argv{const_cast<char*>(KELPLAY_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int devnull = ::open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execv(KELPLAY_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  return usage.ru_maxrss * 1024;
}

TEST(ArchiveMemory, AnArchiveIsHeldOnceWhileEveryFormatIsTried) {
  testkit::TempDir root;
  testkit::TempHome home;
  constexpr long size = 48L << 20;
  std::vector<std::uint8_t> junk(static_cast<size_t>(size));
  std::mt19937 random(7);
  for (auto& b : junk) b = static_cast<std::uint8_t>(random());
  testkit::WriteFile(root.path(), "x.zip", junk);
  testkit::WriteFile(root.path(), "small.zip", base::Bytes(junk.begin(), junk.begin() + 4096));

  long small = peakMemory({"--hash", root.Path("small.zip")});
  long big = peakMemory({"--hash", root.Path("x.zip")});
  ASSERT_GT(small, 0);
  // Reading the file may leave up to half as much again of spare room; a second copy would double it.
  EXPECT_LT(big - small, size * 3 / 2) << "peak " << big << " bytes, " << small << " for a small file";
}

}  // namespace
}  // namespace kelplay

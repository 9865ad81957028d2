#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/ground/window_run.h"
#include "internal/testkit/testkit.h"
#include "internal/testkit/zip_writer.h"

namespace kelplay {
namespace {

namespace tw = testworks;
using namespace std::chrono_literals;

std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program on a work under its own X server, ended with SIGTERM once its window has shown a still
// picture.
windowtest::windowRun showWork(const testkit::TempDir& root, const std::string& work) {
  std::filesystem::remove_all(root.Path("out"));
  return windowtest::runWindow(root, "", "", windowtest::programArgument(root.Path(work)), {}, true);
}

TEST(WorkWindow, ShowsTheWorksTitleAndEndsNormallyOnSIGTERM) {
  if (!windowtest::haveTools()) GTEST_SKIP() << windowtest::toolsNeeded;
  testkit::TempHome home;
  testkit::TempDir root;
  const std::string sjisGame = "\x83\x51\x81\x5b\x83\x80";  // ゲーム in Shift_JIS
  tw::write(root.Path("Alpha"), tw::classic());
  tw::write(root.Path("Beta"), tw::kelmo());
  tw::write(root.Path("ゲーム"), tw::kelmo());
  struct windowCase {
    std::string work;
    std::string title;
  };
  std::vector<windowCase> cases = {
      {"Alpha", "Kelplay - Alpha - 初代 Kelmora"},
      {"Beta", "Kelplay - Beta - 移植版"},
      {"ゲーム", "Kelplay - ゲーム - 移植版"},
  };
  // A name in bytes that are not UTF-8 is a Linux file system's; wine cannot reach it.
  if (!windowtest::underWine()) {
    tw::write(root.Path(sjisGame), tw::kelmo());
    cases.push_back({sjisGame, "Kelplay - ゲーム - 移植版"});
  }
  for (const auto& c : cases) {
    const windowtest::windowRun s = showWork(root, c.work);
    EXPECT_EQ(s.title, c.title + "\n") << s.errors;
    EXPECT_EQ(s.status, "0\n") << s.errors;
  }
}

TEST(WorkWindow, TheFirstShownFrameFillsTheWholeWindowAtTwiceItsSize) {
  if (!windowtest::haveTools()) GTEST_SKIP() << windowtest::toolsNeeded;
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

  const windowtest::windowRun s = showWork(root, "Patterned");
  ASSERT_EQ(s.geometry, "1280x800\n") << s.errors;
  ASSERT_FALSE(s.first.empty()) << s.errors;
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 800; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const auto& c = title.palette[colourAt(x / 2, y / 2)];
      const char* p = &s.first[(static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 3];
      if (static_cast<std::uint8_t>(p[0]) == c[0] * 17 && static_cast<std::uint8_t>(p[1]) == c[1] * 17 &&
          static_cast<std::uint8_t>(p[2]) == c[2] * 17)
        continue;
      if (wrong++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;
}

// At 144 dots per inch, a scale of 1.5, the window is 1280/1.5 and 800/1.5 units rounded up: the device
// pixels it covers hold the doubled screen, and one more row and column.
TEST(WorkWindow, AtAScaleAboveOneTheWindowCoversTheDoubledScreenInDevicePixels) {
  if (!windowtest::haveTools()) GTEST_SKIP() << windowtest::toolsNeeded;
  // wine gives its programs the density of its own setting; SDL's X11 driver finds none on Xvfb.
  if (!windowtest::underWine()) GTEST_SKIP() << "a scale above 1 is set under wine alone";
  testkit::TempHome home;
  testkit::WriteFile(home.config(), "Kelplay/settings.yml", "");
  testkit::TempDir root;
  tw::write(root.Path("Beta"), tw::kelmo());
  const windowtest::windowRun s =
      windowtest::runWindow(root, "", "", windowtest::programArgument(root.Path("Beta")), {}, true, 144);
  EXPECT_EQ(s.geometry, "1281x801\n") << s.errors;
  EXPECT_EQ(s.status, "0\n") << s.errors;
}

// Runs the real program without a display and with the given variables set. A run that is to go on running
// is ended with SIGTERM once it catches that signal (its event loop is set up), as SIGTERM ends it normally.
// One that is to end by itself is never signalled: SDL catches SIGTERM for a moment while it looks for a
// display and gives the default back when it finds none, so a signal sent then would kill it.
struct finished {
  int status = -1;
  std::string errors;
  double cpuSeconds = 0;
};
enum class ending { byItself, bySigterm };

finished runWithout(const testkit::TempDir& root, const std::vector<std::string>& env,
                    const std::string& args, ending how) {
  const std::string err = root.Path("stderr");
  std::vector<std::string> set = env;
  set.push_back("ASAN_OPTIONS=detect_leaks=0");
  pid_t pid = windowtest::startProgram(args, set, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, err);
  std::thread ender;
  if (how == ending::bySigterm) {
    ender = std::thread([pid] {
      // Polled until the program catches SIGTERM or ends by itself (then reaped, and pid taken by nothing
      // else of ours); the guard only bounds a program that never gets that far.
      constexpr auto pollInterval = 50ms;
      const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(3);
      while (kill(pid, 0) == 0 && !windowtest::catchesSigterm(pid) &&
             std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(pollInterval);
      kill(pid, SIGTERM);
    });
  }
  const windowtest::processEnd end = windowtest::waitForEnd(pid, std::chrono::minutes(3));
  if (ender.joinable()) ender.join();
  EXPECT_FALSE(end.hung) << args;
  return {end.status, text(err), end.cpuSeconds};
}

TEST(NoDisplay, EndsAtOnceWithOneLineUnlessAWindowlessDriverWasChosen) {
  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("Beta"), tw::kelmo());
  const std::string work = windowtest::programArgument(root.Path("Beta"));

  // What starting and ending the program costs, for the measure of "at once".
  const finished version = runWithout(root, {}, "-v", ending::byItself);
  ASSERT_EQ(version.status, 0) << version.errors;
  finished none = runWithout(root, {}, work, ending::byItself);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.errors.rfind("no display: ", 0), 0u) << none.errors;
  EXPECT_EQ(none.errors.find('\n'), none.errors.size() - 1) << none.errors;
  EXPECT_LT(none.cpuSeconds, 4 * version.cpuSeconds + 0.5)
      << "it ended only after a while: " << none.cpuSeconds << " s of CPU, " << version.cpuSeconds
      << " s to print its version";
  // The launcher, with no work, is no different.
  EXPECT_EQ(runWithout(root, {}, "", ending::byItself).status, 1);

  for (const char* driver : {"offscreen", "dummy"}) {
    finished chosen = runWithout(root, {std::string("SDL_VIDEODRIVER=") + driver}, work, ending::bySigterm);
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

// Runs make in a child process of its own, so that this process, whose memory every measured child
// starts with, holds none of what it allocates.
bool madeApart(const std::function<void()>& make) {
  pid_t pid = fork();
  if (pid == 0) {
    make();
    _exit(0);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ArchiveMemory, AnArchiveIsHeldOnceWhileEveryFormatIsTried) {
  testkit::TempDir root;
  testkit::TempHome home;
  constexpr long size = 48L << 20;
  struct Case {
    const char* what;
    const char* file;
    long read;  // bytes of the members that the hash reads
  } cases[] = {
      {"no archive at all", "x.zip", 0},
      {"a ZIP whose one large member is not read", "member.zip", 0},
      {"a ZIP whose large member is read", "work.zip", size},
  };
  ASSERT_TRUE(madeApart([&] {
    std::vector<std::uint8_t> junk(static_cast<size_t>(size));
    std::mt19937 random(7);
    for (auto& b : junk) b = static_cast<std::uint8_t>(random());
    testkit::WriteFile(root.path(), "x.zip", junk);
    testkit::WriteFile(root.path(), "member.zip", testkit::MakeZip({{"DATA/BIG.BIN", junk}}));
    testkit::WriteFile(root.path(), "work.zip",
                       testkit::MakeZip({{"RPG.EXE", base::Bytes{'M', 'Z'}}, {"CHR-A.DAT", junk}}));
    testkit::WriteFile(root.path(), "small.zip", base::Bytes(junk.begin(), junk.begin() + 4096));
  }));
  long small = peakMemory({"--hash", root.Path("small.zip")});
  ASSERT_GT(small, 0);
  for (const Case& c : cases) {
    const auto bytes = static_cast<long>(std::filesystem::file_size(root.Path(c.file)));
    long big = peakMemory({"--hash", root.Path(c.file)});
    // The file is read into one buffer of its size and a member read into one of its own; a second
    // copy of either, or room grown by doubling, would pass half as much again.
    EXPECT_LT(big - small, (bytes + c.read) * 6 / 5)
        << c.what << ": peak " << big << " bytes, " << small << " for a small file";
  }
}

}  // namespace
}  // namespace kelplay

#pragma once

// Test helper: the real program in a window of its own X server, driven by keys, with screenshots. Every
// step waits for what the window shows, never for a fixed time, so that a busy machine only makes a run
// slower.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmd/kelplay/ground/frame.h"
#include "internal/testkit/testkit.h"

namespace kelplay::windowtest {

inline std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture the window is to show: a frame at twice its size, the pixels inside skip aside (a blinking
// cursor). Taken from the frame when made, as rigs draw later frames into the same surface.
struct expectedPicture {
  std::vector<base::Color> pixels;  // screenWidth × screenHeight
  screenRect skip;
};
expectedPicture twiceTheFrame(frameSurface& frame, screenRect skip = {});

struct windowRun {
  std::string geometry, title, status, errors;
  // The pictures the "shot" steps took, 1280×800 pixels of three bytes.
  std::vector<std::string> shots;
  // The first screenshot with anything drawn (a window may be mapped a moment before its first frame).
  std::string first;
  // Empty, or the step the run gave up waiting for, with where its last screenshot was kept.
  std::string failure;
};

// The program under test: the Linux build, or where KELPLAY_UNDER_WINE is set the Windows build that
// KELPLAY_WINE_PROGRAM names, run by wine in a prefix of its own made from KELPLAY_WINE_PREFIX.
bool underWine();
// A path as the program under test spells it: under wine on the drive Z: that wine maps to "/".
std::string programPath(const std::string& path);
// That path quoted for the shell, as an argument of the program.
std::string programArgument(const std::string& path);

// Runs the program on args (already quoted for the shell) under a new Xvfb with a 1280×1024 screen, with
// its settings folder at config (empty: the test's XDG_CONFIG_HOME); under wine that folder is the
// prefix's roaming application-data folder. Once its window shows and holds still, it takes the
// steps: a key name is held until the picture changes (the program took it), then released, and the next
// step waits for the picture to hold still again; "press:KEY" holds the key 300 ms, as a person presses
// one, and fails the test unless the picture changed before it was let go; "shot" waits for its picture in
// shots (past their end, for a still picture) and keeps it. After the last step it waits for the program to
// end, or ends it with SIGTERM (under wine, where that signal kills the program outright, by closing its
// window as Windows asks a program to end). One deadline of minutes for the whole run guards against a hang
// only. The X libraries that SDL loads leave allocations behind that the leak checker cannot attribute, so
// leaks are checked in-process. The screen has dpi dots per inch, and under wine wine's own setting says so
// too, which is where its programs read it.
windowRun runWindow(const testkit::TempDir& root, const std::string& config, const std::string& steps,
                    const std::string& args, const std::vector<expectedPicture>& shots = {},
                    bool terminate = false, int dpi = 96);

// The first difference between a screenshot and the picture it was to be.
void expectShows(const std::string& shot, const expectedPicture& want);
// The window was 1280×800, the program ended with status 0 (ending says what ended it), and each shot
// showed its picture.
void expectShownAndEnded(const windowRun& run, const std::vector<expectedPicture>& shots,
                         const std::string& ending);
// The first difference between the picture of the window and the frame at twice its size, outside skip.
void expectTwiceTheFrame(const std::string& shot, frameSurface& frame, screenRect skip = {});

// The program as a process: started with the variables of set ("NAME=value") changed and those named in
// removed taken away, its standard error into the file err, the arguments already quoted for the shell.
// Under wine, set names the run's WINEPREFIX.
pid_t startProgram(const std::string& args, const std::vector<std::string>& set,
                   const std::vector<std::string>& removed, const std::string& err);
// Whether the process has its own handler of SIGTERM yet (SDL's, which turns the signal into a quit).
bool catchesSigterm(pid_t pid);
struct processEnd {
  int status = -1;  // the exit status, or 128 and the signal
  double cpuSeconds = 0;
  long peakKB = 0;
  bool hung = false;  // killed as the guard ran out
};
// Waits for the process to end, killing it after guard: a guard against a hang only, never a measure.
processEnd waitForEnd(pid_t pid, std::chrono::seconds guard);

// Whether Xvfb and xdotool are installed, and under wine wine, the program and the prefix; window tests
// skip without them.
bool haveTools();
inline constexpr char toolsNeeded[] =
    "needs Xvfb and xdotool, and under wine the Windows build and a prefix (scripts/windows-check)";

}  // namespace kelplay::windowtest

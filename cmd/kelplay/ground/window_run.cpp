#include "cmd/kelplay/ground/window_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

// Last: its macros (Status, None, Bool) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace kelplay::windowtest {
namespace {

using clock = std::chrono::steady_clock;
constexpr auto pollEvery = std::chrono::milliseconds(50);
// How long a "press:" step holds its key, and how often it looks at the picture meanwhile: a frame comes
// every 17 ms, and pollEvery would miss most of the hold; looking more often would take from the program
// the cores it needs to answer.
constexpr auto pressHeld = std::chrono::milliseconds(300);
constexpr auto pressPollEvery = std::chrono::milliseconds(10);
constexpr int shotWidth = screenWidth * 2, shotHeight = screenHeight * 2;

// A window that goes away between two requests makes an X error; the default handler would end the test.
int lastXError = 0;
int noteXError(Display*, XErrorEvent* e) {
  lastXError = e->error_code;
  return 0;
}

std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Xvfb on a display number it picks itself (two servers starting at once cannot take the same one).
class xServer {
 public:
  xServer(clock::time_point until, int dpi) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // A test killed from outside runs no destructor: the server must not outlive it.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      int devnull = ::open("/dev/null", O_RDWR);
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
      const std::string density = std::to_string(dpi);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-dpi",
             density.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (pid_ > 0 && clock::now() < until && number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    close(fds[0]);
    if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
  }
  ~xServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  xServer(const xServer&) = delete;
  xServer& operator=(const xServer&) = delete;

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct driver {
  Display* x = nullptr;
  std::string display;
  Window window = 0;
  pid_t pid = -1;
  int exitStatus = -1;  // the program's status once it has ended
  std::string last;     // the last screenshot, three bytes a pixel
  std::string first;    // the first with anything drawn
  clock::time_point until;
  std::string waitingFor;

  bool ended() {
    if (pid <= 0) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid = -1;
    return true;
  }

  bool late() const { return clock::now() > until; }

  // What the window manager sends when the window's close box is clicked.
  void askToClose() {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &e);
    XFlush(x);
  }

  std::string xdotool(const std::string& arguments) {
    return output("DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null");
  }

  // A screenshot of the window into last; false once the window is gone.
  bool shoot() {
    lastXError = 0;
    XImage* image = XGetImage(x, window, 0, 0, shotWidth, shotHeight, AllPlanes, ZPixmap);
    if (!image || lastXError != 0) {
      if (image) XDestroyImage(image);
      return false;
    }
    std::string rgb(static_cast<std::size_t>(shotWidth) * shotHeight * 3, '\0');
    std::size_t at = 0;
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
        image->green_mask == 0xff00 && image->blue_mask == 0xff) {
      // Read straight from the rows: a pixel at a time through XGetPixel made a shot cost tens of
      // milliseconds in a sanitizer build, more than a press's picture takes to come on a busy machine.
      for (int yy = 0; yy < shotHeight; yy++) {
        const auto* row = reinterpret_cast<const unsigned char*>(image->data) +
                          static_cast<std::size_t>(yy) * static_cast<std::size_t>(image->bytes_per_line);
        for (int xx = 0; xx < shotWidth; xx++, row += 4) {
          rgb[at++] = static_cast<char>(row[2]);
          rgb[at++] = static_cast<char>(row[1]);
          rgb[at++] = static_cast<char>(row[0]);
        }
      }
    } else {
      for (int yy = 0; yy < shotHeight; yy++)
        for (int xx = 0; xx < shotWidth; xx++) {
          const unsigned long p = XGetPixel(image, xx, yy);
          rgb[at++] = static_cast<char>((p & image->red_mask) >> 16);
          rgb[at++] = static_cast<char>((p & image->green_mask) >> 8);
          rgb[at++] = static_cast<char>(p & image->blue_mask);
        }
    }
    XDestroyImage(image);
    if (first.empty() && rgb.find_first_not_of('\0') != std::string::npos) first = rgb;
    last = std::move(rgb);
    return true;
  }

  // Polls until done holds for a fresh screenshot; false when the deadline passes or the window goes.
  template <typename F>
  bool waitUntil(const std::string& what, F done) {
    waitingFor = what;
    for (;;) {
      if (shoot() && done(last)) return true;
      if (late() || ended()) return false;
      std::this_thread::sleep_for(pollEvery);
    }
  }

  // The same picture two polls in a row. A blinking cursor shows still for a third of a second at a time.
  bool still(const std::string& what) {
    std::string before;
    return waitUntil(what, [&](const std::string& shot) {
      const bool same = shot == before;
      before = shot;
      return same;
    });
  }
};

bool shows(const std::string& shot, const expectedPicture& want) {
  bool same = shot.size() == static_cast<std::size_t>(shotWidth) * shotHeight * 3;
  const screenRect& s = want.skip;
  for (int y = 0; same && y < shotHeight; y++)
    for (int x = 0; same && x < shotWidth; x++) {
      if (x / 2 >= s.x0 && x / 2 < s.x1 && y / 2 >= s.y0 && y / 2 < s.y1) continue;
      const base::Color c = want.pixels[static_cast<std::size_t>(y / 2) * screenWidth + x / 2];
      const char* p = &shot[(static_cast<std::size_t>(y) * shotWidth + x) * 3];
      same = static_cast<std::uint8_t>(p[0]) == c.r && static_cast<std::uint8_t>(p[1]) == c.g &&
             static_cast<std::uint8_t>(p[2]) == c.b;
    }
  return same;
}

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Single quotes for the shell.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A wine prefix of the run's own, so that its roaming application-data folder can be the settings folder
// the test gives (wine takes APPDATA from its prefix, not from the environment). Its files are linked to
// those of the kept prefix, which nothing runs in meanwhile, and the registry, which wine rewrites, copied.
std::string makePrefix(const testkit::TempDir& root, const std::string& config) {
  namespace fs = std::filesystem;
  const fs::path kept = environment("KELPLAY_WINE_PREFIX"), prefix = root.Path("wine-prefix");
  std::error_code ec;
  fs::remove_all(prefix, ec);
  fs::copy(
      kept, prefix,
      fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::create_hard_links,
      ec);
  if (ec) {
    // Another file system: links of the other kind reach across.
    fs::remove_all(prefix);
    fs::copy(
        fs::absolute(kept), prefix,
        fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::create_symlinks);
  }
  for (const auto& e : fs::directory_iterator(prefix))
    if (e.path().extension() == ".reg") {
      fs::remove(e.path());
      fs::copy_file(kept / e.path().filename(), e.path());
    }
  fs::create_directories(config);
  for (const auto& user : fs::directory_iterator(prefix / "drive_c" / "users")) {
    const fs::path roaming = user.path() / "AppData" / "Roaming";
    if (user.path().filename() == "Public" || !fs::is_directory(roaming)) continue;
    fs::remove_all(roaming);
    fs::create_directory_symlink(fs::absolute(config), roaming);
  }
  return prefix.string();
}

// Ends the run's wine server at once rather than seconds after its last program, before its prefix goes.
void endWineServer(const std::string& prefix) {
  output("WINEPREFIX=" + quoted(prefix) + " wineserver -k 2>/dev/null");
}

// Keeps the picture where the test's temporary folder does not remove it, for the failure message.
std::string keep(const std::string& rgb) {
  static int n = 0;
  const auto path = std::filesystem::temp_directory_path() /
                    ("kelplay-window-" + std::to_string(getpid()) + "-" + std::to_string(n++) + ".ppm");
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << shotWidth << " " << shotHeight << "\n255\n" << rgb;
  return path.string();
}

}  // namespace

// The program under test, with the given variables changed and its standard error in a file.
pid_t startProgram(const std::string& args, const std::vector<std::string>& changes,
                   const std::vector<std::string>& removed, const std::string& err) {
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) {
    std::string_view v(*e);
    const std::string_view key = v.substr(0, v.find('=') + 1);
    bool changed = false;
    for (const auto& r : removed) changed = changed || key == r + "=";
    for (const auto& c : changes) changed = changed || c.rfind(key, 0) == 0;
    if (!changed) env.emplace_back(v);
  }
  env.insert(env.end(), changes.begin(), changes.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string command = underWine()
                                  ? "exec wine " + quoted(environment("KELPLAY_WINE_PROGRAM")) + " " + args
                                  : "exec " + quoted(KELPLAY_BINARY) + " " + args;
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    execle("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
  return pid;
}

bool catchesSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

processEnd waitForEnd(pid_t pid, std::chrono::seconds guard) {
  processEnd end;
  const auto until = clock::now() + guard;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t got = wait4(pid, &status, WNOHANG, &usage);
    if (got == pid) break;
    if (got < 0) return end;
    if (clock::now() > until) {
      end.hung = true;
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(pollEvery);
  }
  end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  end.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  end.peakKB = usage.ru_maxrss;
  return end;
}

expectedPicture twiceTheFrame(frameSurface& frame, screenRect skip) {
  expectedPicture e{{}, skip};
  e.pixels.reserve(static_cast<std::size_t>(screenWidth) * screenHeight);
  for (int y = 0; y < screenHeight; y++)
    for (int x = 0; x < screenWidth; x++) e.pixels.push_back(frame.At(x, y));
  return e;
}

windowRun runWindow(const testkit::TempDir& root, const std::string& config, const std::string& steps,
                    const std::string& args, const std::vector<expectedPicture>& shots, bool terminate,
                    int dpi) {
  windowRun run;
  const std::string out = root.Path("out");
  std::filesystem::create_directories(out);
  driver d;
  std::string prefix;
  d.until = clock::now() + std::chrono::minutes(5);
  xServer server(d.until, dpi);
  d.display = server.display();
  d.waitingFor = "the X server";
  if (!d.display.empty()) d.x = XOpenDisplay(d.display.c_str());
  if (!d.x) ADD_FAILURE() << "Xvfb did not start";
  if (d.x) {
    XSetErrorHandler(noteXError);
    std::vector<std::string> changes = {"DISPLAY=" + d.display, "ASAN_OPTIONS=detect_leaks=0"};
    if (underWine()) {
      prefix = makePrefix(root, config.empty() ? environment("XDG_CONFIG_HOME") : config);
      // wine tells its programs the density of its own setting, not the X server's.
      if (dpi != 96)
        output("DISPLAY=" + d.display + " WINEPREFIX=" + windowtest::quoted(prefix) +
               " WINEDEBUG=-all wine reg add 'HKCU\\Control Panel\\Desktop' " +
               "/v LogPixels /t REG_DWORD /d " + std::to_string(dpi) + " /f >/dev/null 2>&1");
      changes.push_back("WINEPREFIX=" + prefix);
      changes.push_back("WINEDEBUG=-all");
    } else if (!config.empty()) {
      changes.push_back("XDG_CONFIG_HOME=" + config);
    }
    d.pid = startProgram(args, changes, {"SDL_VIDEODRIVER"}, out + "/stderr");
    // Looked for without xdotool's own pause between looks (half a second).
    d.waitingFor = "the window";
    const std::string pid = std::to_string(d.pid);
    while (!d.window && !d.late() && !d.ended()) {
      const std::string found = d.xdotool("search --onlyvisible --pid " + pid + " --name '^Kelplay - '");
      if (!found.empty()) {
        d.window = std::stoul(found);
      } else {
        std::this_thread::sleep_for(pollEvery);
      }
    }
  }
  if (d.window) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d.x, d.window, &a))
      run.geometry = std::to_string(a.width) + "x" + std::to_string(a.height) + "\n";
    run.title = d.xdotool("getwindowname " + std::to_string(d.window));
    d.xdotool("windowfocus --sync " + std::to_string(d.window));
    bool going = d.still("the first picture to hold still");
    std::istringstream words(steps);
    std::string step;
    for (int n = 1; going && words >> step; n++) {
      const std::string name = "step " + std::to_string(n) + " (" + step + ")";
      if (step == "shot") {
        const std::size_t i = run.shots.size();
        if (i < shots.size()) {
          going = d.waitUntil(name + ": the expected picture",
                              [&](const std::string& shot) { return shows(shot, shots[i]); });
        } else {
          going = d.still(name + ": a still picture");
        }
        if (going) run.shots.push_back(d.last);
        continue;
      }
      if (step.rfind("press:", 0) == 0) {
        // As a person presses a key: its picture is to change while it is held, not when it is let go.
        const std::string key = step.substr(6);
        const std::string before = d.last;
        d.xdotool("keydown " + key);
        const clock::time_point letGo = clock::now() + pressHeld;
        d.waitingFor = name + ": a change of the picture while the key is held";
        bool changed = false;
        while (!changed && clock::now() < letGo && !d.ended()) {
          changed = d.shoot() && d.last != before;
          if (!changed) std::this_thread::sleep_for(pressPollEvery);
        }
        d.xdotool("keyup " + key);
        if (!changed) ADD_FAILURE() << name << ": the picture did not change while the key was held";
        going = d.still(name + ": the picture to hold still");
        continue;
      }
      const std::string before = d.last;
      d.xdotool("keydown " + step);
      going =
          d.waitUntil(name + ": a change of the picture", [&](const std::string& s) { return s != before; });
      d.xdotool("keyup " + step);
      if (going) going = d.still(name + ": the picture to hold still");
    }
    if (!d.late() && terminate && !d.ended()) {
      if (underWine()) {
        d.askToClose();
      } else {
        kill(d.pid, SIGTERM);
      }
    }
  }
  // What the run was waiting for when its deadline passed, kept before the wait for the end.
  std::string waited = d.waitingFor;
  if (!d.late()) waited = "the program to end";
  while (!d.ended() && !d.late()) std::this_thread::sleep_for(pollEvery);
  if (!d.ended()) {
    run.failure = "gave up waiting for " + waited;
    if (!d.last.empty()) run.failure += "; its last screenshot is " + keep(d.last);
    kill(d.pid, SIGKILL);
    waitpid(d.pid, nullptr, 0);
    ADD_FAILURE() << run.failure;
  }
  if (d.x) XCloseDisplay(d.x);
  if (!prefix.empty()) endWineServer(prefix);
  run.first = d.first;
  if (d.exitStatus >= 0) run.status = std::to_string(d.exitStatus) + "\n";
  run.errors = text(out + "/stderr");
  if (!run.failure.empty()) run.errors = run.failure + "\n" + run.errors;
  return run;
}

void expectShows(const std::string& shot, const expectedPicture& want) {
  ASSERT_EQ(shot.size(), static_cast<std::size_t>(shotWidth) * shotHeight * 3);
  const screenRect& s = want.skip;
  for (int y = 0; y < shotHeight; y++)
    for (int x = 0; x < shotWidth; x++) {
      if (x / 2 >= s.x0 && x / 2 < s.x1 && y / 2 >= s.y0 && y / 2 < s.y1) continue;
      const base::Color c = want.pixels[static_cast<std::size_t>(y / 2) * screenWidth + x / 2];
      const std::size_t i = (static_cast<std::size_t>(y) * shotWidth + x) * 3;
      const base::Color got{static_cast<std::uint8_t>(shot[i]), static_cast<std::uint8_t>(shot[i + 1]),
                            static_cast<std::uint8_t>(shot[i + 2]), 255};
      if (got != c) {
        ADD_FAILURE() << "screen pixel (" << x << ", " << y << ")";
        return;
      }
    }
}

void expectShownAndEnded(const windowRun& run, const std::vector<expectedPicture>& shots,
                         const std::string& ending) {
  EXPECT_EQ(run.geometry, "1280x800\n") << run.errors;
  EXPECT_EQ(run.status, "0\n") << ending << ": " << run.errors;
  ASSERT_EQ(run.shots.size(), shots.size()) << run.errors;
  for (std::size_t i = 0; i < shots.size(); i++) {
    SCOPED_TRACE("shot " + std::to_string(i + 1));
    expectShows(run.shots[i], shots[i]);
  }
}

void expectTwiceTheFrame(const std::string& shot, frameSurface& frame, screenRect skip) {
  expectShows(shot, twiceTheFrame(frame, skip));
}

bool underWine() { return !environment("KELPLAY_UNDER_WINE").empty(); }

std::string programPath(const std::string& path) {
  if (!underWine()) return path;
  std::string p = "Z:" + path;
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

std::string programArgument(const std::string& path) { return quoted(programPath(path)); }

bool haveTools() {
  if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0) return false;
  if (!underWine()) return true;
  return std::system("command -v wine >/dev/null && command -v wineserver >/dev/null") == 0 &&
         std::filesystem::is_regular_file(environment("KELPLAY_WINE_PROGRAM")) &&
         std::filesystem::is_directory(std::filesystem::path(environment("KELPLAY_WINE_PREFIX")) / "drive_c");
}

}  // namespace kelplay::windowtest

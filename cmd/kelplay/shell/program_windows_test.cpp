// Runs on Windows (under wine in CI) against the built kelplay.exe: what its file carries, and how it
// meets a desktop. The Desktop cases open windows and consoles, so they need a display (scripts/
// windows-check runs them under Xvfb).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/icons.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/settings/utf16.h"
#include "cmd/kelplay/shell/entry.h"
#include "cmd/kelplay/shell/version.h"
#include "cmd/kelplay/version_stamp.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;
using namespace std::chrono_literals;
using clock = std::chrono::steady_clock;

std::wstring wide(const std::string& s) {
  const std::u16string w = utf8ToUTF16(s);
  return std::wstring(w.begin(), w.end());
}

// The program beside this test, as the build lays them out.
std::wstring programFile() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::filesystem::path p =
      std::filesystem::path(std::wstring(self, n)).parent_path() / KELPLAY_PROGRAM_FROM_TEST;
  return p.lexically_normal().make_preferred().wstring();
}

// One resource of the program file.
std::string resource(HMODULE file, WORD id, WORD type) {
  HRSRC found = FindResourceW(file, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  if (found == nullptr) return "";
  const auto* data = static_cast<const char*>(LockResource(LoadResource(file, found)));
  return data != nullptr ? std::string(data, SizeofResource(file, found)) : "";
}

class ProgramFile : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = LoadLibraryExW(programFile().c_str(), nullptr,
                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(file_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (file_ != nullptr) FreeLibrary(file_);
  }
  HMODULE file_ = nullptr;
};

// The settings Windows reads from the manifest, read the way it reads them.
TEST_F(ProgramFile, ItsManifestAsksForTheMonitorsScaleLongPathsAndNamesTheSystems) {
  const std::wstring path = programFile();
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
  struct setting {
    const wchar_t *space, *name, *want;
  };
  const setting settings[] = {
      {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
       L"PerMonitorV2, PerMonitor"},
      {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"true/pm"},
      {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"longPathAware", L"true"},
  };
  for (const auto& s : settings) {
    wchar_t value[64] = {};
    SIZE_T n = 0;
    EXPECT_TRUE(QueryActCtxSettingsW(0, context, s.space, s.name, value, 64, &n)) << GetLastError();
    EXPECT_EQ(std::wstring(value), s.want) << utf16ToUTF8(s.name);
  }

  // The supported systems: a count, then per system its identity, its kind (1 for an operating system)
  // and, since Windows 10 1903, the version it was tested up to; the elements' size tells which.
  alignas(8) unsigned char compatibility[512] = {};
  SIZE_T n = 0;
  constexpr ULONG compatibilityInformation = 6;
  ASSERT_TRUE(
      QueryActCtxW(0, context, nullptr, compatibilityInformation, compatibility, sizeof compatibility, &n))
      << GetLastError();
  DWORD count = 0;
  std::memcpy(&count, compatibility, sizeof count);
  ASSERT_GT(count, 0u);
  const size_t first = (n - 4) % count == 0 && (n - 4) / count == 20 ? 4 : 8;
  const size_t size = (n - first) / count;
  std::vector<std::string> ids;
  for (DWORD i = 0; i < count; ++i) {
    GUID id;
    DWORD kind = 0;
    std::memcpy(&id, compatibility + first + i * size, sizeof id);
    std::memcpy(&kind, compatibility + first + i * size + sizeof id, sizeof kind);
    EXPECT_EQ(kind, 1u);
    char text[40];
    std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", id.Data1, id.Data2,
                  id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
                  id.Data4[6], id.Data4[7]);
    ids.push_back(text);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{
                     "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                     "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "35138b9a-5d96-4fbd-8e2d-a2440225f93a"}))
      << n << " bytes";
  ReleaseActCtx(context);
}

// The build line, with the commit time in the commit's own zone.
std::string buildLineOfTheCommit() {
  BuildStamp stamp;
  if (kStampPresent) stamp = {kStampRevision, kStampTime, kStampModified};
  const std::string time = kStampTime;
  int offset = 0;
  if (time.size() > 6 && (time[time.size() - 6] == '+' || time[time.size() - 6] == '-'))
    offset = (time[time.size() - 6] == '-' ? -1 : 1) * (std::stoi(time.substr(time.size() - 5, 2)) * 3600 +
                                                        std::stoi(time.substr(time.size() - 2)) * 60);
  return versionLine(stamp, [offset](std::int64_t) { return offset; });
}

TEST_F(ProgramFile, ItsVersionIsTheBuildLine) {
  const std::wstring path = programFile();
  DWORD ignored = 0;
  std::vector<char> info(GetFileVersionInfoSizeW(path.c_str(), &ignored));
  ASSERT_FALSE(info.empty()) << GetLastError();
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT n = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &n) || value == nullptr)
      return std::string("(none)");
    return utf16ToUTF8(value);
  };
  EXPECT_EQ(text(L"ProductName"), "Kelplay");
  EXPECT_EQ("Kelplay " + text(L"ProductVersion"), buildLineOfTheCommit());
  EXPECT_EQ("Kelplay " + text(L"FileVersion"), buildLineOfTheCommit());
  EXPECT_EQ(text(L"OriginalFilename"), "kelplay.exe");
}

// The program file's icon is the window's four pictures, and the system finds the one of each size in it.
TEST_F(ProgramFile, ItsIconIsTheWindowsPictures) {
  const std::string group = resource(file_, 1, 14);
  ASSERT_EQ(group.size(), 6u + 4 * 14);
  const auto word = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(group[at]) |
                                 static_cast<unsigned char>(group[at + 1]) << 8);
  };
  EXPECT_EQ(word(2), 1u);
  EXPECT_EQ(word(4), 4u);
  const auto pictures = builtInIcons();
  const int sizes[] = {16, 32, 48, 256};
  for (int i = 0; i < 4; ++i) {
    const size_t entry = 6 + 14 * i;
    EXPECT_EQ(static_cast<unsigned char>(group[entry]), sizes[i] % 256) << i;
    const std::string picture = resource(file_, static_cast<WORD>(word(entry + 12)), 3);
    EXPECT_EQ(picture, std::string(pictures[i].data.begin(), pictures[i].data.end())) << pictures[i].name;
  }
  for (int size : sizes) {
    const int id = LookupIconIdFromDirectoryEx(reinterpret_cast<BYTE*>(const_cast<char*>(group.data())), TRUE,
                                               size, size, LR_DEFAULTCOLOR);
    std::string picture = resource(file_, static_cast<WORD>(id), 3);
    ASSERT_FALSE(picture.empty()) << size;
    HICON icon =
        CreateIconFromResourceEx(reinterpret_cast<BYTE*>(picture.data()), static_cast<DWORD>(picture.size()),
                                 TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BITMAP colour{};
    GetObjectW(parts.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmHeight, size);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
  }
}

// The program as the desktop starts it: in a new console, or in a console it shares (a command prompt's),
// its standard streams where the test puts them. The settings folder is the test's, and the window a
// real one.
struct childStreams {
  HANDLE out = nullptr, err = nullptr;  // none: the console's own
};

class child {
 public:
  child(const std::wstring& args, bool newConsole, const std::string& appData, childStreams to = {}) {
    std::wstring environment;
    for (const wchar_t* e = env_ = GetEnvironmentStringsW(); *e != 0; e += wcslen(e) + 1) {
      const std::wstring v = e;
      if (v.rfind(L"SDL_VIDEODRIVER=", 0) == 0 || v.rfind(L"APPDATA=", 0) == 0) continue;
      environment += v + L'\0';
    }
    environment += L"APPDATA=" + wide(appData) + L'\0';
    STARTUPINFOW start{};
    start.cb = sizeof start;
    if (to.out != nullptr || to.err != nullptr) {
      start.dwFlags = STARTF_USESTDHANDLES;
      start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
      start.hStdOutput = to.out;
      start.hStdError = to.err;
    }
    std::wstring line = L"\"" + programFile() + L"\" " + args;
    ok_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, to.out != nullptr || to.err != nullptr,
                         CREATE_UNICODE_ENVIRONMENT | (newConsole ? CREATE_NEW_CONSOLE : 0),
                         environment.data(), nullptr, &start, &process_) != 0;
  }
  ~child() {
    if (ok_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.hProcess, 99);
    if (ok_) {
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    FreeEnvironmentStringsW(env_);
  }
  child(const child&) = delete;
  child& operator=(const child&) = delete;

  bool started() const { return ok_; }
  bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
  DWORD id() const { return process_.dwProcessId; }
  // The exit status once it has ended; -1 when it has not within the hang guard.
  long status() const {
    if (WaitForSingleObject(process_.hProcess, 120000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }

 private:
  wchar_t* env_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool ok_ = false;
};

std::wstring className(HWND w) {
  wchar_t name[256] = {};
  GetClassNameW(w, name, 256);
  return name;
}

std::wstring windowText(HWND w) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The visible top-level windows for which keep holds.
std::vector<HWND> windows(const std::function<bool(HWND)>& keep) {
  struct search {
    const std::function<bool(HWND)>* keep;
    std::vector<HWND> found;
  } s{&keep, {}};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<search*>(p);
        if (IsWindowVisible(w) && (*s->keep)(w)) s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

DWORD ownerOf(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

// Polls for what the program shows; the clock is one guard against a hang, never a measure.
template <typename F>
bool waitFor(F done) {
  constexpr auto pollEvery = 50ms;
  const auto guard = clock::now() + 2min;
  while (!done()) {
    if (clock::now() > guard) return false;
    std::this_thread::sleep_for(pollEvery);
  }
  return true;
}

// The class of the console host's windows, from a console made for the test.
std::wstring consoleClass() {
  FreeConsole();
  if (!AllocConsole()) return L"";
  const std::wstring name = className(GetConsoleWindow());
  FreeConsole();
  return name;
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override { FreeConsole(); }
  testkit::TempDir root_;
};

TEST_F(Desktop, StartedFromTheDesktopTheGameHasNoConsoleBesideIt) {
  const std::wstring console = consoleClass();
  ASSERT_NE(console, L"") << "no console could be made: is there a display?";
  tw::write(root_.Path("Quest"), tw::kelmo());
  child game(L"\"" + wide(root_.Path("Quest")) + L"\"", true, root_.Path("appdata"));
  ASSERT_TRUE(game.started());
  HWND shown = nullptr;
  ASSERT_TRUE(waitFor([&] {
    const auto found = windows(
        [&](HWND w) { return ownerOf(w) == game.id() && windowText(w).rfind(L"Kelplay - ", 0) == 0; });
    if (!found.empty()) shown = found.front();
    return shown != nullptr || !game.running();
  }));
  ASSERT_NE(shown, nullptr) << "the game ended with " << game.status() << " before its window showed";
  EXPECT_EQ(windowText(shown), L"Kelplay - Quest - \u79fb\u690d\u7248");
  // Its console is gone, and so is the console window that the host showed.
  EXPECT_FALSE(AttachConsole(game.id()));
  FreeConsole();
  EXPECT_TRUE(waitFor([&] { return windows([&](HWND w) { return className(w) == console; }).empty(); }));
  PostMessageW(shown, WM_CLOSE, 0, 0);
  EXPECT_EQ(game.status(), 0);
}

std::string textOf(HANDLE file) {
  std::string text;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  return text;
}

// A file the child writes to, read back by the test.
struct sharedFile {
  explicit sharedFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    handle = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~sharedFile() { CloseHandle(handle); }
  sharedFile(const sharedFile&) = delete;
  sharedFile& operator=(const sharedFile&) = delete;
  HANDLE handle;
};

// What a start prints in a command prompt's console, with the line ends the C runtime writes to a file.
std::string printed(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Without a console to read it in, a failed start shows its text until the user has seen it, then ends
// with the status it has in a console; with its errors going to a file it writes them there, as before.
TEST_F(Desktop, AFailedStartFromTheDesktopIsShownUntilDismissed) {
  testkit::WriteFile(root_.path(), "Caf\xc3\xa9.zip", "PK\x03\x04 not a whole archive");
  struct failure {
    std::vector<std::string> args;
    int status;
  };
  const failure cases[] = {
      {{root_.Path("Caf\xc3\xa9.zip")}, 1},
      {{"-nosuch"}, 2},
  };
  for (const auto& c : cases) {
    std::wstring args;
    for (const auto& a : c.args) args += L"\"" + wide(a) + L"\" ";
    SCOPED_TRACE(c.args.front());
    std::ostringstream out, err;
    ASSERT_EQ(entryMain(c.args, out, err, defaultEntryPoints()), c.status);
    {
      // Into a file: no box stops the start, which ends by itself.
      sharedFile errors(root_.Path("errors.txt"));
      child start(args, true, root_.Path("appdata"), {nullptr, errors.handle});
      ASSERT_TRUE(start.started());
      EXPECT_EQ(start.status(), c.status);
      EXPECT_EQ(textOf(errors.handle), printed(err.str()));
    }
    child start(args, true, root_.Path("appdata"));
    ASSERT_TRUE(start.started());
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] {
      const auto found =
          windows([&](HWND w) { return ownerOf(w) == start.id() && className(w) == L"#32770"; });
      if (!found.empty()) box = found.front();
      return box != nullptr || !start.running();
    }));
    ASSERT_NE(box, nullptr) << "the start ended with " << start.status() << " and showed nothing";
    EXPECT_EQ(windowText(box), L"Kelplay");
    std::wstring message;
    EnumChildWindows(
        box,
        [](HWND w, LPARAM p) -> BOOL {
          auto* m = reinterpret_cast<std::wstring*>(p);
          if (className(w) == L"Static" && windowText(w).size() > m->size()) *m = windowText(w);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&message));
    std::string want = err.str();
    while (!want.empty() && want.back() == '\n') want.pop_back();
    EXPECT_EQ(utf16ToUTF8(message.c_str()), want);
    EXPECT_TRUE(start.running()) << "ended while its message was shown";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(start.status(), c.status);
  }
}

// Everything the screen buffer of a console holds, its rows joined (a long line runs on into the next).
std::u16string screen(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console, &info);
  std::u16string all;
  std::vector<wchar_t> row(static_cast<size_t>(info.dwSize.X));
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD n = 0;
    ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &n);
    all.append(row.begin(), row.begin() + n);
  }
  return all;
}

// In a console it shares with the test (as with a command prompt), a name beyond ASCII shows as itself
// on either stream, whatever the console's code page; into a file it is written as UTF-8, as before.
TEST_F(Desktop, ANameBeyondASCIIPrintsAsItselfInAConsole) {
  const std::string name = "Caf\xc3\xa9 \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0";
  tw::write(root_.Path(name), tw::classic());
  const std::vector<std::string> runs[] = {
      {"--hash", root_.Path(name)},
      {"--hash", root_.Path(name + " 2")},
  };
  ASSERT_TRUE(AllocConsole());
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  for (const auto& args : runs) {
    SCOPED_TRACE(args.back());
    std::ostringstream out, err;
    const int status = entryMain(args, out, err, defaultEntryPoints());
    const std::string text = out.str() + err.str();
    ASSERT_NE(text.find(name), std::string::npos) << text;
    std::wstring line;
    for (const auto& a : args) line += L"\"" + wide(a) + L"\" ";

    child shared(line, false, root_.Path("appdata"), {console, console});
    ASSERT_TRUE(shared.started());
    EXPECT_EQ(shared.status(), status);
    std::string shown = text;
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    const std::u16string all = screen(console);
    EXPECT_NE(all.find(utf8ToUTF16(shown)), std::u16string::npos)
        << "the console shows "
        << utf16ToUTF8(reinterpret_cast<const wchar_t*>(std::u16string(all + u'\0').c_str()));

    sharedFile file(root_.Path("printed.txt"));
    child redirected(line, false, root_.Path("appdata"), {file.handle, file.handle});
    ASSERT_TRUE(redirected.started());
    EXPECT_EQ(redirected.status(), status);
    EXPECT_EQ(textOf(file.handle), printed(text));
  }
  CloseHandle(console);
  FreeConsole();
}

}  // namespace
}  // namespace kelplay

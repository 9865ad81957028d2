// Runs on Windows (under wine in CI): the native path rules over real files.
#include <windows.h>

// Needs the declarations of windows.h before them.
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "cmd/kelplay/settings/system_folders.h"
#include "cmd/kelplay/settings/utf16.h"
#include "cmd/kelplay/sources/paths.h"
#include "cmd/kelplay/sources/work_names.h"
#include "internal/base/native_path.h"

namespace kelplay {
namespace {

namespace fs = std::filesystem;

// Gives each test real files under a folder named after the process ID, so test processes running
// at the same time do not share it. The names cover a dotted folder, an ordinary archive and an
// archive with nothing before its extension.
class WindowsPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kelplay-win-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(root_ / "works" / "Quest.Ex");
    std::ofstream(root_ / "works" / "Quest.lzh") << "x";
    std::ofstream(root_ / "works" / ".lzh") << "x";
  }
  void TearDown() override { fs::remove_all(root_); }
  // Backslashes throughout let the tests append to the result and compare whole strings.
  std::string at(const char* rel) const { return (root_ / rel).make_preferred().string(); }
  fs::path root_;
};

// A file loses its extension, but the folder Quest.Ex keeps its dotted ending. With only an
// extension, the name is empty and the home is the containing folder. D:Quest.lzh is relative to
// the drive's current folder, so no separator may be added after the colon.
TEST_F(WindowsPaths, WorkNamesAndHomes) {
  std::string works = at("works");
  EXPECT_EQ(workName(works + "\\Quest.lzh"), "Quest");
  EXPECT_EQ(workName(works + "/Quest.lzh"), "Quest");
  EXPECT_EQ(workName(works + "\\Quest.Ex"), "Quest.Ex");
  EXPECT_EQ(workName(works + "\\Quest.Ex\\"), "Quest.Ex");
  EXPECT_EQ(workName(works + "\\.lzh"), "");
  EXPECT_EQ(archiveHome(works + "\\Quest.lzh"), works + "\\Quest");
  EXPECT_EQ(archiveHome(works + "\\.lzh"), works);
  EXPECT_EQ(archiveHome("D:\\games\\Quest.lzh"), "D:\\games\\Quest");
  EXPECT_EQ(archiveHome("D:Quest.lzh"), "D:Quest");
  EXPECT_EQ(cleanPath("a//b/./c"), "a\\b\\c");
  EXPECT_EQ(cleanPath("C:/works/../Quest.lzh"), "C:\\Quest.lzh");
}

TEST(WindowsText, UTF16ToUTF8) {
  EXPECT_EQ(utf16ToUTF8(L"Quest \u30af\u30a8\u30b9\u30c8"), "Quest \u30af\u30a8\u30b9\u30c8");
  // A surrogate pair must become one code point, U+1F600, not two. A surrogate without its partner
  // becomes U+FFFD, and the letters around it survive.
  const wchar_t pair[] = {0xD83D, 0xDE00, 0};
  EXPECT_EQ(utf16ToUTF8(pair), "\U0001F600");
  const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
  EXPECT_EQ(utf16ToUTF8(lone), "a\uFFFDb");
}

TEST(WindowsFolders, TheRoamingFolderAndTheProgramExist) {
  auto config = systemConfigFolder();
  ASSERT_TRUE(config.has_value()) << config.error().Message();
  EXPECT_TRUE(fs::is_directory(base::PathFromUTF8(*config))) << *config;
  auto program = programPath();
  ASSERT_TRUE(program.has_value()) << program.error().Message();
  EXPECT_TRUE(fs::is_regular_file(base::PathFromUTF8(*program))) << *program;
}

// APPDATA names the folder where it is absolute; a relative or empty one leaves it to the known folder.
TEST(WindowsFolders, APPDATAWhereItIsAbsolute) {
  // Asks Windows directly, which gives the expected fallback without going through
  // systemConfigFolder.
  auto known = [] {
    PWSTR wide = nullptr;
    std::string path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &wide))) path = utf16ToUTF8(wide);
    // The buffer is the caller's to free even when the call fails, and null is accepted; the text
    // has been converted by then.
    CoTaskMemFree(wide);
    return path;
  }();
  ASSERT_FALSE(known.empty());
  // C:Roaming has a drive but no root, and \Roaming a root but no drive, so neither counts as
  // absolute. An absolute value comes back unchanged, forward slashes included.
  struct {
    const wchar_t* appData;
    std::string want;
  } cases[] = {
      {L"C:\\Users\\ゲーム\\Roaming", "C:\\Users\\ゲーム\\Roaming"},
      {L"D:/Roaming", "D:/Roaming"},
      {L"\\\\host\\share\\Roaming", "\\\\host\\share\\Roaming"},
      {L"Roaming", known},
      {L"C:Roaming", known},
      {L"\\Roaming", known},
      {L"", known},
  };
  // Copied at once, because changing the environment can invalidate the pointer _wgetenv returns.
  const std::wstring before = _wgetenv(L"APPDATA") != nullptr ? _wgetenv(L"APPDATA") : L"";
  for (const auto& c : cases) {
    // An empty value removes the variable on Windows, so the last case runs with APPDATA unset.
    _wputenv_s(L"APPDATA", c.appData);
    auto got = systemConfigFolder();
    ASSERT_TRUE(got.has_value()) << got.error().Message();
    EXPECT_EQ(*got, c.want) << utf16ToUTF8(c.appData);
  }
  _wputenv_s(L"APPDATA", before.c_str());
}

}  // namespace
}  // namespace kelplay

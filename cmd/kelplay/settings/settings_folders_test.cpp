/*
 * Tests how settings files from several folders combine and how the program's folder is found.
 * Each layering case writes up to three files into temporary folders, loads them in order, and
 * checks the merged values and then the error lines. The folder test compares a path through a
 * symbolic link with the resolved one.
 */
#include "cmd/kelplay/settings/settings_folders.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "internal/base/files.h"
#include "internal/base/native_path.h"
#include "internal/settings/settings.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

TEST(SettingsLayers, LaterFoldersWinAndBadFilesAreSkippedWhole) {
  struct layerCase {
    std::string user, work, program;
    int bgm;
    bool smoothScroll;
    std::vector<std::string> failed;  // the folders whose files failed, in order
  };
  // In the fourth case the unknown key voids the user's whole file, so the volume stays at the
  // default 100 instead of 40, while the program's file still applies. In the fifth the 60
  // survives a broken file before it and an out-of-range one after it.
  const layerCase cases[] = {
      {"", "", "", 100, false, {}},
      {"bgmVolume: 40\n", "bgmVolume: 60\n", "", 60, false, {}},
      {"bgmVolume: 40\n", "", "", 40, false, {}},
      {"bgmVolume: 40\nnoSuchKey: 1\n", "", "extensions:\n  smoothScroll: true\n", 100, true, {"user"}},
      {"bgmVolume: [\n", "bgmVolume: 60\n", "seVolume: 900\n", 60, false, {"user", "program"}},
  };
  for (const auto& c : cases) {
    testkit::TempDir user, work, program;
    const std::pair<const testkit::TempDir*, std::string> files[] = {
        {&user, c.user}, {&work, c.work}, {&program, c.program}};
    // An empty text writes no file at all, which exercises the missing-file path.
    for (const auto& [dir, text] : files)
      if (!text.empty()) testkit::WriteFile(dir->path(), "settings.yml", text);
    // The empty entry stands for a folder that could not be found and must be passed over without
    // an error.
    loadedSettings got = loadSettings({user.path(), "", work.path(), program.path()});
    EXPECT_EQ(got.settings.BGMVolume, c.bgm) << c.user;
    EXPECT_EQ(got.settings.Extensions.SmoothScroll, c.smoothScroll) << c.user;
    if (c.failed.empty()) {
      EXPECT_TRUE(got.error.ok()) << got.error.error().Message();
      if (c.bgm == 100) {
        EXPECT_EQ(got.settings, settings::Default());
      }
      continue;
    }
    ASSERT_FALSE(got.error.ok());
    std::istringstream lines(got.error.error().Message());
    for (const std::string& which : c.failed) {
      // The cases name only the user's and the program's folder as failing, so two choices are
      // enough.
      const std::string& dir = which == "user" ? user.path() : program.path();
      std::string line;
      ASSERT_TRUE(std::getline(lines, line)) << c.user;
      EXPECT_EQ(line.rfind(base::JoinPath(dir, "settings.yml") + ": ", 0), 0u) << line;
    }
    std::string rest;
    EXPECT_FALSE(std::getline(lines, rest)) << rest;
  }
}

TEST(SettingsFolder, TheProgramsFolderIsFoundThroughLinks) {
  testkit::TempDir root;
  testkit::WriteFile(root.path(), "real/kelplay", "x");
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(base::PathFromUTF8(root.Path("links")));
  // Creating a link may be refused by the system; the error code turns that into a skip.
  fs::create_symlink(base::PathFromUTF8(root.Path("real/kelplay")),
                     base::PathFromUTF8(root.Path("links/kelplay")), ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  // The temporary folder may itself lie behind a link, so the expected path is resolved too.
  const std::string real = base::PathToUTF8(fs::canonical(base::PathFromUTF8(root.Path("real"))));
  EXPECT_EQ(realFolderOf(root.Path("links/kelplay")), real);
  EXPECT_EQ(realFolderOf(root.Path("gone/kelplay")), root.Path("gone")) << "unresolved when it cannot be";
  EXPECT_NE(executableDir(), "");
}

}  // namespace
}  // namespace kelplay

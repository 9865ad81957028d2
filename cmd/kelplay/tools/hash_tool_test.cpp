#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "cmd/kelplay/tools/tools.h"
#include "internal/testkit/lzh_writer.h"
#include "internal/testkit/testkit.h"
#include "internal/testkit/zip_writer.h"

namespace kelplay {
namespace {

struct Process {
  int status;
  std::string out, err;
};

// Runs the real program with a home of its own, as a user would from a shell.
Process runKelplay(const testkit::TempDir& dir, const std::string& args) {
  testkit::TempHome home;
  std::string out = dir.Path("stdout.txt"), err = dir.Path("stderr.txt");
  std::string cmd = std::string("'") + KELPLAY_BINARY + "' " + args + " >'" + out + "' 2>'" + err + "'";
  int rc = std::system(cmd.c_str());
  auto text = [](const std::string& p) {
    base::Bytes b = testkit::ReadFile(p);
    return std::string(b.begin(), b.end());
  };
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, text(out), text(err)};
}

TEST(HashTool, PrintsTheSameHashForAFolderAndItsArchive) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "quest/CHR-A.DAT", "sheet A");
  testkit::WriteFile(dir.path(), "quest/RPG.EXE", "MZ");
  testkit::WriteFile(dir.path(), "quest.zip",
                     testkit::MakeZip({{"quest/RPG.EXE", base::ToBytes("MZ")},
                                       {"quest/chr-a.dat", base::ToBytes("sheet A")}}));
  testkit::WriteFile(
      dir.path(), "quest.lzh",
      testkit::PackLzh(
          {{"quest/RPG.EXE", base::ToBytes("MZ")}, {"quest/CHR-A.DAT", base::ToBytes("sheet A")}}, 1));
  for (const char* source : {"quest", "quest/", "quest.zip", "quest.lzh"}) {
    Process p = runKelplay(dir, "--hash '" + dir.Path(source) + "'");
    EXPECT_EQ(p.status, 0) << source << ": " << p.err;
    EXPECT_EQ(p.out, "eb509fe76a28c909  quest\n") << source;
    EXPECT_EQ(p.err, "");
  }
  // A folder named in Shift_JIS, as old archives unpack, is printed as the window title shows it.
  std::filesystem::rename(dir.Path("quest"), dir.Path("\x83\x51\x81\x5b\x83\x80"));
  Process p = runKelplay(dir, "--hash '" + dir.Path("\x83\x51\x81\x5b\x83\x80") + "'");
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "eb509fe76a28c909  ゲーム\n");
}

TEST(HashTool, FailuresGoToStandardErrorWithStatusOne) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "other/RPG.EXE", "MZ");
  Process p =
      runKelplay(dir, "--hash --dump-script '" + dir.Path("dump.txt") + "' '" + dir.Path("other") + "'");
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.err, dir.Path("other") + ": no CHR-A.DAT (only the first Kelmora works have a hash)\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("dump.txt")));

  // A source that cannot be opened reports the opening's own error, without the suffix.
  testkit::WriteFile(dir.path(), "notes.txt", "plain text");
  std::ostringstream out;
  base::Error e = printWorkHash(out, dir.Path("notes.txt")).error();
  EXPECT_EQ(e.Message(), "not an LZH or ZIP archive, or a self-extracting archive");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace kelplay

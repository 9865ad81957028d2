/*
 * Checks the name rules as tables of input and result, then the views against real temporary
 * folders and a tree in memory. The disk tests place files or links beside the viewed folder, so
 * that a read that escaped would find something and show it. Errors are compared by identity, and
 * in places by full text, because callers can tell an invalid name from a missing one. The tests
 * with FIFOs and symbolic links are built only off Windows.
 */
#include "internal/base/file_view.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "internal/base/files.h"
#include "internal/base/quote.h"
#include "internal/testkit/testkit.h"

namespace base {
namespace {

// Several cases sit on either side of a rule: "c:" and "a:b" have a colon after a single leading
// letter and are refused, while "ab:c" has it one place later and passes. "..." is an ordinary
// element. The name with a NUL is given its length, since a plain literal would end at the NUL.
TEST(ViewName, Validity) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {".", true},       {"a", true},      {"a/b/c.txt", true}, {"\u30c7\u30fc\u30bf/x", true},
      {"", false},       {"/a", false},    {"a/", false},       {"a//b", false},
      {"./a", false},    {"a/./b", false}, {"..", false},       {"a/../b", false},
      {"a\\b", false},   {"C:/x", false},  {"c:", false},       {std::string("a\0b", 3), false},
      {"a/\xff", false}, {"...", true},    {"a:b", false},      {"ab:c", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidViewName(c.name), c.valid) << Quote(c.name);
}

// Shows which faults are mended and which refuse the name. "x:y/z" loses "x:" like any drive
// letter, "c:" and "/" have nothing left after cleaning, and a ".." is refused whether it was
// written with slashes or backslashes.
TEST(ViewName, ArchiveMemberNamesAreCleaned) {
  struct Case {
    std::string in;
    std::optional<std::string> want;
  } cases[] = {
      {"a//./b/", "a/b"},
      {"C:\\x\\y", "x/y"},
      {"./a", "a"},
      {"a/../b", std::nullopt},
      {"..", std::nullopt},
      {"/", std::nullopt},
      {"c:", std::nullopt},
      {"\xff", std::nullopt},
      {"\\GAME\\RPG.EXE", "GAME/RPG.EXE"},
      {"a\\..\\b", std::nullopt},
      {"x:y/z", "y/z"},
      {"1:a", "1:a"},  // only a letter is a drive
      {"a/...", "a/..."},
      {std::string("a\0b", 3), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanMemberName(c.in), c.want) << Quote(c.in);
}

TEST(DirView, RefusesInvalidNamesBeforeTouchingTheDisk) {
  testkit::TempDir dir;
  // Exists beside the viewed folder, so a read that got out would succeed rather than fail as
  // missing.
  testkit::WriteFile(dir.path(), "secret.txt", "x");
  testkit::WriteFile(dir.path(), "work/RPG.EXE", "MZ");
  ViewPtr view = NewDirView(dir.Path("work"));
  for (std::string name : {"../secret.txt", "/etc/passwd", "a\\..\\..\\secret.txt", "C:/x", "x/"}) {
    auto r = view->ReadFile(name);
    ASSERT_FALSE(r.has_value()) << name;
    // ErrInvalid, not ErrNotExist, shows that the name check answered and not the disk.
    EXPECT_TRUE(Is(r.error(), ErrInvalid)) << r.error().Message();
    EXPECT_TRUE(Is(view->Stat(name).error(), ErrInvalid));
    EXPECT_TRUE(Is(view->ReadDir(name).error(), ErrInvalid));
  }
  EXPECT_EQ(view->ReadFile("../secret.txt").error().Message(), "open ../secret.txt: invalid argument");
}

TEST(DirView, ReadsStatsAndLists) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "B.DAT", "bb");
  testkit::WriteFile(dir.path(), "a/c.dat", "ccc");
  ViewPtr view = NewDirView(dir.path());
  auto bytes = view->ReadFile("a/c.dat");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(AsChars(*bytes), "ccc");
  auto info = view->Stat("B.DAT");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->name, "B.DAT");
  EXPECT_EQ(info->size, 2);
  EXPECT_TRUE(info->IsRegular());
  EXPECT_TRUE(view->Stat(".")->IsDir());
  auto list = view->ReadDir(".");
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  // Byte order puts capitals first: "B" is 0x42 and "a" is 0x61.
  EXPECT_EQ((*list)[0].name, "B.DAT");
  EXPECT_EQ((*list)[1].name, "a");
  EXPECT_TRUE((*list)[1].IsDir());

  // The parent folder is missing as well, and the error still carries the whole name as asked.
  auto missing = view->ReadFile("nope/x.dat");
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(Is(missing.error(), ErrNotExist));
  EXPECT_EQ(missing.error().Message(), "open nope/x.dat: file does not exist");
  EXPECT_FALSE(view->ReadFile("a").has_value());
}

#ifndef _WIN32
TEST(DirView, ReadsRegularFilesOnlyAndNeverWaits) {
  testkit::TempDir dir;
  // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo(dir.Path("CHR-A.DAT").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", dir.Path("ZERO.DAT").c_str()), 0);
  ViewPtr view = NewDirView(dir.path());
  struct {
    const char* name;
    const Error& is;
    const char* text;
  } cases[] = {
      {"CHR-A.DAT", ErrNotRegular, "not a regular file"},
      // The device lies outside the folder: the link is not even followed.
      {"ZERO.DAT", ErrNotExist, "link leads outside the folder"},
  };
  for (const auto& c : cases) {
    auto got = view->ReadFile(c.name);
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_TRUE(Is(got.error(), c.is)) << c.name;
    EXPECT_EQ(got.error().Message(), std::string("open ") + c.name + ": " + c.text);
  }
  // Read directly, without the view, to show that the refusal comes from ReadWholeFile itself.
  EXPECT_TRUE(Is(ReadWholeFile(dir.Path("CHR-A.DAT")).error(), ErrNotRegular));
}
#endif

#ifndef _WIN32
// Files of the viewed folder hold "ours" and those beside it "theirs". Links to a file and to a
// folder are tried in both directions, inside and outside.
TEST(DirView, FollowsLinksOnlyWithinItsFolder) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "outside.dat", "theirs");
  testkit::WriteFile(dir.path(), "elsewhere/x.dat", "theirs");
  testkit::WriteFile(dir.path(), "Work/A.DAT", "ours");
  testkit::WriteFile(dir.path(), "Work/real/x.dat", "ours");
  ASSERT_EQ(::symlink("A.DAT", dir.Path("Work/IN.DAT").c_str()), 0);
  ASSERT_EQ(::symlink("real", dir.Path("Work/INDIR").c_str()), 0);
  ASSERT_EQ(::symlink("../outside.dat", dir.Path("Work/CHR-A.DAT").c_str()), 0);
  ASSERT_EQ(::symlink(dir.Path("elsewhere").c_str(), dir.Path("Work/OUTDIR").c_str()), 0);
  // "Work2" begins with "Work", so a comparison of paths as plain text would take it for inside.
  // The link may be made before its target exists.
  ASSERT_EQ(::symlink("../Work2", dir.Path("Work/SIBLING").c_str()), 0);
  testkit::WriteFile(dir.path(), "Work2/x.dat", "theirs");
  // The folder itself may be reached through a link.
  ASSERT_EQ(::symlink("Work", dir.Path("Linked").c_str()), 0);

  for (const char* root : {"Work", "Linked"}) {
    SCOPED_TRACE(root);
    ViewPtr view = NewDirView(dir.Path(root));
    EXPECT_EQ(AsChars(*view->ReadFile("IN.DAT")), "ours");
    EXPECT_EQ(AsChars(*view->ReadFile("INDIR/x.dat")), "ours");
    EXPECT_TRUE(view->Stat("INDIR")->IsDir());
    EXPECT_TRUE(view->ReadDir("INDIR").has_value());
    // ReadDir reports its refusal under "open", as ReadFile does; only Stat uses "stat".
    struct {
      std::string op, name;
      Error err;
    } refused[] = {
        {"open", "CHR-A.DAT", view->ReadFile("CHR-A.DAT").error()},
        {"open", "OUTDIR/x.dat", view->ReadFile("OUTDIR/x.dat").error()},
        {"open", "SIBLING/x.dat", view->ReadFile("SIBLING/x.dat").error()},
        {"stat", "CHR-A.DAT", view->Stat("CHR-A.DAT").error()},
        {"stat", "OUTDIR", view->Stat("OUTDIR").error()},
        {"open", "OUTDIR", view->ReadDir("OUTDIR").error()},
    };
    for (const auto& r : refused) {
      EXPECT_TRUE(Is(r.err, ErrNotExist)) << r.name;
      EXPECT_EQ(r.err.Message(), r.op + " " + r.name + ": link leads outside the folder");
    }
    auto list = view->ReadDir(".");
    ASSERT_TRUE(list.has_value());
    for (const auto& e : *list) {
      // These three are listed with the link's own status, which is neither file nor folder and so
      // becomes Other. IN.DAT and INDIR take the type of their targets.
      const bool away = e.name == "CHR-A.DAT" || e.name == "OUTDIR" || e.name == "SIBLING";
      EXPECT_EQ(e.info.type == FileType::Other, away) << e.name << " lists as what it is";
    }
  }
}
#endif

TEST(DirView, MissingRootFailsOnFirstRead) {
  testkit::TempDir dir;
  // Making the view succeeds although the folder is absent; the error comes with the first read.
  ViewPtr view = NewDirView(dir.Path("absent"));
  EXPECT_TRUE(Is(view->ReadFile("RPG.EXE").error(), ErrNotExist));
  EXPECT_TRUE(Is(view->ReadDir(".").error(), ErrNotExist));
}

TEST(MemoryView, ImpliesFoldersAndSubViewRestricts) {
  auto mem = std::make_shared<MemoryView>();
  mem->Add("GAME/DATA/MAP.DAT", "m");
  mem->Add("GAME/RPG.EXE", "MZ");
  auto top = mem->ReadDir(".");
  ASSERT_TRUE(top.has_value());
  // Both files lie under GAME, which was never added itself and is listed once.
  ASSERT_EQ(top->size(), 1u);
  EXPECT_EQ((*top)[0].name, "GAME");
  EXPECT_TRUE(mem->Stat("GAME/DATA")->IsDir());
  EXPECT_TRUE(Is(mem->ReadFile("GAME/NONE").error(), ErrNotExist));

  auto sub = SubView(mem, "GAME");
  ASSERT_TRUE(sub.has_value());
  EXPECT_EQ(AsChars(*(*sub)->ReadFile("RPG.EXE")), "MZ");
  EXPECT_EQ((*sub)->Stat(".")->name, ".");
  // The path would lead back to a file that exists, but the name is refused before it is joined to
  // "GAME".
  EXPECT_TRUE(Is((*sub)->ReadFile("../GAME/RPG.EXE").error(), ErrInvalid));
  // Both fail when the view is made, one because the name is a file and the other because nothing
  // has it.
  EXPECT_FALSE(SubView(mem, "GAME/RPG.EXE").has_value());
  EXPECT_FALSE(SubView(mem, "NONE").has_value());
}

}  // namespace
}  // namespace base

#include "cmd/kelplay/sources/work_sources.h"

#include <gtest/gtest.h>

#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

std::shared_ptr<base::MemoryView> memory(std::initializer_list<const char*> names) {
  auto mem = std::make_shared<base::MemoryView>();
  for (const char* n : names) mem->Add(n, std::string("content of ") + n);
  return mem;
}

std::string read(const base::FileView& view, std::string_view name) {
  auto r = view.ReadFile(name);
  return r ? std::string(base::AsChars(*r)) : "error: " + r.error().Message();
}

TEST(DosFiles, FindsNamesRegardlessOfCase) {
  dosFiles dos(memory({"dat_rpg/Player.dat", "Map.dat", "MAP.DAT", "data/x", "DATA/y"}));
  EXPECT_EQ(read(dos, "DAT_RPG/PLAYER.DAT"), "content of dat_rpg/Player.dat");
  EXPECT_EQ(read(dos, "Map.dat"), "content of Map.dat");
  EXPECT_EQ(read(dos, "MAP.DAT"), "content of MAP.DAT");
  // Two case-insensitive matches: the exact attempt's error.
  EXPECT_EQ(read(dos, "map.dat"), "error: open map.dat: file does not exist");
  // The exact entry wins although a case-insensitive one was listed first.
  EXPECT_EQ(read(dos, "DATA/y"), "content of DATA/y");
  EXPECT_EQ(read(dos, "DATA/x"), "error: open DATA/x: file does not exist");
  EXPECT_EQ(read(dos, "nothing/here"), "error: open nothing/here: file does not exist");
  EXPECT_TRUE(dos.Stat("Dat_Rpg")->IsDir());
  auto list = dos.ReadDir("DAT_RPG");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->at(0).name, "Player.dat");
}

// Fails chosen operations with chosen errors, counting reads.
class ScriptedView : public base::FileView {
 public:
  std::shared_ptr<base::MemoryView> inner = memory({"A/b.txt"});
  base::Error readError, listError;
  mutable int listings = 0;
  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    if (!readError.ok()) return readError;
    return inner->ReadFile(name);
  }
  base::Result<base::FileInfo> Stat(std::string_view name) const override { return inner->Stat(name); }
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    ++listings;
    if (!listErr.ok()) return listErr;
    return inner->ReadDir(name);
  }
  base::Error listErr;
};

TEST(DosFiles, PassesOtherErrorsThrough) {
  auto view = std::make_shared<ScriptedView>();
  dosFiles dos(view);
  // An exact hit costs no listing.
  EXPECT_EQ(read(dos, "A/b.txt"), "content of A/b.txt");
  EXPECT_EQ(view->listings, 0);
  // Invalid names come back unchanged, without a listing.
  auto bad = dos.ReadFile("../A/b.txt");
  EXPECT_TRUE(base::Is(bad.error(), base::ErrInvalid));
  EXPECT_EQ(view->listings, 0);
  // A listing failure is returned unchanged.
  view->listErr = base::Error::New("listing broke");
  EXPECT_EQ(read(dos, "a/B.TXT"), "error: listing broke");
  // Errors other than not-found are not retried.
  view->listErr = base::Error();
  view->readError = base::Error::New("device error");
  view->listings = 0;
  EXPECT_EQ(read(dos, "a/B.TXT"), "error: device error");
  EXPECT_EQ(view->listings, 0);
}

TEST(WorkSources, NamesAndHomesOverRealFiles) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "Quest.lzh", "x");
  testkit::WriteFile(dir.path(), ".lzh", "x");
  testkit::WriteFile(dir.path(), "Quest.Ex.lzh", "x");
  testkit::MakeDir(dir.path(), "Quest.Ex");
  struct Case {
    std::string source, name, home;
  } cases[] = {
      {dir.Path("Quest.lzh"), "Quest", dir.Path("Quest")},
      {dir.Path("Quest.Ex.lzh"), "Quest.Ex", dir.Path("Quest.Ex")},
      {dir.Path("Quest.Ex"), "Quest.Ex", ""},
      {dir.Path(".lzh"), "", dir.path()},
      {dir.Path("missing.lzh"), "missing.lzh", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(workName(c.source), c.name) << c.source;
    if (!c.home.empty()) {
      EXPECT_EQ(archiveHome(c.source), c.home) << c.source;
    }
  }
}

TEST(WorkSources, FoldersOpenAsCaseInsensitiveViews) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "work/dat_rpg/Player.dat", "party");
  auto files = openGameFiles(dir.Path("work"));
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(files->home, dir.Path("work"));
  EXPECT_EQ(read(*files->files, "DAT_RPG/PLAYER.DAT"), "party");

  // A path that does not exist still gives a view; its first read fails.
  auto missing = openGameFiles(dir.Path("absent"));
  ASSERT_TRUE(missing.has_value());
  EXPECT_TRUE(base::Is(missing->files->ReadFile("RPG.EXE").error(), base::ErrNotExist));
}

}  // namespace
}  // namespace kelplay

/*
 * Runs the save store against real folders on disk and checks which file a name reaches, what the
 * bytes are afterwards and which error comes back. Writes, reads and time lookups go through the
 * same name matching, so the tests ask in one letter case and look at the disk in another. The
 * remaining tests cover a missing folder, an oversized file, no folder at all, a path that can't
 * be listed and the zone of a save's time.
 */
#include "cmd/kelplay/classic/classic_saves.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "internal/base/files.h"
#include "internal/testkit/no_locks.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

std::string text(const base::Bytes& b) { return std::string(b.begin(), b.end()); }

// Neither file of the second case equals the asked name, and 'S' sorts before 's' in byte order,
// so SaveData.1 is taken. The cases with two spellings need a file system that keeps both as
// separate files.
TEST(ClassicSaves, WritesUnderTheExistingNameOrTheAskedOneAndReadsItBack) {
  struct Case {
    const char* what;
    std::vector<const char*> existing;
    const char* name;
    const char* written;  // the file that holds the new bytes
  } cases[] = {
      {"existing lower-case save keeps its name", {"savedata.1"}, "SAVEDATA.1", "savedata.1"},
      {"first match in name order", {"SaveData.1", "savedata.1"}, "SAVEDATA.1", "SaveData.1"},
      {"the exact name before other cases", {"SAVEDATA.1", "savedata.1"}, "savedata.1", "savedata.1"},
      {"no match: the asked name", {"SAVEDATA.2"}, "SAVEDATA.1", "SAVEDATA.1"},
      {"empty folder", {}, "SAVEDATA.3", "SAVEDATA.3"},
  };
  for (const auto& c : cases) {
    testkit::TempDir dir;
    for (const char* e : c.existing) testkit::WriteFile(dir.path(), e, "old");
    classicSaves store(dir.path());
    ASSERT_TRUE(store.WriteSave(c.name, base::AsBytes("new")).ok()) << c.what;
    EXPECT_EQ(text(testkit::ReadFile(dir.Path(c.written))), "new") << c.what;
    auto back = store.ReadSave(c.name);
    ASSERT_TRUE(back.has_value()) << c.what << ": " << back.error().Message();
    EXPECT_EQ(text(*back), "new") << c.what;
    EXPECT_TRUE(store.SaveTime(c.name).has_value()) << c.what;
    // The spellings that were not chosen must keep their bytes, which shows that a write replaces
    // one file only.
    for (const char* e : c.existing) {
      if (std::string(e) != c.written) {
        EXPECT_EQ(text(testkit::ReadFile(dir.Path(e))), "old") << c.what;
      }
    }
  }
}

TEST(ClassicSaves, WritesWhereTheFileSystemHasNoLocks) {
  for (const testkit::LockAnswer& answer : testkit::NoLockAnswers()) {
    SCOPED_TRACE(answer.name);
    testkit::TempDir dir;
    testkit::WriteFile(dir.path(), "savedata.1", "old");
    // Installed after the old save is seeded, so only the store's own file work meets the refused
    // locks.
    testkit::NoLocksOps ops(answer.code);
    base::ScopedFileOps scoped(&ops);
    classicSaves store(dir.path());
    base::Status st = store.WriteSave("SAVEDATA.1", base::AsBytes("new"));
    ASSERT_TRUE(st.ok()) << st.error().Message();
    EXPECT_EQ(text(testkit::ReadFile(dir.Path("savedata.1"))), "new");
    // Without this count the test would also pass if the write never tried to lock.
    EXPECT_GE(ops.locks, 1);
  }
}

TEST(ClassicSaves, MissingFolderListsAsEmptyAndIsMade) {
  testkit::TempDir dir;
  // Neither folder level exists yet. The failed listing counts as no match, so the read's own
  // missing-file error comes back, and the write makes both levels.
  classicSaves store(dir.Path("saves/Quest"));
  EXPECT_TRUE(base::Is(store.ReadSave("SAVEDATA.1").error(), base::ErrNotExist));
  ASSERT_TRUE(store.WriteSave("SAVEDATA.1", base::AsBytes("270")).ok());
  // The same store finds the file it has just made because each lookup lists the folder again.
  EXPECT_EQ(text(*store.ReadSave("savedata.1")), "270");
  EXPECT_TRUE(store.SaveTime("SaveData.1").has_value());
  EXPECT_TRUE(base::Is(store.SaveTime("SAVEDATA.2").error(), base::ErrNotExist));
}

TEST(ClassicSaves, ASlotFileLargerThanASaveIsRefusedUnread) {
  testkit::TempDir dir;
  // Sparse: a gigabyte that takes no room, and would take a while to read.
  testkit::WriteFile(dir.path(), "SaveData.1", "");
  // 1 << 30 is 1073741824, the length in the message below. The message names the file as spelled
  // on disk, not as asked for.
  std::filesystem::resize_file(dir.Path("SaveData.1"), std::uintmax_t{1} << 30);
  classicSaves store(dir.path());
  auto read = store.ReadSave("SAVEDATA.1");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().Message(), "SaveData.1: invalid save length 1073741824, want 270");
}

TEST(ClassicSaves, WithoutAFolderNothingIsWritten) {
  classicSaves store("");
  base::Status st = store.WriteSave("SAVEDATA.1", base::AsBytes("x"));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), "no folder for saves");
}

// A regular file stands where the folder should be. Treating this failure like a missing folder
// would let the write go on, so the file's own byte is checked too.
TEST(ClassicSaves, AListingFailureOtherThanMissingIsReturned) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "notafolder", "x");
  classicSaves store(dir.Path("notafolder"));
  base::Status st = store.WriteSave("SAVEDATA.1", base::AsBytes("x"));
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(text(testkit::ReadFile(dir.Path("notafolder"))), "x");
}

TEST(ClassicSaves, TheSaveTimeCarriesTheLocalOffsetOfThatMoment) {
  testkit::TempDir dir;
  classicSaves store(dir.path());
  ASSERT_TRUE(store.WriteSave("SAVEDATA.1", base::AsBytes("x")).ok());
  // POSIX rules count hours west of Greenwich as positive: JST-9 is nine hours east, +32400
  // seconds, and EST5 is five hours west, -18000. The offset has to be worked out on each call,
  // since the zone changes while store and file stay the same.
  testkit::ScopedEnv tz("TZ", std::nullopt);
  // POSIX zone rules without daylight saving need no zone database.
  for (auto [zone, offset] : {std::pair{"JST-9", 9 * 3600}, std::pair{"EST5", -5 * 3600}}) {
    tz.Set(zone);
    auto t = store.SaveTime("savedata.1");
    ASSERT_TRUE(t.has_value()) << zone;
    EXPECT_EQ(t->Offset, offset) << zone;
  }
}

}  // namespace
}  // namespace kelplay

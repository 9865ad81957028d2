#include "internal/base/files.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "internal/testkit/testkit.h"

namespace base {
namespace {

namespace fs = std::filesystem;

// Fails one named step, recording which steps ran.
class FailingOps : public FileOps {
 public:
  explicit FailingOps(std::string failStep) : fail_(std::move(failStep)) {}
  std::vector<std::string> steps;
  std::string tempPath;

  Result<std::pair<int, std::string>> CreateTemp(const std::string& dir, const std::string& prefix) override {
    steps.push_back("create");
    if (fail_ == "create") return Error::New("create failed");
    auto r = FileOps::CreateTemp(dir, prefix);
    if (r) tempPath = r->second;
    return r;
  }
  Result<int> CreateExclusive(const std::string& path, unsigned mode) override {
    steps.push_back("create");
    if (fail_ == "create") return Error::New("create failed");
    return FileOps::CreateExclusive(path, mode);
  }
  Status Write(int fd, ByteView data) override {
    steps.push_back("write");
    if (fail_ == "write") return Error::New("write failed");
    return FileOps::Write(fd, data);
  }
  Status Sync(int fd) override {
    steps.push_back("sync");
    if (fail_ == "sync") return Error::New("sync failed");
    return FileOps::Sync(fd);
  }
  Status Close(int fd) override {
    steps.push_back("close");
    Status real = FileOps::Close(fd);
    if (fail_ == "close") return Error::New("close failed");
    return real;
  }
  Status Rename(const std::string& from, const std::string& to) override {
    steps.push_back("rename");
    if (fail_ == "rename") return Error::New("rename failed");
    return FileOps::Rename(from, to);
  }
  Status MkdirAll(const std::string& path) override {
    steps.push_back("mkdir");
    if (fail_ == "mkdir") return Error::New("mkdir failed");
    return FileOps::MkdirAll(path);
  }

 private:
  std::string fail_;
};

TEST(ReplaceFile, WritesThroughAHiddenTemporaryAndCreatesTheFolder) {
  testkit::TempDir dir;
  std::string folder = dir.Path("saves/deeper");
  FailingOps ops("");
  ScopedFileOps scoped(&ops);
  ASSERT_TRUE(ReplaceFile(folder, "SAVE1.DAT", AsBytes("new")).ok());
  EXPECT_EQ(AsChars(testkit::ReadFile(folder + "/SAVE1.DAT")), "new");
  EXPECT_EQ(ops.steps, (std::vector<std::string>{"mkdir", "create", "write", "sync", "close", "rename"}));
  EXPECT_EQ(fs::path(ops.tempPath).filename().string().rfind(".save-", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat((folder + "/SAVE1.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u & ~static_cast<unsigned>(::umask(022)));
}

TEST(ReplaceFile, EachFailingStepLeavesTheOldFileAndNoTemporary) {
  for (std::string step : {"mkdir", "create", "write", "sync", "close", "rename"}) {
    testkit::TempDir dir;
    testkit::WriteFile(dir.path(), "SAVE1.DAT", "old");
    FailingOps ops(step);
    ScopedFileOps scoped(&ops);
    Status st = ReplaceFile(dir.path(), "SAVE1.DAT", AsBytes("new"));
    ASSERT_FALSE(st.ok()) << step;
    EXPECT_EQ(st.error().Message(), step + " failed");
    EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("SAVE1.DAT"))), "old") << step;
    size_t files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u) << "temporary file left behind after failing " << step;
  }
}

TEST(ReplaceFile, RefusesNamesWithAFolderPart) {
  testkit::TempDir dir;
  for (std::string name : {"a/SAVE1.DAT", "", ".", "..", "../x"}) {
    Status st = ReplaceFile(dir.path(), name, AsBytes("x"));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().Message().rfind("invalid file name \"", 0), 0u) << st.error().Message();
  }
  EXPECT_FALSE(fs::exists(dir.Path("a")));
}

TEST(WriteNewFile, NeverOverwritesAndRemovesAFailedBeginning) {
  testkit::TempDir dir;
  std::string path = dir.Path("out.txt");
  ASSERT_TRUE(WriteNewFile(path, AsBytes("first"), 0644).ok());
  Status again = WriteNewFile(path, AsBytes("second"), 0644);
  ASSERT_FALSE(again.ok());
  EXPECT_TRUE(Is(again.error(), ErrExist));
  EXPECT_EQ(again.error().Message(), "open " + path + ": file exists");
  EXPECT_EQ(AsChars(testkit::ReadFile(path)), "first");

  FailingOps ops("write");
  ScopedFileOps scoped(&ops);
  EXPECT_FALSE(WriteNewFile(dir.Path("other.txt"), AsBytes("x"), 0666).ok());
  EXPECT_FALSE(fs::exists(dir.Path("other.txt")));
}

TEST(FileOps, FailuresNameTheFile) {
  FileOps ops;
#ifndef _WIN32
  // A full device: writes to /dev/full fail with the device's path in the message.
  auto full = ops.CreateTruncate("/dev/full", 0644);
  ASSERT_TRUE(full.has_value());
  Status st = ops.Write(*full, AsBytes("x"));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message().rfind("write /dev/full: ", 0), 0u) << st.error().Message();
  (void)ops.Close(*full);
#endif
}

TEST(ReadWholeFile, RefusesOversizedFiles) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "big", std::string(100, 'x'));
  EXPECT_TRUE(ReadWholeFile(dir.Path("big"), 100).has_value());
  EXPECT_FALSE(ReadWholeFile(dir.Path("big"), 99).has_value());
  EXPECT_TRUE(Is(ReadWholeFile(dir.Path("none")).error(), ErrNotExist));
}

}  // namespace
}  // namespace base

#include "internal/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "internal/base/native_path.h"
#include "internal/testkit/no_locks.h"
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

  Result<std::pair<int, std::string>> CreateTemp(const std::string& dir, const std::string& prefix,
                                                 unsigned mode) override {
    steps.push_back("create");
    if (fail_ == "create") return Error::New("create failed");
    auto r = FileOps::CreateTemp(dir, prefix, mode);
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
  Status SyncDir(const std::string& dir) override {
    steps.push_back("syncdir");
    if (fail_ == "syncdir") return Error::New("syncdir failed");
    return FileOps::SyncDir(dir);
  }
  Result<std::intptr_t> Lock(const std::string& path) override {
    steps.push_back("lock");
    if (fail_ == "lock") return Error::New("lock failed");
    return FileOps::Lock(path);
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
  EXPECT_EQ(ops.steps, (std::vector<std::string>{"mkdir", "create", "lock", "write", "sync", "close",
                                                 "rename", "syncdir"}));
  EXPECT_EQ(fs::path(ops.tempPath).filename().string().rfind(".save-", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat((folder + "/SAVE1.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u & ~static_cast<unsigned>(::umask(022)));
}

// Each failure names the file being written and its reason once, never the temporary.
TEST(ReplaceFile, EachFailingStepLeavesTheOldFileAndNoTemporary) {
  struct {
    std::string step;
    const char* op;    // as the message names the step
    const char* left;  // what the file holds afterwards
  } cases[] = {
      {"mkdir", "write", "old"},
      {"create", "open", "old"},
      {"lock", "open", "old"},
      {"write", "write", "old"},
      {"sync", "sync", "old"},
      {"close", "close", "old"},
      {"rename", "rename", "old"},
      // The rename has happened: the new bytes are in place, but the save is not known to be durable.
      {"syncdir", "write", "new"},
  };
  for (const auto& c : cases) {
    testkit::TempDir dir;
    testkit::WriteFile(dir.path(), "SAVE1.DAT", "old");
    FailingOps ops(c.step);
    ScopedFileOps scoped(&ops);
    Status st = ReplaceFile(dir.path(), "SAVE1.DAT", AsBytes("new"));
    ASSERT_FALSE(st.ok()) << c.step;
    EXPECT_EQ(st.error().Message(),
              std::string(c.op) + " " + dir.Path("SAVE1.DAT") + ": " + c.step + " failed");
    EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("SAVE1.DAT"))), c.left) << c.step;
    size_t files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u) << "temporary file left behind after failing " << c.step;
  }
}

#ifndef _WIN32
TEST(FileOps, MkdirAllLeavesTheUmaskAlone) {
  const mode_t old = ::umask(022);
  testkit::TempDir dir;
  std::atomic<bool> done{false};
  std::vector<std::string> badFiles;
  // A file created while folders are being made gets the umask in force: 0666 less 022.
  std::thread writer([&] {
    for (int i = 0; !done; ++i) {
      std::string path = dir.Path("f" + std::to_string(i % 64));
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (fd < 0) continue;
      struct stat st {};
      ::fstat(fd, &st);
      ::close(fd);
      if ((st.st_mode & 0777) != 0644) badFiles.push_back(path);
      ::unlink(path.c_str());
    }
  });
  std::vector<std::string> badDirs;
  for (int i = 0; i < 300; ++i) {
    std::string top = dir.Path("d" + std::to_string(i)), deep = top + "/a/b";
    ASSERT_TRUE(CurrentFileOps().MkdirAll(deep).ok());
    for (const std::string& d : {top, top + "/a", deep}) {
      struct stat st {};
      if (::stat(d.c_str(), &st) != 0 || (st.st_mode & 0777) != 0755) badDirs.push_back(d);
    }
  }
  done = true;
  writer.join();
  ::umask(old);
  EXPECT_EQ(badFiles, std::vector<std::string>{});
  EXPECT_EQ(badDirs, std::vector<std::string>{});

  testkit::WriteFile(dir.path(), "plain", "x");
  Status st = CurrentFileOps().MkdirAll(dir.Path("plain/sub"));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), "mkdir " + dir.Path("plain/sub") + ": not a directory");
}
#endif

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
  ASSERT_TRUE(WriteNewFile(dir.path(), "out.txt", AsBytes("first"), "out", 0644).ok());
  Status again = WriteNewFile(dir.path(), "out.txt", AsBytes("second"), "out", 0644);
  ASSERT_FALSE(again.ok());
  EXPECT_TRUE(Is(again.error(), ErrExist));
  EXPECT_EQ(again.error().Message(), "open " + path + ": file exists");
  EXPECT_EQ(AsChars(testkit::ReadFile(path)), "first");

  FailingOps ops("write");
  ScopedFileOps scoped(&ops);
  EXPECT_FALSE(WriteNewFile(dir.path(), "other.txt", AsBytes("x"), "out", 0666).ok());
  EXPECT_FALSE(fs::exists(dir.Path("other.txt")));
}

#ifndef _WIN32
// Makes the target appear while the temporary file is written, as a second program would.
class RacingOps : public FileOps {
 public:
  explicit RacingOps(std::string target) : target_(std::move(target)) {}
  Status Write(int fd, ByteView data) override {
    testkit::WriteFile(fs::path(target_).parent_path().string(), fs::path(target_).filename().string(),
                       "theirs");
    return FileOps::Write(fd, data);
  }

 private:
  std::string target_;
};

TEST(WriteNewFile, AFileThatAppearsMeanwhileIsKept) {
  testkit::TempDir dir;
  RacingOps ops(dir.Path("out.txt"));
  ScopedFileOps scoped(&ops);
  Status st = WriteNewFile(dir.path(), "out.txt", AsBytes("mine"), "out", 0644);
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(Is(st.error(), ErrExist)) << st.error().Message();
  EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("out.txt"))), "theirs");
  size_t files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u) << "the temporary file is gone";
}

// Whatever is found under the name that is not a regular file is refused, left as it was, and named.
TEST(ReplaceFile, RefusesANameThatIsNoRegularFile) {
  struct {
    const char* what;
    std::function<void(const testkit::TempDir&)> make;
  } cases[] = {
      {"fifo", [](const testkit::TempDir& d) { ASSERT_EQ(::mkfifo(d.Path("sub/name").c_str(), 0644), 0); }},
      {"folder", [](const testkit::TempDir& d) { fs::create_directory(d.Path("sub/name")); }},
      {"link out",
       [](const testkit::TempDir& d) { fs::create_symlink(d.Path("outside"), d.Path("sub/name")); }},
      {"dangling link",
       [](const testkit::TempDir& d) { fs::create_symlink(d.Path("missing"), d.Path("sub/name")); }},
  };
  for (const auto& c : cases) {
    for (bool replace : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (replace ? " replaced" : " new"));
      testkit::TempDir dir;
      testkit::WriteFile(dir.path(), "outside", "theirs");
      fs::create_directory(dir.Path("sub"));
      c.make(dir);
      const auto before = fs::symlink_status(dir.Path("sub/name")).type();
      Status st = replace ? ReplaceFile(dir.Path("sub"), "name", AsBytes("mine"), "t")
                          : WriteNewFile(dir.Path("sub"), "name", AsBytes("mine"), "t", 0644);
      ASSERT_FALSE(st.ok());
      EXPECT_TRUE(Is(st.error(), ErrNotRegular));
      EXPECT_EQ(st.error().Message(), "write " + dir.Path("sub/name") + ": not a regular file");
      EXPECT_EQ(fs::symlink_status(dir.Path("sub/name")).type(), before);
      EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("outside"))), "theirs");
      size_t files = 0;
      for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.Path("sub"))) ++files;
      EXPECT_EQ(files, 1u) << "no temporary file";
    }
  }
}
#endif

TEST(ReplaceFile, RemovesTheTemporariesOfKilledWritesOfItsTag) {
  testkit::TempDir dir;
  const std::vector<std::string> leftovers = {".save-1234567890", ".save-7"};
  const std::vector<std::string> others = {".recent-55", ".save-",      ".save-12a",
                                           "save-3",     ".save-9.bak", "SAVE2.DAT"};
  for (const auto& n : leftovers) testkit::WriteFile(dir.path(), n, "half");
  for (const auto& n : others) testkit::WriteFile(dir.path(), n, "keep");
  ASSERT_TRUE(ReplaceFile(dir.path(), "SAVE1.DAT", AsBytes("new")).ok());
  for (const auto& n : leftovers) EXPECT_FALSE(fs::exists(dir.Path(n))) << n;
  for (const auto& n : others) EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path(n))), "keep") << n;
  EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("SAVE1.DAT"))), "new");
}

#ifndef _WIN32
// The system's own failures, as a user meets them: the message names the file being written, not the
// temporary.
TEST(ReplaceFile, RealFailuresNameTheFileAndTheReason) {
  // Writes the temporary's bytes into a full device.
  struct fullDevice : FileOps {
    Result<std::pair<int, std::string>> CreateTemp(const std::string& dir, const std::string& prefix,
                                                   unsigned mode) override {
      auto made = FileOps::CreateTemp(dir, prefix, mode);
      if (!made) return made;
      const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      ::dup2(full, made->first);
      ::close(full);
      return made;
    }
  };
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "plain", "x");
  struct {
    const char* what;
    std::string folder, tag, want;
  } cases[] = {
      {"full disk", dir.path(), "save", "write " + dir.Path("SAVE1.DAT") + ": no space left on device"},
      {"name too long", dir.path(), std::string(300, 't'),
       "open " + dir.Path("SAVE1.DAT") + ": file name too long"},
      {"folder is a file", dir.Path("plain"), "save",
       "write " + dir.Path("plain/SAVE1.DAT") + ": mkdir " + dir.Path("plain") + ": not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fullDevice full;
    FileOps real;
    ScopedFileOps scoped(std::string(c.what) == "full disk" ? &full : &real);
    Status st = ReplaceFile(c.folder, "SAVE1.DAT", AsBytes("new"), c.tag);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().Message(), c.want);
    size_t files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file";
  }
}
#endif

// A file system whose clock lies skew away from the program's, as a file server's or a FUSE file system's
// may: every file written there takes its time from that clock.
class otherClock : public FileOps {
 public:
  std::optional<unsigned long> refusal;  // every lock refused so, as where the file system has none
  fs::file_time_type::duration skew{};

  fs::file_time_type now() const { return fs::file_time_type::clock::now() + skew; }
  Result<std::intptr_t> Lock(const std::string& path) override {
    return refusal ? LockRefusal(path, *refusal) : FileOps::Lock(path);
  }
  Result<std::pair<int, std::string>> CreateTemp(const std::string& dir, const std::string& prefix,
                                                 unsigned mode) override {
    auto made = FileOps::CreateTemp(dir, prefix, mode);
    if (made) {
      std::lock_guard<std::mutex> lock(mu_);
      paths_[made->first] = made->second;
      stamp(made->second);
    }
    return made;
  }
  Status Write(int fd, ByteView data) override {
    Status st = FileOps::Write(fd, data);
    std::lock_guard<std::mutex> lock(mu_);
    stamp(paths_[fd]);
    return st;
  }
  Status Close(int fd) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      paths_.erase(fd);
    }
    return FileOps::Close(fd);
  }

 private:
  // A temporary another writer removed meanwhile has no time to take.
  void stamp(const std::string& path) const {
    std::error_code ec;
    fs::last_write_time(PathFromUTF8(path), now(), ec);
  }
  std::mutex mu_;
  std::map<int, std::string> paths_;
};

// Holds the first writer in its flush until the test lets it go.
class heldFirstSync : public otherClock {
 public:
  std::atomic<int> created{0};
  Result<std::pair<int, std::string>> CreateTemp(const std::string& dir, const std::string& prefix,
                                                 unsigned mode) override {
    ++created;
    return otherClock::CreateTemp(dir, prefix, mode);
  }
  Status Sync(int fd) override {
    std::unique_lock<std::mutex> lock(mu_);
    if (!held_) {
      held_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_; });
    }
    lock.unlock();
    return FileOps::Sync(fd);
  }
  void waitHeld() {
    std::unique_lock<std::mutex> lock(mu_);
    changed_.wait(lock, [&] { return held_; });
  }
  // A first writer that failed before its flush lets the test go on to see it.
  void ended() {
    std::lock_guard<std::mutex> lock(mu_);
    held_ = true;
    changed_.notify_all();
  }
  void release() {
    std::lock_guard<std::mutex> lock(mu_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  bool held_ = false, released_ = false;
};

// Two players saving into one folder, SAVE1.DAT and SAVE2.DAT: the second writes while the first is held
// in its flush. Checks that both wrote what they were given, each once.
void writeBesideAHeldWriter(const std::string& dir, heldFirstSync& ops) {
  ScopedFileOps scoped(&ops);
  Status first;
  std::thread writer([&] {
    first = ReplaceFile(dir, "SAVE1.DAT", AsBytes("first"));
    ops.ended();
  });
  ops.waitHeld();
  Status second = ReplaceFile(dir, "SAVE2.DAT", AsBytes("second"));
  ops.release();
  writer.join();
  ASSERT_TRUE(second.ok()) << second.error().Message();
  ASSERT_TRUE(first.ok()) << first.error().Message();
  EXPECT_EQ(ops.created, 2) << "the first writer's temporary was left to it";
  EXPECT_EQ(AsChars(testkit::ReadFile(JoinPath(dir, "SAVE1.DAT"))), "first");
  EXPECT_EQ(AsChars(testkit::ReadFile(JoinPath(dir, "SAVE2.DAT"))), "second");
}

// Two players saving into one folder: the second one's sweep of killed writes' leftovers passes by the
// temporary the first one is still writing.
TEST(ReplaceFile, AnotherWritersTemporaryIsKeptAndAKilledOnesIsSwept) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), ".save-42", "left by a killed write");
  heldFirstSync ops;
  writeBesideAHeldWriter(dir.path(), ops);
  EXPECT_FALSE(fs::exists(dir.Path(".save-42")));
  size_t files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);
}

constexpr auto kDay = std::chrono::hours(24);

// How far a file system's clock may lie from the program's.
struct clockSkew {
  const char* what;
  fs::file_time_type::duration skew;
};
const clockSkew skews[] = {
    {"true times", {}},
    {"eight days behind", -8 * kDay},
    {"a month ahead", 30 * kDay},
};

// Where the file system has no locks, a live writer's temporary cannot be told from a killed one's by its
// lock: the sweep removes only a leftover older than any write by the file system's clock, and every
// writer still writes.
TEST(ReplaceFile, WithoutLocksOnlyOldLeftoversAreSwept) {
  for (const clockSkew& clock : skews) {
    for (const testkit::LockAnswer& answer : testkit::NoLockAnswers()) {
      SCOPED_TRACE(std::string(clock.what) + ", " + answer.name);
      testkit::TempDir dir;
      heldFirstSync ops;
      ops.refusal = answer.code;
      ops.skew = clock.skew;
      testkit::WriteFile(dir.path(), ".save-42", "left by a write killed last month");
      fs::last_write_time(dir.Path(".save-42"), ops.now() - 30 * kDay);
      testkit::WriteFile(dir.path(), ".save-43", "a moment old: perhaps a live writer's");
      fs::last_write_time(dir.Path(".save-43"), ops.now());
      writeBesideAHeldWriter(dir.path(), ops);
      EXPECT_FALSE(fs::exists(dir.Path(".save-42")));
      EXPECT_TRUE(fs::exists(dir.Path(".save-43")));
    }
  }
}

// Lets the writers on from their flushes one at a time, the one that has waited longest first, and only
// while all the others wait at theirs: each rename and sweep happens beside every other writer's live
// temporary, also when a writer makes its temporary again.
class turnsAtFlush : public otherClock {
 public:
  explicit turnsAtFlush(int writers) : active_(writers) {}
  Status Sync(int fd) override {
    const auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mu_);
    if (running_ == me) running_ = {};
    waiting_.push_back(me);
    changed_.notify_all();
    changed_.wait(lock, [&] {
      return running_ == std::thread::id() && static_cast<int>(waiting_.size()) == active_ &&
             waiting_.front() == me;
    });
    waiting_.pop_front();
    running_ = me;
    lock.unlock();
    return otherClock::Sync(fd);
  }
  void finished() {
    std::lock_guard<std::mutex> lock(mu_);
    if (running_ == std::this_thread::get_id()) running_ = {};
    --active_;
    changed_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  std::deque<std::thread::id> waiting_;
  std::thread::id running_;
  int active_;
};

// Four players saving into one folder at once on a file system without locks, whatever its clock says:
// no save is refused, and each slot holds what its player saved last.
TEST(ReplaceFile, WithoutLocksFourWritersAtOnceAllSave) {
  const auto answers = testkit::NoLockAnswers();
  for (const clockSkew& clock : skews) {
    SCOPED_TRACE(clock.what);
    testkit::TempDir dir;
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      turnsAtFlush ops(4);
      ops.refusal = answers[static_cast<size_t>(round) % answers.size()].code;
      ops.skew = clock.skew;
      ScopedFileOps scoped(&ops);
      Status saved[4];
      std::vector<std::thread> players;
      for (int i = 0; i < 4; ++i) {
        players.emplace_back([&, i] {
          saved[i] =
              ReplaceFile(dir.path(), fmt::format("SAVE{}.DAT", i + 1), AsBytes(fmt::format("{}", round)));
          ops.finished();
        });
      }
      for (std::thread& t : players) t.join();
      for (int i = 0; i < 4; ++i) {
        const std::string name = fmt::format("SAVE{}.DAT", i + 1);
        EXPECT_TRUE(saved[i].ok()) << saved[i].error().Message();
        auto kept = ReadWholeFile(dir.Path(name));
        EXPECT_EQ(kept ? AsChars(*kept) : kept.error().Message(), fmt::format("{}", round)) << name;
      }
      size_t files = 0;
      for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++files;
      EXPECT_EQ(files, 4u) << "no temporary left";
    }
  }
}

TEST(ReplaceFile, WritesWhereTheFileSystemHasNoLocks) {
  for (const testkit::LockAnswer& answer : testkit::NoLockAnswers()) {
    SCOPED_TRACE(answer.name);
    testkit::TempDir dir;
    testkit::WriteFile(dir.path(), "SAVE1.DAT", "old");
    testkit::NoLocksOps ops(answer.code);
    ScopedFileOps scoped(&ops);
    Status replaced = ReplaceFile(dir.path(), "SAVE1.DAT", AsBytes("new"));
    EXPECT_TRUE(replaced.ok()) << replaced.error().Message();
    Status made = WriteNewFile(dir.path(), "settings.yml", AsBytes("made"), "settings", 0644);
    EXPECT_TRUE(made.ok()) << made.error().Message();
    EXPECT_GE(ops.locks, 2);
    EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("SAVE1.DAT"))), "new");
    EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("settings.yml"))), "made");
    size_t files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u) << "no temporary left";
  }
  // A lock that fails for another reason still fails the write.
  struct brokenLock : FileOps {
    Result<std::intptr_t> Lock(const std::string& path) override { return LockRefusal(path, EIO); }
  };
  testkit::TempDir dir;
  brokenLock ops;
  ScopedFileOps scoped(&ops);
  Status st = ReplaceFile(dir.path(), "SAVE1.DAT", AsBytes("new"));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), "open " + dir.Path("SAVE1.DAT") + ": " + std::strerror(EIO));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Another program (one that does not look at locks) removes the writer's temporaries.
class takenTemporaries : public FileOps {
 public:
  int beforeLock = 0, beforeRename = 0;  // how many temporaries are taken at each point
  int created = 0;

  Result<std::pair<int, std::string>> CreateTemp(const std::string& dir, const std::string& prefix,
                                                 unsigned mode) override {
    auto made = FileOps::CreateTemp(dir, prefix, mode);
    if (made) {
      temp_ = made->second;
      ++created;
    }
    return made;
  }
  Result<std::intptr_t> Lock(const std::string& path) override {
    if (path == temp_ && beforeLock > 0 && beforeLock--) fs::remove(path);
    return FileOps::Lock(path);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    if (beforeRename > 0 && beforeRename--) fs::remove(from);
    return FileOps::Rename(from, to);
  }

 private:
  std::string temp_;
};

TEST(ReplaceFile, AWriterWhoseTemporaryWasTakenWritesAgainOrSaysSo) {
  struct {
    const char* what;
    int beforeLock, beforeRename;
    int created;
    bool written;
  } cases[] = {
      {"before its lock", 1, 0, 2, true},
      {"before its rename", 0, 1, 2, true},
      {"every time", 0, 99, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    testkit::WriteFile(dir.path(), "SAVE1.DAT", "old");
    takenTemporaries ops;
    ops.beforeLock = c.beforeLock;
    ops.beforeRename = c.beforeRename;
    ScopedFileOps scoped(&ops);
    Status st = ReplaceFile(dir.path(), "SAVE1.DAT", AsBytes("new"));
    EXPECT_EQ(ops.created, c.created);
    if (c.written) {
      EXPECT_TRUE(st.ok()) << st.error().Message();
      EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("SAVE1.DAT"))), "new");
    } else {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error().Message(),
                "rename " + dir.Path("SAVE1.DAT") + ": its temporary file was removed by another program");
      EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("SAVE1.DAT"))), "old");
    }
  }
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

// Folders named outside any 8-bit code page, and a path longer than the old 260-character limit, through
// the wide-character calls on Windows.
TEST(ReplaceFile, JapaneseFolderNamesAndLongPaths) {
  testkit::TempDir dir;
  std::string deep = dir.Path("セーブ");
  while (deep.size() < 300) deep += "/データ０１２３４５６７８９";
  for (const std::string& folder : {dir.Path("ゲーム/セーブ"), deep}) {
    ASSERT_TRUE(ReplaceFile(folder, "SAVE1.DAT", AsBytes("old")).ok()) << folder;
    Status st = ReplaceFile(folder, "SAVE1.DAT", AsBytes("new"));
    ASSERT_TRUE(st.ok()) << st.error().Message();
    auto read = ReadWholeFile(JoinPath(folder, "SAVE1.DAT"));
    ASSERT_TRUE(read.has_value()) << folder;
    EXPECT_EQ(AsChars(*read), "new");
    size_t files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(PathFromUTF8(folder))) ++files;
    EXPECT_EQ(files, 1u) << folder;
  }
}

#ifdef _WIN32
// Another program reading the old save. One that does not share it for deleting keeps it in place, and the
// save fails with the reason; one that does may or may not (file systems differ in renaming over an open
// file). Either way the old bytes or the new are whole and no temporary is left.
TEST(ReplaceFile, AnOldFileHeldOpenByAnotherProgram) {
  struct {
    const char* what;
    DWORD share;
    bool mayReplace;
  } cases[] = {
      {"shared for deleting", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
      {"shared for reading only", FILE_SHARE_READ, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    testkit::WriteFile(dir.path(), "SAVE1.DAT", "old");
    HANDLE held = ::CreateFileW(PathFromUTF8(dir.Path("SAVE1.DAT")).c_str(), GENERIC_READ, c.share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Status st = ReplaceFile(dir.path(), "SAVE1.DAT", AsBytes("new"));
    ::CloseHandle(held);
    if (st.ok()) {
      EXPECT_TRUE(c.mayReplace);
      EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("SAVE1.DAT"))), "new");
    } else {
      EXPECT_EQ(st.error().Message().rfind("rename " + dir.Path("SAVE1.DAT") + ": ", 0), 0u)
          << st.error().Message();
      EXPECT_EQ(AsChars(testkit::ReadFile(dir.Path("SAVE1.DAT"))), "old");
    }
    size_t files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(PathFromUTF8(dir.path()))) ++files;
    EXPECT_EQ(files, 1u) << "no temporary left";
  }
}
#endif

TEST(ReadWholeFile, RefusesOversizedFiles) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "big", std::string(100, 'x'));
  EXPECT_TRUE(ReadWholeFile(dir.Path("big"), 100).has_value());
  EXPECT_FALSE(ReadWholeFile(dir.Path("big"), 99).has_value());
  EXPECT_TRUE(Is(ReadWholeFile(dir.Path("none")).error(), ErrNotExist));
}

}  // namespace
}  // namespace base

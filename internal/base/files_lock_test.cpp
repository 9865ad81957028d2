// Also built for Windows (under wine in CI), where the lock is LockFileEx's.
#include "internal/base/files_lock.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include "internal/base/native_path.h"
#include "internal/base/temp_folder_fixture.h"

namespace base {
namespace {

namespace fs = std::filesystem;

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(PathFromUTF8(path), std::ios::binary) << text;
}

TEST(FileLock, OneHolderAtATimeUntilItLetsGo) {
  tempFolder dir("files_lock_");
  const std::string path = dir.at(".save-1");
  writeText(path, "half");
  fileLock first = LockFile(path);
  ASSERT_EQ(first.status, fileLock::locked) << first.reason;
  EXPECT_EQ(LockFile(path).status, fileLock::busy);
  UnlockFile(first.handle);
  fileLock again = LockFile(path);
  EXPECT_EQ(again.status, fileLock::locked) << again.reason;
  UnlockFile(again.handle);
  EXPECT_EQ(LockFile(dir.at(".save-2")).status, fileLock::gone);
}

// The writer closes its own descriptor and renames its temporary while the lock holds; a sweeper that
// removes a file it locked leaves nothing a later locker could take for it.
TEST(FileLock, HoldsThroughCloseAndRenameAndEndsWithRemoval) {
  tempFolder dir("files_lock_");
  const std::string temp = dir.at(".save-3"), target = dir.at("SAVE1.DAT");
  fileLock held;
  {
    std::ofstream out(PathFromUTF8(temp), std::ios::binary);
    held = LockFile(temp);
    ASSERT_EQ(held.status, fileLock::locked) << held.reason;
    out << "data";
  }
  EXPECT_EQ(LockFile(temp).status, fileLock::busy) << "closing the writer's descriptor kept the lock";
  std::error_code ec;
  fs::rename(PathFromUTF8(temp), PathFromUTF8(target), ec);
  EXPECT_FALSE(ec) << ec.message();
  UnlockFile(held.handle);

  writeText(temp, "left by a killed writer");
  fileLock sweeper = LockFile(temp);
  ASSERT_EQ(sweeper.status, fileLock::locked) << sweeper.reason;
  EXPECT_TRUE(fs::remove(PathFromUTF8(temp), ec)) << ec.message();
  EXPECT_NE(LockFile(temp).status, fileLock::locked);
  UnlockFile(sweeper.handle);
  EXPECT_FALSE(fs::exists(PathFromUTF8(temp)));
  EXPECT_EQ(LockFile(temp).status, fileLock::gone);
}

// A file system without locks (NFS without its lock service, FUSE, a share) is told from a lock that is
// held or one that fails for another reason.
TEST(FileLock, TheSystemsRefusalsTellNoLocksFromBusyAndFailed) {
  struct {
    const char* what;
    unsigned long code;
    fileLock::state want;
  } cases[] = {
#ifdef _WIN32
      {"ERROR_NOT_SUPPORTED", ERROR_NOT_SUPPORTED, fileLock::unsupported},
      {"ERROR_INVALID_FUNCTION", ERROR_INVALID_FUNCTION, fileLock::unsupported},
      {"ERROR_CALL_NOT_IMPLEMENTED", ERROR_CALL_NOT_IMPLEMENTED, fileLock::unsupported},
      {"ERROR_INVALID_PARAMETER", ERROR_INVALID_PARAMETER, fileLock::unsupported},
      {"ERROR_LOCK_VIOLATION", ERROR_LOCK_VIOLATION, fileLock::busy},
      {"ERROR_IO_PENDING", ERROR_IO_PENDING, fileLock::busy},
      {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED, fileLock::failed},
      {"ERROR_NOT_ENOUGH_MEMORY", ERROR_NOT_ENOUGH_MEMORY, fileLock::failed},
#else
      {"ENOLCK", ENOLCK, fileLock::unsupported},
      {"EINVAL", EINVAL, fileLock::unsupported},
      {"EOPNOTSUPP", EOPNOTSUPP, fileLock::unsupported},
      {"ENOTSUP", ENOTSUP, fileLock::unsupported},
      {"ENOSYS", ENOSYS, fileLock::unsupported},
      {"EWOULDBLOCK", EWOULDBLOCK, fileLock::busy},
      {"EIO", EIO, fileLock::failed},
      {"EBADF", EBADF, fileLock::failed},
#endif
  };
  for (const auto& c : cases) {
    fileLock l = refusedLock(c.code);
    EXPECT_EQ(l.status, c.want) << c.what;
    EXPECT_EQ(l.handle, -1) << c.what;
    EXPECT_FALSE(l.reason.empty()) << c.what;
  }
}

}  // namespace
}  // namespace base

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal/base/files_lock.h"

namespace base {

fileLock LockFile(const std::string& path) {
  fileLock out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    out.status = errno == ENOENT ? fileLock::gone : fileLock::failed;
    out.reason = std::strerror(errno);
    return out;
  }
  // flock, not fcntl: its lock belongs to this open file, so two writers of one process exclude each
  // other too, and closing another descriptor of the file does not drop it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    return refusedLock(static_cast<unsigned long>(e));
  }
  // A remover holds the lock while it unlinks: a file taken after that is no longer under the name.
  struct stat held {
  }, named{};
  if (::fstat(fd, &held) != 0 || held.st_nlink == 0 || ::lstat(path.c_str(), &named) != 0 ||
      named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
    ::close(fd);
    out.status = fileLock::gone;
    return out;
  }
  out.status = fileLock::locked;
  out.handle = fd;
  return out;
}

namespace {

// NFS without its lock service, FUSE and other file systems that offer no flock.
bool noLocksThere(int e) {
  switch (e) {
    case ENOLCK:
    case EINVAL:
    case EOPNOTSUPP:
    case ENOSYS:
      return true;
    default:
      return e == ENOTSUP;  // the same as EOPNOTSUPP on Linux, not everywhere
  }
}

}  // namespace

fileLock refusedLock(unsigned long code) {
  const int e = static_cast<int>(code);
  fileLock out;
  out.reason = std::strerror(e);
  out.status = e == EWOULDBLOCK ? fileLock::busy : noLocksThere(e) ? fileLock::unsupported : fileLock::failed;
  return out;
}

void UnlockFile(std::intptr_t handle) {
  if (handle >= 0) ::close(static_cast<int>(handle));
}

}  // namespace base

#pragma once

#include <cstdint>
#include <string>

namespace base {

// An exclusive advisory lock on a file (flock on POSIX, LockFileEx on Windows) through a handle of its own:
// it lasts while the writer's own descriptor is closed and the file renamed, and ends with the process
// however the process ends, so that a file nobody holds is a leftover of a killed writer.
struct fileLock {
  enum state { locked, busy, gone, failed };
  state status = failed;
  std::intptr_t handle = -1;
  std::string reason;  // the system's text when failed
};

// Takes the lock without waiting: busy while another handle holds it; gone when path does not name a file,
// or no longer names the one the lock was taken on (it was removed meanwhile).
fileLock LockFile(const std::string& path);
void UnlockFile(std::intptr_t handle);

}  // namespace base

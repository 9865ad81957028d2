#pragma once

#include <cstdint>
#include <string>

namespace base {

// An exclusive advisory lock on a file (flock on POSIX, LockFileEx on Windows) through a handle of its own:
// it lasts while the writer's own descriptor is closed and the file renamed, and ends with the process
// however the process ends, so that a file nobody holds is a leftover of a killed writer.
struct fileLock {
  enum state { locked, busy, gone, unsupported, failed };
  state status = failed;
  std::intptr_t handle = -1;
  std::string reason;  // the system's text when failed
};

// Takes the lock without waiting: busy while another handle holds it; gone when path does not name a file,
// or no longer names the one the lock was taken on (it was removed meanwhile); unsupported where the file
// system has no locks to give (a network mount without its lock service).
fileLock LockFile(const std::string& path);
// What the system's refusal of a lock says, from its code (errno; GetLastError on Windows): busy,
// unsupported or failed, with the system's text.
fileLock refusedLock(unsigned long code);
void UnlockFile(std::intptr_t handle);

}  // namespace base

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#endif

#include "internal/base/files.h"

namespace testkit {

struct LockAnswer {
  const char* name;
  unsigned long code;  // errno; GetLastError on Windows
};

// The answers of file systems that have no locks to give (NFS without its lock service, FUSE, shares).
inline std::vector<LockAnswer> NoLockAnswers() {
#ifdef _WIN32
  return {{"ERROR_NOT_SUPPORTED", 50},
          {"ERROR_INVALID_FUNCTION", 1},
          {"ERROR_CALL_NOT_IMPLEMENTED", 120},
          {"ERROR_INVALID_PARAMETER", 87}};
#else
  return {{"ENOLCK", ENOLCK}, {"EINVAL", EINVAL}, {"EOPNOTSUPP", EOPNOTSUPP}, {"ENOSYS", ENOSYS}};
#endif
}

// Writes as on such a file system: every lock is refused with one answer.
class NoLocksOps : public base::FileOps {
 public:
  explicit NoLocksOps(unsigned long code) : code_(code) {}
  base::Result<std::intptr_t> Lock(const std::string& path) override {
    ++locks;
    return base::LockRefusal(path, code_);
  }
  int locks = 0;  // how often a lock was asked for

 private:
  unsigned long code_;
};

}  // namespace testkit

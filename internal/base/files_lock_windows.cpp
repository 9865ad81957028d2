#include <windows.h>

#include <string>

#include "internal/base/files_lock.h"
#include "internal/base/native_path.h"

namespace base {

fileLock LockFile(const std::string& path) {
  fileLock out;
  // Sharing delete, so that the writer can still rename its temporary and a sweeper remove a leftover.
  HANDLE h = ::CreateFileW(PathFromUTF8(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    // A file whose removal is pending refuses to open with access denied.
    const bool gone = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_ACCESS_DENIED;
    out.status = gone ? fileLock::gone : fileLock::failed;
    out.reason = "Windows error " + std::to_string(e);
    return out;
  }
  // One byte far past any content: it excludes other lockers and nobody's reads or writes.
  OVERLAPPED at{};
  at.OffsetHigh = 0x7FFFFFFF;
  if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD e = ::GetLastError();
    ::CloseHandle(h);
    return refusedLock(e);
  }
  FILE_STANDARD_INFO info{};
  if (!::GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) || info.DeletePending) {
    ::CloseHandle(h);
    out.status = fileLock::gone;
    return out;
  }
  out.status = fileLock::locked;
  out.handle = reinterpret_cast<std::intptr_t>(h);
  return out;
}

fileLock refusedLock(unsigned long code) {
  const DWORD e = static_cast<DWORD>(code);
  fileLock out;
  out.reason = "Windows error " + std::to_string(e);
  if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING) out.status = fileLock::busy;
  // Network shares and file system drivers that offer no byte-range locks.
  else if (e == ERROR_NOT_SUPPORTED || e == ERROR_INVALID_FUNCTION || e == ERROR_CALL_NOT_IMPLEMENTED ||
           e == ERROR_INVALID_PARAMETER)
    out.status = fileLock::unsupported;
  else
    out.status = fileLock::failed;
  return out;
}

void UnlockFile(std::intptr_t handle) {
  if (handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace base

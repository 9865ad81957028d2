#include <windows.h>

#include <string>
#include <vector>

#include "internal/base/native_path.h"
#include "internal/base/real_path.h"

namespace base {

std::optional<std::string> RealPath(const std::string& path) {
  // Opening the file and asking for its final name resolves symbolic links and junctions alike; a folder
  // opens only with backup semantics.
  const std::wstring wide = PathFromUTF8(path).wstring();
  HANDLE h = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n =
        ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
    if (n == 0) {
      ::CloseHandle(h);
      return std::nullopt;
    }
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n + 1);
  }
  ::CloseHandle(h);
  std::wstring name(buf.begin(), buf.end());
  // "\\?\C:\x" and "\\?\UNC\host\share\x" as the paths users write.
  if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    name = L"\\\\" + name.substr(8);
  } else if (name.rfind(L"\\\\?\\", 0) == 0) {
    name = name.substr(4);
  }
  return PathToUTF8(std::filesystem::path(name));
}

}  // namespace base

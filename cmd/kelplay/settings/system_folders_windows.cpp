#include <windows.h>

// Needs the declarations of windows.h before them.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "cmd/kelplay/settings/system_folders.h"
#include "cmd/kelplay/settings/utf16.h"

namespace kelplay {

// SDL's preference path would create the folder; only its name is wanted here. The system gives every
// process the roaming folder as APPDATA; the known folder stands in where a parent took it away.
base::Result<std::string> systemConfigFolder() {
  if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData != nullptr && *appData != 0) {
    std::string path = utf16ToUTF8(appData);
    const bool driveRooted = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool shareRooted = path.rfind("\\\\", 0) == 0;
    if (driveRooted || shareRooted) return path;
  }
  PWSTR wide = nullptr;
  HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &wide);
  if (FAILED(hr)) {
    CoTaskMemFree(wide);
    return base::Error::New("the roaming application data folder is not known");
  }
  std::string path = utf16ToUTF8(wide);
  CoTaskMemFree(wide);
  return path;
}

base::Result<std::string> programPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return base::Error::New("the program's path is not known");
    if (n < buffer.size()) return utf16ToUTF8(buffer.data());
    // Paths may be far longer than MAX_PATH; 32,767 characters is the system's limit.
    if (buffer.size() >= 32768) return base::Error::New("the program's path is too long");
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kelplay

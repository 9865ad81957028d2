#include <windows.h>

#include "cmd/kelplay/shell/console.h"

namespace kelplay {

void detachOwnConsole() {
  HWND window = GetConsoleWindow();
  if (window == nullptr) return;
  // Looked up at run time: a missing entry point means doing nothing.
  HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (user32 == nullptr) return;
  using GetOwner = DWORD(WINAPI*)(HWND, LPDWORD);
  auto getOwner =
      reinterpret_cast<GetOwner>(reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowThreadProcessId")));
  DWORD owner = 0;
  bool known = getOwner != nullptr && getOwner(window, &owner) != 0;
  if (shouldDetachConsole(true, known, owner, GetCurrentProcessId())) FreeConsole();
}

}  // namespace kelplay

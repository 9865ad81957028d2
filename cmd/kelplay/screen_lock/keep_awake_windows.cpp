/*
 * Keeps the display on by setting the calling thread's execution state, through a function looked
 * up in kernel32.dll on first use and kept for later calls.
 */
#include "cmd/kelplay/screen_lock/keep_awake_windows.h"

namespace kelplay {

bool windowsInhibition::load() {
  if (setState != nullptr) return true;
  HMODULE kernel32 = LoadLibraryExW(L"kernel32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (kernel32 == nullptr) return false;
  setState = reinterpret_cast<setStateCall>(
      reinterpret_cast<void*>(GetProcAddress(kernel32, "SetThreadExecutionState")));
  return setState != nullptr;
}

base::Status windowsInhibition::acquire() {
  if (!load() || setState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED) == 0)
    return base::Error::New("SetThreadExecutionState failed");
  return {};
}

void windowsInhibition::drop() {
  // ES_CONTINUOUS alone clears the display request, but only for the thread that made it.
  if (load()) setState(ES_CONTINUOUS);
}

std::unique_ptr<inhibition> newInhibition() { return std::make_unique<windowsInhibition>(); }

void applyDisplayWish() {}

}  // namespace kelplay

#pragma once

#include <windows.h>

#include "cmd/kelplay/screen_lock/keep_awake.h"

namespace kelplay {

// Keeps the display on through the execution state of the calling thread.
class windowsInhibition final : public inhibition {
 public:
  using setStateCall = EXECUTION_STATE(WINAPI*)(EXECUTION_STATE);

  base::Status acquire() override;
  void drop() override;

  // Looked up in kernel32.dll on first use; tests put their own here.
  setStateCall setState = nullptr;

 private:
  bool load();
};

}  // namespace kelplay

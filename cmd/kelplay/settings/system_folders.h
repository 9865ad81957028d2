#pragma once

#include <string>

#include "internal/base/result.h"

namespace kelplay {

// The system's per-user configuration folder (Windows: the roaming application data), without our name.
base::Result<std::string> systemConfigFolder();
// The running program file as the system names it.
base::Result<std::string> programPath();

}  // namespace kelplay

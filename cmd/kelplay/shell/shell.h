#pragma once

#include <cstdint>
#include <string>

#include "internal/base/error.h"
#include "internal/base/result.h"

namespace kelplay {

// The player: prepares the window and the workers, opens the named work (or the launcher), runs the game
// loop and cleans up. A normal end returns no error.
base::Status run(const std::string& source, const std::string& saveDir, std::int64_t mapID);

}  // namespace kelplay

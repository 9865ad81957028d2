#pragma once

#include "internal/base/error.h"

namespace kelplay {

// What a screen returns to end the program: the game loop's normal end, a run that returns it (through
// any wrapping) ends with status 0.
inline const base::Error errTerminated = base::Error::New("game ended");

// What a screen returns to leave the open work; recognised through any wrapping.
inline const base::Error errLeaveWork = base::Error::New("leave the work");

}  // namespace kelplay

#pragma once

#include "internal/base/rand.h"

namespace kelmo {

// A whole number from 0 to n - 1 with equal chances from the play's source; 0, and no draw, for n of 0 or
// less. Every rule that draws names the order of its draws.
inline int draw(const base::Rand& rand, int n) { return n > 0 ? rand(n) : 0; }

}  // namespace kelmo

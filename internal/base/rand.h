#pragma once

#include <functional>

namespace base {

// A bounded random source: Rand(n) is uniform in [0, n) for n > 0 (0 for n <= 0). Replaceable, so tests
// script the draws.
using Rand = std::function<int(int n)>;

// Seeded from std::random_device; each returned source has its own state and is not thread-safe.
Rand NewSystemRand();

}  // namespace base

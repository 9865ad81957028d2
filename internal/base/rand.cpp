#include "internal/base/rand.h"

#include <memory>
#include <optional>
#include <random>

namespace base {

Rand NewSystemRand() {
  // Seeded at the first draw: seeding reads the system's randomness and fills the whole state, a cost
  // wasted on the many sources that are replaced before they draw.
  auto engine = std::make_shared<std::optional<std::mt19937_64>>();
  return [engine](int n) -> int {
    if (n <= 0) return 0;
    if (!*engine) {
      std::random_device rd;
      std::seed_seq seq{rd(), rd(), rd(), rd()};
      engine->emplace(seq);
    }
    return std::uniform_int_distribution<int>(0, n - 1)(**engine);
  };
}

}  // namespace base

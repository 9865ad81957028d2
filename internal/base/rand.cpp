#include "internal/base/rand.h"

#include <memory>
#include <random>

namespace base {

Rand NewSystemRand() {
  std::random_device rd;
  std::seed_seq seq{rd(), rd(), rd(), rd()};
  auto engine = std::make_shared<std::mt19937_64>(seq);
  return [engine](int n) -> int {
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(*engine);
  };
}

}  // namespace base

#pragma once

#include "internal/base/rand.h"

namespace kelmo {

// The random source of magic and battles: a whole number from 0 to n - 1 with equal chances (0 for n of
// 0 or less). Every rule that draws names the order of its draws.
int dice(int n);

// Replaces the source for the lifetime of this object, so that draws can be fixed.
class ScopedDice {
 public:
  explicit ScopedDice(base::Rand rand);
  ~ScopedDice();
  ScopedDice(const ScopedDice&) = delete;
  ScopedDice& operator=(const ScopedDice&) = delete;

 private:
  base::Rand previous_;
};

}  // namespace kelmo

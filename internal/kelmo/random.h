#pragma once

#include "internal/base/rand.h"

namespace kelmo {

// The process's pseudo-random source, seeded once from system randomness.
int processRandom(int limit);

// Replaces the process's source for the lifetime of this object (tests only).
class ScopedProcessRand {
 public:
  explicit ScopedProcessRand(base::Rand rand);
  ~ScopedProcessRand();
  ScopedProcessRand(const ScopedProcessRand&) = delete;
  ScopedProcessRand& operator=(const ScopedProcessRand&) = delete;

 private:
  base::Rand previous_;
};

}  // namespace kelmo

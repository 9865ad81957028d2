/*
 * Keeps one random source for the whole process, built on first use; a scoped object swaps in
 * another and later restores the former.
 */
#include "internal/kelmo/random.h"

#include <utility>

namespace kelmo {

namespace {

base::Rand& source() {
  static base::Rand rand = base::NewSystemRand();
  return rand;
}

}  // namespace

int processRandom(int limit) { return source()(limit); }

ScopedProcessRand::ScopedProcessRand(base::Rand rand) : previous_(std::exchange(source(), std::move(rand))) {}

ScopedProcessRand::~ScopedProcessRand() { source() = std::move(previous_); }

}  // namespace kelmo

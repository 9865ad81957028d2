/*
 * Draws from one shared source, created on first use; ScopedDice objects must end in reverse order
 * to restore it correctly.
 */
#include "internal/kelmo/dice.h"

#include <utility>

namespace kelmo {

namespace {

base::Rand& source() {
  static base::Rand rand = base::NewSystemRand();
  return rand;
}

}  // namespace

int dice(int n) { return n > 0 ? source()(n) : 0; }

ScopedDice::ScopedDice(base::Rand rand) : previous_(std::exchange(source(), std::move(rand))) {}

ScopedDice::~ScopedDice() { source() = std::move(previous_); }

}  // namespace kelmo

#pragma once

// The battle in progress and the wipe into it.

#include <memory>
#include <utility>

#include "internal/classic/battle.h"

namespace classic {

class battleRoom {
 public:
  bool fighting() const { return current != nullptr; }
  // Only while fighting.
  classic::fight& fight() { return *current; }
  const classic::fight& fight() const { return *current; }
  void begin(std::shared_ptr<classic::fight> f) { current = std::move(f); }
  void end() { current.reset(); }
  // How far the wipe into a battle has come over the field.
  int wipe() const { return wiped; }
  void wipeTo(int step) { wiped = step; }

  bool enemyStanding(int slot) const {
    const enemy& e = current->enemies[enemyAt(slot)];
    return e.maxHP > 0 && e.hp > 0;
  }
  // Whether an enemy other than slot stands in sight.
  bool othersVisible(int slot) const;
  // The experience and the gold of the whole group.
  std::pair<int, int> spoils() const;

 private:
  std::shared_ptr<classic::fight> current;
  int wiped = 0;

  friend struct taskProbe;
};

}  // namespace classic

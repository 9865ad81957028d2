#pragma once

// The battle in progress and the wipe into it.

#include <array>
#include <functional>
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

  // The round's order of turns from each slot's speed, -1 for one who cannot act then: the quickest
  // first, the later slot among equals; then each pair of turns swapped where swapPair() says.
  void arrangeTurns(std::array<int, fighterCount> speed, const std::function<bool()>& swapPair);
  // Enemy picture index flashed white three times, pause(ms) before each change.
  template <class Pause>
  void blink(int index, Pause pause) {
    for (int i = 0; i < 3; ++i) {
      pause(50);
      current->shown[at(index)] = pictureWhite;
      pause(50);
      current->shown[at(index)] = pictureShown;
    }
  }
  // Enemy picture index flickering out, slower at each of four steps, pause(ms) before each change.
  template <class Pause>
  void vanish(int index, Pause pause) {
    for (int step = 0; step < 4; ++step) {
      int ms = 1 + 12 * step * step;
      pause(ms);
      current->shown[at(index)] = pictureShown;
      pause(ms);
      current->shown[at(index)] = pictureGone;
    }
  }

 private:
  std::shared_ptr<classic::fight> current;
  int wiped = 0;

  friend struct taskProbe;
};

}  // namespace classic

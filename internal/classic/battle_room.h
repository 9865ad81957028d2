#pragma once

// The battle in progress and the wipe into it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "internal/classic/battle.h"

namespace classic {

class battleRoom {
 public:
  bool fighting() const { return current != nullptr; }
  // Only while fighting.
  const classic::fight& fight() const { return *current; }

  // The group's present enemies packed from the first place, the one at missing (-1 for none) left
  // out, each beside the last with its picture from load(number, palette); stats are the party's.
  template <class Load>
  void begin(const std::array<enemy, groupSize>& group, int missing, std::vector<base::Color> palette,
             const std::array<fighterStats, partySize>& stats, Load load) {
    auto f = std::make_shared<classic::fight>();
    f->palette = std::move(palette);
    f->stats = stats;
    int count = 0;
    for (int place = 0; place < groupSize; ++place) {
      const enemy& e = group[at(place)];
      if (e.hp == 0 || place == missing) continue;
      enemy& taken = f->enemies[at(count++)];
      taken = e;
      taken.maxHP = e.hp;
    }
    for (int i = 0; i < count; ++i) {
      f->left[at(i)] = 336 + 128 * i - 64 * count;
      f->pictures[at(i)] = load(f->enemies[at(i)].picture, f->palette);
    }
    current = std::move(f);
    wiped = 0;
  }
  // The enemies come into sight once the battle's opening has scrolled by.
  void showEnemies();
  void end() { current.reset(); }

  // How far the wipe into a battle has come over the field.
  int wipe() const { return wiped; }
  // The wipe's steps over the field, pause(ms) after each.
  template <class Pause>
  void wipeIn(int steps, Pause pause) {
    for (int step = 1; step <= steps; ++step) {
      wiped = step;
      pause(2);
    }
  }
  // A battle with nobody to fight takes the wipe away at once.
  void clearWipe() { wiped = 0; }

  bool enemyStanding(int slot) const {
    const enemy& e = current->enemies[enemyAt(slot)];
    return e.maxHP > 0 && e.hp > 0;
  }
  // Whether an enemy other than slot stands in sight.
  bool othersVisible(int slot) const;
  // The experience and the gold of the whole group.
  std::pair<int, int> spoils() const;

  // The party's commands, by party slot: one member's with its target; fleeing or fighting by itself
  // from slot on, the auto-battle kept for the rounds after while kept; a round of the auto-battle,
  // and the auto-battle given up.
  void command(int slot, int action, int target);
  void fleeFrom(int slot);
  void autoFrom(int slot, bool kept);
  void autoRound();
  void stopAuto();

  // The round's order of turns from each slot's speed, -1 for one who cannot act then: the quickest
  // first, the later slot among equals; then each pair of turns swapped where swapPair() says.
  void arrangeTurns(std::array<int, fighterCount> speed, const std::function<bool()>& swapPair);
  // The action and the target of the turn being taken.
  void choose(int action, int target);
  // An enemy's guard lasts only through its turns of guarding or idling.
  void acted(int actor, int action);
  // What an attack of attacker on the turn's target comes to before chance: its attack less half of
  // the target's defence.
  int strikePower(int attacker) const;
  // Aims the turn at each slot of target's side in turn, each(slot) after each aim, then at target again.
  template <class Each>
  void aimAcross(int target, Each each) {
    int first = target < enemyStart ? 0 : enemyStart;
    int last = target < enemyStart ? partySize : fighterCount;
    for (int slot = first; slot < last; ++slot) {
      current->target = slot;
      each(slot);
    }
    current->target = target;
  }
  // The defender that a charge hit strikes back: the charger guards against it, and the defender
  // loses its own turn of this round.
  void counterCharge(int charger, int defender);

  // What befalls an enemy slot. hurt: amount taken from its HP (healing when negative, never past its
  // most), false when it is down after; revive: an eighth of its most HP back, 0 unless it was at 0 HP
  // with a most HP above 0.
  bool hurt(int slot, int amount);
  int revive(int slot);
  void knockOut(int slot);
  // Gone from the battle, as if it had never been there.
  void leave(int slot);
  void guard(int slot);
  void hide(int slot);
  void afflict(int slot, std::uint8_t status);
  void relieve(int slot, std::uint8_t status);
  // Poison takes a tenth of its most HP each round but never its last point.
  void sufferPoison(int slot);
  // A party or an enemy slot's attack (0), defence (1) or quickness (2) after a spell took change from it.
  void alterAbility(int slot, int ability, int change);
  // At the round's end: a hidden enemy is found unless, fallen while others stand in sight, staysHidden()
  // keeps it; a fallen reviving enemy rises with an eighth of its HP where rises() says. Both come back
  // into sight; the result tells whether it happened.
  template <class Chance>
  bool found(int slot, Chance staysHidden) {
    if (!current->hidden[at(slot)]) return false;
    if (!enemyStanding(slot) && othersVisible(slot) && staysHidden()) return false;
    current->shown[enemyAt(slot)] = pictureShown;
    current->hidden[at(slot)] = false;
    return true;
  }
  template <class Chance>
  bool revivesItself(int slot, Chance rises) {
    enemy& e = current->enemies[enemyAt(slot)];
    if (e.maxHP == 0 || e.hp > 0 || (e.flags & reviving) == 0 || !rises()) return false;
    e.hp = std::max(e.maxHP / 8, 1);
    current->shown[enemyAt(slot)] = pictureShown;
    return true;
  }

  // Enemy picture index shown again, or gone at once.
  void showPicture(int index);
  void removePicture(int index);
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

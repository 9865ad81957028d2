/*
 * Picks the action and target a fighter will use and stores both through battling.choose. Enemies
 * draw from their action bits until enemyChoice accepts one; members follow their stored command,
 * or an automatic ranking of cures, healing, damage spells and plain attack. Both rest on
 * opponents, which names the side being fought by its first slot, 0 or enemyStart, so that
 * enemyStart minus it is the other side. The finders further down search a side for a target, and
 * all but opponent may answer noFighter.
 */
#include <algorithm>

#include "internal/classic/logic_task.h"

namespace classic {
namespace {

constexpr int refusals = 10;
constexpr int stopAtAttack = 3000;

}  // namespace

void logicTask::chooseAction(int actor) {
  if (actor < enemyStart)
    chooseMemberAction(actor);
  else
    chooseEnemyAction(actor);
}

// choice carries over between attempts, so after a refusal the next walk starts from that place.
// With no bits set the walk would never end, so it is skipped and choice 0, a plain attack,
// stands.
void logicTask::chooseEnemyAction(int actor) {
  const enemy& e = battling.fight().enemies[enemyAt(actor)];
  bool any = std::any_of(e.actions.begin(), e.actions.end(), [](std::uint8_t b) { return b != 0; });
  int choice = 0;
  for (int attempt = 1;; ++attempt) {
    if (any) {
      // Lands on the (k+1)-th set bit after the current place; a set bit 0 may stop the walk early.
      int k = random() % actionBitCount;
      for (int taken = 0; taken <= k;) {
        choice = (choice + 1) % actionBitCount;
        if (!bit(e.actions, choice)) continue;
        if (choice == 0 && random() < stopAtAttack) break;
        ++taken;
      }
    }
    if (enemyChoice(actor, choice, attempt)) break;
  }
  // Choices 22 to 24 are spells 14 to 16. The action is kept and only its target becomes the enemy
  // itself.
  if (((e.flags & supportSelf) != 0 && choice >= 22 && choice <= 24) || (e.flags & attackSelf) != 0)
    battling.choose(battling.fight().action, actor);
}

bool logicTask::enemyChoice(int actor, int choice, int attempt) {
  int side = opponents(actor);
  int own = enemyStart - side;
  // Spells that need someone to work on; without one the choice is refused, then given up.
  auto set = [&](int action, int target) {
    battling.choose(action, target);
    return true;
  };
  auto aimed = [&](int spell, int target) {
    // A missing target refuses the choice for ten attempts; from the eleventh on it is accepted as
    // idling, which ends the draw.
    if (target != noFighter) return set(spell, target);
    return attempt > refusals && set(idleAction, battling.fight().target);
  };
  int spell = choice - 8;
  switch (choice) {
    case 0:
      return set(attackAction, opponent(actor));
    case 1:
      return set(guardAction, battling.fight().target);
    case 2:
      return set(hideAction, battling.fight().target);
    case 3:
      return set(leaveAction, battling.fight().target);
    case 4:
      return set(chargeAction, opponent(actor));
    case 5:
      return set(explodeAction, side);
    case 6:
      return set(drainAction, richest(side));
    case 7:
      return set(idleAction, battling.fight().target);
    case 8:
    case 9:
    case 10:
      return aimed(spell, weakest(own));
    case 11:
    case 12:
      return set(spell, own);
    case 13:
      return set(spell, battling.fight().target);
    case 14:
      return aimed(spell, fallen(own));
    case 15:
      return aimed(spell, suffering(own, Poisoned | Paralyzed));
    case 16:
      return aimed(spell, free(side, Poisoned | Paralyzed | confused | asleep));
    case 17:
    case 19:
    case 20:
      return aimed(spell, free(side, Paralyzed | confused | asleep));
    case 18:
      return aimed(spell, free(side, Paralyzed | sealed | confused | asleep));
    case 22:
    case 23:
    case 24:
      return aimed(spell, free(own, Poisoned | sealed));
    case 31:
    case 32:
    case 33:
    case 37:
    case 38:
    case 39:
      return set(spell, side);
    default:  // 21, 25 to 30, 34 to 36
      return set(spell, opponent(actor));
  }
}

void logicTask::chooseMemberAction(int actor) {
  const classic::fight& f = battling.fight();
  // A confused member loses the stored command and goes through the automatic choice.
  if (f.commands[at(actor)] != autoAction && !has(actor, confused)) {
    int action = f.commands[at(actor)];
    int target = f.targets[at(actor)];
    // Only an attack is aimed anew when its target has fallen; spells and items keep theirs.
    if (action == attackAction && !standing(target)) target = opponent(actor);
    battling.choose(action, target);
    return;
  }
  if (has(actor, sealed)) {
    battling.choose(attackAction, opponent(actor));
    return;
  }
  // For a confused member this is the enemies' side, so the cures and healing below go to them.
  int own = enemyStart - opponents(actor);
  for (auto [mask, cure] : {std::pair{Paralyzed, 7}, std::pair{confused, 11}}) {
    int target = suffering(own, mask);
    if (target != noFighter && canCast(actor, cure)) {
      battling.choose(cure, target);
      return;
    }
  }
  int target = weakest(own);
  int heal = -1;
  for (int spell = 0; spell <= 4; ++spell) {
    // The highest castable spell from 0 to 4 wins, not the cheapest.
    if (canCast(actor, spell)) heal = spell;
  }
  if (target != noFighter && heal != -1) {
    battling.choose(heal, target);
    return;
  }
  target = opponent(actor);
  if (target < enemyStart) {
    battling.choose(attackAction, target);
    return;
  }
  const enemy& e = f.enemies[enemyAt(target)];
  // Attack 40 against defence 30 sets the bar at 25, the same sum as in strikePower. The last
  // spell that reaches it is taken, even if an earlier one has more power.
  int threshold = f.stats[at(actor)].attack - e.defence / 2;
  int chosen = attackAction;
  for (int spell = 20; spell <= 30; ++spell) {
    if (canCast(actor, spell) && bit(e.resists, spell) && !f.hidden[at(target)] &&
        this->spell(spell).Power >= threshold)
      chosen = spell;
  }
  battling.choose(chosen, target);
}

int logicTask::opponents(int actor) const {
  if (actor < enemyStart) return has(actor, confused) ? 0 : enemyStart;
  bool others = (battling.fight().enemies[enemyAt(actor)].flags & turncoat) != 0;
  // Confusion turns the choice round, so a confused turncoat fights the party again.
  if (has(actor, confused)) others = !others;
  return others ? enemyStart : 0;
}

int logicTask::opponent(int actor) {
  if (opponents(actor) == enemyStart) {
    // A wounded enemy in sight comes first; the walk below decides only when weakest finds none.
    if (int w = weakest(enemyStart); w != noFighter) return w;
    // Visible enemies first; a hidden one after five looks, a fallen one after twenty-one.
    int slot = enemyStart + random() % enemySlots;
    for (int looked = 0;; ++looked) {
      bool up = standing(slot);
      if (up && (!battling.fight().hidden[at(slot)] || looked >= 5)) return slot;
      if (!up && looked >= 21) return slot;
      slot = slot == fighterCount - 1 ? enemyStart : slot + 1;
    }
  }
  // Of the 16 entries ten give slot 0, five slot 1 and one slot 2; slot 3 is reached only by
  // stepping on when the first three are down.
  int slot = partyWeights[at(random() % 16)];
  if ((slot == 1 || slot == 2) && !standing(slot)) slot = 0;
  for (int moves = 0; moves < 4 && !standing(slot); ++moves) slot = (slot + 1) % partySize;
  return slot;
}

// Looks for the highest whole ratio of maximum to current HP, at least 2: 100/50 counts, while
// 100/51 gives 1 and does not. On a tie the earlier slot stays. hp divides, so standing must be
// asked first.
int logicTask::weakest(int side) const {
  int found = noFighter, most = 1;
  auto consider = [&](int slot, int maxHP, int hp) {
    if (maxHP / hp > most) {
      most = maxHP / hp;
      found = slot;
    }
  };
  if (side < enemyStart) {
    for (int slot = 0; slot < partySize; ++slot) {
      if (standing(slot)) consider(slot, State.member(slot)->MaxHP(), State.member(slot)->HP());
    }
    return found;
  }
  auto seen = [&](int slot) { return standing(slot) && !battling.fight().hidden[at(slot)]; };
  for (int slot = enemyStart; slot < fighterCount; ++slot) {
    const enemy& e = battling.fight().enemies[enemyAt(slot)];
    if (seen(slot)) consider(slot, e.maxHP, e.hp);
  }
  if (found != noFighter) return found;
  // With no visible enemy down to half, the one missing the most HP is taken; the party has no
  // such second search.
  int lost = 0;
  for (int slot = enemyStart; slot < fighterCount; ++slot) {
    const enemy& e = battling.fight().enemies[enemyAt(slot)];
    if (seen(slot) && e.maxHP - e.hp > lost) {
      lost = e.maxHP - e.hp;
      found = slot;
    }
  }
  return found;
}

int logicTask::fallen(int side) const {
  int found = noFighter;
  if (side < enemyStart) {
    for (int slot = 0; slot < partySize; ++slot) {
      const Member* m = State.member(slot);
      if (m != nullptr && m->HP() == 0) found = slot;
    }
    return found;
  }
  for (int slot = enemyStart; slot < fighterCount; ++slot) {
    const enemy& e = battling.fight().enemies[enemyAt(slot)];
    // Unused slots and enemies that left have maxHP 0 and are passed over; the last match wins.
    if (e.maxHP != 0 && e.hp == 0) found = slot;
  }
  return found;
}

int logicTask::richest(int side) const {
  if (side >= enemyStart) return noFighter;
  int found = noFighter, most = 0;
  for (int slot = 0; slot < partySize; ++slot) {
    if (!standing(slot)) continue;
    int mp = State.member(slot)->MP();
    if (found == noFighter || mp > most) {
      found = slot;
      most = mp;
    }
  }
  return found;
}

int logicTask::suffering(int side, std::uint8_t mask) const {
  int first = side < enemyStart ? 0 : enemyStart;
  int last = side < enemyStart ? partySize : fighterCount;
  int found = noFighter;
  for (int slot = first; slot < last; ++slot) {
    if (standing(slot) && has(slot, mask)) found = slot;
  }
  return found;
}

int logicTask::free(int side, std::uint8_t mask) {
  int first = side < enemyStart ? 0 : enemyStart;
  int n = side < enemyStart ? partySize : enemySlots;
  // A random start keeps the first slots from being favoured: with five slots and a start of 3 the
  // enemies are tried as 7, 8, 4, 5, 6.
  int start = random() % n;
  for (int i = 0; i < n; ++i) {
    int slot = first + (start + i) % n;
    if (standing(slot) && !has(slot, mask)) return slot;
  }
  return noFighter;
}

bool logicTask::canCast(int slot, int number) const {
  const Member* m = State.member(slot);
  if (m == nullptr || m->Level() < m->bytes[at(memberSpells + number)]) return false;
  int cost = spell(number).Cost;
  // A spell may take at most a quarter of the MP, so a cost of 3 needs 12.
  return cost <= m->MP() && cost <= m->MP() / 4;
}

}  // namespace classic

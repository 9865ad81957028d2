/*
 * Casts spells and rates them for the enemies' choice of action. castSpell takes the points and
 * passes on to applySpell, which settles the targets and sends each one through support on the
 * caster's own side or assault on the other. Both get their numbers from draws and write what
 * changed into the impact. For the choice, aim sums or compares allyWeight or opponentWeight over
 * a side without drawing or changing anything.
 */
#include <algorithm>

#include "internal/kelmo/battle.h"
#include "internal/kelmo/draws.h"
#include "internal/kelmo/scenario.h"

namespace kelmo {

namespace {

// Caps what one cast can add to or take from a stat, before the limits set by the base stat.
constexpr std::int64_t maxStep = 999;
// Weight of a spell that has none of the attributes anyAttribute looks for.
constexpr int plainWeight = 60;
// Affinity indices.
constexpr int damageAffinity = 0;
constexpr int conditionAffinity = 2;
constexpr int statAffinity = 10;

// Serves for strengths and for finished amounts alike. Halving is in whole numbers, so an amount
// of 1 becomes 0.
std::int64_t byAffinity(std::int64_t value, std::uint8_t affinity) {
  switch (affinity) {
    case 1:
      return value / 2;
    case 2:
      return 0;
    case 3:
      return value * 2;
    default:
      return value;
  }
}

bool anyAttribute(const FieldSpell& s) {
  for (int n = 0; n < spellSacrifice; n++) {
    if (s.hasAttribute(n)) return true;
  }
  return false;
}

}  // namespace

// Silence stops only spells with a spirit part. Missing points are reported first when both apply.
CastBlock Fighter::castBlock(const FieldSpell& spell) const {
  if (MP < spell.MPCost) return CastNoPoints;
  if (conditions[silence] != 0 && spell.spirit > 0) return CastSilenced;
  return CastFree;
}

bool Fighter::afflict(int condition, int strength, const base::Rand& rand) {
  // The affinity then shifts this chance: at normal strength, 1 gives 90 - 30 = 60, 3 gives 110,
  // which cannot fail, and 2 gives 0. The draw is made in each case.
  int chance = strength > normalStrength ? 100 : strength == normalStrength ? 90 : strength > 0 ? 60 : 0;
  switch (affinities[conditionAffinity + condition]) {
    case 1:
      chance -= 30;
      break;
    case 2:
      chance = 0;
      break;
    case 3:
      chance += 20;
      break;
  }
  if (draw(rand, 100) >= chance) return false;
  if (condition < deathCondition) {
    conditions[condition] = 1;
  } else {
    // Death is not stored as a condition; it empties HP and clears the conditions set before it.
    defeat();
  }
  return true;
}

std::pair<std::vector<BattleImpact>, bool> Battle::castSpell(const FieldSpell& spell, Fighter& caster,
                                                             int casterIndex, std::vector<Fighter>& own,
                                                             std::vector<Fighter>& other, int target,
                                                             bool party) {
  if (caster.castBlock(spell) != CastFree) return {{}, false};
  // Paid before the target is settled, so a cast that finds nobody to hit still costs its points.
  // A caster at endlessMP or above pays nothing.
  if (caster.MP < endlessMP) caster.MP -= spell.MPCost;
  return applySpell(spell, caster, casterIndex, own, other, target, party);
}

std::pair<std::vector<BattleImpact>, bool> Battle::applySpell(const FieldSpell& spell, Fighter& caster,
                                                              int casterIndex, std::vector<Fighter>& own,
                                                              std::vector<Fighter>& other, int target,
                                                              bool party) {
  // A flag spell counts as having worked although it returns no impacts.
  if (spell.target == targetFlag && spell.flag >= 0 && spell.flag < flagCount && scenario != nullptr) {
    scenario->Flags[spell.flag] = true;
    return {{}, true};
  }
  if (spell.target > targetEnemies) return {{}, false};
  const bool ownSide = spell.target == targetMember || spell.target == targetParty;
  std::vector<Fighter>& side = ownSide ? own : other;
  std::vector<int> targets;
  if (spell.target == targetMember || spell.target == targetEnemy) {
    int t = target;
    if (!onSide(side, t)) {
      // The weighted draw, which favours the front, is used only when an enemy casts at a single
      // member.
      t = battleTarget(side, !party && spell.target == targetEnemy, rand);
    } else if (!ownSide && side[t].HP <= 0) {
      t = -1;
      if (party) {
        auto living = std::find_if(side.begin(), side.end(), [](const Fighter& f) { return f.HP > 0; });
        if (living != side.end()) t = static_cast<int>(living - side.begin());
      }
    }
    if (t < 0) return {{}, false};
    targets.push_back(t);
  } else {
    for (size_t i = 0; i < side.size(); i++) targets.push_back(static_cast<int>(i));
  }

  std::vector<BattleImpact> impacts;
  for (int t : targets) {
    Fighter& f = side[t];
    // The list for a whole side holds the fallen too; they are passed over here only on the other
    // side, so support can still raise allies.
    if (!ownSide && f.HP <= 0) continue;
    BattleImpact impact;
    impact.Index = t;
    impact.Enemy = ownSide ? !party : party;
    impact.BeforeHP = f.HP;
    impact.BeforeMP = f.MP;
    bool applied = false;
    if (draw(rand, 100) < spell.hit) {
      if (ownSide) {
        applied = spell.support(caster, f, impact, rand);
      } else if (caster.conditions[darkness] == 0 || draw(rand, 10) >= spell.attack) {
        applied = spell.assault(caster, f, impact, rand);
      }
    }
    impact.Miss = !applied;
    impacts.push_back(std::move(impact));
  }
  // Read before the caster's own impact is added, so a sacrifice that reached nobody still returns
  // false.
  const bool took = !impacts.empty();
  if (spell.hasAttribute(spellSacrifice)) {
    BattleImpact self;
    self.Index = casterIndex;
    self.Enemy = !party;
    self.BeforeHP = caster.HP;
    self.BeforeMP = caster.MP;
    impacts.push_back(std::move(self));
    // The caster falls after all targets are done, because damage uses his current HP for a
    // sacrifice.
    caster.defeat();
  }
  return {std::move(impacts), took};
}

// Returns whether anything changed, which the caller turns into a miss. A fallen target can only
// be revived, with 1 HP at least, and gets no cure or raised stat from the same cast.
bool FieldSpell::support(const Fighter& caster, Fighter& target, BattleImpact& impact,
                         const base::Rand& rand) const {
  if (target.HP <= 0) {
    if (!hasAttribute(spellDeath)) return false;
    target.HP = std::max<std::int64_t>(std::min<std::int64_t>(amount(caster, rand), target.MaxHP), 1);
    impact.Revived = true;
    return true;
  }
  bool applied = false;
  if (hasAttribute(spellHeals)) {
    const std::int64_t heal = amount(caster, rand);
    target.HP = std::min(target.HP + heal, target.MaxHP);
    // Reports the amount drawn, not the HP gained: a heal of 30 on 90 of 100 HP ends at 100 and
    // shows 30.
    impact.Healed = std::min(heal, maxDamage);
    applied = true;
  }
  for (int c = 0; c < conditionCount; c++) {
    if (target.conditions[c] == 0 || !hasAttribute(spellCondition + c)) continue;
    // Each cure draws an amount of its own, though it only needs to be at least 1.
    (void)amount(caster, rand);
    target.conditions[c] = 0;
    impact.Cured |= static_cast<std::uint8_t>(1 << c);
    applied = true;
  }
  for (int k = 0; k < statCount; k++) {
    if (!hasAttribute(spellStat + k)) continue;
    const std::int64_t a = amount(caster, rand);
    std::int64_t& stat = target.stat(k);
    // A stat cannot be raised past twice its base plus 10. With base 20 and stat 45, an amount of
    // 12 gives 57, cut to 50, so 5 is recorded.
    const std::int64_t raised = std::min(stat + std::min(a, maxStep), 2 * target.base[k] + 10);
    if (raised > stat) {
      impact.Raised[k] = raised - stat;
      stat = raised;
      applied = true;
    }
  }
  return applied;
}

// Applies damage, mind drain, conditions and lowered stats in that order, and stops at once when
// the target falls. The elements set one strength that all four parts use.
bool FieldSpell::assault(Fighter& caster, Fighter& target, BattleImpact& impact,
                         const base::Rand& rand) const {
  int strength = normalStrength;
  for (int e = 0; e < elementCount; e++) {
    if (hasAttribute(spellElement + e)) {
      strength = static_cast<int>(byAffinity(strength, target.affinities[elementAffinity + e]));
    }
  }
  bool applied = false;
  if (hasAttribute(spellHeals)) {
    std::int64_t d = byAffinity(damage(caster, target, strength, rand), target.affinities[damageAffinity]);
    if (target.guarding && !hasAttribute(spellPiercing)) d /= 2;
    d = std::min(d, maxDamage);
    if (d > 0) {
      std::int64_t taken = d;
      if (hasAttribute(spellAbsorbs)) {
        // An absorbing spell takes no more than the target has: 30 against 12 HP gives the caster
        // 12 at most. Other spells report the full 30.
        taken = std::min(d, target.HP);
        caster.HP = std::min(caster.HP + taken, caster.MaxHP);
        impact.Absorbed = true;
      }
      impact.Damage = taken;
      target.HP = std::max<std::int64_t>(target.HP - taken, 0);
      applied = true;
    }
    if (target.HP <= 0) {
      target.defeat();
      return applied;
    }
  }
  if (hasAttribute(spellDrainsMind)) {
    std::int64_t m = byAffinity(damage(caster, target, strength, rand), target.affinities[damageAffinity]);
    m = std::min(m, target.MP);
    if (m > 0) {
      // A target with endless points loses none, but the amount is still reported and can still be
      // absorbed.
      if (target.MP < endlessMP) target.MP -= m;
      if (hasAttribute(spellAbsorbs)) {
        caster.MP = std::min(caster.MP + m, caster.MaxMP);
        impact.Absorbed = true;
      }
      impact.MindLost = m;
      applied = true;
    }
  }
  for (int c = 0; c <= deathCondition && target.HP > 0; c++) {
    if (!hasAttribute(spellCondition + c)) continue;
    const bool had = c < deathCondition && target.conditions[c] != 0;
    if (!target.afflict(c, strength, rand)) continue;
    impact.Afflicted |= static_cast<std::uint8_t>(1 << c);
    if (had) impact.Already |= static_cast<std::uint8_t>(1 << c);
    applied = true;
  }
  // Chance to lower a stat by affinity 0 to 3; the mask below keeps the index within the table.
  static constexpr int lowerChance[4] = {90, 60, 0, 100};
  for (int k = 0; k < statCount && target.HP > 0; k++) {
    if (!hasAttribute(spellStat + k)) continue;
    const std::int64_t a = damage(caster, target, strength, rand);
    const int chance = lowerChance[target.affinities[statAffinity + k] & 3];
    // Drawn even if the stat cannot fall further, so each stat the spell names uses the same
    // steps.
    const int drawn = draw(rand, 100);
    std::int64_t& stat = target.stat(k);
    // The floor is half the base. With base 40 and stat 25, an amount of 10 gives 15, lifted to
    // 20, so 5 is recorded.
    const std::int64_t lowered = std::max(stat - std::min(a, maxStep), target.base[k] / 2);
    if (drawn < chance && lowered < stat) {
      impact.Lowered[k] = stat - lowered;
      stat = lowered;
      applied = true;
    }
  }
  return applied;
}

// Each part adds the caster's stat and, unless piercing, takes off the target's. With base 10,
// attack 5, Attack 40 and Defense 20 that is 10 + 20 - 5 = 25. A result of 1 or less, strength 0
// included, becomes a draw of 0 or 1.
std::int64_t FieldSpell::damage(const Fighter& caster, const Fighter& target, int strength,
                                const base::Rand& rand) const {
  std::int64_t v = base;
  const bool piercing = hasAttribute(spellPiercing);
  if (attack > 0) {
    v += hasAttribute(spellSacrifice) ? caster.HP * attack / 4 : caster.Attack * attack / 10;
    if (!piercing) v -= attack * target.Defense / 20;
  }
  if (spirit > 0) {
    v += caster.Spirit * spirit / 10;
    if (!piercing) v -= spirit * target.Spirit / 40;
  }
  if (strength > normalStrength) v *= 2;
  if (strength < normalStrength) v /= 2;
  if (strength == 0) v = 0;
  return v > 1 ? spellRecoveryAmount(v, spread, rand) : draw(rand, 2);
}

int FieldSpell::allyWeight(const Fighter& target) const {
  if (target.HP <= 0) return hasAttribute(spellDeath) ? 200 : 0;
  if (hasAttribute(spellHeals)) {
    if (target.HP < target.MaxHP / 4) return 120;
    if (target.HP < target.MaxHP / 2) return 80;
    // For a MaxHP of 100 the steps are below 25, below 50 and up to 74, as 74 / 3 = 24 is under 25
    // and 75 / 3 is not.
    if (target.HP / 3 < target.MaxHP / 4) return 40;
    return 1;
  }
  for (int c = 0; c < conditionCount; c++) {
    // Later conditions weigh more, from 80 for poison to 180 for paralysis, but the first one held
    // that the spell cures decides.
    if (target.conditions[c] != 0 && hasAttribute(spellCondition + c)) return 80 + 20 * c;
  }
  for (int k = 0; k < statCount; k++) {
    if (hasAttribute(spellStat + k) && target.stat(k) < 2 * target.base[k] + 10) return 100;
  }
  return anyAttribute(*this) ? 1 : plainWeight;
}

// The fallen weigh 0. Otherwise the first use that applies decides, and a spell that would change
// nothing, such as a condition already held, drops to 1.
int FieldSpell::opponentWeight(const Fighter& target) const {
  if (target.HP <= 0) return 0;
  if (hasAttribute(spellHeals) || (hasAttribute(spellDrainsMind) && target.MP > 0)) return 100;
  for (int c = 0; c < conditionCount; c++) {
    if (hasAttribute(spellCondition + c) && target.conditions[c] == 0) return 80;
  }
  if (hasAttribute(spellDeath)) return 80;
  for (int k = 0; k < statCount; k++) {
    if (hasAttribute(spellStat + k) && target.stat(k) > target.base[k] / 2) return 100;
  }
  return anyAttribute(*this) ? 1 : plainWeight;
}

// Returns a weight and, for a single target, its index. A weight must exceed the best so far, so
// ties go to the lowest index, and -1 stays when all weigh 0.
std::pair<int, int> Battle::aim(int enemy, const FieldSpell& spell) const {
  if (spell.target > targetEnemies || enemy < 0 || static_cast<size_t>(enemy) >= Opponents.size())
    return {1, -1};
  const bool allies = spell.target == targetMember || spell.target == targetParty;
  const bool selfish = static_cast<size_t>(enemy) < Enemies.size() && Enemies[enemy].selfish;
  const std::vector<Fighter>& side = allies ? Opponents : Party;
  int sum = 0, best = -1, bestWeight = 0;
  for (size_t i = 0; i < side.size(); i++) {
    // Allies who fled are left out, and a selfish enemy considers himself alone on his own side.
    if (allies && ((i < fled.size() && fled[i]) || (selfish && static_cast<int>(i) != enemy))) continue;
    const int w = allies ? spell.allyWeight(side[i]) : spell.opponentWeight(side[i]);
    sum += w;
    if (w > bestWeight) {
      bestWeight = w;
      best = static_cast<int>(i);
    }
  }
  if (spell.target == targetMember || spell.target == targetEnemy) return {bestWeight, best};
  const int counted = static_cast<int>(side.size());
  // The average runs over the whole side, with the fallen and fled counted in the divisor, and
  // rounds down: one ally at weight 1 among three gives 0. A selfish enemy uses the plain sum.
  return {counted > 1 && !selfish ? sum / counted : sum, -1};
}

}  // namespace kelmo

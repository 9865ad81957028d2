/*
 * Resolves physical blows and the choices around them, with all chance taken from draw.
 * chooseEnemyAction gives each of an enemy's actions a weight, asking aim how useful a spell would
 * be, and draws one. strike runs melee and then weaponEffects for each blow and records the
 * impacts in the turn. The number and order of draws are part of the behaviour, since the tests
 * script them one by one.
 */
#include <algorithm>

#include "internal/kelmo/battle.h"
#include "internal/kelmo/draws.h"

namespace kelmo {

namespace {

constexpr int chargedWeight = 3000;
constexpr int plainActionWeight = 100;

// Weapon status bits 0 to 5 and the conditions they inflict; sleep has no bit.
constexpr int weaponConditions[6] = {poison, darkness, silence, confusion, paralysis, deathCondition};

// Affinity 1 halves, 2 cancels and 3 doubles; other values leave the strength alone. One immunity
// gives 0 whatever the other elements say, because 0 halved or doubled stays 0.
int strengthAgainst(std::uint8_t elements, const Fighter& target, int strength) {
  for (int e = 0; e < elementCount; e++) {
    if ((elements & (1 << e)) == 0) continue;
    switch (target.affinities[elementAffinity + e]) {
      case 1:
        strength /= 2;
        break;
      case 2:
        strength = 0;
        break;
      case 3:
        strength *= 2;
        break;
    }
  }
  return strength;
}

}  // namespace

int battleTarget(std::span<const Fighter> fighters, bool weighted, const base::Rand& rand) {
  std::vector<int> living;
  living.reserve(fighters.size());
  for (size_t i = 0; i < fighters.size(); i++) {
    if (fighters[i].HP > 0) living.push_back(static_cast<int>(i));
  }
  if (living.empty()) return -1;
  const int n = static_cast<int>(living.size());
  // The first two living fighters get one value more than the rest. For n = 3 the draw has 14
  // values: 0 and 1 pick the first and second, then each run of four picks one, which gives 5, 5
  // and 4 chances.
  if (weighted && n >= 3) {
    const int r = draw(rand, 4 * n + 2);
    return r < 2 ? living[r] : living[std::min((r - 2) / 4, n - 1)];
  }
  return living[std::clamp(draw(rand, n), 0, n - 1)];
}

enemyAction Battle::chooseEnemyAction(int enemy) {
  if (enemy < 0 || static_cast<size_t>(enemy) >= Enemies.size()) return enemyAction{};
  const Enemy& e = Enemies[enemy];
  const Fighter& f = Opponents[enemy];
  if (e.actions.empty()) return enemyAction{};
  std::vector<int> weights;
  weights.reserve(e.actions.size());
  for (const enemyAction& a : e.actions) {
    int w = plainActionWeight;
    switch (a.kind) {
      case actAttack:
      case actDouble:
      case actPoison:
        w = f.charge != 0 ? chargedWeight : plainActionWeight;
        break;
      case actSpell: {
        const FieldSpell& s = spell(a.argument);
        const bool blocked =
            s.Name.empty() || f.MP < s.MPCost || (f.conditions[silence] != 0 && s.spirit > 0);
        // A spell that cannot be cast keeps weight 1 and may still be picked, while a castable one
        // that aim rates 0 cannot.
        w = blocked ? 1 : aim(enemy, s).first;
        break;
      }
      case actGuard:
        w = 1;
        break;
      case actFlee:
        w = f.HP > f.MaxHP / 2 ? 50 : 100;
        break;
      case actCharge:
        w = f.charge != 0 ? 1 : plainActionWeight;
        break;
    }
    weights.push_back(w);
  }
  int total = 0;
  for (int& w : weights) {
    // A weight of 0 gets no draw and stays 0, which keeps its action out of the pick below.
    if (w > 0) w += draw(rand, 2);
    total += w;
  }
  if (total == 0) return enemyAction{actFallback, 0};
  int r = draw(rand, total);
  // Takes each weight off r until one exceeds what is left. With weights 100, 2 and 50 and r =
  // 101, the first leaves 1, and 2 > 1 picks the second.
  for (size_t i = 0; i < weights.size(); i++) {
    if (weights[i] > r) return e.actions[i];
    r -= weights[i];
  }
  return e.actions.back();
}

// Returns the condition that holds the fighter, or -1, and whether he woke just now. Paralysis
// returns before the wake draw, so a sleeper who is also paralysed gets no chance to wake.
std::pair<int, bool> Fighter::skipTurn(const base::Rand& rand) {
  if (conditions[paralysis] != 0) return {paralysis, false};
  if (conditions[sleep] == 0) return {-1, false};
  if (draw(rand, 7) == 3) {
    conditions[sleep] = 0;
    return {sleep, true};
  }
  return {sleep, false};
}

std::vector<int> Fighter::shakeOff(const base::Rand& rand) {
  std::vector<int> freed;
  if (conditions[silence] != 0 && draw(rand, 15) == 3) {
    conditions[silence] = 0;
    freed.push_back(silence);
  }
  if (conditions[darkness] != 0 && draw(rand, 13) == 3) {
    conditions[darkness] = 0;
    freed.push_back(darkness);
  }
  return freed;
}

void Fighter::applyPoison(const base::Rand& rand) {
  if (conditions[poison] == 0 || HP <= 1) return;
  const std::int64_t loss = std::max<std::int64_t>((MaxHP + draw(rand, 30)) / 20, 1);
  HP = std::max<std::int64_t>(HP - loss, 1);
}

void Fighter::strike(BattleTurn& turn, std::span<Fighter> targets, int target, int behaviour,
                     const base::Rand& rand) {
  const bool member = !turn.Enemy;
  const int strikes = behaviour == actDouble ? 2 : 1;
  for (int n = 0; n < strikes; n++) {
    int t = target;
    // Tested before each strike, because the first of a double may have felled the target. A
    // member then turns to the first living foe; an enemy loses this strike and any after it.
    if (t < 0 || static_cast<size_t>(t) >= targets.size() || targets[t].HP <= 0) {
      if (!member) return;
      auto living = std::find_if(targets.begin(), targets.end(), [](const Fighter& f) { return f.HP > 0; });
      if (living == targets.end()) return;
      t = static_cast<int>(living - targets.begin());
    }
    Fighter& victim = targets[t];
    auto [impact, critical] = melee(victim, rand);
    impact.Index = t;
    impact.Enemy = member;
    weaponEffects(victim, impact, rand);
    // The summary fields come from the first impact alone, while a critical on either strike marks
    // the turn.
    if (turn.Impacts.empty()) {
      turn.Target = victim.Name;
      turn.Miss = impact.Miss;
      turn.Damage = impact.Damage;
    }
    if (critical) turn.Critical = true;
    if (behaviour == actPoison && impact.Damage > 0 && !victim.guarding && victim.HP > 0) {
      impact.Afflicted |= 1 << poison;
      if (victim.conditions[poison] != 0) impact.Already |= 1 << poison;
      victim.conditions[poison] = 1;
    }
    turn.Impacts.push_back(std::move(impact));
  }
}

std::pair<BattleImpact, bool> Fighter::melee(Fighter& target, const base::Rand& rand) {
  BattleImpact impact;
  impact.BeforeHP = target.HP;
  impact.BeforeMP = target.MP;
  impact.Miss = true;
  const int hit = conditions[darkness] != 0 ? HitChance / 4 : HitChance;
  const bool charged = charge != 0;
  // The charge is spent before the hit draw, so a miss uses it up too.
  charge = 0;
  if (draw(rand, 100) >= hit) return {impact, false};
  const bool critical = draw(rand, 100) < criticalChance;
  std::int64_t damage = critical ? 2 * Attack - target.Defense / 3 : Attack - target.Defense / 2;
  if (charged) damage += Attack / 2;
  const int strength = strengthAgainst(element, target, normalStrength);
  // Only the side of normal matters here: two doubling elements still double the damage once.
  if (strength > normalStrength) damage *= 2;
  if (strength < normalStrength) damage /= 2;
  std::int64_t amount = 0;
  if (strength != 0) amount = damage > 1 ? spellRecoveryAmount(damage, 3, rand) : draw(rand, 2);
  if (target.guarding) amount /= 2;
  amount = std::min(amount, maxDamage);
  impact.Damage = amount;
  impact.Miss = amount == 0;
  target.HP = std::max<std::int64_t>(target.HP - amount, 0);
  return {impact, critical && amount != 0};
}

void Fighter::weaponEffects(Fighter& target, BattleImpact& impact, const base::Rand& rand) {
  if (impact.Damage <= 0 || target.HP <= 0 || (target.guarding && impact.Damage < 2)) return;
  for (int b = 0; b < 6 && target.HP > 0; b++) {
    if ((weaponStatus & (1 << b)) == 0) continue;
    if (draw(rand, 100) >= statusChance) continue;
    const int c = weaponConditions[b];
    // deathCondition has no slot in conditions, so it is ruled out before the array is read.
    const bool had = c < deathCondition && target.conditions[c] != 0;
    if (!target.afflict(c, 100, rand)) continue;
    impact.Afflicted |= static_cast<std::uint8_t>(1 << c);
    if (had) impact.Already |= static_cast<std::uint8_t>(1 << c);
  }
}

}  // namespace kelmo

/*
 * Carries out one battle spell, cast or released by an item, and prints what came of it.
 * battleSpell takes spell and target from the current fight, lets targetFits print why a target is
 * unsuitable, then runs applySpell regardless. applySpell settles cost, sealing and resistance,
 * changes the target and returns one number: 0 for failure, spellHidden or more for no further
 * report, otherwise the value the report is built from. Whole-side spells come back with just
 * their power, which onSide then carries to the targets.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"

namespace classic {
namespace {

constexpr int confusedNow = 9;
constexpr int spellKnockOut = 13;

constexpr std::array<const char*, 3> abilityLabels{"の攻撃力", "の防御力", "のすばやさ"};

// These spells take their damage from the caller's amount; the other damage spells use their own
// power.
bool sideDamage(int n) { return (n >= 23 && n <= 25) || n >= 29; }

// Spells 14 to 16 raise the attack, the defence and the quickness of their target, 17 to 19 lower them.
struct abilitySpell {
  int ability = 0;  // 0 attack, 1 defence, 2 quickness
  bool raises = false;
};
std::optional<abilitySpell> abilitySpellOf(int n) {
  if (n < 14 || n > 19) return std::nullopt;
  return abilitySpell{.ability = (n - 14) % 3, .raises = n < 17};
}

}  // namespace

void logicTask::battleSpell(int actor, bool fromItem) {
  int number = battling.fight().action & (magicCount - 1);
  int t = battling.fight().target;
  bool fits = false;
  int result = 0;
  if (fromItem) {
    fits = targetFits(actor);
    // Adding magicCount marks an item's spell, so applySpell skips the clumsy draw, the MP cost
    // and the seal.
    result = applySpell(number + magicCount, 0, t, 0);
  } else {
    print("は#" + spell(number).Name + "の魔法を唱えた！#");
    effect(number <= cure ? classic::spellEffect : lateSpellEffect);
    spellFlash();
    // Runs first so that its message comes before those of applySpell; its answer only silences
    // the report below.
    fits = targetFits(actor);
    result = applySpell(number, actor, t, 0);
    if (isParty(actor)) partyBox();
  }
  // The cost and the effect stand; only the report is left out.
  if (!fits || result >= spellHidden) return;
  if (result == 0) {
    print("しかし、失敗してしまった！;");
    return;
  }
  std::string name = nameOf(t);
  if (const std::optional<abilitySpell> a = abilitySpellOf(number)) {
    // Raising comes back negative: spell 14 with power 20 returns -20 and prints 20.
    print(fmt::format("{}{}が#{} p.{}！;", name, abilityLabels[at(a->ability)], a->raises ? -result : result,
                      a->raises ? "上がった" : "下がった"));
    if (isParty(t)) partyBox();
    return;
  }
  switch (number) {
    case 0:
    case 1:
    case 2:
      print(fmt::format("{}のＨＰが{} p.回復した！;", name, result));
      break;
    case 3:
    case 4:
      print(fmt::format("ＨＰがそれぞれ{} p.ずつ回復した！#;", result));
      onSide(t, result, number);
      break;
    case warp:
      print("消えてしまった‥‥;");
      if (isEnemy(actor)) {
        // The caster leaves, not t, which may be -1 here.
        battling.leave(actor);
        vanish(actor - enemyStart);
      }
      break;
    case revival:
      print(name + "が生き返った！;");
      if (isEnemy(t)) battling.showPicture(t - enemyStart);
      break;
    case cure:
      if ((result & Poisoned) != 0) print(name + "の毒が消えた！#;");
      if ((result & Paralyzed) != 0) print(name + "の麻痺が回復した！#;");
      break;
    case 8:
      print(name + "は毒に侵された！;");
      break;
    case 9:
      print(name + "は麻痺してしまった！;");
      break;
    case 10:
      print(name + "は魔法を封じられた！;");
      break;
    case 11:
      print(name + (result == confusedNow ? "は混乱してしまった！;" : "は正気に戻った！;"));
      break;
    case 12:
      print(name + "は眠ってしまった！;");
      break;
    case spellKnockOut:
      knockedOut(t);
      break;
    default:
      if (sideDamage(number))
        onSide(t, result, number);
      else
        damageReport(result);
  }
  if (isParty(t)) partyBox();
}

void battleRoom::alterAbility(int slot, int ability, int change) {
  int& value = [&]() -> int& {
    if (isEnemy(slot)) {
      enemy& e = current->enemies[enemyAt(slot)];
      return ability == 0 ? e.attack : ability == 1 ? e.defence : e.quickness;
    }
    fighterStats& s = current->stats[at(slot)];
    return ability == 0 ? s.attack : ability == 1 ? s.defence : s.quickness;
  }();
  value = changeAbility(value, change);
}

// Returns the new HP, or 0 as a failure if the enemy still has HP or its maxHP is 0. A maxHP of 50
// gives 50 / 8 = 6; the floor of 1 keeps a small enemy from coming back with 0.
int battleRoom::revive(int slot) {
  enemy& e = current->enemies[enemyAt(slot)];
  if (e.maxHP <= 0 || e.hp != 0) return 0;
  e.hp = std::max(e.maxHP / 8, 1);
  return e.hp;
}

bool logicTask::targetFits(int actor) {
  int action = battling.fight().action;
  if (isEnemy(actor) || action < 0) return true;
  int number = action;
  if (action >= itemAction) {
    const Item& it = item(action - itemAction);
    std::uint8_t kind = kindOf(it);
    if (kind < healKind || kind > spellKind) return true;
    number = kind == spellKind ? it.Value() : 0;
  }
  // An item's value of 38 also names spell 6, but only the value 6 itself skips the test.
  bool revives = number == revival;
  // An item's value of 33 becomes 1, which keeps the index inside spellTargets.
  number &= magicCount - 1;
  int kind = spellTargets[at(number)];
  if (revives || kind == wholeParty || kind == allEnemies) return true;
  int t = battling.fight().target;
  // Hidden is refused even while it stands.
  if (isEnemy(t) && battling.fight().hidden[at(t)]) {
    hiddenTarget(t);
    return false;
  }
  if (standing(t)) return true;
  std::string why = isParty(t) ? "気絶している‥‥"
                    : isEnemy(t) && battling.fight().enemies[enemyAt(t)].maxHP != 0 ? "死んでいる‥‥#"
                                                                                    : "いない‥‥#";
  print(nameOf(t) + "は" + why);
  return false;
}

int logicTask::applySpell(int number, int caster, int target, int amount) {
  int n = number & (magicCount - 1);
  bool resistance = false;
  if (number >= magicCount) {
    resistance = isEnemy(target) && !anyEnemySpell(n);
  } else {
    if (isEnemy(caster) && (battling.fight().enemies[enemyAt(caster)].flags & clumsy) != 0 &&
        random() < 16000)
      return 0;
    // MP is taken before the seal is tested, so a sealed caster still pays, and one short of MP
    // reads only about that.
    if (isParty(caster) && !spend(caster, spell(n).Cost)) {
      print("ＭＰが足りない！#;");
      return spellNoSpirit;
    }
    if (caster >= 0 && has(caster, sealed)) {
      print("しかし、魔法は封じられている！#;");
      return spellSealed;
    }
    // A caster of -1 marks the pass over a single target of a whole-side spell; resistance to such
    // a spell is tested only then.
    resistance = isEnemy(target) && n != warp && (caster == -1 || !anyEnemySpell(n));
  }
  if (resistance) {
    // A set bit means that the spell takes effect, despite the field's name.
    if (!bit(battling.fight().enemies[enemyAt(target)].resists, n)) {
      print(nameOf(target) + "には効かなかった！#;");
      return spellResisted;
    }
    if (hiddenTarget(target)) return spellHidden;
  }
  int power = spell(n).Power;
  // Power 10 becomes 20 and is then varied: draws 4 and 0 give 24, draws 4 and 16000 give 16.
  if (isEnemy(caster) && (battling.fight().enemies[enemyAt(caster)].flags & doubleMagic) != 0)
    power = vary(std::min(2 * power, 9999));
  // An empty seat fails here, so the code below can dereference State.member without a test.
  if (isParty(target) && State.member(target) == nullptr) return 0;
  if (anyEnemySpell(n) && caster != -1) return power;
  // Decided before the target is looked at, because an enemy may cast it with target -1.
  if (n == warp) return isEnemy(caster) ? 1 : 0;
  // A target left at no fighter has nothing to act on.
  if (!isParty(target) && !isEnemy(target)) return 0;
  if (const std::optional<abilitySpell> a = abilitySpellOf(n)) {
    const int change = a->raises ? -power : power;
    battling.alterAbility(target, a->ability, change);
    return change;
  }
  switch (n) {
    case 0:
    case 1:
    case 2:
      hurt(target, -power);
      return power;
    case 3:
    case 4:
      hurt(target, -amount);
      return amount;
    case revival: {
      if (isEnemy(target)) return battling.revive(target);
      Member& m = *State.member(target);
      if (m.HP() != 0) return 0;
      m.setWord(memberHP, std::max(m.MaxHP() / 8, 1));
      return m.HP();
    }
    case cure: {
      // The bits are read before relieve clears them; a target with neither gives 0, which reads
      // as a failure.
      int cleared = *statusOf(target) & (Poisoned | Paralyzed);
      relieve(target, Poisoned | Paralyzed);
      return cleared;
    }
    case 8:
      afflict(target, Poisoned);
      return 1;
    case 9:
      afflict(target, Paralyzed);
      return 1;
    case 10:
      afflict(target, sealed);
      return 1;
    case 11:
      if (has(target, confused)) {
        relieve(target, confused);
        return 1;
      }
      afflict(target, confused);
      return confusedNow;
    case 12:
      afflict(target, asleep);
      return 1;
    case spellKnockOut:
      // A draw of 16000 is the lowest that fells an enemy, 25000 the lowest for a member.
      if (random() < (isEnemy(target) ? 16000 : 25000)) return 0;
      if (isEnemy(target))
        battling.knockOut(target);
      else
        State.member(target)->setWord(memberHP, 0);
      return 1;
    default:
      if (sideDamage(n)) return hurt(target, amount) ? amount : -amount;
      return hurt(target, power) ? power : -power;
  }
}

}  // namespace classic

/*
 * Carries out a fighter's turn against the fight's shared action and target: strikeAction and
 * battleItem read what was chosen, work out an amount and pass the outcome on to be reported. The
 * battleRoom methods read or change the state of the fight, while the logicTask methods add the
 * random rolls, messages, effects and pictures around them. Damage travels as one signed number,
 * positive when the target still stands, negative when the blow felled it and zero for a miss.
 * Since attackOrDamage and damageReport look the target up in the fight, it has to be set before
 * they run.
 */
#include <algorithm>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"

namespace classic {
namespace {

constexpr int attackEffect = 10;
constexpr int foeEffect = 12;
constexpr int flashEffect = 22;
constexpr int missEffect = 29;

}  // namespace

// Returns whether the enemy still has HP. A negative amount heals up to maxHP but cannot raise an
// enemy already at 0; the 64-bit sum keeps extreme amounts from overflowing.
bool battleRoom::hurt(int slot, int amount) {
  enemy& e = current->enemies[enemyAt(slot)];
  if (amount < 0 && e.hp == 0) return false;
  std::int64_t hp = std::int64_t{e.hp} - amount;
  if (hp <= 0) {
    e.hp = 0;
    return false;
  }
  e.hp = static_cast<int>(std::min<std::int64_t>(hp, e.maxHP));
  return true;
}

void battleRoom::knockOut(int slot) { current->enemies[enemyAt(slot)].hp = 0; }

// Clearing maxHP as well sets a runaway apart from a knocked-out enemy, so fallen does not offer
// it as a target.
void battleRoom::leave(int slot) {
  enemy& e = current->enemies[enemyAt(slot)];
  e.hp = e.maxHP = 0;
}

void battleRoom::guard(int slot) { current->guarding[at(slot)] = true; }

void battleRoom::hide(int slot) { current->hidden[at(slot)] = true; }

int battleRoom::strikePower(int attacker) const {
  int t = current->target;
  int power =
      isEnemy(attacker) ? current->enemies[enemyAt(attacker)].attack : current->stats[at(attacker)].attack;
  int defence = isEnemy(t)   ? current->enemies[enemyAt(t)].defence
                : isParty(t) ? current->stats[at(t)].defence
                             : 0;
  // Attack 30 against defence 21 gives 30 - 10 = 20. The result may be negative, which strike
  // handles on its own.
  return power - defence / 2;
}

// Sets up the counterblow: the charger guards, so an enemy charger takes half; it becomes the
// target, and the defender's entries in order turn into noFighter.
void battleRoom::counterCharge(int charger, int defender) {
  current->guarding[at(charger)] = true;
  current->target = charger;
  std::replace(current->order.begin(), current->order.end(), defender, noFighter);
}

void battleRoom::showPicture(int index) { current->shown[at(index)] = pictureShown; }

void battleRoom::removePicture(int index) { current->shown[at(index)] = pictureGone; }

bool logicTask::hurt(int slot, int amount) {
  return isEnemy(slot) ? battling.hurt(slot, amount) : harm(slot, amount);
}

int logicTask::strike(int attacker) {
  int t = battling.fight().target;
  bool fromEnemy = isEnemy(attacker);
  int power = battling.strikePower(attacker);
  // Power below zero leaves a single point at best. Guarding then halves with integer division, so
  // 1 becomes 0.
  int damage = power < 0 ? (random() <= 15000 ? 1 : 0) : vary(power);
  if (isEnemy(t)) {
    if (battling.fight().guarding[at(t)]) damage /= 2;
  } else if (isParty(t) && random() < 10 * battling.fight().stats[at(t)].luck) {
    damage = 0;
  }
  int critical = !fromEnemy                                                          ? 5000
                 : (battling.fight().enemies[enemyAt(attacker)].flags & fierce) != 0 ? 20000
                                                                                     : 2000;
  if (random() < critical) {
    print(fromEnemy ? "痛恨の一撃！#" : "会心の一撃！#");
    // Damage 7 becomes 7 + 3 = 10, and a blow already dodged stays at 0.
    damage += damage / 2;
  }
  if (fromEnemy && (battling.fight().enemies[enemyAt(attacker)].flags & clumsy) != 0 && random() < 16000)
    damage = 0;
  return hurt(t, damage) ? damage : -damage;
}

void logicTask::damageReport(int damage) {
  int t = battling.fight().target;
  print(nameOf(t) + "は");
  if (damage == 0) {
    effect(missEffect);
    print("攻撃をかわした！#;;");
    return;
  }
  print(fmt::format("{} p.のダメージ！#", std::abs(damage)));
  if (isParty(t)) shakeScreen();
  if (isEnemy(t)) blink(t - enemyStart);
  if (damage < 0) knockedOut(t);
  if (isParty(t)) partyBox();
}

// An amount of -1 asks for a rolled strike; other amounts go to the target as they are, and
// attacker is then ignored.
void logicTask::attackOrDamage(int attacker, int amount) {
  if (amount == -1) {
    damageReport(strike(attacker));
    return;
  }
  damageReport(hurt(battling.fight().target, amount) ? amount : -amount);
}

void logicTask::knockedOut(int slot) {
  if (!isEnemy(slot)) {
    print(nameOf(slot) + "は気絶してしまった‥‥");
    return;
  }
  print(nameOf(slot) + "を倒した！");
  // Holding Shift drops the picture at once in place of the vanishing animation.
  if (input.Shift)
    battling.removePicture(slot - enemyStart);
  else
    vanish(slot - enemyStart);
}

void logicTask::blink(int index) {
  effect(flashEffect);
  battling.blink(index, [this](int ms) { delay(ms); });
}

void logicTask::vanish(int index) {
  battling.vanish(index, [this](int ms) { delay(ms); });
}

bool logicTask::hiddenTarget(int slot) {
  if (!isEnemy(slot) || !battling.fight().hidden[at(slot)]) return false;
  print(nameOf(slot) + "は隠れている‥‥;");
  return true;
}

void logicTask::onSide(int target, int amount, int number) {
  bool handled = false;
  battling.aimAcross(target, [&](int slot) {
    if (!standing(slot)) return;
    // The separator comes before the second and later fighters reached, so a side with one
    // standing gets none.
    if (handled && number != 3 && number != 4) print("@");
    handled = true;
    if (number == -1) {
      if (!hiddenTarget(slot)) attackOrDamage(0, amount);
    } else if (number == 3 || number == 4) {
      applySpell(number, -1, slot, amount);
    } else if (number > 22) {
      int result = applySpell(number, -1, slot, amount);
      // Results from spellHidden, 32764, upward are end codes and must not be printed as damage.
      if (result < spellHidden) damageReport(result);
    }
  });
}

void logicTask::battleItem(int actor) {
  int id = battling.fight().action - itemAction;
  const Item& it = item(id);
  print("は#" + it.Name());
  // Choosing an item leaves the stock alone, so the last one may be gone by the time this turn
  // comes.
  bool held = std::any_of(State.Items.begin(), State.Items.end(),
                          [id](std::uint8_t place) { return place < noItem && place == id; });
  if (!held) {
    print("を持っていない！;");
    return;
  }
  print("を使った！#");
  if (!targetFits(actor)) return;
  // From here the item is used up even when it turns out to have no effect.
  consume(id);
  int amount = vary(it.Value());
  int t = battling.fight().target;
  std::string report;
  switch (kindOf(it)) {
    case healKind:
      if (hurt(t, -amount)) report = fmt::format("のＨＰが{} p.回復した！;", amount);
      break;
    case spiritKind:
      if (able(t) != nullptr && spend(t, -amount)) report = fmt::format("のＭＰが{} p.回復した！;", amount);
      break;
    case antidoteKind:
      if (has(t, Poisoned)) {
        relieve(t, Poisoned);
        report = "の毒が消えた！;";
      }
      break;
    case freeingKind:
      if (has(t, Paralyzed)) {
        relieve(t, Paralyzed);
        report = "の麻痺が回復した！;";
      }
      break;
    case spellKind:
      // The item's action is overwritten with the spell number before battleSpell runs, so the
      // fight then looks as if the spell had been chosen.
      battling.choose(it.Value() % magicCount, t);
      battleSpell(actor, true);
      partyBox();
      return;
    default:
      break;
  }
  print(report.empty() ? std::string("しかし、何も起きなかった！;") : nameOf(t) + report);
  partyBox();
}

void logicTask::strikeAction(int actor) {
  effect(isEnemy(actor) ? foeEffect : attackEffect);
  const classic::fight& f = battling.fight();
  if (f.action == attackAction) {
    print("の攻撃！#;");
    if (!hiddenTarget(f.target)) attackOrDamage(actor, -1);
    return;
  }
  if (!isEnemy(actor)) {
    print("は　じっとしている‥‥;");
    return;
  }
  switch (f.action) {
    case guardAction:
      print("は身構えた！;");
      battling.guard(actor);
      break;
    case hideAction:
      print("は身を隠した！;");
      battling.hide(actor);
      vanish(actor - enemyStart);
      break;
    case leaveAction:
      print("は逃げ出した！;");
      battling.leave(actor);
      vanish(actor - enemyStart);
      break;
    case chargeAction: {
      print("が突撃してきた！#;");
      // f refers to the live fight and counterCharge changes its target, so the defender is copied
      // first.
      int t = f.target;
      attackOrDamage(actor, -1);
      if (!standing(t)) break;
      print(nameOf(t) + "の反撃！#;");
      battling.counterCharge(actor, t);
      attackOrDamage(t, -1);
      break;
    }
    case explodeAction:
      print("が自爆した！#;");
      // The exploder is down before the blast goes round, and knockOut keeps maxHP, from which the
      // damage comes: 50 gives 12.
      battling.knockOut(actor);
      vanish(actor - enemyStart);
      onSide(f.target, f.enemies[enemyAt(actor)].maxHP / 4, -1);
      break;
    case drainAction: {
      print("の攻撃！#;");
      int amount = vary(10);
      // richest can leave noFighter as the target; then nothing is drained.
      if (isParty(f.target) && State.member(f.target) != nullptr) {
        spend(f.target, amount);
        print(fmt::format("{}はＭＰを{} p.奪われた！;", nameOf(f.target), amount));
        partyBox();
      }
      break;
    }
    default:
      print("は　じっとしている‥‥;");
  }
}

}  // namespace classic

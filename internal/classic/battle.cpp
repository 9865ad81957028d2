/*
 * Runs a battle from the opening wipe to the spoils. battle sets up the fight and restores the
 * field afterwards; in between, fightRounds repeats commands, turn order, turns and endRound until
 * takeTurn reports an end. Party members live in State and enemies in battling, yet both share one
 * range of slots, with enemies from enemyStart on, so helpers such as standing and afflict branch
 * on isEnemy. Random draws that battleRoom needs here are passed in by logicTask as callbacks.
 */
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "internal/classic/battle_room.h"
#include "internal/classic/logic_task.h"

namespace classic {
namespace {

constexpr int wipeSteps = 192;
constexpr int flashLevel = -6;
constexpr int introWrap = 400;

}  // namespace

void logicTask::wipe() {
  song(partyRules.battleSong());
  for (int i = 0; i < 3; ++i) {
    showing.blink(flashLevel, [this] { delay(50); });
    delay(50);
  }
  effect(enemiesEffect);
  battling.wipeIn(wipeSteps, [this](int ms) { delay(ms); });
}

void logicTask::encounterBattle(int group) {
  wipe();
  battle(group, false);
  checkParty();
}

int logicTask::battle(int group, bool fromEvent) {
  auto loaded = loadEnemies(*data, group);
  if (!loaded.has_value()) fail(loaded.error());
  const std::array<enemy, groupSize>& records = *loaded;
  int present = 0;
  for (const enemy& e : records) present += e.hp > 0 ? 1 : 0;
  // A group with no living enemy counts as won without spoils; encounterBattle has already run the
  // wipe by now, so it has to be cleared here.
  if (present == 0) {
    battling.clearWipe();
    playSong();
    return battleWon;
  }
  // A retry starts again from the state before the first attempt; each attempt draws its own missing
  // place.
  const classic::State before = State;
  for (;;) {
    // A place is left out only in a battle not started by an event and with two or more enemies
    // present, so that one fewer still leaves somebody to fight; -1 leaves nobody out.
    int missing = !fromEvent && present >= 2 ? random() % 8 : -1;
    // Loaded inside the loop because begin takes the palette by move, so a retry needs a fresh
    // one.
    auto palette = LoadPalette(*data, "PALET2.DAT");
    if (!palette.has_value()) fail(palette.error());
    std::array<fighterStats, partySize> stats{};
    for (int slot = 0; slot < partySize; ++slot) {
      Member* m = State.member(slot);
      if (m == nullptr) continue;
      // Keeps poison and paralysis; anything else, such as sleep, does not carry into the battle.
      m->bytes[memberStatus] &= Poisoned | Paralyzed;
      m->setWord(memberMaxHP, m->hpLimit());
      m->setWord(memberMaxMP, m->mpLimit());
      int level = m->Level();
      auto growth = [&](int k) { return level * m->bytes[at(memberStats + k)]; };
      stats[at(slot)] = fighterStats{.attack = growth(0) + gearValue(*m, 0) + 10,
                                     .defence = defence(*m),
                                     .quickness = growth(1) + gearValue(*m, 4),
                                     .luck = growth(4)};
    }
    // Tone and message row are saved because the battle sets its own, and both are put back after
    // end().
    std::uint8_t tone = State.Tone;
    int row = windowing.message().row;
    battling.begin(records, missing, std::move(*palette), stats,
                   [this](int number, const std::vector<base::Color>& colours) {
                     return loadEnemyPicture(*data, number, colours);
                   });
    showing.blankOut();
    windowing.clear();
    State.Tone = noTone;
    windowing.openMessage(messageLeft, 0, messageRight, 4, 1);
    print("敵と遭遇した！");
    showing.scrollIntro(introStart, introStep, introWrap, [this] { frame(); });
    clearMessage();
    battling.showEnemies();

    int result = fightRounds();
    bool again = result == battleLost && comforts.retryDefeat && askRetry();
    for (int slot = 0; slot < partySize; ++slot) {
      if (Member* m = State.member(slot)) m->bytes[memberStatus] &= Poisoned | Paralyzed;
    }
    battling.end();
    showing.showField();
    windowing.forgetMessage(row);
    State.Tone = tone;
    showing.cutTo(0);
    redrawScreen();
    if (!again) return result;
    // Undoes whatever the lost attempt did to State, including hit points, status and tone.
    State = before;
  }
}

int logicTask::fightRounds() {
  for (;;) {
    chooseCommands();
    partyBox();
    arrangeTurns();
    // A round in which nobody can act (all paralysed, or a quickness of exactly -1 read from the work)
    // shows nothing; one frame keeps the play answering, so the host can still close it.
    if (std::none_of(battling.fight().ready.begin(), battling.fight().ready.end(), [](bool r) { return r; }))
      frame();
    for (int turn = 0; turn < fighterCount; ++turn) {
      int actor = battling.fight().order[at(turn)];
      if (actor == noFighter) continue;
      bool both = isEnemy(actor) && (battling.fight().enemies[enemyAt(actor)].flags & twice) != 0;
      // An enemy flagged twice gets a second action only if the first one reports again; one that
      // sleeps through its turn or spends it recovering loses both.
      for (int left = both ? 2 : 1; left > 0; --left) {
        turnResult r = takeTurn(actor);
        if (r.ended) return r.result;
        if (!r.again) break;
      }
    }
    endRound();
  }
}

void logicTask::arrangeTurns() {
  std::array<int, fighterCount> speed{};
  for (int slot = 0; slot < fighterCount; ++slot) {
    int s = -1;
    if (standing(slot) && !has(slot, Paralyzed | asleep))
      s = isEnemy(slot) ? battling.fight().enemies[enemyAt(slot)].quickness
                        : battling.fight().stats[at(slot)].quickness;
    speed[at(slot)] = s;
  }
  battling.arrangeTurns(speed, [this] { return random() < 16000; });
}

// Takes speed by value, as the selection shuffles it along with the order. If there were four
// fighters with speeds 5, 9, -1, 9 in slots 0 to 3, the order before the pair swaps would be 3, 1,
// 0, 2.
void battleRoom::arrangeTurns(std::array<int, fighterCount> speed, const std::function<bool()>& swapPair) {
  for (int slot = 0; slot < fighterCount; ++slot) {
    current->order[at(slot)] = slot;
    // ready goes by slot, so it is filled before the swaps below move speed out of slot order.
    current->ready[at(slot)] = speed[at(slot)] != -1;
  }
  // Selection by speed: among equals the later slot wins, and a speed below 0 is never picked.
  for (int i = 0; i < fighterCount; ++i) {
    int best = 0, place = -1;
    for (int j = i; j < fighterCount; ++j) {
      if (speed[at(j)] >= best) {
        place = j;
        best = speed[at(j)];
      }
    }
    if (place < 0) continue;
    std::swap(speed[at(i)], speed[at(place)]);
    std::swap(current->order[at(i)], current->order[at(place)]);
  }
  // Neighbours 0 and 1, 2 and 3 and so on may trade places, so a slower fighter can go just ahead
  // of a faster one, but nobody moves by more than one place.
  for (int i = 0; i + 1 < fighterCount; i += 2) {
    if (swapPair()) std::swap(current->order[at(i)], current->order[at(i + 1)]);
  }
}

void battleRoom::showEnemies() {
  for (std::size_t i = 0; i < current->enemies.size(); ++i) {
    if (current->enemies[i].maxHP != 0) current->shown[i] = pictureShown;
  }
}

void battleRoom::choose(int action, int target) {
  current->action = action;
  current->target = target;
}

void battleRoom::acted(int actor, int action) {
  // Guarding lasts until the actor does something other than guard or idle.
  if (action != guardAction && action != idleAction) current->guarding[at(actor)] = false;
}

void battleRoom::afflict(int slot, std::uint8_t status) { current->enemies[enemyAt(slot)].status |= status; }

void battleRoom::relieve(int slot, std::uint8_t status) {
  current->enemies[enemyAt(slot)].status &= static_cast<std::uint8_t>(~status);
}

void battleRoom::sufferPoison(int slot) {
  enemy& e = current->enemies[enemyAt(slot)];
  // The loss is a tenth of maxHP, at least 1, and stops at 1 HP: with maxHP 45 it is 4, and an
  // enemy with 3 left drops to 1. A fallen enemy would be raised to 1, so the caller has to check
  // standing first.
  e.hp = std::max(e.hp - std::max(e.maxHP / 10, 1), 1);
}

turnResult logicTask::takeTurn(int actor) {
  if (!standing(actor)) return {};
  auto recovers = [&](std::uint8_t status, std::string_view text) {
    if (!has(actor, status) || random() >= 8000) return false;
    relieve(actor, status);
    if (!isEnemy(actor)) partyBox();
    print(nameOf(actor) + std::string(text));
    return true;
  };
  // Recovering uses up the turn, and sleep is tried before confusion.
  if (recovers(asleep, "は目を覚ました！;@")) return {};
  if (recovers(confused, "は正気に戻った！;@")) return {};
  // ready was fixed when the round was arranged, so a fighter woken since then by another still
  // waits for the next round.
  if (has(actor, Paralyzed | asleep) || !battling.fight().ready[at(actor)] ||
      (isEnemy(actor) && battling.fight().hidden[at(actor)]))
    return {};
  chooseAction(actor);
  print(nameOf(actor));
  // Negative actions go to strikeAction and those from 0 up to itemAction to battleSpell; from
  // itemAction on, a member uses an item while an enemy strikes. For members, flee is tested ahead
  // of these ranges, so its value cannot be taken for one of them.
  int action = battling.fight().action;
  if (isEnemy(actor)) {
    if (action >= itemAction || action < 0)
      strikeAction(actor);
    else
      battleSpell(actor, false);
    battling.acted(actor, action);
  } else if (action == fleeAction) {
    print("は逃げ出した！_");
    playSong();
    return {.result = battleEscaped, .ended = true};
  } else if (action >= itemAction) {
    battleItem(actor);
  } else if (action < 0) {
    strikeAction(actor);
  } else {
    battleSpell(actor, false);
  }
  print("@");
  // The party is checked first, so if both sides fall in one action the battle is lost.
  if (!anyoneLeft(0)) {
    print("全滅してしまった‥‥_");
    return {.result = battleLost, .ended = true};
  }
  if (anyoneLeft(enemyStart)) return {.again = true};
  victory();
  return {.result = battleWon, .ended = true};
}

void logicTask::endRound() {
  for (int slot = enemyStart; slot < fighterCount; ++slot) {
    if (!battling.found(slot, [this] { return random() < 15000; })) continue;
    clearMessage();
    print(nameOf(slot) + "を見つけた！;@");
  }
  for (int slot = enemyStart; slot < fighterCount; ++slot) {
    if (battling.revivesItself(slot, [this] { return random() < 5001; }))
      print(nameOf(slot) + "が生き返った！;@");
  }
  for (int slot = 0; slot < fighterCount; ++slot) {
    // The standing test keeps the floor of 1 HP below from bringing the fallen back.
    if (!standing(slot) || !has(slot, Poisoned)) continue;
    if (isEnemy(slot)) {
      battling.sufferPoison(slot);
    } else {
      Member& m = *State.member(slot);
      // Members lose a twentieth where enemies lose a tenth: with a maximum of 250 that is 12.
      m.setWord(memberHP, std::max(m.HP() - std::max(m.MaxHP() / 20, 1), 1));
    }
  }
  partyBox();
}

void logicTask::victory() {
  print("敵を全滅させた！#");
  playSong();
  auto [exp, gold] = battling.spoils();
  print(fmt::format("経験値をそれぞれ {}p.獲得！#", exp));
  print(fmt::format("お金を {} 手に入れた！_", gold));
  for (int slot = 0; slot < partySize; ++slot) {
    // gainExperience gets the full sum for each slot, not a share of it; a positive answer is the
    // level to announce.
    int level = gainExperience(slot, exp);
    if (level > 0) print(fmt::format("{}はレベル{}になった！_", nameOf(slot), level));
  }
  State.addGold(gold);
}

bool battleRoom::othersVisible(int slot) const {
  for (int other = enemyStart; other < fighterCount; ++other) {
    if (other != slot && enemyStanding(other) && !current->hidden[at(other)]) return true;
  }
  return false;
}

std::pair<int, int> battleRoom::spoils() const {
  int exp = 0, gold = 0;
  for (const enemy& e : current->enemies) {
    // A maxHP of 0 marks an empty place. The test is not on hp, so fallen enemies pay out.
    if (e.maxHP == 0) continue;
    exp += e.exp;
    gold += e.gold;
  }
  return {exp, gold};
}

bool logicTask::standing(int slot) const {
  if (isEnemy(slot)) return battling.enemyStanding(slot);
  const Member* m = State.member(slot);
  return m != nullptr && m->HP() > 0;
}

const std::uint8_t* logicTask::statusOf(int slot) const {
  if (isEnemy(slot)) return &battling.fight().enemies[enemyAt(slot)].status;
  const Member* m = State.member(slot);
  // An empty party slot yields null, which has() reads as no status at all.
  return m != nullptr ? &m->bytes[memberStatus] : nullptr;
}

void logicTask::afflict(int slot, std::uint8_t status) {
  if (isEnemy(slot))
    battling.afflict(slot, status);
  else if (Member* m = State.member(slot))
    m->bytes[memberStatus] |= status;
}

void logicTask::relieve(int slot, std::uint8_t status) {
  if (isEnemy(slot))
    battling.relieve(slot, status);
  else if (Member* m = State.member(slot))
    m->bytes[memberStatus] &= static_cast<std::uint8_t>(~status);
}

bool logicTask::has(int slot, std::uint8_t mask) const {
  const std::uint8_t* status = statusOf(slot);
  return status != nullptr && (*status & mask) != 0;
}

std::string logicTask::nameOf(int slot) const {
  std::string name;
  if (isEnemy(slot)) {
    name = battling.fight().enemies[enemyAt(slot)].name;
  } else if (const Member* m = State.member(slot)) {
    name = m->Name();
  }
  return comforts.battleComfort ? trimName(std::move(name)) : name;
}

// The sides differ: a party whose standing members are all paralysed has nobody left, while a
// paralysed enemy still has to be beaten.
bool logicTask::anyoneLeft(int side) const {
  if (side < enemyStart) {
    for (int slot = 0; slot < partySize; ++slot) {
      if (standing(slot) && !has(slot, Paralyzed)) return true;
    }
    return false;
  }
  for (int slot = enemyStart; slot < fighterCount; ++slot) {
    if (standing(slot)) return true;
  }
  return false;
}

bool logicTask::othersVisible(int slot) const { return battling.othersVisible(slot); }

}  // namespace classic

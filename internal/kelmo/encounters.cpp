/*
 * Decides which battle starts, either by chance after a step or at a script's request, and feeds
 * the result of a scripted one back to the event machine. A random battle needs a tile kind that
 * allows it, a region with an open group and a lucky draw. A scripted request stays in the machine
 * until continueAfterEncounter drops it.
 */
#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/script.h"
#include "internal/kelmo/walk.h"

namespace kelmo {

namespace {

constexpr int regionRecordBytes = 24;
constexpr int encounterKinds = 256;
constexpr int battleBackgrounds = 512;

int propertyTile(std::uint8_t tile) { return tile >= 192 ? 0 : tile; }

}  // namespace

std::vector<std::uint8_t> Map::encounterGroups(Point p, const Scenario& s) const {
  std::vector<std::uint8_t> groups;
  if (p.X < 0 || p.Y < 0) return groups;
  // Regions are 16 tiles square, ten to a row, so x 165, y 3 and x 3, y 20 both give record 10. A
  // record holds eight 16-bit conditions and then eight group bytes.
  const long r = static_cast<long>(p.Y / encounterRegionSize) * 10 + p.X / encounterRegionSize;
  if ((r + 1) * regionRecordBytes > static_cast<long>(ObjectData.size())) return groups;
  base::ByteView record = ObjectData.subspan(static_cast<size_t>(r * regionRecordBytes), regionRecordBytes);
  for (int i = 0; i < 8; i++) {
    const std::uint8_t group = record[16 + i];
    if (group == 255) continue;
    const int condition = base::U16(record, 2 * i);
    // A group listed twice is added twice and so is drawn twice as often.
    if (condition == 65535 || s.flag(condition)) groups.push_back(group);
  }
  return groups;
}

std::uint16_t Walk::battleBackground() const {
  const int number = propertyTile(terrain->tileAt(tile));
  if (properties->size() < tilePropertiesBytes) return 0;
  return base::U16(*properties, battleBackgrounds + 2 * number);
}

std::optional<Encounter> Walk::EncounterAfterStep(const Scenario& s, int steps) const {
  if (!s.Encounters || terrain->EncounterRate == 0 || properties->size() < tilePropertiesBytes)
    return std::nullopt;
  const int kind = (*properties)[encounterKinds + propertyTile(terrain->tileAt(tile))];
  if (kind == 0) return std::nullopt;
  std::vector<std::uint8_t> groups = terrain->encounterGroups(tile, s);
  if (groups.empty()) return std::nullopt;
  int odds = terrain->EncounterRate;
  if (kind == 2 || kind == 3) odds /= kind;
  // With a rate of 32 and kind 1, steps 1 to 4 give nothing, 5 to 8 draw 1 in 64, 9 to 32 draw 1
  // in 32 and later ones 1 in 16.
  if (odds < steps) {
    odds /= 2;
  } else if (odds / 4 >= steps) {
    if (steps < 5) return std::nullopt;
    odds *= 2;
  }
  // Odds below 2 mean a certain battle and use no draw; the group is drawn after the odds.
  if (odds >= 2 && s.random(odds) != 0) return std::nullopt;
  Encounter e;
  e.Group = groups[static_cast<size_t>(s.random(static_cast<int>(groups.size())))];
  e.Background = battleBackground();
  e.Music = terrain->BattleMusic;
  return e;
}

std::optional<Encounter> Scenario::ScriptedEncounter(const Walk& on) const {
  const auto& battle = machine->battleRequest();
  if (!battle) return std::nullopt;
  Encounter e = battle->request;
  if (e.Background == 65535) e.Background = on.battleBackground();
  return e;
}

bool Scenario::CanEscapeBattle() const { return !CanContinueAfterDefeat(); }

bool Scenario::CanContinueAfterDefeat() const {
  const auto& battle = machine->battleRequest();
  return battle && battle->operation == code(opcode::losableBattle);
}

void Scenario::continueAfterEncounter(BattleResult result) {
  const auto& battle = machine->battleRequest();
  if (!battle) return;
  if (result == BattleEscaped) machine->endAtNextStep();
  if (battle->operation == code(opcode::losableBattle))
    machine->setAnswer(battle->branch, result == BattleWon ? 0 : 1);
  if (battle->operation == code(opcode::weakBattle) && result == BattleWon && machine->originMap() == Map)
    eraseActor(machine->slot());
  // Comes last because battle refers to the machine's own request, which is read up to here.
  machine->dropBattle();
}

}  // namespace kelmo

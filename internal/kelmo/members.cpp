/*
 * Computes what a party member's record holds and moves it between the save and battle. Experience
 * decides the level, the level and definition decide the maximums and base stats, and the worn
 * pieces are then added to give the final stats; updateExperience, updatePartyStats and
 * updateEquipmentStats call each other in that order. For battle, the roster copies records into
 * Fighter objects, and the store methods write HP, MP and conditions back. Records and definitions
 * are plain byte spans read at fixed offsets, so their sizes are checked before these calculations
 * start.
 */
#include "internal/kelmo/members.h"

#include <algorithm>

#include <fmt/format.h>

#include "internal/kelmo/party.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

constexpr int hitChanceDefault = 95;
constexpr int criticalChanceDefault = 5;

// An empty span, which is how a missing member shows up, fails this test too, so callers can pass
// on what they were given.
bool sized(std::span<const std::uint8_t> record, base::ByteView definition) {
  return record.size() == static_cast<size_t>(memberRecordSize) &&
         definition.size() == static_cast<size_t>(definitionSize);
}

// Level 0 needs no experience: the threshold of 0 lets updateExperience lift such a member to
// level 1 at once.
std::uint32_t nextThreshold(base::ByteView definition, int level) {
  return level == 0 ? 0 : experienceThreshold(definition, level + 1);
}

// A spell reached at a level goes to that entry's slot, or with learnsListedSlot to the slot of the first
// entry that lists the same spell.
void learnAt(std::span<std::uint8_t> record, base::ByteView definition, int level,
             const buildQuirks& quirks) {
  // The loop does not stop at a match, since several spells may be listed for one level.
  for (int i = 0; i < spellSlots; i++) {
    if (definition[defLearnLevels + i] != level) continue;
    const std::uint8_t spell = definition[defLearnSpells + i];
    int slot = i;
    // If entries 4 and 9 list the same spell, reaching the level of entry 9 writes slot 4 instead
    // of slot 9.
    if (quirks.learnsListedSlot) {
      for (int j = 0; j < spellSlots; j++) {
        if (definition[defLearnSpells + j] == spell) {
          slot = j;
          break;
        }
      }
    }
    record[recordSpells + slot] = spell;
  }
}

}  // namespace

std::uint32_t experienceThreshold(base::ByteView definition, int level) {
  if (definition.size() != static_cast<size_t>(definitionSize)) return 0;
  const std::int64_t v = std::clamp(level, 0, 99);
  const std::int64_t t = v + 2;
  // Integer division truncates, so the order of the operations matters. Level 5 gives 3 * 7 * 72 /
  // 111 + 1 = 14; with factor 0, slope 0 after the subtraction below and offset 0, the threshold
  // is 14 * 500 / 100 = 70.
  const std::int64_t curve = (v - 2) * t * (t * t + 23) / 111 + 1;
  const std::int64_t factor = definition[defXPFactor];
  // The byte is stored with 10 added, so values below 10 stand for a negative slope.
  const std::int64_t slope = static_cast<std::int64_t>(definition[defXPSlope]) - 10;
  const std::int64_t offset = definition[defXPOffset];
  const std::int64_t threshold = curve * (factor * 100 + slope * t + 500) / 100 + offset;
  // A negative value becomes a huge unsigned one: a level that is never reached.
  return static_cast<std::uint32_t>(threshold);
}

// Raises the level as far as the experience allows but never lowers it; lowerExperience does that
// first and then calls this. The figures are recomputed even when the level stays the same.
void updateExperience(std::span<std::uint8_t> record, base::ByteView definition, std::span<const Item> items,
                      std::uint32_t xp, const buildQuirks& quirks) {
  if (!sized(record, definition)) return;
  base::PutU32(record, recordXP, xp);
  std::uint32_t next = 0;
  while (true) {
    const int b = record[recordLevel];
    if (b >= definition[defMaxLevel]) {
      // 0 is stored as the next threshold when there is no further level.
      next = 0;
      break;
    }
    const std::uint32_t threshold = nextThreshold(definition, b);
    if (xp < threshold) {
      next = threshold;
      break;
    }
    // Levels are climbed one by one, so a jump over several of them still teaches the spells of
    // each level passed.
    record[recordLevel] = static_cast<std::uint8_t>(b + 1);
    learnAt(record, definition, b + 1, quirks);
  }
  base::PutU32(record, recordNextXP, next);
  updatePartyStats(record, definition, items);
}

// Spells learned at the lost levels stay in the record. With thresholds 15 and 35 for levels 3 and
// 4, a level 4 member lowered to 30 experience drops to level 3.
void lowerExperience(std::span<std::uint8_t> record, base::ByteView definition, std::span<const Item> items,
                     std::uint32_t xp, const buildQuirks& quirks) {
  if (!sized(record, definition)) return;
  base::PutU32(record, recordXP, xp);
  while (record[recordLevel] > 1 && xp < experienceThreshold(definition, record[recordLevel])) {
    record[recordLevel]--;
  }
  updateExperience(record, definition, items, xp, quirks);
  // This has to follow updateExperience, which stores the new maximums that HP and MP are cut to.
  base::PutU16(record, recordHP, std::min(base::U16(record, recordHP), base::U16(record, recordMaxHP)));
  base::PutU16(record, recordMP, std::min(base::U16(record, recordMP), base::U16(record, recordMaxMP)));
}

void updatePartyStats(std::span<std::uint8_t> record, base::ByteView definition,
                      std::span<const Item> items) {
  if (!sized(record, definition)) return;
  // The order matches the words in the definition: maximum HP, maximum MP, then the four base
  // stats.
  static constexpr int targets[6] = {recordMaxHP,         recordMaxMP,         recordBaseStats,
                                     recordBaseStats + 2, recordBaseStats + 4, recordBaseStats + 6};
  const std::int64_t b = record[recordLevel];
  const std::int64_t c = definition[defBreakLevel];
  for (int k = 0; k < 6; k++) {
    const std::int64_t e = base::U16(definition, defBase + 2 * k);
    const std::int64_t g = base::U16(definition, defGrowth + 2 * k);
    // Growth is in tenths of a point per level and runs at half that rate beyond the break level.
    // With growth 10, break level 20 and level 30 it is 10 * 10 / 20 + 10 * 19 / 10 = 24.
    const std::int64_t growth = b > c ? g * (b - c) / 20 + g * (c - 1) / 10 : (b - 1) * g / 10;
    // Level 0 (or a break level of 0) can make the growth negative; the figure then stops at 0 rather
    // than wrapping into a huge unsigned one.
    const std::int64_t cap = k == 0 ? maxHPLimit : statLimit;
    base::PutU16(record, targets[k],
                 static_cast<std::uint32_t>(std::clamp<std::int64_t>(e + growth, 0, cap)));
  }
  // The final stats start from the base stats just written, so they come last.
  updateEquipmentStats(record, items);
}

// Starts from the base stats rather than the old totals, so repeated calls do not add a bonus
// twice. The limits apply to the finished sum, not after each piece.
void updateEquipmentStats(std::span<std::uint8_t> record, std::span<const Item> items) {
  if (record.size() != static_cast<size_t>(memberRecordSize)) return;
  for (int k = 0; k < statCount; k++) {
    std::int64_t value = base::U16(record, recordBaseStats + 2 * k);
    for (int slot = 0; slot < equipSlots; slot++) {
      const std::uint8_t id = record[recordEquip + slot];
      if (id != noItem) value += itemDefinition(items, id).bonuses[k];
    }
    base::PutU16(record, recordStats + 2 * k,
                 static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, statLimit)));
  }
}

// Fits the records to another set of definitions. The level is capped and the figures are rebuilt,
// but experience, HP and MP keep their values.
void partyRoster::recompute(base::ByteView players, std::span<const Item> items) {
  for (int n = 0; n < memberCount; n++) {
    auto record = this->record(n);
    base::ByteView definition = memberDefinition(players, n);
    if (!sized(record, definition)) continue;
    const std::uint8_t maxLevel = definition[defMaxLevel];
    record[recordLevel] = std::min(record[recordLevel], maxLevel);
    const int level = record[recordLevel];
    base::PutU32(record, recordNextXP, level == maxLevel ? 0 : nextThreshold(definition, level));
    updatePartyStats(record, definition, items);
    // A slot may hold only the spell listed at the same index; anything else is emptied. Missing
    // spells are not added.
    for (int i = 0; i < spellSlots; i++) {
      if (record[recordSpells + i] != definition[defLearnSpells + i]) record[recordSpells + i] = noItem;
    }
  }
}

void Scenario::raiseExperience(std::span<std::uint8_t> record, base::ByteView definition,
                               std::span<const Item> items, std::uint32_t xp) {
  if (!sized(record, definition)) return;
  const std::uint8_t before = record[recordLevel];
  updateExperience(record, definition, items, xp, quirks);
  // The heal needs an actual rise in level, which is why the old level is noted before the update.
  // A fallen member is not revived by it.
  if (levelUpHeal && record[recordLevel] > before && record[recordAlive] != 0 &&
      base::U16(record, recordHP) != 0) {
    base::PutU16(record, recordHP, base::U16(record, recordMaxHP));
    base::PutU16(record, recordMP, base::U16(record, recordMaxMP));
  }
}

void partyRoster::restore(int member) {
  if (!present()) return;
  auto heal = [](std::span<std::uint8_t> r) {
    if (r.empty()) return;
    r[recordAlive] = 1;
    r[recordPoison] = 0;
    r[recordStone] = 0;
    // A rest gives back at most 999 HP and 999 MP at once.
    const std::uint32_t hp = std::max<std::uint32_t>(base::U16(r, recordHP), 1) + 999;
    base::PutU16(r, recordHP, std::min<std::uint32_t>(base::U16(r, recordMaxHP), hp));
    base::PutU16(r, recordMP,
                 std::min<std::uint32_t>(base::U16(r, recordMaxMP), base::U16(r, recordMP) + 999u));
  };
  if (member == allPartySelector) {
    for (std::uint8_t m : order) heal(record(m));
  } else {
    heal(record(member));
  }
}

// Returns whether the item had an effect. For HP and MP that means the item restores some, even if
// the fighter is already at the maximum.
bool Fighter::recover(const Item& item) {
  const bool revives = (item.cure & cureRevives) != 0;
  bool applied = false;
  if (HP > 0) {
    // A reviving item gives no HP to a living fighter, though its MP and cures still work on him.
    if (!revives && item.hp > 0) {
      HP = std::min(HP + item.hp, MaxHP);
      applied = true;
    }
    if (item.mp > 0) {
      MP = std::min(MP + item.mp, MaxMP);
      applied = true;
    }
    for (int c = 0; c < conditionCount; c++) {
      // Bit c of the cure mask belongs to condition c, so a mask of 1 cures condition 0.
      if (conditions[c] != 0 && (item.cure & (1 << c)) != 0) {
        conditions[c] = 0;
        applied = true;
      }
    }
  } else if (revives) {
    // An item without an HP amount still revives with 1 HP. MP and conditions are not touched on
    // this path.
    HP = std::min<std::int64_t>(MaxHP, std::max(item.hp, 1));
    applied = true;
  }
  return applied;
}

// A fighter can have several conditions but reports one: death comes first, then the highest
// index, so 5 wins over 0. The result is -1 when there is none.
int Fighter::Condition() const {
  if (HP <= 0) return deathCondition;
  for (int c = conditionCount - 1; c >= 0; c--) {
    if (conditions[c] != 0) return c;
  }
  return -1;
}

// Compares with a copy taken beforehand and lists the conditions that have gone, in ascending
// order.
std::vector<int> Fighter::CuredSince(const Fighter& earlier) const {
  std::vector<int> cured;
  for (int c = 0; c < conditionCount; c++) {
    if (earlier.conditions[c] != 0 && conditions[c] == 0) cured.push_back(c);
  }
  return cured;
}

base::Result<std::vector<Fighter>> partyRoster::fighters(base::ByteView players) const {
  if (!present()) return base::Error::New("invalid save data for the party");
  std::vector<Fighter> party;
  party.reserve(order.size());
  for (std::uint8_t m : order) {
    auto r = record(m);
    // One party entry without a record fails the whole load, unlike the script commands, which
    // pass over such an entry.
    if (r.empty()) return base::Error::New(fmt::format("invalid party member {}", m));
    Fighter f;
    f.Name = memberName(players, m);
    f.member = m;
    f.Level = r[recordLevel];
    // The alive byte wins over stored HP, so code that tests a fighter's HP sees a fallen member
    // as fallen.
    f.HP = r[recordAlive] == 0 ? 0 : base::U16(r, recordHP);
    f.MaxHP = base::U16(r, recordMaxHP);
    f.MP = base::U16(r, recordMP);
    f.MaxMP = base::U16(r, recordMaxMP);
    // These are the totals including equipment, not the base stats.
    f.Attack = base::U16(r, recordStats);
    f.Defense = base::U16(r, recordStats + 2);
    f.Spirit = base::U16(r, recordStats + 4);
    f.Speed = base::U16(r, recordStats + 6);
    for (int c = 0; c < conditionCount; c++) f.conditions[c] = r[recordPoison + c];
    f.HitChance = hitChanceDefault;
    f.criticalChance = criticalChanceDefault;
    party.push_back(std::move(f));
  }
  return party;
}

base::Result<std::vector<Fighter>> Scenario::LoadParty(const base::FileView& files) const {
  BASE_ASSIGN_OR_RETURN(base::Bytes player, loadPlayerData(files));
  return roster->fighters(player);
}

// Writes back only what a fight changes: HP, MP and conditions. The alive byte follows from HP,
// which keeps the two in step.
void partyRoster::store(const Fighter& fighter) {
  auto r = record(fighter.member);
  if (r.empty()) return;
  r[recordAlive] = fighter.HP > 0 ? 1 : 0;
  for (int c = 0; c < conditionCount; c++) r[recordPoison + c] = fighter.conditions[c];
  // The record's fields are 16 bits wide.
  base::PutU16(r, recordHP, static_cast<std::uint32_t>(std::clamp<std::int64_t>(fighter.HP, 0, 0xFFFF)));
  base::PutU16(r, recordMP, static_cast<std::uint32_t>(std::clamp<std::int64_t>(fighter.MP, 0, 0xFFFF)));
}

void partyRoster::storeAfterBattle(const Fighter& fighter) {
  auto r = record(fighter.member);
  if (r.empty()) return;
  // Darkness, silence, confusion and sleep end with the battle; poison and paralysis stay.
  Fighter kept = fighter;
  // The values come from the record, not from zero, so a condition already stored there before the
  // battle remains. They must be read before store overwrites them.
  for (int c = darkness; c <= sleep; c++) kept.conditions[c] = r[recordPoison + c];
  store(kept);
}

kelmo::PartyMemberDetails Scenario::PartyMemberDetails(int index) const { return roster->details(index); }

kelmo::PartyMemberDetails partyRoster::details(int position) const {
  kelmo::PartyMemberDetails d;
  auto r = at(position);
  // A position without a member gives the default details rather than an error.
  if (r.empty()) return d;
  for (int k = 0; k < statCount; k++) {
    d.Stats[k] = base::U16(r, recordStats + 2 * k);
    d.BaseStats[k] = base::U16(r, recordBaseStats + 2 * k);
  }
  std::copy_n(r.begin() + recordEquip, equipSlots, d.Equipment.begin());
  std::copy_n(r.begin() + recordSpells, spellSlots, d.Magic.begin());
  d.Experience = base::U32(r, recordXP);
  d.NextExperience = base::U32(r, recordNextXP);
  return d;
}

std::array<int, statCount> Scenario::EquipmentChange(int index, int slot, int id,
                                                     std::span<const Item> items) const {
  return roster->equipmentChange(index, slot, id, items);
}

// Previews a change of equipment as the difference for each stat; noItem as the id previews taking
// the piece off. Invalid arguments give zeros.
std::array<int, statCount> partyRoster::equipmentChange(int position, int slot, int id,
                                                        std::span<const Item> items) const {
  std::array<int, statCount> change{};
  if (slot < 0 || slot >= equipSlots || id < 0 || id > noItem) return change;
  auto r = at(position);
  if (r.empty()) return change;
  // The swap is made on a copy, so the real record stays untouched. With one helmet of +3 replaced
  // by one of +5, a defence of 16 becomes 18 and the change is 2.
  std::array<std::uint8_t, memberRecordSize> copy{};
  std::copy(r.begin(), r.end(), copy.begin());
  copy[recordEquip + slot] = static_cast<std::uint8_t>(id);
  updateEquipmentStats(copy, items);
  for (int k = 0; k < statCount; k++)
    change[k] = base::U16(copy, recordStats + 2 * k) - base::U16(r, recordStats + 2 * k);
  return change;
}

}  // namespace kelmo

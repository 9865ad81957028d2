/*
 * Builds a battle from an encounter and hands it to the scenario. StartBattle loads the enemies,
 * the party and the decoded records, fills the battle, equips the members and only then creates
 * the opponents. equip needs the battle's scenario and items to be set, and it stores the base
 * stats that defeat later restores.
 */
#include <algorithm>

#include "internal/kelmo/battle.h"
#include "internal/kelmo/party.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/scenario.h"

namespace kelmo {

base::Result<Battle*> StartBattle(const base::FileView& files, Scenario& scenario,
                                  const Encounter& encounter) {
  enemyTable forms;
  BASE_ASSIGN_OR_RETURN(std::vector<Enemy> enemies, loadEnemyGroup(files, encounter.Group, forms));
  // The scenario's own work has its records decoded already.
  const bool own = &files == scenario.assets.get();
  // Records of the scenario's own files are shared from its copy; for other files they are decoded
  // afresh.
  BASE_ASSIGN_OR_RETURN(std::shared_ptr<const base::Bytes> player,
                        own ? scenario.playerRecords() : shareDecoded(loadPlayerData(files)));
  BASE_ASSIGN_OR_RETURN(std::shared_ptr<const std::vector<Item>> items,
                        own ? scenario.sharedItemRecords() : shareDecoded(LoadItems(files)));
  BASE_ASSIGN_OR_RETURN(std::vector<Fighter> party, scenario.roster->fighters(*player));
  BASE_ASSIGN_OR_RETURN(std::shared_ptr<const std::vector<FieldSpell>> spells,
                        own ? scenario.sharedSpellRecords() : shareDecoded(loadSpells(files)));

  // The battle is built apart and handed over at the end, so an error return leaves the scenario's
  // current battle in place.
  std::unique_ptr<Battle> b(new Battle());
  b->Enemies = std::move(enemies);
  b->Party = std::move(party);
  b->scenario = &scenario;
  // The draws go through a pointer to the scenario, which must therefore outlive the battle.
  b->rand = [s = &scenario](int n) { return s->random(n); };
  b->player = std::move(player);
  b->items = std::move(items);
  b->spells = std::move(spells);
  b->forms = std::move(forms);
  b->fled.assign(b->Enemies.size(), false);
  b->downTurns.assign(b->Enemies.size(), 0);
  for (Fighter& f : b->Party) b->equip(f);
  if (std::none_of(b->Party.begin(), b->Party.end(), [](const Fighter& f) { return f.HP > 0; })) {
    return base::Error::New("party has no conscious member");
  }
  // Opponents keeps the order of Enemies, because the rules use one index for both, and for fled
  // as well.
  b->Opponents.reserve(b->Enemies.size());
  for (const Enemy& e : b->Enemies) b->Opponents.push_back(e.fighter());
  scenario.battle = std::move(b);
  return scenario.battle.get();
}

void Battle::equip(Fighter& fighter) {
  // Taken before any early return, so a fighter without a record has base stats too. Spells limit
  // their raising and lowering by them.
  fighter.base = {fighter.Attack, fighter.Defense, fighter.Spirit, fighter.Speed};
  if (scenario == nullptr) return;
  auto record = scenario->roster->record(fighter.member);
  if (record.empty()) return;
  // The weapon slot is read without a test for 255: an unarmed member takes these from item 255.
  const kelmo::Item& weapon = itemDefinition(*items, record[recordEquip]);
  fighter.HitChance = weapon.hitChance;
  fighter.element = weapon.element;
  fighter.weaponStatus = weapon.status;
  fighter.statusChance = weapon.statusChance;
  for (int slot = 1; slot < equipSlots; slot++) {
    const std::uint8_t id = record[recordEquip + slot];
    if (id == noItem) continue;
    const std::uint8_t elements = itemDefinition(*items, id).element;
    for (int e = 0; e < elementCount; e++) {
      // Armour sets the affinity to 1, half strength, in place of whatever was there, so two
      // pieces with the same element do not add up.
      if (elements & (1 << e)) fighter.affinities[elementAffinity + e] = 1;
    }
  }
}

// Unknown ids give a shared empty spell rather than an error, so callers can use the reference
// without a test.
const FieldSpell& Battle::spell(int id) const {
  static const FieldSpell none;
  if (id < 0 || static_cast<size_t>(id) >= spells->size()) return none;
  return (*spells)[static_cast<size_t>(id)];
}

void Fighter::defeat() {
  HP = 0;
  conditions = {};
  charge = 0;
  Attack = base[0];
  Defense = base[1];
  Spirit = base[2];
  Speed = base[3];
}

// The index matches the order of base, and the reference lets a spell change the stat in place.
// Any k other than 0 to 2 means Speed.
std::int64_t& Fighter::stat(int k) {
  switch (k) {
    case 0:
      return Attack;
    case 1:
      return Defense;
    case 2:
      return Spirit;
    default:
      return Speed;
  }
}

}  // namespace kelmo

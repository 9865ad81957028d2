/*
 * Lists the spells a party member can cast outside battle and carries out a cast. Spell ids come
 * from the member's roster record and are looked up in the loaded spell list. CastFieldSpell takes
 * the MP and hands over to applyFieldSpell, which neither checks nor charges MP. Both change the
 * caller's fighters in place and write them back to the roster, so the two stay in step.
 */
#include <algorithm>

#include "internal/kelmo/party.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/spells.h"

namespace kelmo {

namespace {

bool inside(std::span<const Fighter> party, int position) {
  return position >= 0 && static_cast<size_t>(position) < party.size();
}

}  // namespace

std::vector<FieldSpell> Scenario::learnedSpells(int position, std::span<const FieldSpell> spells) const {
  std::vector<FieldSpell> known;
  auto r = roster->at(position);
  if (r.empty()) return known;
  for (int i = 0; i < spellSlots; i++) {
    const std::uint8_t id = r[recordSpells + i];
    // Skipped slots leave no gap, so a position in the result is not a spell slot number.
    if (id == noItem || id >= spells.size() || spells[id].Name.empty()) continue;
    known.push_back(spells[id]);
  }
  return known;
}

base::Result<std::vector<FieldSpell>> Scenario::LoadFieldSpells(const base::FileView& files,
                                                                int position) const {
  BASE_ASSIGN_OR_RETURN(std::vector<FieldSpell> spells, loadSpells(files));
  return learnedSpells(position, spells);
}

std::vector<FieldSpellRecovery> Scenario::CastFieldSpell(const FieldSpell& spell, std::span<Fighter> party,
                                                         int caster, int target) {
  if (!inside(party, caster) || party[caster].MP < spell.MPCost) return {};
  party[caster].MP -= spell.MPCost;
  // Stored before the effect, since applyFieldSpell stores just the targets it changed; a caster
  // who heals someone else would otherwise keep the old MP in the roster. The cost stays spent
  // even when the spell does nothing.
  roster->store(party[caster]);
  return applyFieldSpell(spell, party, caster, target).first;
}

std::pair<std::vector<FieldSpellRecovery>, bool> Scenario::applyFieldSpell(const FieldSpell& spell,
                                                                           std::span<Fighter> party,
                                                                           int caster, int target) {
  std::vector<FieldSpellRecovery> list;
  if (!inside(party, caster)) return {list, false};
  std::vector<int> targets;
  bool flagSet = false;
  if (spell.target == targetMember) {
    if (inside(party, target)) targets.push_back(target);
  } else if (spell.target == targetParty) {
    for (size_t i = 0; i < party.size(); i++) targets.push_back(static_cast<int>(i));
  } else if (spell.target == targetFlag && spell.flag >= 0 && spell.flag < flagCount) {
    Flags[spell.flag] = true;
    flagSet = true;
  }
  for (int t : targets) {
    const Fighter before = party[t];
    const int healed = spell.recover(party[t], party[caster], roll);
    const bool revived = before.HP == 0 && party[t].HP > 0;
    std::vector<int> cured = party[t].CuredSince(before);
    // A target that gained nothing is neither stored nor listed, so an empty list without a flag
    // means the spell had no effect.
    if (healed <= 0 && !revived && cured.empty()) continue;
    roster->store(party[t]);
    list.push_back(FieldSpellRecovery{t, healed, 0, revived, std::move(cured)});
  }
  const bool took = flagSet || !list.empty();
  return {std::move(list), took};
}

}  // namespace kelmo

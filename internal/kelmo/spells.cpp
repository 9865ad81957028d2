/*
 * Decodes the fixed-size spell records of the data file and works out what a healing, curing or
 * reviving spell does to one fighter. Loading checks the file size first and then fills 256
 * records by byte offset. Later, recover() takes its strength from amount(), which adds the
 * caster's shares and lets spellRecoveryAmount() vary the sum with random draws.
 */
#include "internal/kelmo/spells.h"

#include <algorithm>

#include <fmt/format.h>

#include "internal/base/bytes.h"
#include "internal/kelmo/draws.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

constexpr int maxRecovery = 30000;
// Above this a strength is all the same to the result (at most 30000), and the spread's draw stays within
// the random source's bound.
constexpr std::int64_t strengthLimit = 1 << 23;

// Spreads the low four bits over 0 to 255, since 15 * 17 = 255; 0x1F gives 255 and 0x10 gives 0.
std::uint8_t channel(std::uint8_t b) { return static_cast<std::uint8_t>((b & 0x0F) * 17); }

// Into its place in the list: 256 spells are read for every battle.
void decodeSpell(base::ByteView r, FieldSpell& s) {
  s.Name = textField(r.subspan(0, 17));
  s.target = r[17];
  s.flag = base::U16(r, 18);
  s.effect = r[20];
  s.flags = {r[20], r[21], r[22]};
  // Reads s.flags, so it has to come after the line that fills them.
  s.revives = s.hasAttribute(spellDeath);
  s.base = base::U16(r, 23);
  s.attack = r[25];
  s.spirit = r[26];
  s.spread = r[27];
  s.hit = r[28];
  s.MPCost = r[29];
  if (r[30] != 0) s.flash = ::base::Color{channel(r[31]), channel(r[32]), channel(r[33]), 255};
  s.failure = r[34];
  s.sound = r[35] + 10;
  s.Message = textField(r.subspan(41, 32));
}

}  // namespace

base::Result<std::vector<FieldSpell>> loadSpells(const base::FileView& files) {
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files.ReadFile(spellFile));
  // The exact size keeps each record's subspan below within the data.
  if (data.size() != static_cast<size_t>(spellFileBytes)) {
    return base::Error::New(fmt::format("{}: unsupported size {}", spellFile, data.size()));
  }
  std::vector<FieldSpell> spells(spellCount);
  for (size_t i = 0; i < spells.size(); i++) {
    decodeSpell(base::ByteView(data).subspan(spellRecordBytes * i, spellRecordBytes), spells[i]);
  }
  return spells;
}

base::Result<std::vector<FieldSpell>> LoadSpells(const base::FileView& files) { return loadSpells(files); }

std::string FieldSpell::FailureMessage(const BattleWords& words) const {
  bool anyEffect = false;
  // Stops before the sacrifice and piercing bits, which on their own earn no failure line.
  for (int n = 0; n < spellSacrifice; n++) anyEffect = anyEffect || hasAttribute(n);
  if (!Teleports() && !Exits() && !anyEffect) return "";
  if (failure == 0) return words.MagicFailed;
  if (failure == 1) return words.Failed;
  return "";
}

int spellRecoveryAmount(std::int64_t base, int spread, const base::Rand& rand) {
  std::int64_t amount = base < 2 ? 1 : std::min(base, strengthLimit);
  if (base >= 2 && spread > 0) {
    amount += draw(rand, 3);
    const std::int64_t s = static_cast<std::int64_t>(spread) * amount / 12;
    // The result is centred on the amount: with s = 102 and amount 102, a draw of 0 gives 153 and
    // one of 101 gives 52.
    if (s > 1) amount = amount + s / 2 - draw(rand, static_cast<int>(s));
  }
  if (amount <= 0) amount = 1;
  return static_cast<int>(std::min<std::int64_t>(amount, maxRecovery));
}

int FieldSpell::amount(const Fighter& caster, const base::Rand& rand) const {
  // Each share is cut to a whole number by itself: base 10, 15 * 33 / 10 = 49 and 5 * 7 / 10 = 3
  // make 62.
  return spellRecoveryAmount(base + attack * caster.Attack / 10 + spirit * caster.Spirit / 10, spread, rand);
}

int FieldSpell::recover(Fighter& target, const Fighter& caster, const base::Rand& rand) const {
  if (target.HP <= 0) {
    if (revives) target.HP = std::min<std::int64_t>(amount(caster, rand), target.MaxHP);
    // A fallen target gets neither healing nor cures, and a revival reports 0 healed.
    return 0;
  }
  int heal = 0;
  if (hasAttribute(spellHeals)) {
    heal = std::min(amount(caster, rand), maxHeal);
    target.HP = std::min(target.HP + heal, target.MaxHP);
  }
  for (int c = 0; c < conditionCount; c++) {
    if (hasAttribute(spellCondition + c)) target.conditions[c] = 0;
  }
  // The amount before the cap at MaxHP, so it can exceed the HP gained.
  return heal;
}

}  // namespace kelmo

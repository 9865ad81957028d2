/*
 * Works out condition marks, spell records, varied amounts, and changes to HP and MP. harm and
 * spend take a party slot, not a member id, and a negative amount heals or restores.
 */
#include <algorithm>
#include <cstdint>

#include "internal/base/bytes.h"
#include "internal/classic/logic_task.h"
#include "internal/classic/party_room.h"

namespace classic {

std::string condition(const Member& m) {
  if (m.HP() == 0) return "　死";
  // The last set bit in this order is shown.
  static constexpr std::pair<std::uint8_t, const char*> marks[] = {
      {Poisoned, "　毒"}, {sealed, "　封"}, {confused, "　乱"}, {asleep, "　眠"}, {Paralyzed, "　ﾏﾋ"}};
  std::string mark;
  for (const auto& [bit, sign] : marks) {
    if ((m.Status() & bit) != 0) mark = sign;
  }
  return mark;
}

spellRecord partyRoom::spell(int number) const {
  const auto& raw = tables.magic[static_cast<std::size_t>(number & (magicCount - 1))];
  return {decodeText(base::ByteView(raw).first(nameBytes)), raw[17], base::S16(raw, 18)};
}

// Amounts from 4 to 7 stay the same too, as their spread is a remainder by 1, but they still use
// two draws. 100 gives 76 to 124.
int logicTask::vary(int amount) {
  if (amount <= 3) return amount;
  int spread = random() % (amount / 4);
  return random() < 16000 ? amount + spread : amount - spread;
}

// Returns whether the member is alive afterwards, so an empty slot and a dead member both give
// false.
bool logicTask::harm(int slot, int amount) {
  Member* m = State.member(slot);
  if (m == nullptr) return false;
  if (amount < 0 && m->HP() == 0) return false;
  std::int64_t hp = std::int64_t{m->HP()} - amount;
  if (hp <= 0) {
    m->setWord(memberHP, 0);
    return false;
  }
  m->setWord(memberHP, static_cast<int>(std::min<std::int64_t>(hp, m->hpLimit())));
  return true;
}

// Unlike harm, this does not look at HP, so the dead can regain MP.
bool logicTask::spend(int slot, int amount) {
  Member* m = State.member(slot);
  if (m == nullptr || amount > m->MP()) return false;
  m->setWord(memberMP,
             static_cast<int>(std::min<std::int64_t>(std::int64_t{m->MP()} - amount, m->mpLimit())));
  return true;
}

}  // namespace classic

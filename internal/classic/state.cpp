/*
 * Builds the state of a new game from the data files and changes it by the rules of play. newState
 * fills the member records, the start values and the fixed tables; the State methods then work on
 * those bytes directly. Party holds member numbers, so a record is reached through member(), which
 * gives null for an empty slot. In the stock an id of noItem or more marks an empty slot, and
 * Items and Counts have to move together.
 */
#include "internal/classic/state.h"

#include <algorithm>

#include <fmt/format.h>

#include "internal/base/sjis.h"
#include "internal/classic/work_files.h"

namespace classic {

std::string decodeText(base::ByteView raw) {
  auto text = base::DecodeShiftJISStrict(base::CutAtNul(raw));
  return text ? *text : std::string();
}

void Member::setWord(int at, int value) {
  base::PutU16(bytes, static_cast<size_t>(at), static_cast<std::uint32_t>(value));
}

void Member::setExp(std::int32_t value) { base::PutU32(bytes, memberExp, static_cast<std::uint32_t>(value)); }

// Level 3 with a stat of 5 gives 3 * 5 + 30 = 45.
int Member::hpLimit() const { return static_cast<std::int16_t>(Level() * bytes[memberStats + 2] + 30); }

int Member::mpLimit() const { return static_cast<std::int16_t>(Level() * bytes[memberStats + 3]); }

Member* State::member(int slot) {
  if (slot < 0 || slot >= partySize || Party[static_cast<size_t>(slot)] >= memberCount) return nullptr;
  return &Members[Party[static_cast<size_t>(slot)]];
}

const Member* State::member(int slot) const { return const_cast<State*>(this)->member(slot); }

void State::addGold(std::int64_t amount) {
  Gold = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{Gold} + amount, 0, maxGold));
}

// Takes whichever comes first: a slot of this id with fewer than 99, or an empty slot. A full slot
// is passed over, so the hundredth unit opens a second slot for the same id.
bool State::addItem(int id) {
  for (size_t i = 0; i < Items.size(); ++i) {
    if (Items[i] < noItem && Items[i] == id && Counts[i] < 99) {
      ++Counts[i];
      return true;
    }
    if (Items[i] >= noItem) {
      Items[i] = static_cast<std::uint8_t>(id);
      Counts[i] = 1;
      return true;
    }
  }
  return false;
}

void State::removeItem(int id) {
  for (size_t i = 0; i < Items.size(); ++i) {
    if (Items[i] >= noItem || Items[i] != id) continue;
    if (Counts[i] > 1) {
      --Counts[i];
      return;
    }
    // The last unit is going, so the later slots move up and leave no gap. The count of the last
    // slot stays behind, which does no harm because addItem sets it to 1 on reuse.
    for (size_t j = i; j + 1 < Items.size(); ++j) {
      Items[j] = Items[j + 1];
      Counts[j] = Counts[j + 1];
    }
    Items.back() = noItem;
    return;
  }
}

bool State::flag(int n) const {
  if (n < 0 || n >= flagCount) return false;
  // Flags run from the high bit down: flag 9 is mask 0x40 of byte 1.
  return Flags[static_cast<size_t>(n / 8)] & (0x80 >> (n % 8));
}

void State::setFlag(int n, bool on) {
  if (n < 0 || n >= flagCount) return;
  auto bit = static_cast<std::uint8_t>(0x80 >> (n % 8));
  auto& b = Flags[static_cast<size_t>(n / 8)];
  b = on ? static_cast<std::uint8_t>(b | bit) : static_cast<std::uint8_t>(b & ~bit);
}

int nextLevel(int level) {
  if (level >= 20) return level * 10'000 - 177'832;
  int need = 10;
  // Each step drops the fraction before the next one multiplies, giving 10, 15, 22, 33; a closed
  // formula would drift from this.
  for (int i = 1; i < level; ++i) need = need * 3 / 2;
  return need;
}

int State::addExp(int slot, std::int64_t amount) {
  Member* m = member(slot);
  if (m == nullptr || m->HP() == 0) return 0;
  // The works keep experience in 32 bits and let it wrap.
  auto exp = static_cast<std::int64_t>(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{m->Exp()} + amount)));
  int reached = 0;
  // From level 1, 25 points pay 10 and then 15, ending at level 3 with 0 left. At maxLevel the
  // cost is still taken but the level stays. The need is at least 10, so the loop ends.
  for (;;) {
    int need = nextLevel(m->Level());
    if (exp < need) break;
    if (m->Level() < maxLevel) ++m->bytes[memberLevel];
    exp -= need;
    reached = m->Level();
  }
  // Only level and experience change here; the stored HP and MP maxima keep their old values.
  m->setExp(static_cast<std::int32_t>(exp));
  return reached;
}

bool State::holds(int id) const {
  // Empty stock and gear slots hold noItem, so without this test asking for noItem would find a
  // match.
  if (id < 0 || id >= noItem) return false;
  for (auto item : Items)
    if (item == id) return true;
  for (int slot = 0; slot < partySize; ++slot) {
    const Member* m = member(slot);
    if (m == nullptr) continue;
    for (int g = 0; g < gearSlots; ++g)
      if (m->bytes[static_cast<size_t>(memberGear + g)] == id) return true;
  }
  return false;
}

namespace {

Vehicle vehicleAt(base::ByteView start, size_t screen, size_t cell, size_t figure, size_t song) {
  Vehicle v;
  v.Screen = base::U16(start, screen);
  // One byte numbers the tiles row by row: with 20 columns, 21 is column 1 of row 1.
  v.X = start[cell] % ScreenColumns;
  v.Y = start[cell] / ScreenColumns;
  v.Figure = start[figure];
  v.Song = start[song];
  return v;
}

}  // namespace

base::Result<newGame> newState(const base::FileView& data) {
  BASE_ASSIGN_OR_RETURN(auto player, read(data, "PLAYER.DAT", playerBytes));
  newGame g;
  State& s = g.state;
  for (size_t n = 0; n < memberCount; ++n) {
    const std::uint8_t* rec = player.data() + n * playerRecordBytes;
    Member& m = s.Members[n];
    std::copy_n(rec, nameBytes, m.bytes.begin() + memberName);
    m.bytes[memberLevel] = rec[17];
    std::copy_n(rec + 18, 5, m.bytes.begin() + memberStats);
    m.bytes[memberFigure] = rec[23];
    std::copy_n(rec + 24, 32, m.bytes.begin() + memberSpells);
    // The limits are computed from the level and stats, so those must be copied first. Status and
    // experience stay 0 from the record's initial value.
    m.setWord(memberHP, m.hpLimit());
    m.setWord(memberMaxHP, m.hpLimit());
    m.setWord(memberMP, m.mpLimit());
    m.setWord(memberMaxMP, m.mpLimit());
    // Zero is a real item number, so empty gear has to be written out.
    std::fill_n(m.bytes.begin() + memberGear, gearSlots, noItem);
  }
  // The start block follows the eight records of 56 bytes and takes the remaining 22 bytes.
  base::ByteView start = base::ByteView(player).subspan(448);
  s.Screen = base::U16(start, 0);
  g.start = Place{s.Screen, start[2] % ScreenColumns, start[2] / ScreenColumns};
  s.Gold = base::S16(start, 3);
  s.Song = start[5];
  std::copy_n(start.begin() + 6, partySize, s.Party.begin());
  s.Boat = vehicleAt(start, 10, 12, 13, 20);
  s.Airship = vehicleAt(start, 14, 16, 17, 21);
  g.tables.battleSong = start[18];
  g.tables.worldLimit = start[19];
  s.Items.fill(noItem);
  // X needs no test, since the remainder keeps it in range; a cell of 240 shows up as row 12.
  if (g.start.Screen >= 1024 || g.start.Y >= ScreenRows || g.tables.worldLimit >= 16)
    return base::Error::New(
        fmt::format("PLAYER.DAT: invalid start screen {}, tile ({}, {}) or world limit {}", g.start.Screen,
                    g.start.X, g.start.Y, g.tables.worldLimit));
  // The other party slots may be empty, but a play needs a leader.
  if (s.Party[0] >= memberCount)
    return base::Error::New(fmt::format("PLAYER.DAT: invalid leading party member {}", s.Party[0]));

  BASE_ASSIGN_OR_RETURN(auto items, read(data, "ITEM.DAT", itemCount * itemBytes));
  for (size_t i = 0; i < itemCount; ++i)
    std::copy_n(items.begin() + static_cast<std::ptrdiff_t>(i * itemBytes), itemBytes,
                g.tables.items[i].bytes.begin());
  BASE_ASSIGN_OR_RETURN(auto magic, read(data, "MAGIC.DAT", magicCount * magicBytes));
  for (size_t i = 0; i < magicCount; ++i)
    std::copy_n(magic.begin() + static_cast<std::ptrdiff_t>(i * magicBytes), magicBytes,
                g.tables.magic[i].begin());
  BASE_ASSIGN_OR_RETURN(auto encounters, read(data, "ENEMYMAP.DAT", encounterBytes));
  std::copy(encounters.begin(), encounters.end(), g.tables.encounters.begin());
  return g;
}

}  // namespace classic

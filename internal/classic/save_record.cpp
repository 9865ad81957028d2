/*
 * Converts a play's state to and from the 270-byte save record and moves such records between the
 * play and its save store. Encoding writes fixed offsets without checking any value; decoding
 * reads the same offsets, refuses a bad record and changes the caller's state only on success.
 * Saving therefore decodes its own record as a check before handing it to the store. Loading
 * decodes over the running state, so whatever the record lacks, such as member names, stays as it
 * was.
 */
#include "internal/classic/save_record.h"

#include <algorithm>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"

namespace classic {

namespace {

// Level, status, two bytes each of HP and MP, four of experience and five of gear: 15 bytes, so
// eight entries end at byte 119, just before the screen number.
constexpr size_t memberEntry = 15;

// With 20 columns, (7, 3) becomes 67. The cast keeps the low eight bits, so callers must pass a
// cell that is on the screen.
std::uint8_t cellOf(int x, int y) { return static_cast<std::uint8_t>(x + ScreenColumns * y); }

void putPlace(base::Bytes& b, size_t at, const Place& p) {
  base::PutU16(b, at, static_cast<std::uint32_t>(p.Screen));
  b[at + 2] = cellOf(p.X, p.Y);
}

base::Error placeError(int screen, int x, int y, int vehicle) {
  return base::Error::New(
      fmt::format("invalid screen {}, tile ({}, {}) or vehicle {} in save", screen, x, y, vehicle));
}

// Division undoes cellOf for any byte: 239 gives (19, 11), and encoding that gives 239 again.
void takePlace(base::ByteView b, size_t at, Place& p) {
  p.Screen = base::U16(b, at);
  p.X = b[at + 2] % ScreenColumns;
  p.Y = b[at + 2] / ScreenColumns;
}

}  // namespace

std::string SaveName(int slot) { return fmt::format("SAVEDATA.{}", slot + 1); }

base::Bytes encodeSave(const State& state, int x, int y) {
  base::Bytes b(SaveSize, 0);
  for (size_t n = 0; n < memberCount; ++n) {
    const Member& m = state.Members[n];
    size_t at = memberEntry * n;
    b[at] = m.bytes[memberLevel];
    b[at + 1] = m.bytes[memberStatus];
    // The member's own bytes are copied as they are, so negative HP, MP and experience survive
    // without any conversion.
    std::copy_n(m.bytes.begin() + memberHP, 2, b.begin() + static_cast<std::ptrdiff_t>(at + 2));
    std::copy_n(m.bytes.begin() + memberMP, 2, b.begin() + static_cast<std::ptrdiff_t>(at + 4));
    std::copy_n(m.bytes.begin() + memberExp, 4, b.begin() + static_cast<std::ptrdiff_t>(at + 6));
    std::copy_n(m.bytes.begin() + memberGear, gearSlots, b.begin() + static_cast<std::ptrdiff_t>(at + 10));
  }
  base::PutU16(b, 120, static_cast<std::uint32_t>(state.Screen));
  b[122] = cellOf(x, y);
  // Negative gold is stored as its two's complement, which decodeSave casts back to a signed
  // value.
  base::PutU32(b, 123, static_cast<std::uint32_t>(state.Gold));
  b[127] = state.Song;
  std::copy(state.Party.begin(), state.Party.end(), b.begin() + 128);
  std::copy(state.Flags.begin(), state.Flags.end(), b.begin() + 132);
  std::copy(state.Items.begin(), state.Items.end(), b.begin() + 157);
  std::copy(state.Counts.begin(), state.Counts.end(), b.begin() + 207);
  putPlace(b, 257, state.Boat);
  putPlace(b, 260, state.Airship);
  putPlace(b, 263, state.Return);
  b[266] = state.Vehicle;
  b[267] = state.Tone;
  b[268] = state.ReturnTone;
  b[269] = state.ReturnSong;
  return b;
}

base::Result<std::pair<int, int>> decodeSave(base::ByteView data, State& state) {
  if (data.size() != SaveSize)
    return base::Error::New(fmt::format("invalid save length {}, want {}", data.size(), SaveSize));
  // Decoding works on a copy, so a record refused at the end leaves the caller's state whole.
  State s = state;
  for (size_t n = 0; n < memberCount; ++n) {
    Member& m = s.Members[n];
    size_t at = memberEntry * n;
    m.bytes[memberLevel] = data[at];
    m.bytes[memberStatus] = data[at + 1];
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at + 2), 2, m.bytes.begin() + memberHP);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at + 4), 2, m.bytes.begin() + memberMP);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at + 6), 4, m.bytes.begin() + memberExp);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at + 10), gearSlots, m.bytes.begin() + memberGear);
    // The record holds no maximums. They are worked out here, after the level has been stored
    // above.
    m.setWord(memberMaxHP, m.hpLimit());
    m.setWord(memberMaxMP, m.mpLimit());
  }
  s.Screen = base::U16(data, 120);
  int x = data[122] % ScreenColumns, y = data[122] / ScreenColumns;
  s.Gold = static_cast<std::int32_t>(base::U32(data, 123));
  s.Song = data[127];
  std::copy_n(data.begin() + 128, partySize, s.Party.begin());
  std::copy_n(data.begin() + 132, flagBytes, s.Flags.begin());
  std::copy_n(data.begin() + 157, stockSize, s.Items.begin());
  std::copy_n(data.begin() + 207, stockSize, s.Counts.begin());
  takePlace(data, 257, s.Boat);
  takePlace(data, 260, s.Airship);
  takePlace(data, 263, s.Return);
  s.Vehicle = data[266];
  s.Tone = data[267];
  s.ReturnTone = data[268];
  s.ReturnSong = data[269];
  // The remainder keeps x in range, but bytes 240 to 255 give row 12, one below the last.
  if (s.Screen >= 1024 || y >= ScreenRows || s.Vehicle >= 3) return placeError(s.Screen, x, y, s.Vehicle);
  state = s;
  return std::pair{x, y};
}

base::Status logicTask::writeSave(int slot) {
  if (!saves) return errPermission;
  const object& player = field.at(0);
  // A cell off the screen would wrap to another one in its byte.
  if (player.x < 0 || player.x >= ScreenColumns || player.y < 0 || player.y >= ScreenRows)
    return placeError(State.Screen, player.x, player.y, State.Vehicle);
  base::Bytes record = encodeSave(State, player.x, player.y);
  // A save that could not be loaded again is refused before it reaches the store.
  classic::State scratch = State;
  // Decoding goes into the scratch copy, leaving the play's state alone. It catches what the cell
  // check does not, such as screen 1024 or vehicle 3.
  if (auto check = decodeSave(record, scratch); !check) return check.error();
  return saves->WriteSave(SaveName(slot), record);
}

// The player is placed only after the record has decoded, so a failed load moves nothing.
base::Status logicTask::readSave(int slot) {
  if (!saves) return base::ErrNotExist;
  BASE_ASSIGN_OR_RETURN(auto record, saves->ReadSave(SaveName(slot)));
  BASE_ASSIGN_OR_RETURN(auto cell, decodeSave(record, State));
  field.freshPlayer(point{cell.first, cell.second});
  return base::Ok();
}

}  // namespace classic

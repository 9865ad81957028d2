#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"

namespace classic {

inline constexpr int memberCount = 8;
inline constexpr int partySize = 4;
inline constexpr int itemCount = 128;
inline constexpr int itemBytes = 26;
inline constexpr int magicCount = 32;
inline constexpr int magicBytes = 20;
inline constexpr int stockSize = 50;
inline constexpr int flagBytes = 25;
inline constexpr int flagCount = 200;
inline constexpr int playerBytes = 470;
inline constexpr int playerRecordBytes = 56;
inline constexpr int memberBytes = 88;
inline constexpr int encounterBytes = 1024;
inline constexpr std::uint8_t noItem = 128;
inline constexpr std::uint8_t noMember = 255;
inline constexpr int maxGold = 99'999'999;
inline constexpr std::uint8_t restSong = 36;
inline constexpr std::uint8_t noTone = 6;
inline constexpr int maxLevel = 99;

// Offsets in the member record.
inline constexpr int memberName = 0;
inline constexpr int nameBytes = 17;
inline constexpr int memberLevel = 17;
inline constexpr int memberStatus = 18;
inline constexpr int memberHP = 19;
inline constexpr int memberMaxHP = 21;
inline constexpr int memberMP = 23;
inline constexpr int memberMaxMP = 25;
inline constexpr int memberExp = 27;
inline constexpr int memberStats = 45;
inline constexpr int memberFigure = 50;
inline constexpr int memberSpells = 51;
inline constexpr int memberGear = 83;
inline constexpr int gearSlots = 5;

// Status bits.
inline constexpr std::uint8_t Poisoned = 1;
inline constexpr std::uint8_t Paralyzed = 2;

// Item kinds.
inline constexpr std::uint8_t weaponKind = 1;
inline constexpr std::uint8_t armorKind = 2;
inline constexpr std::uint8_t shieldKind = 3;
inline constexpr std::uint8_t helmetKind = 4;
inline constexpr std::uint8_t ringKind = 5;
inline constexpr std::uint8_t keyKind = 6;
inline constexpr std::uint8_t healKind = 7;
inline constexpr std::uint8_t spiritKind = 8;
inline constexpr std::uint8_t antidoteKind = 9;
inline constexpr std::uint8_t freeingKind = 10;
inline constexpr std::uint8_t spellKind = 11;

// Ways of travel.
inline constexpr std::uint8_t OnFoot = 0;
inline constexpr std::uint8_t OnBoat = 1;
inline constexpr std::uint8_t OnAirship = 2;

// The Shift_JIS text before the first NUL; empty when it does not decode.
std::string decodeText(base::ByteView raw);

// A character of the work, kept in its 88-byte layout.
struct Member {
  std::array<std::uint8_t, memberBytes> bytes{};

  std::string Name() const { return decodeText(base::ByteView(bytes).first(nameBytes)); }
  int Level() const { return bytes[memberLevel]; }
  std::uint8_t Status() const { return bytes[memberStatus]; }
  int HP() const { return word(memberHP); }
  int MaxHP() const { return word(memberMaxHP); }
  int MP() const { return word(memberMP); }
  int MaxMP() const { return word(memberMaxMP); }
  std::uint8_t Figure() const { return bytes[memberFigure]; }
  std::int32_t Exp() const { return static_cast<std::int32_t>(base::U32(bytes, memberExp)); }

  // A signed 16-bit number at an offset of the record.
  int word(int at) const { return base::S16(bytes, static_cast<size_t>(at)); }
  void setWord(int at, int value);
  void setExp(std::int32_t value);
  // The maximum HP and MP that the member's level gives, in 16 bits as the works compute them.
  int hpLimit() const;
  int mpLimit() const;

  friend bool operator==(const Member&, const Member&) = default;
};

// An item definition of "ITEM.DAT", kept in its 26-byte layout.
struct Item {
  std::array<std::uint8_t, itemBytes> bytes{};

  std::string Name() const { return decodeText(base::ByteView(bytes).first(nameBytes)); }
  int Price() const { return base::S16(bytes, 17); }
  std::uint8_t Kind() const { return bytes[19]; }
  int Value() const { return base::S16(bytes, 20); }
  // Bit n: member n may wear the item.
  std::uint16_t wearers() const { return base::U16(bytes, 22); }
};

struct Place {
  int Screen = 0;
  int X = 0;
  int Y = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

struct Vehicle : Place {
  std::uint8_t Figure = 0;
  std::uint8_t Song = 0;
  friend bool operator==(const Vehicle&, const Vehicle&) = default;
};

// The work's tables, fixed for the whole play.
struct rules {
  std::array<Item, itemCount> items{};
  std::array<std::array<std::uint8_t, magicBytes>, magicCount> magic{};
  std::array<std::uint8_t, encounterBytes> encounters{};
  std::uint8_t battleSong = 0;
  std::uint8_t worldLimit = 0;
};

// The game state that a save keeps.
struct State {
  std::array<Member, memberCount> Members{};
  int Screen = 0;
  int Gold = 0;
  std::uint8_t Song = 0;
  std::array<std::uint8_t, partySize> Party{noMember, noMember, noMember, noMember};
  std::array<std::uint8_t, flagBytes> Flags{};
  std::array<std::uint8_t, stockSize> Items{};
  std::array<std::uint8_t, stockSize> Counts{};
  classic::Vehicle Boat;
  classic::Vehicle Airship;
  Place Return;
  std::uint8_t ReturnTone = noTone;
  std::uint8_t ReturnSong = 1;
  std::uint8_t Vehicle = OnFoot;
  std::uint8_t Tone = noTone;

  // The member in a party slot; none for an empty slot.
  Member* member(int slot);
  const Member* member(int slot) const;
  void addGold(std::int64_t amount);
  // False, and nothing changed, when the stock has no room.
  bool addItem(int id);
  void removeItem(int id);
  bool flag(int n) const;
  void setFlag(int n, bool on);
  // The last level reached, or 0.
  int addExp(int slot, std::int64_t amount);
  // In the stock, or worn by a member of the party.
  bool holds(int id) const;

  friend bool operator==(const State&, const State&) = default;
};

// The experience that a level needs to be left.
int nextLevel(int level);

struct newGame {
  State state;
  rules tables;
  Place start;
};

// The state at the start of a play, from "PLAYER.DAT", "ITEM.DAT", "MAGIC.DAT" and "ENEMYMAP.DAT".
base::Result<newGame> newState(const base::FileView& data);

}  // namespace classic

#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/result.h"
#include "internal/kelmo/fighter.h"
#include "internal/kelmo/items.h"

namespace kelmo {

// The party over the save image: the twelve member records, read and changed where they lie so that an
// image loaded and written again keeps every byte, and the party's order, which the program rearranges as
// the scenario's Party. Without an image no member has a record.
class partyRoster {
 public:
  partyRoster(base::Bytes& image, std::vector<std::uint8_t>& order) : image(image), order(order) {}
  partyRoster(const partyRoster&) = delete;
  partyRoster& operator=(const partyRoster&) = delete;

  // The 80-byte record of member n; empty without an image or for n outside 0 to 11.
  std::span<std::uint8_t> record(int n);
  std::span<const std::uint8_t> record(int n) const;
  // The record of the member at a party position; empty when there is none.
  std::span<std::uint8_t> at(int position);
  std::span<const std::uint8_t> at(int position) const;

  // A full party or a member already in it stays as it is.
  void join(std::uint8_t member);
  // The image keeps the order from before the member left: the work's runtime leaves it so.
  void leave(std::uint8_t member);

  // Byte 980 from the party's poison bytes.
  void refreshPoison();
  // Brings the twelve records up to date with the definitions of players, a file loadPlayerData accepted.
  void recompute(base::ByteView players, std::span<const Item> items);
  // Full recovery of one member record, or of every party member for 13.
  void restore(int member);

  // The party as fighters, named from players.
  base::Result<std::vector<Fighter>> fighters(base::ByteView players) const;
  // Writes a fighter's HP, MP, life and conditions into its member record.
  void store(const Fighter& fighter);
  // As store, but the conditions that end with a battle keep their recorded state.
  void storeAfterBattle(const Fighter& fighter);

  kelmo::PartyMemberDetails details(int position) const;
  // How the stats with equipment of the member at position would change with item id in slot.
  std::array<int, statCount> equipmentChange(int position, int slot, int id,
                                             std::span<const Item> items) const;

 private:
  bool present() const;

  base::Bytes& image;
  std::vector<std::uint8_t>& order;
};

}  // namespace kelmo

/*
 * Finds member records inside the save image and hands them out as spans over its bytes, so writes
 * through them change the image. A party position goes through order to a member number, then to a
 * record. Both order and image belong to the caller and are held by reference.
 */
#include "internal/kelmo/party.h"

#include <algorithm>

#include "internal/kelmo/save_image.h"

namespace kelmo {

bool partyRoster::present() const { return image.size() == saveBytes; }

std::span<std::uint8_t> partyRoster::record(int n) {
  if (!present() || n < 0 || n >= memberCount) return {};
  return std::span<std::uint8_t>(image).subspan(static_cast<size_t>(memberRecordSize) * n, memberRecordSize);
}

std::span<const std::uint8_t> partyRoster::record(int n) const {
  // The cast only shares the bounds checks; record writes nothing, and the span returned has const
  // bytes.
  return const_cast<partyRoster*>(this)->record(n);
}

std::span<std::uint8_t> partyRoster::at(int position) {
  if (position < 0 || static_cast<size_t>(position) >= order.size()) return {};
  return record(order[position]);
}

std::span<const std::uint8_t> partyRoster::at(int position) const {
  return const_cast<partyRoster*>(this)->at(position);
}

void partyRoster::join(std::uint8_t member) {
  if (order.size() < maxParty && std::find(order.begin(), order.end(), member) == order.end()) {
    order.push_back(member);
  }
}

void partyRoster::leave(std::uint8_t member) {
  if (present()) {
    // Must run before the erase, while order still includes the member.
    for (size_t i = 0; i < order.size() && i < maxParty; i++) image[savedParty + 1 + i] = order[i];
  }
  order.erase(std::remove(order.begin(), order.end(), member), order.end());
}

void partyRoster::refreshPoison() {
  if (!present()) return;
  bool poisoned = false;
  for (std::uint8_t m : order) {
    auto r = record(m);
    if (!r.empty() && r[recordPoison] != 0) poisoned = true;
  }
  image[savedPoisonWalk] = poisoned ? 1 : 0;
}

}  // namespace kelmo

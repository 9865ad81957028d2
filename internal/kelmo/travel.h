#pragma once

#include <string>

#include "internal/base/bytes.h"
#include "internal/kelmo/location.h"

namespace kelmo {

inline constexpr int maxTeleportPoints = 30;
inline constexpr int teleportRecordBytes = 16;

// A place the party can travel to by magic.
struct FieldDestination {
  kelmo::Location Location{};
  std::string Name{};
  std::string Music{};
  friend bool operator==(const FieldDestination&, const FieldDestination&) = default;
};

// A stored place: map (16-bit), X, Y, song name; facing south, no name.
FieldDestination decodeFieldDestination(base::ByteView bytes);

}  // namespace kelmo

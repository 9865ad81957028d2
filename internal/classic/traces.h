#pragma once

#include <cstdint>
#include <string>

#include "internal/classic/game.h"

namespace classic {

// Why the last figure spoken to did or did not turn to the player.
struct TurnTrace {
  std::uint8_t Figure = 0;
  Direction Turned = North;
  float Overlap = 0, Colors = 0, New = 0;
  std::string Why{};
  bool Pictures = false, Listed = false, Read = false, Forced = false, Turns = false;
};

}  // namespace classic

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "internal/classic/game.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int turnHoldUpdates = 180;
inline constexpr int forceTurn = 4;

// Figure number to direction mask: bit d keeps the figure from showing direction d, bit d + forceTurn
// makes it turn there even when its pictures differ.
using figureMasks = std::map<std::uint8_t, std::uint8_t>;
// Work hash to the masks of its figures; a known work with nothing to hold back has an empty map.
using turnTable = std::map<std::string, figureMasks, std::less<>>;

// The works whose figures' direction pictures are known to mislead the comparison.
extern const turnTable noTurn;

struct turnKey {
  std::uint8_t figure = 0;
  Direction turned = North;
  friend auto operator<=>(const turnKey&, const turnKey&) = default;
};

struct likeness {
  double Overlap = 0;
  double Colors = 0;
  double New = 0;
  friend bool operator==(const likeness&, const likeness&) = default;
};

struct turnLook {
  classic::likeness likeness;
  bool read = false;  // both pictures were read and compared
};

// A figure turned to the player; until is -1 while its event runs.
struct turnHold {
  int index = 0;
  int event = 0;
  int screen = 0;
  Direction was = North;
  Direction turned = North;
  int until = -1;
};

// Points drawn in each colour, 0 left out, and their total.
std::pair<std::array<int, 256>, int> colourShares(const Picture& picture);
likeness pictureLikeness(const Picture& standing, const Picture& turned);
// The first measure too unlike to turn, or empty when the pictures are alike.
std::string differs(const likeness& l);

}  // namespace classic

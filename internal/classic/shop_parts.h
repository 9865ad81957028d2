#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "internal/classic/window_frames.h"
#include "internal/classic/windows.h"

namespace classic {

// How a party member stands to a piece of gear in the shop.
enum gearFit : std::uint8_t { cannotWear = 0, wearing = 1, canWear = 2 };

// One member's line of the shop's comparison; the abilities are 0 unless the member can wear the piece.
struct gearRow {
  int place = 0;  // the party slot
  std::string name;
  gearFit fit = cannotWear;
  int before = 0;
  int after = 0;
  int bare = 0;
  friend bool operator==(const gearRow&, const gearRow&) = default;
};

// A paged stock list of two columns: its window, where the page number goes and where the entries
// start, in text cells (the window's bounds inclusive); show, when given, is told the id under the cursor.
struct stockPage {
  rectangle window{};
  point title{};
  point entries{};
  std::function<void(int)> show = nullptr;
};

// What the shop comparison adds to buying: show is told the goods line under the cursor, table is the
// comparison window the offer to equip uses, quiet runs before each message and done at the end. Any
// may be empty.
struct buyingHooks {
  std::function<void(int)> show = nullptr;
  windowPtr table{};
  std::function<void()> quiet = nullptr;
  std::function<void()> done = nullptr;
};

}  // namespace classic

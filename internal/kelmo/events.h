#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace kelmo {

// A shop that a script opened; the player clears the Scenario's Shop when it closes.
struct ShopRequest {
  std::vector<std::uint8_t> Stock{};
  bool AcceptsSales = false;
  bool SellOnly = false;
  friend bool operator==(const ShopRequest&, const ShopRequest&) = default;
};

struct EventTrace {
  int Map = 0;
  int Slot = 0;
  bool Running = false;
  friend bool operator==(const EventTrace&, const EventTrace&) = default;
};

// What runs when a script's wait is over.
enum class afterWaitKind : std::uint8_t { none, releasePlayer, releaseActor };

struct afterWait_ {
  afterWaitKind kind = afterWaitKind::none;
  int slot = 0;
  explicit operator bool() const { return kind != afterWaitKind::none; }
};

// Frames a script's commands wait: a pause unit, the inn's rest, an event placed or swapped.
inline constexpr int pauseUnitFrames = 6;
inline constexpr int restFrames = 168;
inline constexpr int actorRelocationWaitVSYNCs = 4;
inline constexpr int commandBudget = 256;

}  // namespace kelmo

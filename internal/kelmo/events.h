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

enum dialogueAction : std::uint8_t {
  revealGlyph = 0,
  pauseTimed = 1,
  pauseKey = 2,
  pauseMoney = 3,
  skipFinalWait = 4,
};

struct dialogueStep {
  int line = 0;
  size_t end = 0;  // bytes of the line's visible text after the step
  dialogueAction action = revealGlyph;
  int delay = 0;  // thousandths of a frame
  friend bool operator==(const dialogueStep&, const dialogueStep&) = default;
};

// The reveal steps of one message line (Shift_JIS, trailing NULs dropped); its visible text.
base::Result<std::string> revealSteps(base::ByteView line, int index, std::vector<dialogueStep>& steps);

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

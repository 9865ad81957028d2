#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "internal/base/image.h"
#include "internal/classic/battle.h"
#include "internal/classic/game.h"
#include "internal/classic/window_frames.h"
#include "internal/classic/windows.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 400;
inline constexpr int fieldHeight = 384;
inline constexpr std::uint8_t marginColor = 14;
inline constexpr rectangle fieldInSight{16, 16, 624, 368};
inline constexpr int slideStep = 16;

// Screen tones; other values act as normal.
inline constexpr int toneNegative = 0;
inline constexpr int toneRed = 1;
inline constexpr int toneBlue = 2;
inline constexpr int toneDim = 3;
inline constexpr int toneBright = 4;
inline constexpr int toneDark = 5;

// The move from one screen to the next.
struct slide {
  Picture before{};
  std::shared_ptr<const Picture> after{};  // none: the next screen's terrain alone
  Direction direction = North;
  int distance = 0;
};

// On 4-bit channels.
base::Color toned(int r, int g, int b, int tone, int fade);

// Rows of the frame shown above the wrap while the intro scrolls.
inline int firstPart(int scroll) {
  return fieldHeight - scroll >= 0 ? fieldHeight - scroll : (fieldHeight - scroll) & 15;
}

// Index 0 transparent; clipped to the field and to dst.
void overlay(Picture& dst, const Picture& picture, point at);
// The bands around the field in sight, in the last palette index.
void cover(Picture& dst);
// Opaque; clipped to the field and to dst.
void copyShifted(Picture& dst, const Picture& source, point at);

}  // namespace classic

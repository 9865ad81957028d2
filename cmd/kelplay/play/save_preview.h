#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cmd/kelplay/ground/draw.h"
#include "internal/base/file_view.h"
#include "internal/kelmo/fighter.h"
#include "internal/kelmo/scenario.h"

namespace kelplay {

// One slot's save as the slot lists show it beside them.
struct savePreview {
  base::Time written{};  // zero when the file's status did not read
  std::string money;
  std::vector<kelmo::Fighter> party;
  std::optional<image> place;  // the saved place, 304×192; none when it could not be drawn
};

inline constexpr int previewPlaceWidth = 304, previewPlaceHeight = 192;

// The picture at exactly half size: each pixel the rounded mean of a 2×2 block.
base::RGBAImage halfSize(const base::RGBAImage& src);

}  // namespace kelplay

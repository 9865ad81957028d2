#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/image.h"
#include "internal/classic/game.h"
#include "internal/classic/save_record.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr std::array<std::string_view, MaxSaveSlots> slotNames{
    "ＤＡＴＡ１", "ＤＡＴＡ２", "ＤＡＴＡ３", "ＤＡＴＡ４",
    "ＤＡＴＡ５", "ＤＡＴＡ６", "ＤＡＴＡ７", "ＤＡＴＡ８"};

// The preview panel, in text cells.
inline constexpr int previewLeft = 34;
inline constexpr int previewRight = 77;
inline constexpr int previewBottom = 15;

// Each pixel's colour of made becomes the nearest colour of shown, the lower index on a tie.
void retone(Picture& picture, const std::vector<base::Color>& made, const std::vector<base::Color>& shown);
// Half the width and height; odd rows and columns alternate in a checker pattern.
Picture halve(const Picture& full);
// "2024/03/05 09:07", in the zone of the time.
std::string saveDate(const ZonedTime& time);

}  // namespace classic

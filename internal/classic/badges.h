#pragma once

#include "internal/classic/windows.h"

namespace classic {

// Marks worn gear in both generations' shops: a rounded box with an E left open.
inline constexpr badge EquippedBadge{0x3FFC, 0x7FFE, 0xFFFF, 0xF00F, 0xF00F, 0xF3FF, 0xF3FF, 0xF01F,
                                     0xF01F, 0xF3FF, 0xF3FF, 0xF00F, 0xF00F, 0xFFFF, 0x7FFE, 0x3FFC};
// Marks gear that cannot be worn: the same box with an X left open.
inline constexpr badge BarredBadge{0x3FFC, 0x7FFE, 0xFFFF, 0xFFFF, 0xF3CF, 0xF99F, 0xFC3F, 0xFE7F,
                                   0xFE7F, 0xFC3F, 0xF99F, 0xF3CF, 0xFFFF, 0xFFFF, 0x7FFE, 0x3FFC};

}  // namespace classic

#pragma once

#include <cstdint>
#include <span>

#include "internal/base/bytes.h"
#include "internal/kelmo/builds.h"
#include "internal/kelmo/items.h"

namespace kelmo {

// Limits of the member record's figures.
inline constexpr int maxHPLimit = 9999;
inline constexpr int statLimit = 999;
inline constexpr std::uint32_t experienceLimit = 9999999;
// The member number that stands for the whole party in a script's member commands.
inline constexpr int allPartySelector = 13;

// These work on an 80-byte member record and its 200-byte definition in place; a record or definition of
// another size is left alone.

// The experience at which level is reached (levels above 99 count as 99); meaningful from level 2.
std::uint32_t experienceThreshold(base::ByteView definition, int level);
// Sets the experience, raises the level as far as it reaches, learns the spells of the levels passed and
// recomputes the next-level experience and the stats. The level never falls here.
void updateExperience(std::span<std::uint8_t> record, base::ByteView definition, std::span<const Item> items,
                      std::uint32_t xp, const buildQuirks& quirks);
// Sets a lower experience and lowers the level to fit it.
void lowerExperience(std::span<std::uint8_t> record, base::ByteView definition, std::span<const Item> items,
                     std::uint32_t xp, const buildQuirks& quirks);
// Maximum HP, maximum MP and the base stats from the level, then the stats with equipment.
void updatePartyStats(std::span<std::uint8_t> record, base::ByteView definition, std::span<const Item> items);
// The stats with equipment: the base stats plus the bonuses of the worn items, each 0 to 999.
void updateEquipmentStats(std::span<std::uint8_t> record, std::span<const Item> items);

}  // namespace kelmo

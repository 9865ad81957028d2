#pragma once

#include <string>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"

namespace kelmo {

// "DAT_RPG/PLAYER.DAT": twelve member definitions of 200 bytes, then the starting block whose layout is
// that of save image bytes 960 to 1639.
inline constexpr const char* playerFile = "DAT_RPG/PLAYER.DAT";
inline constexpr int playerFileBytes = 3080;
inline constexpr int definitionSize = 200;
inline constexpr int startBlock = 2400;
inline constexpr int startBlockSize = 680;

// Offsets within a member definition (the first 80 bytes are the starting record).
inline constexpr int defName = 80;
inline constexpr int defNameBytes = 16;
inline constexpr int defMaxLevel = 100;
inline constexpr int defBreakLevel = 102;
inline constexpr int defXPFactor = 104;
inline constexpr int defXPSlope = 105;
inline constexpr int defXPOffset = 106;
inline constexpr int defBase = 107;
inline constexpr int defGrowth = 119;
inline constexpr int defLearnLevels = 131;
inline constexpr int defLearnSpells = 161;

// The file's bytes as read, exactly 3080 of them.
base::Result<base::Bytes> loadPlayerData(const base::FileView& files);

// The 200 bytes of member n of a file that loadPlayerData accepted; empty for n outside 0 to 11.
base::ByteView memberDefinition(base::ByteView players, int n);
std::string memberName(base::ByteView players, int n);

}  // namespace kelmo

/*
 * Fixes where each value lies in the 8112-byte save image and in the member records at its front.
 * Positions beginning with saved count from the start of the image, those beginning with record
 * from the start of one member's record, so member 7's HP is at 80 * 7 + 16 = 576. The numbers are
 * a file format: moving one misreads saves already written.
 */
#pragma once

#include <cstdint>
#include <span>

#include "internal/base/bytes.h"

namespace kelmo {

// The save image: the layout of the work's own "SAVE%d.DAT", which its runtime also reads.
inline constexpr int saveBytes = 8112;

// Twelve records of 80 bytes fill bytes 0 to 959, right up to savedVehicleLift.
inline constexpr int memberCount = 12;
inline constexpr int memberRecordSize = 80;
inline constexpr int maxParty = 5;

inline constexpr int savedVehicleLift = 960;
inline constexpr int savedMap = 961;
inline constexpr int savedMapCopy = 963;
inline constexpr int savedX = 965;
inline constexpr int savedY = 966;
inline constexpr int savedLevel = 967;
inline constexpr int savedFacing = 968;
inline constexpr int savedFastStep = 976;
inline constexpr int savedVehicle = 977;
inline constexpr int savedPoisonWalk = 980;
inline constexpr int savedSteps = 981;
inline constexpr int savedPlayerHidden = 983;
inline constexpr int savedShipLook = 984;
inline constexpr int savedShip = 987;
inline constexpr int savedAirshipLook = 991;
inline constexpr int savedAirship = 994;
inline constexpr int savedPalette = 998;
inline constexpr int savedShipAnim = 1007;
inline constexpr int savedAirshipAnim = 1008;
inline constexpr int savedShipMusic = 1009;
inline constexpr int savedAirMusic = 1018;
inline constexpr int savedMusic = 1036;
inline constexpr int savedWalkMusic = 1045;
// A count byte, then room for maxParty ids at 1055 to 1059; savedMoney follows at once.
inline constexpr int savedParty = 1054;
inline constexpr int savedMoney = 1060;
inline constexpr int savedEventSlot = 1065;
inline constexpr int savedTransaction = 1066;
inline constexpr int savedEncountersOff = 1070;
inline constexpr int savedExitLock = 1071;
inline constexpr int savedExitLocation = 1073;
inline constexpr int savedTeleportLock = 1086;
inline constexpr int savedTeleportCount = 1089;
inline constexpr int savedTeleportList = 1090;
inline constexpr int savedStartMap = 1603;
inline constexpr int savedReducedMenu = 1605;
inline constexpr int savedInventory = 1640;
inline constexpr int savedFlags = 2160;
// Two bytes each, signed: 100 of them end at 3359, just before savedRevision.
inline constexpr int savedVariables = 3160;
inline constexpr int savedRevision = 3360;
// Two bytes a slot in 250 bytes, so only slots 0 to 124 have an entry.
inline constexpr int savedOffsets = 3362;
// 250 records of 18 bytes run exactly to the end: 3612 + 4500 = 8112.
inline constexpr int savedEvents = 3612;
inline constexpr int savedEventCount = 250;
inline constexpr int savedEventSize = 18;

inline constexpr int songNameBytes = 8;
inline constexpr int flagCount = 1000;
inline constexpr int variableCount = 100;
inline constexpr int inventorySize = 256;

// Vehicle states (byte 977).
inline constexpr std::uint8_t onFoot = 0;
inline constexpr std::uint8_t sailing = 1;
inline constexpr std::uint8_t aboard = 2;

// The member record, 80 bytes.
inline constexpr int recordLevel = 0;
inline constexpr int recordAlive = 1;
inline constexpr int recordPoison = 2;
inline constexpr int recordDarkness = 3;
inline constexpr int recordSilence = 4;
inline constexpr int recordConfusion = 5;
inline constexpr int recordSleep = 6;
inline constexpr int recordStone = 7;
inline constexpr int recordXP = 8;
inline constexpr int recordNextXP = 12;
inline constexpr int recordHP = 16;
inline constexpr int recordMaxHP = 18;
inline constexpr int recordMP = 20;
inline constexpr int recordMaxMP = 22;
inline constexpr int recordBaseStats = 24;
inline constexpr int recordStats = 32;
// One byte a slot, five in all, so the spell bytes start at 45.
inline constexpr int recordEquip = 40;
inline constexpr int recordSpells = 45;
inline constexpr int recordSheet = 75;
inline constexpr int recordFrame = 77;
inline constexpr int equipSlots = 5;
inline constexpr int spellSlots = 30;

}  // namespace kelmo

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/bytes.h"

namespace testkit {

// The Shift_JIS bytes of a UTF-8 text (every character must have a Shift_JIS form).
std::string ShiftJIS(std::string_view utf8);

// Name files of a second-generation work; names are raw bytes (Shift_JIS), cut or NUL-padded to 17,
// entry i naming id i, the rest of each record zero.
base::Bytes KelmoItemFile(const std::vector<std::string>& names);   // "DAT_RPG/ITEM.DAT"
base::Bytes KelmoMagicFile(const std::vector<std::string>& names);  // "DAT_RPG/MAGIC.DAT"
// "DAT_RPG/ENEMY.DAT" with the enemy-group names.
base::Bytes KelmoEnemyFile(const std::vector<std::string>& groupNames);

// One enemy of a first-generation "ENEMY.DAT".
struct ClassicEnemy {
  std::string name;  // raw bytes (Shift_JIS)
  std::int16_t hp = 0;
};
// "ENEMY.DAT": enemy i of the list is record i (group i / 5); the others are zero.
base::Bytes ClassicEnemyFile(const std::vector<ClassicEnemy>& enemies);

}  // namespace testkit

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

}  // namespace testkit

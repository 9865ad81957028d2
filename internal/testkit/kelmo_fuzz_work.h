#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "internal/base/bytes.h"

namespace testkit {

// The record files that the second-generation fuzz targets play on, by name: two members, a healing item,
// a fire spell, and enemy groups of one to three that between them take every kind of action, change form
// and drop. Shared with the seeds, which start from them.
std::map<std::string, base::Bytes> KelmoFuzzRecords();
// A save of those two members in the party, with two items.
base::Bytes KelmoFuzzSave();

struct KelmoFuzzRecord {
  const char* name;
  std::size_t size;
};
// The record files a fuzz input may replace, from 1 in the order of its first byte.
inline constexpr KelmoFuzzRecord KelmoFuzzRecordFiles[] = {{"DAT_RPG/ENEMY.DAT", 26112},
                                                           {"DAT_RPG/ITEM.DAT", 10240},
                                                           {"DAT_RPG/MAGIC.DAT", 20480},
                                                           {"DAT_RPG/PLAYER.DAT", 3080}};
// Takes the record file that starts a fuzz input: its number (0 for none), a layout byte (bit 0: taken as
// it is, else padded or cut to the file's own length), a u16 length and the bytes. The name is empty for
// none.
std::pair<std::string, base::Bytes> TakeKelmoFuzzRecord(const std::uint8_t*& p, std::size_t& n);

}  // namespace testkit

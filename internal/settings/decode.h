#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "internal/base/bytes.h"
#include "internal/base/result.h"
#include "internal/controls/mapping.h"
#include "internal/settings/settings.h"

namespace settings {

// What one file says, filled before reading with the values that absent keys keep. Numbers are read
// at full width, so that a range error names the value as written.
struct fileRecord {
  controls::Names controls;
  bool debugMode = false;
  std::int64_t bgmVolume = DefaultBGMVolume;
  std::int64_t seVolume = DefaultSEVolume;
  bool preventScreenLock = true;
  bool fullscreen = false;
  Extensions extensions;  // its SaveSlots is taken from saveSlots once that is in range
  std::int64_t saveSlots = OriginalSaveSlots;
};

// Reads the one YAML document of data into target; keys that target lacks, duplicate keys and values
// of the wrong type are errors. Data without a document leaves target as it was.
base::Status decode(base::ByteView data, fileRecord& target);

struct switchItem {
  std::string_view name;  // the key in the file
  bool Extensions::*field;
};

// The true-or-false keys of "extensions".
std::span<const switchItem> switchItems();
// The field of a switch item, or nullptr for any other name.
bool Extensions::*findSwitch(std::string_view name);

}  // namespace settings

#pragma once

#include <string>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"

namespace kelmo {

// Behaviour switches of the runtime builds that differ from the usual one.
struct buildQuirks {
  bool ignoresEquipment = false;
  bool waitsFullStep = false;
  bool keepsFacing = false;
  bool clearsBothLevels = false;
  bool learnsListedSlot = false;
  bool keepsPoisonNote = false;
  friend bool operator==(const buildQuirks&, const buildQuirks&) = default;
};

// The first four bytes of the SHA-256 of data, as eight lower-case hexadecimal digits.
std::string fingerprint(base::ByteView data);

// The switches of a known fingerprint; all off for any other.
buildQuirks knownBuild(const std::string& print);

// The switches of the build whose "RPG.EXE" the view holds; all off without a view or a readable file.
buildQuirks detectBuild(const base::FileView* files);

}  // namespace kelmo

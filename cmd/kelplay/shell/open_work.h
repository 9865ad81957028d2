#pragma once

#include <string>

#include "cmd/kelplay/ground/endings.h"
#include "internal/base/error.h"

namespace kelplay {

// The window title's label of each kind of open work.
inline constexpr char classicLabel[] = "初代 Kelmora";
inline constexpr char kelmoLabel[] = "移植版";
std::string inspectionLabel(int mapID);

// A file name as people read it: names that are not UTF-8 come from old archives unpacked as they were,
// so they are read as Shift_JIS, leniently, since a title must show something.
std::string readableName(const std::string& name);

// The window title with a work open: the source's last path element, then the label.
std::string workTitle(const std::string& source, const std::string& label);

// Every failure to open a work reads "game data at "<source>": <cause>".
base::Error openFailure(const std::string& source, const base::Error& cause);

}  // namespace kelplay

#pragma once

#include <string>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace kelmo {

// Stores a save of exactly 8112 bytes as folder/name through ReplaceFile.
base::Status WriteSave(const std::string& folder, const std::string& name, base::ByteView bytes);
// Writes folder/name so that no half-written file ever stands under that name; creates the folder.
base::Status ReplaceFile(const std::string& folder, const std::string& name, base::ByteView bytes);

}  // namespace kelmo

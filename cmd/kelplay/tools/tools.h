#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "internal/base/error.h"
#include "internal/base/result.h"

namespace kelplay {

// "HASH  NAME" of a first-generation work.
base::Status printWorkHash(std::ostream& out, const std::string& source);
// The work's event scripts written to a new UTF-8 file.
base::Status dumpEventScripts(const std::string& source, const std::string& output, std::int64_t mapID);

}  // namespace kelplay

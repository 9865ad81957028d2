#pragma once

#include <ostream>
#include <string>

#include "internal/base/error.h"

namespace kelplay {

// "HASH  NAME" of a first-generation work.
base::Error printWorkHash(std::ostream& out, const std::string& source);
// The work's event scripts written to a new UTF-8 file.
base::Error dumpEventScripts(const std::string& source, const std::string& output, int mapID);

}  // namespace kelplay

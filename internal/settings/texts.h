#pragma once

#include <string>
#include <string_view>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace settings {

// The two settings texts that the program can write: every item commented out, and a recommended set
// of comfort features switched on.
extern const std::string_view template_;
extern const std::string_view recommended;

// content with the confirm and cancel lines made active and their buttons exchanged.
base::Result<std::string> swapped(std::string content);
// Writes a new directory/settings.yml with a byte-order mark; an existing one stays as it is.
base::Status write(const std::string& directory, std::string_view content);

}  // namespace settings

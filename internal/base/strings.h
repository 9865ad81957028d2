#pragma once

#include <string>
#include <string_view>

#include "internal/base/bytes.h"

namespace base {

// Go's unicode.IsSpace: the ASCII white space, U+0085, U+00A0 and the other Unicode spaces.
bool IsSpace(char32_t r);
// s without leading and trailing white space (IsSpace).
std::string_view TrimSpace(std::string_view s);
// Bytes as upper-case hexadecimal pairs separated by blanks ("0A FF").
std::string HexBytes(ByteView bytes);

}  // namespace base

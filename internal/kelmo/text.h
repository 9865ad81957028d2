#pragma once

#include <string>

#include "internal/base/bytes.h"

namespace kelmo {

// A song-name field: the bytes before the first NUL, trailing ASCII blanks removed, not decoded.
std::string fixedString(base::ByteView field);
// A Shift_JIS text field cut at the first NUL; a byte sequence that is no character becomes U+FFFD.
std::string textField(base::ByteView field);

}  // namespace kelmo

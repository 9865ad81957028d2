#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace base {

// Shift_JIS as the WHATWG Encoding Standard maps it (with the NEC and IBM extensions and the
// user-defined area at U+E000..), identical on every platform.

// Lenient: every invalid byte or pair becomes U+FFFD (one byte consumed when the trail byte is ASCII,
// else two); a lead byte at the end gives U+FFFD.
std::string DecodeShiftJIS(ByteView bytes);
std::string DecodeShiftJIS(std::string_view bytes);
// Strict: the first invalid byte or pair is an error naming its offset.
Result<std::string> DecodeShiftJISStrict(ByteView bytes);
// The one- or two-byte Shift_JIS form of c; none when c has no form.
std::optional<std::string> EncodeShiftJIS(char32_t c);

inline const Error ErrShiftJIS = Error::New("invalid Shift_JIS text");

}  // namespace base

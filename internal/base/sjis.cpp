#include "internal/base/sjis.h"

#include <fmt/format.h>

#include "internal/base/utf8.h"

// Placeholder until the generated table lands: ASCII and half-width katakana only.
namespace base {

std::string DecodeShiftJIS(ByteView bytes) {
  std::string out;
  for (auto b : bytes) {
    if (b <= 0x80) out += static_cast<char>(b);
    else if (b >= 0xA1 && b <= 0xDF) AppendRune(out, 0xFF61 + (b - 0xA1));
    else AppendRune(out, RuneError);
  }
  return out;
}
std::string DecodeShiftJIS(std::string_view bytes) { return DecodeShiftJIS(AsBytes(bytes)); }
Result<std::string> DecodeShiftJISStrict(ByteView bytes) { return DecodeShiftJIS(bytes); }
std::optional<std::string> EncodeShiftJIS(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  return std::nullopt;
}

}  // namespace base

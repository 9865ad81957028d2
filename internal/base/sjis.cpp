#include "internal/base/sjis.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "internal/base/utf8.h"

namespace base {
namespace {

#include "internal/base/sjis_table.inc"

constexpr std::uint16_t kLead = 0xFFFF;

// The character of a lead and a following byte; 0 when the pair is none.
char32_t pairRune(std::uint8_t lead, std::uint8_t trail) {
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return 0;
  int pointer = (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
  return kPairRune[pointer];
}

constexpr size_t kNoError = static_cast<size_t>(-1);

// Appends the text of bytes to out; with stopAtError, returns the offset of the first invalid byte or
// pair instead of reading on, else kNoError.
size_t decode(ByteView bytes, std::string& out, bool stopAtError) {
  out.reserve(out.size() + bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    std::uint8_t b = bytes[i];
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t r = kSingleByte[b];
    size_t used = 1;
    if (r == kLead) {
      r = RuneError;
      if (i + 1 < bytes.size()) {
        std::uint8_t trail = bytes[i + 1];
        char32_t pair = pairRune(b, trail);
        if (pair != 0) r = pair;
        // An ASCII trail is read again as itself.
        if (pair != 0 || trail >= 0x80) used = 2;
      }
    }
    if (r == RuneError && stopAtError) return i;
    AppendRune(out, r);
    i += used;
  }
  return kNoError;
}

}  // namespace

std::string DecodeShiftJIS(ByteView bytes) {
  std::string out;
  decode(bytes, out, false);
  return out;
}

std::string DecodeShiftJIS(std::string_view bytes) { return DecodeShiftJIS(AsBytes(bytes)); }

Result<std::string> DecodeShiftJISStrict(ByteView bytes) {
  std::string out;
  size_t at = decode(bytes, out, true);
  if (at != kNoError) return Wrap(ErrShiftJIS, fmt::format("offset {}", at));
  return out;
}

std::optional<std::string> EncodeShiftJIS(char32_t c) {
  if (c <= 0x80) return std::string(1, static_cast<char>(c));
  if (c >= 0xFF61 && c <= 0xFF9F) return std::string(1, static_cast<char>(0xA1 + (c - 0xFF61)));
  // The standard encoder's one-way forms: the yen sign and overline sit where JIS X 0201 has them, and
  // the minus sign is written as the full-width hyphen-minus.
  if (c == 0xA5) return std::string("\x5c", 1);
  if (c == 0x203E) return std::string("\x7e", 1);
  if (c == 0x2212) c = 0xFF0D;
  const SjisCode* end = std::end(kRuneCode);
  const SjisCode* it = std::lower_bound(std::begin(kRuneCode), end, c,
                                        [](const SjisCode& e, char32_t r) { return e.rune < r; });
  if (it == end || it->rune != c) return std::nullopt;
  return std::string{static_cast<char>(it->code >> 8), static_cast<char>(it->code & 0xFF)};
}

}  // namespace base

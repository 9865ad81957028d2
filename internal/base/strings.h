#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/utf8.h"

namespace base {

// Go's unicode.IsSpace: the ASCII white space, U+0085, U+00A0 and the other Unicode spaces.
bool IsSpace(char32_t r);
// s without leading and trailing white space (IsSpace).
std::string_view TrimSpace(std::string_view s);
// s without the trailing ASCII blanks and ideographic spaces (U+3000) that pad names in fixed records.
std::string TrimBlanks(std::string_view s);
// Bytes as upper-case hexadecimal pairs separated by blanks ("0A FF").
std::string HexBytes(ByteView bytes);

// text broken into lines greedily: a character starts a new line when it would take its line past
// limit(the line's index); width(character) measures it. A character wider than its line's limit still
// starts a new line, after the one it left (possibly empty). Always at least one line.
template <typename Width, typename Limit>
std::vector<std::string> WrapGreedy(std::string_view text, Width&& width, Limit&& limit) {
  std::vector<std::string> lines;
  std::string current;
  int used = 0;
  ForEachRune(text, [&](char32_t c, std::size_t at, std::size_t size) {
    const int w = width(c);
    if (used + w > limit(lines.size())) {
      lines.push_back(std::move(current));
      current.clear();
      used = 0;
    }
    current.append(text.substr(at, size));
    used += w;
  });
  lines.push_back(std::move(current));
  return lines;
}

}  // namespace base

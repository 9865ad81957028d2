#pragma once

#include <string>
#include <string_view>

namespace base {

// Go's strconv.Quote: a double-quoted text with printable characters kept, the C escapes
// \a \b \f \n \r \t \v \\ \", \xNN (lower-case) for bytes that are not valid UTF-8, and \uNNNN or
// \UNNNNNNNN for other characters that are not printable (printable: letters, marks, numbers,
// punctuation, symbols and U+0020).
std::string Quote(std::string_view s);
bool IsPrint(char32_t r);

}  // namespace base

#pragma once

#include <string>
#include <string_view>

namespace base {

// Printable: letters, marks, numbers, punctuation, symbols and U+0020.
bool IsPrint(char32_t r);
// Graphic: the printable characters and every space separator (U+00A0, U+3000, ...).
bool IsGraphic(char32_t r);

// Which characters a quoted text keeps as they are.
using PrintableSet = bool (*)(char32_t);

// Go's strconv.Quote: a double-quoted text with the kept characters as they are, the C escapes
// \a \b \f \n \r \t \v \\ \", \xNN (lower-case) for bytes that are not valid UTF-8 and for other
// control characters below U+0080, and \uNNNN or \UNNNNNNNN for the rest.
std::string Quote(std::string_view s, PrintableSet keep = IsPrint);
// Go's strconv.QuoteRune: one character in single quotes, escaped the same way.
std::string QuoteRune(char32_t r, PrintableSet keep = IsPrint);

}  // namespace base

/*
 * Turns text into a quoted, escaped form and supplies two character sets that decide what stays
 * readable. Quote decodes its input rune by rune, writes undecodable bytes as hex itself and hands
 * the other runes to appendQuoted; QuoteRune sends its single rune the same way. The keep function
 * is asked before the control escapes, so a custom set can let a control character through as it
 * is.
 */
#include "internal/base/quote.h"

#include <utf8proc.h>

#include "internal/base/utf8.h"

namespace base {

bool IsPrint(char32_t r) {
  // U+0020 is a space separator, a category the switch below rejects, so it is accepted up front.
  if (r == U' ') return true;
  if (r > MaxRune || (r >= 0xD800 && r <= 0xDFFF)) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(r))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

bool IsGraphic(char32_t r) {
  bool spaceSeparator =
      r == 0xA0 || r == 0x1680 || (r >= 0x2000 && r <= 0x200A) || r == 0x202F || r == 0x205F || r == 0x3000;
  return spaceSeparator || IsPrint(r);
}

namespace {

const char kHex[] = "0123456789abcdef";

// The delimiter and the backslash are handled before keep, since both are printable and would
// otherwise go out bare. Only the quote in use is escaped: a double quote given to QuoteRune stays
// as it is.
void appendQuoted(std::string& out, char32_t r, char quote, PrintableSet keep) {
  if (r == static_cast<char32_t>(quote) || r == U'\\') {
    out += '\\';
    out += static_cast<char>(r);
    return;
  }
  if (keep(r)) {
    AppendRune(out, r);
    return;
  }
  switch (r) {
    case U'\a':
      out += "\\a";
      return;
    case U'\b':
      out += "\\b";
      return;
    case U'\f':
      out += "\\f";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\v':
      out += "\\v";
      return;
    default:
      break;
  }
  if (r < U' ' || r == 0x7F) {
    out += "\\x";
    out += kHex[(r >> 4) & 15];
    out += kHex[r & 15];
  } else if (r < 0x10000) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(r >> shift) & 15];
  } else {
    out += "\\U";
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(r >> shift) & 15];
  }
}

}  // namespace

std::string Quote(std::string_view s, PrintableSet keep) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    DecodedRune d = DecodeRune(s.substr(i));
    // A size of 1 marks a byte that failed to decode; a real U+FFFD in the text takes three bytes
    // and goes through appendQuoted.
    if (d.rune == RuneError && d.size == 1) {
      unsigned char b = static_cast<unsigned char>(s[i]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      appendQuoted(out, d.rune, '"', keep);
    }
    i += d.size;
  }
  out += '"';
  return out;
}

std::string QuoteRune(char32_t r, PrintableSet keep) {
  std::string out = "'";
  appendQuoted(out, r, '\'', keep);
  out += '\'';
  return out;
}

}  // namespace base

/*
 * Pins down the text and byte helpers with literal inputs and results: quoting, trimming,
 * wrapping, hex output, little-endian access, UTF-8 decoding and case folding. Tests with many
 * cases walk a local table with EXPECT macros, so a failing row does not stop the rows after it. A
 * failure message names its row by expected text, name or quoted input, and quoting keeps
 * invisible and invalid bytes readable there.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "internal/base/fold.h"
#include "internal/base/quote.h"
#include "internal/base/strings.h"
#include "internal/base/utf8.h"

namespace base {
namespace {

// A raw string holds the escapes letter for letter, while an ordinary literal is used where the
// character itself must come through unescaped. The NUL case passes a length, because a string
// built from the literal alone would end before it.
TEST(Quote, MatchesGoQuoting) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"\x1b[0m", R"("\x1b[0m")"},
      {std::string("\0", 1), R"("\x00")"},
      {"\x7f", R"("\x7f")"},
      {"\x80", R"("\x80")"},
      {"ab\xff", R"("ab\xff")"},
      {"\xe3\x81", R"("\xe3\x81")"},          // cut multi-byte sequence
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // encoded surrogate
      {"\u00a0", R"("\u00a0")"},              // no-break space is not printable
      {"\u200b", R"("\u200b")"},              // format character
      {"\U000e0001", R"("\U000e0001")"},      // tag character
      {"\u3042\u30a2\u6f22\u5b57", "\"\u3042\u30a2\u6f22\u5b57\""},
      {"\u3000", R"("\u3000")"},  // ideographic space is a separator
      {"C:\\games\\Quest.lzh", R"("C:\\games\\Quest.lzh")"},
      {"\U0001F600", "\"\U0001F600\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.want;
}

// U+3000 and U+00A0 separate the two sets: IsPrint has them escaped, IsGraphic lets them through.
// Double quote, backslash, newline and the invalid byte are escaped under both.
TEST(Quote, KeepsTheGivenPrintableSet) {
  struct Case {
    std::string in, print, graphic;
  } cases[] = {
      {"a\u3000\u00a0b", R"("a\u3000\u00a0b")", "\"a\u3000\u00a0b\""},  // space separators are graphic
      {"\u2028\u200b", R"("\u2028\u200b")", R"("\u2028\u200b")"},       // line separator and format: neither
      {"'\"\\\n\xff", R"("'\"\\\n\xff")", R"("'\"\\\n\xff")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quote(c.in, IsPrint), c.print) << c.print;
    EXPECT_EQ(Quote(c.in, IsGraphic), c.graphic) << c.graphic;
  }
}

TEST(Quote, RunesInSingleQuotes) {
  struct Case {
    char32_t r;
    std::string want;
  } cases[] = {
      {U'a', "'a'"},       {U'\'', R"('\'')"},           {U'"', R"('"')"},
      {U'\\', R"('\\')"},  {U'\n', R"('\n')"},           {0x00, R"('\x00')"},
      {0x7F, R"('\x7f')"}, {0x85, R"('\u0085')"},        {0xA0, R"('\u00a0')"},
      {0xE9, "'\u00e9'"},  {0xE0001, R"('\U000e0001')"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteRune(c.r), c.want) << c.want;
}

TEST(Strings, TrimSpaceTakesUnicodeSpaces) {
  EXPECT_EQ(TrimSpace("\u3000\u00a0 a b\t\u2003\n"), "a b");
  EXPECT_EQ(TrimSpace("\u3000"), "");
  EXPECT_EQ(TrimSpace("x\u200b"), "x\u200b");  // a zero-width space is no white space
  EXPECT_EQ(TrimSpace("\u0085\u1680\u2028\u2029\u202f\u205fz\v\f\r"), "z");
  EXPECT_EQ(TrimSpace("\xff "), "\xff");  // an invalid byte is no space
}

TEST(Strings, TrimBlanksTakesOnlyTrailingBlanksAndIdeographicSpaces) {
  struct {
    std::string in, want;
  } cases[] = {
      {"\u30a2\u30eb\u30b9  \u3000 \u3000", "\u30a2\u30eb\u30b9"},
      {"  a b  ", "  a b"},
      {"\u3000a\u3000", "\u3000a"},
      {"a\t", "a\t"},              // only the blank of ASCII
      {"a\xe3\x80", "a\xe3\x80"},  // a cut U+3000 is no space
      {"\u3000 ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimBlanks(c.in), c.want) << Quote(c.in);
}

// A character moves to the next line when the width so far plus its own passes the limit: after
// "abc", U+3042 makes 3 + 2, which is over 4, so it opens line two, where "d" still fits.
TEST(Strings, WrapGreedyBreaksBeforeTheCharacterThatWouldPassItsLinesLimit) {
  // Full-width characters measure 2, others 1.
  auto width = [](char32_t c) { return c >= 0x3000 ? 2 : 1; };
  struct {
    std::string name, text;
    std::vector<int> limits;  // the last one holds for every later line
    std::vector<std::string> want;
  } cases[] = {
      {"exactly full", "abcd", {4}, {"abcd"}},
      {"one past", "abcde", {4}, {"abcd", "e"}},
      {"a wide character moves whole", "abc\u3042d", {4}, {"abc", "\u3042d"}},
      {"each line its own limit", "abcdefgh", {2, 3, 1}, {"ab", "cde", "f", "g", "h"}},
      {"too wide alone: an empty line first", "\u3042", {1}, {"", "\u3042"}},
      {"empty text is one empty line", "", {4}, {""}},
  };
  for (const auto& c : cases) {
    auto limit = [&](std::size_t line) { return c.limits[std::min(line, c.limits.size() - 1)]; };
    EXPECT_EQ(WrapGreedy(c.text, width, limit), c.want) << c.name;
  }
}

TEST(Strings, HexBytesAreUpperCasePairs) {
  EXPECT_EQ(HexBytes(Bytes{}), "");
  EXPECT_EQ(HexBytes(Bytes{0x00, 0x0A, 0xFF, 0x5c}), "00 0A FF 5C");
}

TEST(Bytes, LittleEndianWritesReadBack) {
  Bytes b(7, 0xEE);
  PutU16(b, 1, 0x12345);  // the low 16 bits only
  PutU32(b, 3, 0x89ABCDEF);
  // Byte 0 keeps its filler, so the writes begin exactly at their offsets, low byte first.
  EXPECT_EQ(b, (Bytes{0xEE, 0x45, 0x23, 0xEF, 0xCD, 0xAB, 0x89}));
  EXPECT_EQ(U16(b, 1), 0x2345);
  EXPECT_EQ(U32(b, 3), 0x89ABCDEFu);
  // The same two bytes read as signed: 0xCDEF is 52719, less 65536 gives -12817.
  EXPECT_EQ(S16(b, 3), static_cast<std::int16_t>(0xCDEF));
}

TEST(Bytes, FieldsAreCutAtTheFirstNul) {
  struct Case {
    Bytes field;
    std::string want;
  } cases[] = {
      {{'a', 'b', 0, 'c'}, "ab"},
      {{'a', 'b'}, "ab"},
      {{0, 'a'}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AsChars(CutAtNul(c.field)), c.want) << Quote(AsChars(c.field));
}

TEST(UTF8, DecodesAndRejectsLikeGo) {
  EXPECT_TRUE(ValidUTF8("\u3042abc\U0001F600"));
  for (const char* bad : {"\xc0\x80", "\xe0\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff", "\xe3\x81"})
    EXPECT_FALSE(ValidUTF8(bad)) << Quote(bad);
  DecodedRune d = DecodeRune("\xe3\x81\x82z");
  EXPECT_EQ(d.rune, U'\u3042');
  EXPECT_EQ(d.size, 3u);
  // The cut sequence gives up one byte, not two, so decoding resumes at \x81 and z is not
  // swallowed.
  d = DecodeRune("\xe3\x81z");
  EXPECT_EQ(d.rune, RuneError);
  EXPECT_EQ(d.size, 1u);
  std::string s;
  AppendRune(s, 0xD800);
  EXPECT_EQ(s, "\uFFFD");
}

TEST(EqualFold, SimpleCaseFolding) {
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"DAT_RPG", "dat_rpg", true}, {"Player.dat", "PLAYER.DAT", true},
      {"map.dat", "map.da", false}, {"\u212a", "k", true},              // Kelvin sign folds to k
      {"\u017f", "S", true},                                            // long s folds to s
      {"\u03c3", "\u03a3", true},   {"stra\u00dfe", "STRASSE", false},  // full folding only
      {"\uff21", "\uff41", true},                                       // full-width letters
      {"\u0130", "i", false},       {"\xff", "\xfe", true},             // invalid bytes both read as U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(EqualFold(c.a, c.b), c.equal) << Quote(c.a) << " " << Quote(c.b);
}

}  // namespace
}  // namespace base

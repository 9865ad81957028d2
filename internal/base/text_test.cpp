#include <gtest/gtest.h>

#include "internal/base/fold.h"
#include "internal/base/quote.h"
#include "internal/base/utf8.h"

namespace base {
namespace {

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

TEST(UTF8, DecodesAndRejectsLikeGo) {
  EXPECT_TRUE(ValidUTF8("\u3042abc\U0001F600"));
  for (const char* bad : {"\xc0\x80", "\xe0\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff", "\xe3\x81"})
    EXPECT_FALSE(ValidUTF8(bad)) << Quote(bad);
  DecodedRune d = DecodeRune("\xe3\x81\x82z");
  EXPECT_EQ(d.rune, U'\u3042');
  EXPECT_EQ(d.size, 3u);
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

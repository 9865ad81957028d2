/*
 * Tests turning UTF-8 into UTF-16, both in one go and in pieces. One table covers the conversion
 * and another how much of a text counts as whole. The last tests feed pieces through utf8Pieces,
 * which keeps a cut-off character until the rest arrives or the last piece is announced.
 */
#include "cmd/kelplay/settings/utf16.h"

#include <string>

#include <gtest/gtest.h>

namespace kelplay {
namespace {

TEST(UTF16, FromUTF8) {
  struct conversion {
    std::string in;
    std::u16string want;
  };
  // U+1F600 needs a surrogate pair: 0xF600 remains above 0x10000, giving 0xD83D and 0xDE00.
  const conversion cases[] = {
      {"Quest.lzh", u"Quest.lzh"},
      {"Caf\xc3\xa9 \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0", u"Caf\u00e9 \u30b2\u30fc\u30e0"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},
      {"a\xffz", u"a\uFFFDz"},
      // Overlong forms and encoded surrogates are invalid, a byte at a time.
      {"\xc0\x80", u"\uFFFD\uFFFD"},
      {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xe3\x82", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8ToUTF16(c.in), c.want) << c.in;
}

TEST(UTF16, OnlyACharacterCutOffAtTheEndWaits) {
  struct tail {
    std::string in;
    size_t whole;
  };
  // In x f0 9f 98 the search from the end finds the lead byte f0 three bytes back; it needs four,
  // so only the x is whole.
  const tail cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xc3", 1},
      {"a\xc3\xa9", 3},
      {"\xe3\x82", 0},
      {"\xe3\x82\xb2", 3},
      {"x\xf0\x9f\x98", 1},
      {"\xf0\x9f\x98\x80", 4},
      // Bytes that no continuation can mend go at once.
      {"a\xff", 2},
      {"a\xc0", 2},
      {"\xe0\x80", 2},
      {"\xed\xa0", 2},
      {"\xf0\x80", 2},
      {"\xf4\x90", 2},
      {"\xf5", 1},
      {"a\x80\x80\x80", 4},
      {"\xc3\xa9\x80", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(wholeUTF8(c.in), c.whole) << c.in;
}

// However a text is cut into writes, the characters come out as they went in.
TEST(UTF16, PiecesGiveTheWholeTextWhereverTheyAreCut) {
  // Ends in a newline, so nothing is left pending and no last piece is needed.
  const std::string text = "Caf\xc3\xa9 \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0 \xf0\x9f\x98\x80 \xff!\n";
  const std::u16string want = utf8ToUTF16(text);
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    utf8Pieces pieces;
    std::u16string got = pieces.Take(text.substr(0, cut));
    got += pieces.Take(text.substr(cut));
    EXPECT_EQ(got, want) << "cut at " << cut;
  }
  utf8Pieces bytes;
  std::u16string got;
  for (char c : text) got += bytes.Take(std::string(1, c));
  EXPECT_EQ(got, want);
}

TEST(UTF16, TheLastPieceGivesACutOffCharacterAsInvalid) {
  utf8Pieces pieces;
  EXPECT_EQ(pieces.Take("ok\xe3\x82"), u"ok");
  // The two bytes held back come out as one U+FFFD each, and the next call has nothing left.
  EXPECT_EQ(pieces.Take("", true), u"\uFFFD\uFFFD");
  EXPECT_EQ(pieces.Take("", true), u"");
}

}  // namespace
}  // namespace kelplay

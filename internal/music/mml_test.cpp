/*
 * Compiles short texts and compares the result byte by byte with hand-written hex, along with
 * track and envelope offsets, tempo, tone bytes and error messages. Most tests are tables of
 * cases, and each case is compiled on its own, so nothing carries over between them. The last two
 * tests check the line splitter and the number reader directly, without the compiler.
 */
#include "internal/music/mml.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace music {
namespace {

// Two upper-case digits per byte with single blanks between, so the expected strings must be
// spaced in just the same way.
std::string hex(const std::vector<std::uint8_t>& data) {
  std::string out;
  for (std::uint8_t b : data) out += fmt::format("{}{:02X}", out.empty() ? "" : " ", b);
  return out;
}

// EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failure an
// empty song is returned, so the caller's comparisons fail too instead of reading a missing value.
song compile(std::string_view text) {
  auto s = compileMML(base::AsBytes(text));
  EXPECT_TRUE(s.has_value()) << text << ": " << (s ? "" : s.error().Message());
  return s ? *s : song{};
}

// Data of a song whose only code is one line of track 1.
std::string trackOne(std::string_view code) { return fmt::format("FF FF {} FD FF FF FF FF FF FF FF", code); }

TEST(CompileMML, TrackCode) {
  struct Case {
    const char* mml;
    std::string code;
  };
  // The first case reads: o4 is E4, l8 is D8, c without a length is 0F, d+ is 3F, e-4. is 33, r16
  // is C7, {2 is F5 02, c is 0F and } is F4. The low digit F means that no length was written.
  const Case cases[] = {
      {"1: o4 l8 c d+ e-4. r16 {2 c }", "E4 D8 0F 3F 33 C7 F5 02 0F F4"},
      {"1: c d e f g a b", "0F 2F 4F 5F 7F 9F BF"},
      // Sharp, plus and flat apply once each, in that order, within C to B.
      {"1: c#+ b# b+ c- e# c+-", "2F BF BF 0F 5F 0F"},
      {"1: c32. c16. c8. c4. c2. c64 c32 c16 c8 c4 c2 c1", "00 01 02 03 04 05 06 07 08 09 0A 0B"},
      {"1: c 4 d,8", "09 28"},  // a length may follow after separators
      {"1: r r4 l16 l w w8", "CF C9 D7 DF FB 0F FB 08"},
      {"1: o0 o8 o-1 > < &", "E0 E8 EF F1 F2 F3"},
      {"1: { } {0 {300", "F5 00 F4 F5 00 F5 2C"},
      {"1: v12 v300 @3 @20 @-1 s8 m1000 q4", "F0 0C F0 2C F6 03 F6 14 F6 FF F8 08 F9 E8 03 FA 04"},
      {"1: y7,63 n-5 n5 n p3 u1,2,3 i4,5,6",
       "FB F0 07 3F FB F1 05 01 FB F1 05 00 FB F1 00 00 FB F2 03 FB F3 01 02 03 FB F4 04 05 06"},
      {"1: u i y", "FB F3 00 00 00 FB F4 00 00 00 FB F0 00 00"},
      {"1:C,D\tE:f  G", "0F 2F 4F 5F 7F"},
      {"1: O4 V10 L4 R Q2", "E4 F0 0A D9 CF FA 02"},
      {"1: t150 c", "0F"},
      {"1:", ""},
  };
  for (const Case& c : cases) {
    // Empty code needs its own string because trackOne would leave two blanks in a row. The FF FF
    // in front are the lead byte and the one after the envelopes; FD ends the line, and seven FF
    // end the seven tracks.
    std::string want = c.code.empty() ? "FF FF FD FF FF FF FF FF FF FF" : trackOne(c.code);
    song s = compile(c.mml);
    EXPECT_EQ(hex(s.data), want) << c.mml;
    // The track starts right after those two bytes, and a bare "1:" counts as present.
    EXPECT_EQ(s.tracks[0], 2) << c.mml;
  }
}

TEST(CompileMML, Layout) {
  struct Case {
    const char* mml;
    std::string data;
    std::array<int, 7> tracks;
    std::array<std::pair<int, int>, 2> envelopes;  // (number, offset) pairs to check, number 0 = none
    int tempo;
  };
  // In the case with three subroutine lines, a starts at 1, b at 4 and the repeated a at 9. FF at
  // 11 closes the envelope part, so track 1 starts at 12 and calls 01 00 and 04 00, low byte
  // first. In the 0x1A case the literal is split because the hex escape would otherwise swallow
  // the "1" that follows.
  const Case cases[] = {
      {"", "FF FF FF FF FF FF FF FF FF", {}, {}, 120},
      {"hello\n\n; no headers here", "FF FF FF FF FF FF FF FF FF", {}, {}, 120},
      {"4: c\n1: d\nD: e", "FF FF 2F FD FF FF FF 4F FD FF 0F FD FF FF FF", {2, 0, 0, 7, 10, 0, 0}, {}, 120},
      {"1: c\n2: d\n1: e\n6: f",
       "FF FF 0F FD 4F FD FF 2F FD FF FF FF FF FF 5F FD FF",
       {2, 7, 0, 0, 0, 0, 14},
       {},
       120},
      // Subroutines come first; a label is named with or without its closing "$", and a repeated label
      // keeps its first body while the second is still compiled.
      {"1: $a$ $b$\nSTR: a c d\nSTR: b$ = $a$ e\nSTR: a f",
       "FF 0F 2F FE F7 01 00 4F FE 5F FE FF F7 01 00 F7 04 00 FD FF FF FF FF FF FF FF",
       {12, 0, 0, 0, 0, 0, 0},
       {},
       120},
      // Labels keep 12 characters.
      {"STR: abcdefghijklmnop c\n1: $abcdefghijkl$",
       "FF 0F FE FF F7 01 00 FD FF FF FF FF FF FF FF",
       {4, 0, 0, 0, 0, 0, 0},
       {},
       120},
      // Envelopes: each led by 255; "->" continues it; an empty rest and a trailing separator add a 0.
      {"SSGENV: @1 2 15 14\n-> 13 12\nSSGENV: 3\nSSGENV: @20 1 5 ",
       "FF FF 02 0F 0E 0D 0C FF 00 FF 01 05 00 FF FF FF FF FF FF FF FF",
       {},
       {{{1, 2}, {20, 10}}},
       120},
      {"SSGENV: 2 1\nSSGENV: 2 9", "FF FF 01 FF 09 FF FF FF FF FF FF FF FF", {}, {{{2, 4}, {0, 0}}}, 120},
      {"-> 7 8\nSTR: a c", "FF 0F FE 07 08 FF FF FF FF FF FF FF FF", {}, {}, 120},
      // The last tempo compiled wins; tracks compile after subroutines.
      {"1: t100\nSTR: a t90\n2: t80 t70",
       "FF FE FF FD FF FD FF FF FF FF FF FF",
       {3, 5, 0, 0, 0, 0, 0},
       {},
       70},
      // Text after a 0x1A byte is ignored; a carriage return before the line feed is dropped.
      {"1: c\r\n1: d\r\n\x1a"
       "1: x",
       "FF FF 0F FD 2F FD FF FF FF FF FF FF FF",
       {2, 0, 0, 0, 0, 0, 0},
       {},
       120},
      {"sound: 1\nstr: a c\nd: $a$",
       "FF 0F FE FF FF FF FF F7 01 00 FD FF FF FF FF",
       {0, 0, 0, 7, 0, 0, 0},
       {},
       120},
  };
  for (const Case& c : cases) {
    song s = compile(c.mml);
    EXPECT_EQ(hex(s.data), c.data) << c.mml;
    EXPECT_EQ(s.tracks, c.tracks) << c.mml;
    // Only the listed envelopes are compared; the data string covers the bytes themselves.
    for (auto [n, offset] : c.envelopes) {
      if (n != 0) {
        EXPECT_EQ(s.envelopes[n], offset) << c.mml << " envelope " << n;
      }
    }
    EXPECT_EQ(s.tempo, c.tempo) << c.mml;
  }
}

TEST(CompileMML, Tones) {
  // Covers both ways of choosing a tone, with and without "@", a header in lower case, lines with
  // numbers left out, and values too large for their byte.
  song s = compile(
      "SOUND: @2\n"
      "LFO: 1 2 3 4 5\n"
      "OP1: 31 2 3 4 5 6 1 7 3 9\n"
      "OP3: 287 0 0 0 0 0 0 0 0 2\n"
      "op4: 1\n"
      "SOUND 3\n"  // no colon: not a header, so the tone stays 2
      "OP2: 0 0 0 0 0 99\n"
      "SOUND: 5\n"
      "LFO: 0 0 200 0 0\n");
  const auto& t = s.tones[2];
  EXPECT_EQ(t[0], 4 | 5 << 3);
  EXPECT_EQ(t[1], 1);
  EXPECT_EQ(t[2], 3);
  // No header writes byte 3, so it keeps its initial 0.
  EXPECT_EQ(t[3], 0);
  EXPECT_EQ(t[4], 2);
  // Slot 0 = OP1, 1 = OP3, 2 = OP2, 3 = OP4.
  EXPECT_EQ(t[5], 3 << 4 | 7);
  EXPECT_EQ(t[9], 6);
  EXPECT_EQ(t[13], 1 << 6 | 31);
  EXPECT_EQ(t[17], 2);
  EXPECT_EQ(t[21], 3);
  EXPECT_EQ(t[25], 5 << 4 | 4);
  // The tenth number was 9 and is limited to 3.
  EXPECT_EQ(t[29], 3);
  EXPECT_EQ(t[14], 31);  // 287 modulo 256
  EXPECT_EQ(t[30], 2);
  // "op4:" gave only its first number, which lands in slot 3 of the group starting at 13.
  EXPECT_EQ(t[16], 1);
  // The sixth number of "OP2:", in slot 2 of the group starting at 9.
  EXPECT_EQ(t[11], 99);
  // Amplitudes: each note's base times the depth, both unsigned, kept to the stored 16 bits.
  struct {
    int tone, depth;
    std::array<int, 12> amplitudes;
  } rows[] = {
      {2, 3, {369, 393, 414, 441, 465, 495, 522, 555, 588, 624, 660, 699}},
      {5, 200, {24600, 26200, 27600, 29400, 31000, -32536, -30736, -28536, -26336, -23936, -21536, -18936}},
  };
  // The bytes are joined into a signed 16-bit number, so large products show as negative: 165 *
  // 200 = 33000 appears as 33000 - 65536 = -32536.
  for (const auto& r : rows) {
    const auto& u = s.tones[r.tone];
    for (int k = 0; k < 12; ++k)
      EXPECT_EQ(static_cast<std::int16_t>(u[33 + 2 * k] | u[34 + 2 * k] << 8), r.amplitudes[k])
          << "depth " << r.depth << " note " << k;
  }
  // Every line that writes tone bytes comes after a "SOUND:" line for another tone, so tone 0 must
  // stay blank.
  for (int i = 0; i < toneSize; ++i) EXPECT_EQ(s.tones[0][i], 0) << i;
}

TEST(CompileMML, Errors) {
  std::string manyLabels;
  for (int i = 0; i < 51; ++i) manyLabels += fmt::format("STR: l{} c\n", i);
  std::string repeatAt51;
  // Here the 51st line only repeats a known name, and is refused all the same.
  for (int i = 0; i < 50; ++i) repeatAt51 += fmt::format("STR: l{} c\n", i);
  repeatAt51 += "STR: l0 d\n";
  struct Case {
    std::string mml;
    const char* message;
  };
  // Each bare "u" compiles to 5 bytes, so 20000 of them make 100000 and pass the limit. With "2:
  // h" added, the bad command is reported instead, because the size is checked only after the
  // tracks have compiled.
  const Case cases[] = {
      {"SOUND: 21", "line 1: invalid tone 21"},
      {"SOUND: -1", "line 1: invalid tone -1"},
      {"1: @21", "line 1: invalid tone 21"},
      {"1: o9", "line 1: invalid octave 9"},
      {"1: $a", "line 1: unknown label \"a\""},
      {"1: $b$", "line 1: unknown label \"b$\""},
      {"STR: A c\n1: $a$", "line 2: unknown label \"a$\""},
      {"STR: a $b$\nSTR: b c", "line 1: unknown label \"b$\""},
      {"1: $a\"b", "line 1: unknown label \"a\\\"b\""},
      {"1: h", "line 1: unknown MML command 0x48"},
      {"1: c3", "line 1: unknown MML command 0x33"},
      {"1: \xff", "line 1: unknown MML command 0xff"},
      {manyLabels, "line 51: too many labels"},
      {repeatAt51, "line 51: too many labels"},
      {"SSGENV: 0", "line 1: invalid SSG envelope 0"},
      {"SSGENV: @21 1", "line 1: invalid SSG envelope 21"},
      {"SSGENV: 1 2 x", "line 1: invalid SSG envelope value"},
      {"-> 1 x", "line 1: invalid SSG envelope value"},
      {"1: " + std::string(20000, 'u'), "compiled MML exceeds 65535 bytes"},
      // Line numbers count every line; the first failure in pass order wins.
      {"; a\n\n1: h", "line 3: unknown MML command 0x48"},
      {"1: h\nSOUND: 99", "line 2: invalid tone 99"},
      {"1: h\nSTR: a $zz$", "line 2: unknown label \"zz$\""},
      {"SSGENV: 0\nSTR: a $q$", "line 2: unknown label \"q$\""},
      {"4: h\n1: o9", "line 2: invalid octave 9"},
      {"1: " + std::string(20000, 'u') + "\n2: h", "line 2: unknown MML command 0x48"},
  };
  for (const Case& c : cases) {
    auto s = compileMML(base::AsBytes(c.mml));
    // ASSERT, because the next line reads the error, which exists only on failure. The text is cut
    // to 60 characters to keep the very long cases out of the output.
    ASSERT_FALSE(s.has_value()) << c.mml.substr(0, 60);
    EXPECT_EQ(s.error().Message(), c.message) << c.mml.substr(0, 60);
  }
}

TEST(CompileMML, SizeLimitIsInclusive) {
  // 2 bytes before the track, 253 and 255 after it, then six absent tracks: 10 bytes around the code.
  std::string fits = "1: " + std::string(65525, 'c');
  // Each "c" compiles to one byte: 65525 + 10 = 65535.
  auto s = compileMML(base::AsBytes(fits));
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  EXPECT_EQ(s->data.size(), 65535u);
  EXPECT_FALSE(compileMML(base::AsBytes(fits + "c")).has_value());
}

TEST(SourceLines, NumbersEveryLineAndKeepsTheTextAfterTheHeader) {
  auto lines = sourceLines(base::AsBytes("x\n  1:c d\r\n\r\nd: e\r\r\nstr:a\x1a\n1: no"), mmlHeaders);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].line, 2);
  // Tags are positions in mmlHeaders: "1:" is 7, "D:" is 10 and "STR:" is 6.
  EXPECT_EQ(lines[0].tag, 7);
  EXPECT_EQ(lines[0].text, "c d");
  EXPECT_EQ(lines[1].line, 4);
  EXPECT_EQ(lines[1].tag, 10);
  EXPECT_EQ(lines[1].text, " e\r");  // only one carriage return is dropped
  EXPECT_EQ(lines[2].line, 5);
  EXPECT_EQ(lines[2].tag, 6);
  EXPECT_EQ(lines[2].text, "a");
}

TEST(MMLLine, Number) {
  struct Case {
    const char* text;
    int value;
    bool digits;
    size_t pos;
  };
  // The second text has four separators before "-7", so the cursor stops at 6. 2147483648 is 2^31
  // and wraps to 0 with digits still true, which sets it apart from text without a number. A lone
  // "-" is consumed although no digit follows.
  const Case cases[] = {
      {"12x", 12, true, 2},        {" ,:\t-7", -7, true, 6},
      {"-", 0, false, 1},          {"x", 0, false, 0},
      {"", 0, false, 0},           {"2147483648", 0, true, 10},
      {"4294967297", 1, true, 10}, {"-2147483647", -2147483647, true, 11},
  };
  for (const Case& c : cases) {
    mmlLine line{c.text};
    EXPECT_EQ(line.number(), c.value) << c.text;
    EXPECT_EQ(line.digits, c.digits) << c.text;
    EXPECT_EQ(line.pos, c.pos) << c.text;
  }
}

}  // namespace
}  // namespace music

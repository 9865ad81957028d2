#include "internal/lzh/static_huffman.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "internal/lzh/test_bits.h"

namespace lzh {
namespace {

using test::bitWriter;

// Tables whose codes are easy to write by hand: a pre-code of 19 five-bit codes (symbol i has code i), a
// literal-and-length code of 510 nine-bit codes (symbol s has code s) and a position code of five-bit
// codes (d has code d).
void flatPreCode(bitWriter& w) {
  w.put(19, 5);
  for (int i = 0; i < 19; ++i) {
    w.put(5, 3);
    if (i == 2) w.put(0, 2);
  }
}
void flatCodes(bitWriter& w) {
  w.put(510, 9);
  for (int i = 0; i < 510; ++i) w.put(11, 5);  // pre-code symbol 11: length 9
}
void flatPositions(bitWriter& w, int n, unsigned positionBits) {
  w.put(static_cast<std::uint32_t>(n), positionBits);
  for (int i = 0; i < n; ++i) w.put(5, 3);
}
void flatBlock(bitWriter& w, int symbols, int dicBits = 13, unsigned positionBits = 4) {
  w.put(static_cast<std::uint32_t>(symbols), 16);
  flatPreCode(w);
  flatCodes(w);
  flatPositions(w, dicBits + 1, positionBits);
}
void literal(bitWriter& w, char c) { w.put(static_cast<std::uint8_t>(c), 9); }
void position(bitWriter& w, std::uint32_t distance) {
  if (distance <= 1) {
    w.put(distance, 5);
    return;
  }
  unsigned d = static_cast<unsigned>(std::bit_width(distance));
  w.put(d, 5).put(distance - (1u << (d - 1)), d - 1);
}
void match(bitWriter& w, int length, std::uint32_t distance) {
  w.put(static_cast<std::uint32_t>(length + 253), 9);
  position(w, distance);
}

std::string text(base::ByteView b) { return std::string(b.begin(), b.end()); }

// Refills of whole eight-byte words and of single bytes near the end must hand out the same bits: the
// data's, then zeros, with the overrun seen from the first bit past the end and not before.
TEST(BitReader, GivesTheDataBitsThenZerosAcrossRefills) {
  const unsigned widths[] = {1, 3, 7, 16, 32, 0, 5, 9, 32, 2, 13, 32, 4};
  for (size_t size = 0; size <= 20; ++size) {
    base::Bytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 29));
    auto bitAt = [&](std::uint64_t i) { return i < 8 * size ? (data[i / 8] >> (7 - i % 8)) & 1 : 0; };
    bitReader r(data);
    std::uint64_t at = 0;
    for (int round = 0; at <= 8 * size + 40; ++round) {
      unsigned n = widths[round % std::size(widths)];
      std::uint32_t want = 0;
      for (unsigned k = 0; k < n; ++k) want = want << 1 | bitAt(at + k);
      ASSERT_EQ(r.peek(n), want) << "size " << size << " bit " << at << " width " << n;
      ASSERT_EQ(r.read(n), want) << "size " << size << " bit " << at << " width " << n;
      at += n;
      ASSERT_EQ(r.overrun(), at > 8 * size) << "size " << size << " bit " << at;
    }
  }
}

TEST(Huffman, CanonicalCodesShorterFirstThenBySymbol) {
  // Lengths 2, 1, 3, 3 give 1 = 0, 0 = 10, 2 = 110, 3 = 111.
  std::vector<std::uint8_t> lengths = {2, 1, 3, 3};
  auto h = newHuffman(lengths);
  ASSERT_TRUE(h) << h.error().Message();
  struct {
    const char* bits;
    int symbol;
  } cases[] = {{"0", 1}, {"10", 0}, {"110", 2}, {"111", 3}};
  for (auto c : cases) {
    bitWriter w;
    w.bits(c.bits);
    bitReader r(w.bytes());
    EXPECT_EQ(h->decode(r), c.symbol) << c.bits;
    EXPECT_EQ(r.consumed(), std::string(c.bits).size()) << c.bits;
  }

  // Lengths 1 to 15, 16, 16: the longest codes lie past the one-look-up range.
  std::vector<std::uint8_t> deep;
  for (int len = 1; len <= 15; ++len) deep.push_back(static_cast<std::uint8_t>(len));
  deep.push_back(16);
  deep.push_back(16);
  auto d = newHuffman(deep);
  ASSERT_TRUE(d);
  for (auto [bits, symbol] : {std::pair{"1111111111111110", 15}, std::pair{"1111111111111111", 16},
                              std::pair{"1111111110", 9}, std::pair{"11111111110", 10}}) {
    bitWriter w;
    w.bits(bits);
    bitReader r(w.bytes());
    EXPECT_EQ(d->decode(r), symbol) << bits;
    EXPECT_EQ(r.consumed(), std::string(bits).size()) << bits;
  }
}

TEST(Huffman, RefusesBadLengthsAndFailsOnUnusedPatterns) {
  std::vector<std::uint8_t> over = {1, 1, 1}, tooLong = {1, 17}, incomplete = {1};
  EXPECT_EQ(newHuffman(over).error().Message(), "the codes are over-subscribed");
  EXPECT_EQ(newHuffman(tooLong).error().Message(), "a code is too long");
  auto h = newHuffman(incomplete);
  ASSERT_TRUE(h);
  bitWriter w;
  w.bits("1111111111111111");
  bitReader r(w.bytes());
  EXPECT_EQ(h->decode(r), -1);
  std::vector<std::uint8_t> none(5, 0);
  auto empty = newHuffman(none);
  ASSERT_TRUE(empty);
  bitReader r2(w.bytes());
  EXPECT_EQ(empty->decode(r2), -1);
}

TEST(LengthTable, UnaryLengthsZeroRunAndSingleValue) {
  {
    // 111, nine 1 bits and a 0: length 16.
    bitWriter w;
    w.put(1, 5).bits("111").bits("111111111").bits("0");
    bitReader r(w.bytes());
    auto h = lengthTable(r, 19, 5, 3);
    ASSERT_TRUE(h) << h.error().Message();
    EXPECT_EQ(h->count[16], 1);
    EXPECT_EQ(r.consumed(), w.count());
  }
  {
    // Three lengths of 2, then the 2-bit zero run 3: the next length belongs to symbol 6.
    bitWriter w;
    w.put(7, 5).bits("010010010").put(3, 2).bits("010");
    bitReader r(w.bytes());
    auto h = lengthTable(r, 19, 5, 3);
    ASSERT_TRUE(h) << h.error().Message();
    EXPECT_EQ(std::vector<std::uint16_t>(h->codedSymbols().begin(), h->codedSymbols().end()),
              (std::vector<std::uint16_t>{0, 1, 2, 6}));
    EXPECT_EQ(r.consumed(), w.count());
  }
  {
    // A count of 0 gives a one-symbol table that reads no bits, whatever its value.
    bitWriter w;
    w.put(0, 5).put(25, 5);
    bitReader r(w.bytes());
    auto h = lengthTable(r, 19, 5, 3);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->decode(r), 25);
    EXPECT_EQ(r.consumed(), 10u);
  }
}

struct decodeCase {
  const char* name;
  std::function<void(bitWriter&)> build;
  std::int64_t size;
  std::string want;  // the output, or the error's message
  int dicBits = 13;
  int positionBits = 4;
};

class DecodeNew : public testing::TestWithParam<decodeCase> {};

TEST_P(DecodeNew, Case) {
  const decodeCase& c = GetParam();
  bitWriter w;
  c.build(w);
  auto out = decodeNew(w.bytes(), c.size, c.dicBits, c.positionBits);
  if (out) {
    EXPECT_EQ(text(*out), c.want);
  } else {
    EXPECT_EQ(out.error().Message(), c.want);
  }
}

// Block 1 writes "abc", block 2 is one match with the one-symbol literal-and-length code v (out of range
// of the 510 codes) at distance 2, block 3 writes "Z": the place of "Z" tells the match's length.
std::function<void(bitWriter&)> outOfRangeLength(int v) {
  return [v](bitWriter& w) {
    flatBlock(w, 3);
    literal(w, 'a');
    literal(w, 'b');
    literal(w, 'c');
    w.put(1, 16);
    flatPreCode(w);
    w.put(0, 9).put(static_cast<std::uint32_t>(v), 9);
    flatPositions(w, 14, 4);
    position(w, 2);
    flatBlock(w, 1);
    literal(w, 'Z');
  };
}

std::string repeated(std::string_view unit, size_t n) {
  std::string s;
  while (s.size() < n) s += unit;
  return s.substr(0, n);
}

const decodeCase decodeCases[] = {
    {"SizeZeroReadsNothing", [](bitWriter&) {}, 0, ""},
    {"MatchAtStartGivesSpacesAndOverlapRepeats",
     [](bitWriter& w) {
       flatBlock(w, 4);
       match(w, 3, 0);
       literal(w, 'a');
       match(w, 4, 0);
       literal(w, 'b');
     },
     9, "   aaaaab"},
    {"MatchCutAtSize",
     [](bitWriter& w) {
       flatBlock(w, 2);
       literal(w, 'x');
       match(w, 10, 0);
     },
     5, "xxxxx"},
    {"DistanceWithExtraBits",
     [](bitWriter& w) {
       flatBlock(w, 6);
       for (char c : std::string("abcde")) literal(w, c);
       match(w, 4, 4);
     },
     9, "abcdeabcd"},
    {"RestOfBlockAndInputIgnored",
     [](bitWriter& w) {
       flatBlock(w, 100);
       literal(w, 'q');
       literal(w, 'r');
       w.put(0xFFFF, 16);
     },
     1, "q"},
    {"LengthValue510IsAMatchOf257", outOfRangeLength(510), 261, "abc" + repeated("abc", 257) + "Z"},
    {"LengthValue511IsAMatchOf258", outOfRangeLength(511), 262, "abc" + repeated("abc", 258) + "Z"},
    {"NegativeSize", [](bitWriter&) {}, -1, "negative size"},
    {"EmptyBlock", [](bitWriter& w) { w.put(0, 16); }, 1, "an empty block"},
    {"PreCodeTooMany", [](bitWriter& w) { w.put(1, 16).put(20, 5); }, 1, "lengths: too many code lengths"},
    {"PreCodeOverSubscribed", [](bitWriter& w) { w.put(1, 16).put(3, 5).bits("001001001").put(0, 2); }, 1,
     "lengths: the codes are over-subscribed"},
    {"PreCodeTenOnesTooLong", [](bitWriter& w) { w.put(1, 16).put(1, 5).bits("111").bits("1111111111"); }, 1,
     "lengths: a code is too long"},
    {"SinglePreCode3MakesOverSubscribedCodes",
     [](bitWriter& w) { w.put(1, 16).put(0, 5).put(3, 5).put(3, 9); }, 1,
     "codes: the codes are over-subscribed"},
    {"SinglePreCode31MakesTooLongCodes", [](bitWriter& w) { w.put(1, 16).put(0, 5).put(31, 5).put(1, 9); }, 1,
     "codes: a code is too long"},
    {"CodesTooMany",
     [](bitWriter& w) {
       w.put(1, 16);
       flatPreCode(w);
       w.put(511, 9);
     },
     1, "codes: too many code lengths"},
    {"CodesZeroRunPast510",
     [](bitWriter& w) {
       w.put(1, 16);
       flatPreCode(w);
       w.put(510, 9).put(2, 5).put(511, 9);
     },
     1, "codes: too many code lengths"},
    {"PreCodeHasNoSuchCode",
     [](bitWriter& w) {
       w.put(1, 16);
       flatPreCode(w);
       w.put(5, 9).put(31, 5);
     },
     1, "codes: no such code"},
    {"Lh4FourteenPositionLengths",
     [](bitWriter& w) {
       w.put(1, 16);
       flatPreCode(w);
       flatCodes(w);
       flatPositions(w, 14, 4);
     },
     1, "distances: too many code lengths", 12, 4},
    {"LiteralHasNoSuchCode",
     [](bitWriter& w) {
       flatBlock(w, 1);
       w.put(0xFFFF, 16);
     },
     1, "no such code"},
    {"PositionHasNoSuchCode",
     [](bitWriter& w) {
       flatBlock(w, 1);
       w.put(256, 9).put(0xFFFF, 16);
     },
     3, "no such code"},
    {"Lh5SinglePosition14IsBeyondTheWindow",
     [](bitWriter& w) {
       w.put(1, 16);
       flatPreCode(w);
       flatCodes(w);
       w.put(0, 4).put(14, 4);
       w.put(256, 9).put(0, 13);
     },
     3, "a distance is beyond the window"},
    {"Lh7SinglePosition31ReadsThirtyBits",
     [](bitWriter& w) {
       w.put(1, 16);
       flatPreCode(w);
       flatCodes(w);
       w.put(0, 5).put(31, 5);
       w.put(256, 9).put(0x3FFFFFFF, 30);
     },
     3, "a distance is beyond the window", 16, 5},
    {"CutShortInABlock",
     [](bitWriter& w) {
       flatBlock(w, 100);
       literal(w, 'a');
       literal(w, 'b');
     },
     10, "the data ends too early"},
};

INSTANTIATE_TEST_SUITE_P(Streams, DecodeNew, testing::ValuesIn(decodeCases),
                         [](const testing::TestParamInfo<decodeCase>& i) {
                           return std::string(i.param.name);
                         });

TEST(DecodeNewTables, EachBlockReadsItsOwnTables) {
  bitWriter w;
  flatBlock(w, 2);
  literal(w, 'h');
  literal(w, 'i');
  // Block 2: a one-symbol literal-and-length code of 'z' (no bits per symbol).
  w.put(3, 16);
  flatPreCode(w);
  w.put(0, 9).put('z', 9);
  flatPositions(w, 14, 4);
  flatBlock(w, 1);
  literal(w, '!');
  auto out = decodeNew(w.bytes(), 6, 13, 4);
  ASSERT_TRUE(out) << out.error().Message();
  EXPECT_EQ(text(*out), "hizzz!");
}

// Members long enough for the decoder's quick loop, of every kind of symbol: literals, runs, matches at
// short and long distances, matches reaching before the start, the longest lengths, a last match cut at
// the size; with nine-bit codes, and with match and position codes longer than the look-up. The output
// must be what copying byte by byte gives.
TEST(DecodeNewLong, AgreesWithCopyingByteByByte) {
  for (bool longCodes : {false, true}) {
    std::mt19937 random(longCodes ? 11 : 5);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    bitWriter w;
    std::string want;
    // Canonical codes: literals 0-255 in nine bits, then the 254 lengths in twelve bits from 256 << 3;
    // the 14 positions in twelve bits from 0.
    auto symbol = [&](int s) {
      if (longCodes && s >= 256) {
        w.put(static_cast<std::uint32_t>((256 << 3) + s - 256), 12);
      } else {
        w.put(static_cast<std::uint32_t>(s), 9);
      }
    };
    auto place = [&](std::uint32_t distance) {
      unsigned d = distance <= 1 ? distance : static_cast<unsigned>(std::bit_width(distance));
      w.put(d, longCodes ? 12 : 5);
      if (d > 1) w.put(distance - (1u << (d - 1)), d - 1);
    };
    for (int block = 0; block < 3; ++block) {
      const int symbols = 2500;
      w.put(symbols, 16);
      flatPreCode(w);
      w.put(510, 9);
      for (int s = 0; s < 510; ++s) w.put(longCodes && s >= 256 ? 14 : 11, 5);
      w.put(14, 4);
      for (int d = 0; d < 14; ++d) longCodes ? w.put(7, 3).put(0x1F, 5).put(0, 1) : w.put(5, 3);
      for (int i = 0; i < symbols; ++i) {
        const bool last = block == 2 && i == symbols - 1;
        if (!last && pick(3) == 0) {
          const char c = static_cast<char>('a' + pick(26));
          symbol(static_cast<unsigned char>(c));
          want += c;
          continue;
        }
        const int length = last ? 256 : pick(4) == 0 ? 256 : 3 + pick(40);
        const std::uint32_t ranges[] = {1, 7, 16, 300, 8191};
        std::uint32_t distance = static_cast<std::uint32_t>(pick(static_cast<int>(ranges[pick(5)])));
        symbol(length + 253);
        place(distance);
        for (int k = 0; k < length; ++k)
          want += want.size() > distance ? want[want.size() - distance - 1] : ' ';
      }
    }
    want.resize(want.size() - 100);
    auto out = decodeNew(w.bytes(), static_cast<std::int64_t>(want.size()), 13, 4);
    ASSERT_TRUE(out) << out.error().Message();
    EXPECT_TRUE(text(*out) == want) << (longCodes ? "long codes" : "nine-bit codes");
  }
}

}  // namespace
}  // namespace lzh

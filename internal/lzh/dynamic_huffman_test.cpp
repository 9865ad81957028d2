#include "internal/lzh/dynamic_huffman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "internal/lzh/test_bits.h"

namespace lzh {
namespace {

using test::bitWriter;

// The first violated rule of the tree, or "" for a sound tree.
std::string checkTree(const dynamic& t) {
  std::vector<int> seen(dynChars, 0);
  for (int i = 0; i < dynTreeSize; ++i) {
    if (i > 0 && t.freq[i] > t.freq[i - 1]) return "frequency rises at node " + std::to_string(i);
    int c = t.child[i];
    if (c < 0) {
      int s = ~c;
      if (s >= dynChars) return "bad symbol at node " + std::to_string(i);
      ++seen[s];
      if (t.node[s] != i)
        return "symbol " + std::to_string(s) + " is not recorded at node " + std::to_string(i);
      if (t.freq[i] < 1) return "leaf without frequency at node " + std::to_string(i);
    } else {
      if (c <= i || c >= dynTreeSize) return "bad child link at node " + std::to_string(i);
      if (t.parent[c] != i || t.parent[c - 1] != i)
        return "children of node " + std::to_string(i) + " lost it";
      if (t.freq[i] != t.freq[c] + t.freq[c - 1])
        return "frequency of node " + std::to_string(i) + " is no sum";
    }
    bool sameAsBefore = i > 0 && t.freq[i] == t.freq[i - 1];
    if (sameAsBefore != (i > 0 && t.block[i] == t.block[i - 1]))
      return "block breaks at node " + std::to_string(i);
    if (!sameAsBefore && t.edge[t.block[i]] != i) return "leader of node " + std::to_string(i) + "'s block";
  }
  for (int s = 0; s < dynChars; ++s)
    if (seen[s] != 1) return "symbol " + std::to_string(s) + " appears " + std::to_string(seen[s]) + " times";
  std::set<int> used;
  for (int i = 0; i < dynTreeSize; ++i) used.insert(t.block[i]);
  if (used.count(0) || t.block[dynTreeSize] != 0) return "block 0 in use";
  if (static_cast<int>(used.size()) != t.avail - 1) return "pool count differs from the blocks in use";
  // The free ids wait from avail on: together with those in use, every id from 1 once.
  std::set<int> free(t.stock.begin() + t.avail, t.stock.end());
  if (static_cast<int>(free.size()) != dynTreeSize + 1 - t.avail || free.count(0)) return "pool lost an id";
  for (int id : used)
    if (free.count(id)) return "block " + std::to_string(id) + " is both free and in use";
  return "";
}

// Codes symbols as the decoder's tree does at each point (the path from the root to the symbol's leaf),
// updating its own copy in the same way.
struct dynWriter {
  dynamic tree = newDynamic();
  bitWriter w;

  void symbol(int s) {
    std::vector<int> path;
    for (int n = tree.node[s]; n != dynRoot; n = tree.parent[n])
      path.push_back(tree.child[tree.parent[n]] == n ? 0 : 1);
    for (auto it = path.rbegin(); it != path.rend(); ++it) w.put(static_cast<std::uint32_t>(*it), 1);
    tree.updateC(s);
  }
  void literal(char c) { symbol(static_cast<std::uint8_t>(c)); }
  // Distances below 64: upper six bits 0, whose fixed code is 000.
  void match(int length, int distance) {
    symbol(length + 253);
    w.put(0, 3).put(static_cast<std::uint32_t>(distance), 6);
  }
};

TEST(DynamicTree, FreshTreeCodesNineBitsUpTo115AndEightAbove) {
  // On the fresh tree node n's children are 2n + 2 (bit 0) and 2n + 1 (bit 1): a heap whose path to node
  // n is the binary form of n + 1 after its leading 1, each bit inverted. Symbol s sits at node 626 - s.
  for (int s : {0, 1, 115, 116, 200, 313}) {
    unsigned index = static_cast<unsigned>(dynTreeSize - s);  // (626 - s) + 1
    unsigned len = static_cast<unsigned>(std::bit_width(index)) - 1;
    std::uint32_t code = ~index & ((1u << len) - 1);
    bitWriter w;
    w.put(code, len);
    bitReader r(w.bytes());
    dynamic t = newDynamic();
    EXPECT_EQ(t.literalOrLength(r), s);
    EXPECT_EQ(r.consumed(), s <= 115 ? 9u : 8u) << s;
  }
  EXPECT_EQ(checkTree(newDynamic()), "");
}

TEST(DynamicTree, StaysSoundThroughUpdatesAndRebuilds) {
  // The root starts at 314 and gains one per symbol: the 32,455th symbol's update rebuilds first, and
  // later ones rebuild again whenever the root comes back to 32,768.
  dynamic t = newDynamic();
  std::mt19937 rng(7);
  std::geometric_distribution<int> skewed(0.02);
  int rebuilds = 0;
  for (int n = 1; n <= 120000; ++n) {
    int s = n % 3 == 0 ? static_cast<int>(rng() % dynChars) : std::min(skewed(rng), dynChars - 1);
    bool rebuild = t.freq[dynRoot] == dynMaxFreq;
    EXPECT_EQ(rebuild, n == 32455 || (n > 32455 && rebuild)) << "symbol " << n;
    rebuilds += rebuild;
    t.updateC(s);
    if (rebuild || n % 997 == 0 || n < 400) {
      std::string bad = checkTree(t);
      ASSERT_EQ(bad, "") << "after symbol " << n;
    }
  }
  EXPECT_GE(rebuilds, 3);
}

TEST(DynamicTree, EachUpdateCountsItsOwnSymbolAcrossRebuilds) {
  // Leaf counts against a plain count per symbol, halved rounding up at each rebuild: an update that
  // finds its leaf before the rebuild moves it counts another symbol, and the tree stays sound.
  dynamic t = newDynamic();
  std::vector<int> count(dynChars, 1);
  std::mt19937 rng(3);
  std::geometric_distribution<int> skewed(0.05);
  for (int n = 1; n <= 70000; ++n) {
    int s = std::min(skewed(rng), dynChars - 1);
    bool rebuild = t.freq[dynRoot] == dynMaxFreq;
    if (rebuild)
      for (int& c : count) c = (c + 1) / 2;
    ++count[static_cast<size_t>(s)];
    t.updateC(s);
    if (!rebuild && n % 1000 != 0) continue;
    for (int k = 0; k < dynChars; ++k)
      ASSERT_EQ(t.freq[t.node[k]], count[static_cast<size_t>(k)]) << "symbol " << k << " after update " << n;
  }
}

struct dynCase {
  const char* name;
  std::function<void(dynWriter&)> build;
  std::int64_t size;
  std::string want;  // output or error message
};

class DecodeDynamic : public testing::TestWithParam<dynCase> {};

TEST_P(DecodeDynamic, Case) {
  const dynCase& c = GetParam();
  dynWriter w;
  c.build(w);
  auto out = decodeDynamic(w.w.bytes(), c.size);
  if (out) {
    EXPECT_EQ(std::string(out->begin(), out->end()), c.want);
  } else {
    EXPECT_EQ(out.error().Message(), c.want);
  }
}

const dynCase dynCases[] = {
    {"SizeZeroReadsNothing", [](dynWriter&) {}, 0, ""},
    {"FirstSymbolALengthCopiesSpaces",
     [](dynWriter& w) {
       w.match(3, 0);
       w.literal('k');
     },
     4, "   k"},
    {"LongMatchCutAtSize",
     [](dynWriter& w) {
       for (char c : std::string("abc")) w.literal(c);
       w.match(60, 2);
     },
     20, "abcabcabcabcabcabcab"},
    {"LiteralsAndOverlappingMatches",
     [](dynWriter& w) {
       for (char c : std::string("lzh ")) w.literal(c);
       w.match(8, 3);
       w.literal('!');
     },
     13, "lzh lzh lzh !"},
    {"NegativeSize", [](dynWriter&) {}, -5, "negative size"},
    {"NoData", [](dynWriter&) {}, 1, "the data ends too early"},
    {"CutAfterTwoLiterals",
     [](dynWriter& w) {
       w.literal('a');
       w.literal('b');
     },
     3, "the data ends too early"},
};

INSTANTIATE_TEST_SUITE_P(Streams, DecodeDynamic, testing::ValuesIn(dynCases),
                         [](const testing::TestParamInfo<dynCase>& i) { return std::string(i.param.name); });

TEST(DecodeDynamic, ManySymbolsAcrossRebuilds) {
  // Writer and decoder keep their trees in step across rebuilds; the rule itself is checked against
  // other archivers' streams in the reference tests.
  dynWriter w;
  std::string want;
  std::mt19937 rng(11);
  while (want.size() < 200000) {
    if (rng() % 4 == 0 && want.size() > 64) {
      int len = 3 + static_cast<int>(rng() % 58), dist = static_cast<int>(rng() % 64);
      w.match(len, dist);
      for (int k = 0; k < len; ++k) want += want[want.size() - static_cast<size_t>(dist) - 1];
    } else {
      char c = static_cast<char>('a' + rng() % 26);
      w.literal(c);
      want += c;
    }
  }
  auto out = decodeDynamic(w.w.bytes(), static_cast<std::int64_t>(want.size()));
  ASSERT_TRUE(out) << out.error().Message();
  EXPECT_TRUE(std::equal(out->begin(), out->end(), want.begin(), want.end()));
}

TEST(DecodeDynamic, GuardsAgainstADamagedTreeOrDistanceCode) {
  base::Bytes ones(32, 0xFF);
  {
    // Node 2's children both lead back to node 2: the walk never meets a leaf.
    dynamic t = newDynamic();
    t.child[dynRoot] = 2;
    t.child[2] = 2;
    t.child[1] = 2;
    auto out = decodeDynamicFrom(t, dynDistances(), ones, 1);
    ASSERT_FALSE(out);
    EXPECT_TRUE(base::Is(out.error(), errDynamic));
    EXPECT_EQ(out.error().Message(), "the tree is damaged");
  }
  for (int link : {5000, 0}) {
    // A child link out of the tree's range, or one of 0, which is neither a node nor a symbol.
    dynamic t = newDynamic();
    t.child[dynRoot] = link;
    EXPECT_EQ(decodeDynamicFrom(t, dynDistances(), ones, 1).error().Message(), "the tree is damaged") << link;
  }
  // A length symbol, then distance bits for which the damaged code has no symbol, or which it decodes
  // to an upper part of 64.
  dynWriter w;
  w.symbol(256);
  w.w.put(0xFFFF, 16);
  std::vector<std::uint8_t> onlyZero = {1};
  auto incomplete = newHuffman(onlyZero);
  ASSERT_TRUE(incomplete);
  dynamic t1 = newDynamic();
  EXPECT_EQ(decodeDynamicFrom(t1, *incomplete, w.w.bytes(), 3).error().Message(), "no such code");
  dynamic t2 = newDynamic();
  EXPECT_EQ(decodeDynamicFrom(t2, huffman::Single(64), w.w.bytes(), 3).error().Message(),
            "a distance is beyond the window");
}

}  // namespace
}  // namespace lzh

// LZH decoding speed per method, beside lhasa's decoder and zlib's inflate run in this process on the same
// data: over a few MiB of mixed text and binary data packed here by a plain greedy encoder, and over the
// members that other archivers made for the reference tests. Every member is checked against its CRC
// before it is timed, and every timed decode includes the CRC check, as reading a member does.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "internal/lzh/dynamic_huffman.h"
#include "internal/lzh/headers.h"
#include "internal/lzh/lzh.h"
#include "internal/lzh/static_huffman.h"
#include "internal/testkit/lzh_writer.h"
#include "internal/testkit/testkit.h"

#ifdef KELPLAY_BENCH_LHASA
#include <lhasa.h>
#endif
#ifdef KELPLAY_BENCH_ZLIB
#include <zlib.h>
#endif

namespace {

// Text, records, tile maps and some noise, as a work's data files mix them.
base::Bytes mixedData(size_t size) {
  // The fixed seed gives one build the same data in each run, so its figures can be compared.
  std::mt19937 rng(1234);
  static const char* words[] = {"the",  "hero", "castle", "sword", "of",    "light", "lake", "monster",
                                "king", "gold", "door",   "key",   "opens", "north", "and",  "a"};
  base::Bytes out;
  while (out.size() < size) {
    switch (rng() % 4) {
      case 0:
        for (int i = 0; i < 200; ++i) {
          std::string w = words[rng() % 16];
          out.insert(out.end(), w.begin(), w.end());
          out.push_back(rng() % 9 == 0 ? '\n' : ' ');
        }
        break;
      case 1:
        for (int r = 0; r < 40; ++r) {
          // Four wide columns (0-99) and eight narrow ones (0-7), then the row number and a zero,
          // make a 14-byte record, so matches tend to be short and partial.
          for (int f = 0; f < 12; ++f) out.push_back(static_cast<std::uint8_t>(rng() % (f < 4 ? 100 : 8)));
          out.push_back(static_cast<std::uint8_t>(r));
          out.push_back(0);
        }
        break;
      case 2:
        for (int t = 0; t < 300; ++t)
          out.insert(out.end(), 1 + rng() % 12, static_cast<std::uint8_t>(rng() % 24));
        break;
      default:
        for (int i = 0; i < 400; ++i) out.push_back(static_cast<std::uint8_t>(rng()));
    }
  }
  // The last block usually runs past the wanted size, so the surplus is cut off.
  out.resize(size);
  return out;
}

struct token {
  int symbol;  // literal, or length + 253
  // The distance less one: 0 means the byte just before. Literals carry a 0 that the encoders do
  // not write.
  std::uint32_t distance;
};

// Greedy matching with hash chains.
std::vector<token> parse(const base::Bytes& d, std::uint32_t window, int maxLen) {
  std::vector<token> out;
  // head holds the latest position for a hash and prev the one before it with the same hash; -1
  // ends a chain.
  std::vector<std::int64_t> head(1 << 15, -1), prev(d.size(), -1);
  // Reads three bytes, so a caller must first make sure that i + 2 lies inside the data.
  auto hash = [&](size_t i) { return ((d[i] << 10) ^ (d[i + 1] << 5) ^ d[i + 2]) & 0x7FFF; };
  size_t i = 0;
  auto insert = [&](size_t at) {
    if (at + 2 >= d.size()) return;
    auto h = hash(at);
    prev[at] = head[h];
    head[h] = static_cast<std::int64_t>(at);
  };
  while (i < d.size()) {
    int best = 0;
    size_t bestAt = 0;
    if (i + 2 < d.size()) {
      // The search comes before position i is inserted, so a position cannot find itself.
      std::int64_t c = head[hash(i)];
      // Chains run from the newest position to older ones, so the first candidate outside the
      // window ends the search. The limit of 32 candidates bounds the time spent on very
      // repetitive data.
      for (int depth = 0; c >= 0 && depth < 32 && i - static_cast<size_t>(c) <= window;
           ++depth, c = prev[c]) {
        // A match may run on past i into the bytes it is itself producing. For "aaaaa" the result
        // is one literal and then a match of length 4 with stored distance 0.
        int len = 0;
        while (len < maxLen && i + static_cast<size_t>(len) < d.size() && d[c + len] == d[i + len]) ++len;
        // Only a longer match replaces the best one, so among equal lengths the nearest wins,
        // which has the smallest distance to write.
        if (len > best) best = len, bestAt = static_cast<size_t>(c);
      }
    }
    // Length 3 gives symbol 256, the first one after the literals. Different bytes can share a
    // hash, so a candidate may also match for fewer than three.
    if (best >= 3) {
      out.push_back({best + 253, static_cast<std::uint32_t>(i - bestAt - 1)});
      // The positions inside the match are inserted too, so that later matches can start in the
      // middle of it.
      for (int k = 0; k < best; ++k) insert(i + static_cast<size_t>(k));
      i += static_cast<size_t>(best);
    } else {
      out.push_back({d[i], 0});
      insert(i);
      ++i;
    }
  }
  return out;
}

// Collects bits with the highest first, in each value and in each byte: put(5, 3) on an empty sink
// gives the byte 0xA0. Unused low bits of the last byte stay zero.
class bitSink {
 public:
  void put(std::uint32_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      // A new byte is begun only when a bit needs it, so a length that is a multiple of 8 leaves
      // no empty byte at the end.
      if (bits_ % 8 == 0) out_.push_back(0);
      if ((v >> i) & 1) out_.back() |= static_cast<std::uint8_t>(0x80 >> (bits_ % 8));
      ++bits_;
    }
  }
  // Moves the buffer out while bits_ keeps its count, so this must be the last call on a sink.
  base::Bytes take() { return std::move(out_); }

 private:
  base::Bytes out_;
  std::uint64_t bits_ = 0;
};

// Huffman code lengths of at most 16 bits (frequencies halved until they fit).
std::vector<std::uint8_t> lengthsFor(std::vector<std::uint32_t> freq) {
  const size_t n = freq.size();
  // Each pass builds a whole Huffman tree from the current frequencies and returns only if no leaf
  // lies deeper than 16.
  for (;;) {
    std::vector<std::uint8_t> len(n, 0);
    using item = std::pair<std::uint64_t, int>;
    std::priority_queue<item, std::vector<item>, std::greater<>> q;
    std::vector<int> parent;
    for (size_t s = 0; s < n; ++s)
      if (freq[s]) q.push({freq[s], static_cast<int>(s)});
    // Nodes 0 to n-1 are the symbols and joined nodes are numbered from n on; -1 marks a node
    // without a parent, as the root is.
    parent.assign(n, -1);
    while (q.size() > 1) {
      // The two lightest nodes are joined. Equal weights are ordered by node number, so the same
      // frequencies give the same lengths.
      auto [fa, a] = q.top();
      q.pop();
      auto [fb, b] = q.top();
      q.pop();
      int id = static_cast<int>(parent.size());
      parent.push_back(-1);
      parent[static_cast<size_t>(a)] = parent[static_cast<size_t>(b)] = id;
      q.push({fa + fb, id});
    }
    bool fits = true;
    for (size_t s = 0; s < n; ++s) {
      if (!freq[s]) continue;
      int depth = 0;
      for (int p = parent[s]; p >= 0; p = parent[static_cast<size_t>(p)]) ++depth;
      // A lone symbol is its own root at depth 0. It still gets length 1, because length 0 means
      // unused to the functions that read the table.
      len[s] = static_cast<std::uint8_t>(std::max(depth, 1));
      if (depth > 16) fits = false;
    }
    if (fits) return len;
    // Halving rounds up, so a used symbol never drops to 0 and loses its code: 5, 3 and 1 become
    // 3, 2 and 1. The frequencies draw closer together, which flattens the tree for the next pass.
    for (auto& f : freq)
      if (f) f = (f + 1) / 2;
  }
}

// Canonical codes: shorter ones first and, within one length, in symbol order, so the lengths
// alone are enough to rebuild them. Lengths 1, 2, 2 give the codes 0, 10 and 11. Lengths may not
// exceed 16.
std::vector<std::uint32_t> codesFor(const std::vector<std::uint8_t>& len) {
  std::array<std::uint32_t, 18> count{}, next{};
  for (auto l : len) ++count[l];
  // Unused symbols were counted under length 0; left in, they would shift the first code of length
  // 1.
  count[0] = 0;
  std::uint32_t code = 0;
  for (int l = 1; l <= 16; ++l) next[l] = code = (code + count[l - 1]) << 1;
  std::vector<std::uint32_t> out(len.size());
  for (size_t s = 0; s < len.size(); ++s)
    if (len[s]) out[s] = next[len[s]]++;
  return out;
}

int used(const std::vector<std::uint8_t>& len) {
  return static_cast<int>(std::count_if(len.begin(), len.end(), [](auto l) { return l != 0; }));
}

// Gives the table's size when no symbol is used, so callers either check used() first or know that
// there is one.
int firstUsed(const std::vector<std::uint8_t>& len) {
  return static_cast<int>(std::find_if(len.begin(), len.end(), [](auto l) { return l != 0; }) - len.begin());
}

// Lengths up to 6 fit in three bits. From 7 on, three ones are followed by a further one for each
// step above 7 and a closing zero: 7 is 1110 and 9 is 111110.
void putLength(bitSink& w, unsigned c) {
  if (c < 7) return w.put(c, 3);
  w.put(7, 3);
  for (unsigned k = 7; k < c; ++k) w.put(1, 1);
  w.put(0, 1);
}

// A pre-code or position code; special is the place of the 2-bit zero run (3 or none).
void putLengthTable(bitSink& w, const std::vector<std::uint8_t>& len, unsigned countBits, int special) {
  // A count of 0 followed by the symbol itself stands for a table with one symbol. The codes of
  // such a table take no bits, which is why encodeStatic leaves them out. A table with no symbol
  // names symbol 0.
  if (used(len) <= 1) {
    w.put(0, countBits);
    w.put(static_cast<std::uint32_t>(used(len) ? firstUsed(len) : 0), countBits);
    return;
  }
  // Trailing zeros are left out. At least two lengths are nonzero here, so the search stops inside
  // the table.
  int n = static_cast<int>(len.size());
  while (len[static_cast<size_t>(n - 1)] == 0) --n;
  w.put(static_cast<std::uint32_t>(n), countBits);
  for (int i = 0; i < n;) {
    putLength(w, len[static_cast<size_t>(i++)]);
    // Once the lengths of symbols 0 to 2 are out, two bits tell how many of the next three are
    // zero and skipped. They are written even when that number is 0. With special at -1 the test
    // never holds.
    if (i == special) {
      int z = 0;
      while (z < 3 && i + z < n && len[static_cast<size_t>(i + z)] == 0) ++z;
      w.put(static_cast<std::uint32_t>(z), 2);
      i += z;
    }
  }
}

// Writes the tokens in blocks that bring their own codes: token count, pre-code table,
// literal-and-length table, position table, then the coded tokens. The tables must precede the
// tokens, as a decoder needs them to read the first code.
base::Bytes encodeStatic(const base::Bytes& data, int dicBits, unsigned positionBits) {
  auto tokens = parse(data, (1u << dicBits) - 1, 256);
  bitSink w;
  // Stored distances stay below 2 to the power dicBits, so their position is at most dicBits: 13
  // bits give positions 0 to 13, fourteen in all.
  const int positions = dicBits + 1;
  // The position is the number of significant bits in the stored distance: 0 and 1 stand for
  // themselves, 2-3 give 2 and 4-7 give 3.
  auto positionOf = [](std::uint32_t d) { return d <= 1 ? static_cast<int>(d) : std::bit_width(d); };
  // 16384 tokens fit the 16-bit count, and a new block lets the codes follow changes in the data.
  for (size_t start = 0; start < tokens.size(); start += 16384) {
    size_t end = std::min(tokens.size(), start + 16384);
    std::vector<std::uint32_t> lf(lzh::codeCount), pf(static_cast<size_t>(positions));
    for (size_t i = start; i < end; ++i) {
      ++lf[static_cast<size_t>(tokens[i].symbol)];
      if (tokens[i].symbol >= 256) ++pf[static_cast<size_t>(positionOf(tokens[i].distance))];
    }
    auto ll = lengthsFor(lf), pl = lengthsFor(pf);
    auto lc = codesFor(ll), pc = codesFor(pl);
    w.put(static_cast<std::uint32_t>(end - start), 16);

    // Literal-and-length lengths as pre-code symbols: 0, runs of zeros (1: 3-18, 2: 20-531), L + 2.
    std::vector<std::pair<int, int>> pre;  // symbol, extra value
    // With a single symbol, pre stays empty; the symbol is written directly further down.
    if (used(ll) > 1) {
      int n = lzh::codeCount;
      while (ll[static_cast<size_t>(n - 1)] == 0) --n;
      for (int i = 0; i < n;) {
        if (ll[static_cast<size_t>(i)]) {
          pre.push_back({ll[static_cast<size_t>(i)] + 2, 0});
          ++i;
          continue;
        }
        int run = 0;
        while (i + run < n && ll[static_cast<size_t>(i + run)] == 0) ++run;
        i += run;
        // The run is split greedily from the longest form down. A run of 19 falls between the two
        // ranges and becomes 18 zeros (symbol 1, extra 15) and one single zero; a run of 600
        // becomes 531 and 69.
        while (run > 0) {
          if (run >= 20) {
            int r = std::min(run, 531);
            pre.push_back({2, r - 20});
            run -= r;
          } else if (run >= 3) {
            int r = std::min(run, 18);
            pre.push_back({1, r - 3});
            run -= r;
          } else {
            pre.push_back({0, 0});
            --run;
          }
        }
      }
    }
    std::vector<std::uint32_t> prf(lzh::lengthSet);
    // Only the symbols are counted; the extra values are written as plain bits behind their codes.
    // The longest length, 16, gives symbol 18, so the table must reach that far.
    for (auto [s, x] : pre) ++prf[static_cast<size_t>(s)];
    auto prl = lengthsFor(prf);
    auto prc = codesFor(prl);
    putLengthTable(w, prl, lzh::lengthBit, 3);
    // A block holds at least one token, so firstUsed finds a symbol here.
    if (used(ll) <= 1) {
      w.put(0, lzh::codeBits);
      w.put(static_cast<std::uint32_t>(firstUsed(ll)), lzh::codeBits);
    } else {
      int n = lzh::codeCount;
      while (ll[static_cast<size_t>(n - 1)] == 0) --n;
      w.put(static_cast<std::uint32_t>(n), lzh::codeBits);
      for (auto [s, x] : pre) {
        // A pre-code with one symbol takes no bits, but the extra bits of a zero run still follow.
        if (used(prl) > 1) w.put(prc[static_cast<size_t>(s)], prl[static_cast<size_t>(s)]);
        if (s == 1) w.put(static_cast<std::uint32_t>(x), 4);
        if (s == 2) w.put(static_cast<std::uint32_t>(x), 9);
      }
    }
    // A block of literals alone has no positions at all, which the table writer handles as its
    // empty case.
    putLengthTable(w, pl, positionBits, -1);

    bool oneLiteral = used(ll) <= 1, onePosition = used(pl) <= 1;
    for (size_t i = start; i < end; ++i) {
      const token& t = tokens[i];
      if (!oneLiteral) w.put(lc[static_cast<size_t>(t.symbol)], ll[static_cast<size_t>(t.symbol)]);
      if (t.symbol < 256) continue;
      int p = positionOf(t.distance);
      if (!onePosition) w.put(pc[static_cast<size_t>(p)], pl[static_cast<size_t>(p)]);
      // The position already implies the highest bit, so only the bits below it are written:
      // stored distance 5 has position 3 and sends 5 - 4 = 1 in two bits. Positions 0 and 1 need
      // none.
      if (p > 1) w.put(t.distance - (1u << (p - 1)), static_cast<unsigned>(p - 1));
    }
  }
  return w.take();
}

// Codes tokens with an adaptive tree that changes after each symbol, so no literal-and-length
// table is written. The decoder must start from the same tree and make the same updates in the
// same order.
base::Bytes encodeDynamic(const base::Bytes& data) {
  auto tokens = parse(data, lzh::dynWindow - 1, 60);
  lzh::dynamic tree = lzh::newDynamic();
  std::vector<std::uint8_t> dl;
  // Fixed code lengths for the upper part of the distance: 1 + 3 + 8 + 12 + 24 + 16 makes 64
  // entries, one for each value of six bits, and together they fill the code space exactly.
  for (auto [bits, n] : {std::pair{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}})
    dl.insert(dl.end(), n, bits);
  auto dc = codesFor(dl);
  bitSink w;
  std::vector<int> path;
  for (const token& t : tokens) {
    path.clear();
    // The walk climbs from the symbol's leaf to the root, while a decoder descends from the root,
    // so the collected bits are written in reverse.
    for (int n = tree.node[static_cast<size_t>(t.symbol)]; n != lzh::dynRoot;
         n = tree.parent[static_cast<size_t>(n)])
      path.push_back(tree.child[static_cast<size_t>(tree.parent[static_cast<size_t>(n)])] == n ? 0 : 1);
    for (auto it = path.rbegin(); it != path.rend(); ++it) w.put(static_cast<std::uint32_t>(*it), 1);
    // The update follows the written code, since a decoder can change its tree only once it knows
    // the symbol.
    tree.updateC(t.symbol);
    if (t.symbol >= 256) {
      // Stored distance 200 splits into upper part 3, sent with its fixed code, and 8 in the six
      // low bits.
      std::uint32_t upper = t.distance >> 6;
      w.put(dc[upper], dl[upper]);
      w.put(t.distance & 63, 6);
    }
  }
  return w.take();
}

// A dicBits of 0 marks the method with the dynamic tree; encoderSet and decodeMember choose their
// coder by it, and positionBits then goes unused.
struct method {
  const char* id;
  int dicBits;
  unsigned positionBits;
};
// The benchmarks' argument is an index into this array, so a change in its length must be matched
// in the DenseRange calls at the end.
constexpr method methods[] = {
    {"-lh1-", 0, 0}, {"-lh4-", 12, 4}, {"-lh5-", 13, 4}, {"-lh6-", 15, 5}, {"-lh7-", 16, 5}};

// size and crc describe the unpacked data, not the packed bytes.
struct member {
  base::Bytes packed;
  std::int64_t size = 0;
  std::uint16_t crc = 0;
};

// One method's members and the data they hold.
struct memberSet {
  std::vector<member> members;
  // Filled by checkSet from the decoded members, as input for the inflate timing.
  std::vector<base::Bytes> originals;
  // Unpacked size of the set, the basis of the throughput figures.
  std::int64_t bytes = 0;
  std::string archive;  // for the archive benchmark: the encoder's member in a file of its own
};

// What the decoders give: a member's bytes or the failure.
using decoded = decltype(lzh::decodeNew(base::ByteView{}, 0, 12, 4));

// A wrong CRC is turned into an error, so callers have one result to test for both kinds of
// failure.
decoded decodeMember(const method& m, const member& p) {
  auto out = m.dicBits == 0 ? lzh::decodeDynamic(p.packed, p.size)
                            : lzh::decodeNew(p.packed, p.size, m.dicBits, static_cast<int>(m.positionBits));
  if (out && lzh::crc16(*out) != p.crc) return base::Error::New("CRC mismatch");
  return out;
}

// Every member decodes to its CRC, or the benchmarks would time a failure.
void checkSet(const method& m, memberSet& set) {
  for (const member& p : set.members) {
    auto out = decodeMember(m, p);
    if (!out) std::abort();
    // The sum and the originals are appended to, so a set may pass through here only once; the
    // caches of the two set functions see to that.
    set.bytes += p.size;
    set.originals.emplace_back(out->begin(), out->end());
  }
}

// 3 MiB, or KELPLAY_BENCH_MIB MiB for figures on a larger corpus.
const base::Bytes& original() {
  static const base::Bytes data = [] {
    const char* mib = std::getenv("KELPLAY_BENCH_MIB");
    const long n = mib != nullptr ? std::strtol(mib, nullptr, 10) : 0;
    // An unset or unreadable variable, or a number outside 1-64, falls back to 3. The shift turns
    // MiB into bytes: 3 becomes 3145728.
    return mixedData(static_cast<size_t>(n > 0 && n <= 64 ? n : 3) << 20);
  }();
  return data;
}

// One folder shared by the encoder's archives, made on the first call and kept until the program
// ends, since BM_ArchiveRead reads the files later.
testkit::TempDir& folder() {
  static testkit::TempDir dir;
  return dir;
}

const memberSet& encoderSet(const method& m) {
  static std::map<std::string, memberSet> cache;
  // The benchmark library may call a function several times while it settles the iteration count;
  // the cache keeps the slow packing to once per method. References into a std::map stay valid
  // when other methods are added.
  auto [it, fresh] = cache.try_emplace(m.id);
  memberSet& set = it->second;
  if (!fresh) return set;
  member p;
  p.packed = m.dicBits == 0 ? encodeDynamic(original()) : encodeStatic(original(), m.dicBits, m.positionBits);
  p.size = static_cast<std::int64_t>(original().size());
  p.crc = lzh::crc16(original());
  testkit::LzhMember lm;
  lm.method = m.id;
  lm.name = "MIXED.DAT";
  lm.packed = p.packed;
  lm.size = original().size();
  lm.crc = p.crc;
  base::Bytes file = testkit::LzhMemberBytes(lm);
  // A zero where the next header would begin ends the archive.
  file.push_back(0);
  std::string name = std::string("mixed") + m.id + ".lzh";
  testkit::WriteFile(folder().path(), name, file);
  set.archive = folder().Path(name);
  set.members.push_back(std::move(p));
  // Must come after the member is stored, because it works on set.members.
  checkSet(m, set);
  return set;
}

// The members of this method in every committed reference archive.
const memberSet& referenceSet(const method& m) {
  static std::map<std::string, memberSet> cache;
  auto [it, fresh] = cache.try_emplace(m.id);
  memberSet& set = it->second;
  if (!fresh) return set;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(KELPLAY_LZH_TESTDATA))
    if (e.path().extension() == ".lzh") files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the order of the members the same from run to
  // run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    base::Bytes data = testkit::ReadFile(f.string());
    std::uint64_t pos = 0;
    while (pos < data.size() && data[pos] != 0) {
      auto h = lzh::parseHeader(data, pos);
      // The bounds are checked before the packed bytes are copied out, and a damaged archive stops
      // the program instead of shrinking the set unnoticed.
      if (!h || h->dataOffset + h->packed > data.size()) std::abort();
      if (h->method == m.id) {
        auto at = data.begin() + static_cast<std::ptrdiff_t>(h->dataOffset);
        set.members.push_back({base::Bytes(at, at + static_cast<std::ptrdiff_t>(h->packed)),
                               static_cast<std::int64_t>(h->size), h->crc});
      }
      // Members of other methods are stepped over by the same sum, header end plus packed size.
      pos = h->dataOffset + h->packed;
    }
  }
  checkSet(m, set);
  return set;
}

using setOf = const memberSet& (*)(const method&);

// One iteration decodes the whole set, so the time shown is per set and not per member. Building
// the set happens before the loop and is not timed.
void timeDecoder(benchmark::State& state, setOf pick) {
  const method& m = methods[state.range(0)];
  const memberSet& set = pick(m);
  for (auto _ : state)
    for (const member& p : set.members) {
      auto out = decodeMember(m, p);
      benchmark::DoNotOptimize(out);
    }
  state.SetBytesProcessed(state.iterations() * set.bytes);
  std::int64_t packed = 0;
  for (const member& p : set.members) packed += static_cast<std::int64_t>(p.packed.size());
  // The percentage is packed size over unpacked size, so smaller means better packing; the lower
  // bound of 1 avoids a division by zero for an empty set.
  state.SetLabel(fmt::format("{} {} members, {} KiB, packed {}%", m.id, set.members.size(), set.bytes / 1024,
                             packed * 100 / std::max<std::int64_t>(set.bytes, 1)));
}

#ifdef KELPLAY_BENCH_LHASA
struct lhasaSource {
  const base::Bytes* data;
  size_t pos = 0;
};

// Copies at most what is left and moves the position on; a return of 0 tells the decoder that the
// input is spent.
size_t lhasaRead(void* buf, size_t len, void* user) {
  auto* s = static_cast<lhasaSource*>(user);
  size_t n = std::min(len, s->data->size() - s->pos);
  std::copy_n(s->data->data() + s->pos, n, static_cast<std::uint8_t*>(buf));
  s->pos += n;
  return n;
}

// The member through lhasa's decoder; false when it gives fewer bytes or another CRC.
bool lhasaDecode(const method& m, const member& p, base::Bytes& out) {
  // The lookup takes a writable char pointer, hence the copy of the constant name.
  std::string name(m.id);
  LHADecoderType* type = lha_decoder_for_name(name.data());
  lhasaSource src{&p.packed};
  LHADecoder* d =
      type == nullptr ? nullptr : lha_decoder_new(type, lhasaRead, &src, static_cast<size_t>(p.size));
  if (d == nullptr) return false;
  out.resize(static_cast<size_t>(p.size));
  size_t done = 0;
  // A read may give fewer bytes than asked for, so it is repeated until the member is full or a
  // read gives nothing.
  while (done < out.size()) {
    size_t n = lha_decoder_read(d, out.data() + done, out.size() - done);
    if (n == 0) break;
    done += n;
  }
  // The CRC has to be fetched before the decoder is freed.
  bool ok = done == out.size() && lha_decoder_get_crc(d) == p.crc;
  lha_decoder_free(d);
  return ok;
}
#endif

void timeLhasa(benchmark::State& state, setOf pick) {
#ifdef KELPLAY_BENCH_LHASA
  const method& m = methods[state.range(0)];
  const memberSet& set = pick(m);
  base::Bytes out;
  // An untimed pass first: if one member fails, the benchmark is reported as skipped and no figure
  // appears.
  for (const member& p : set.members)
    if (!lhasaDecode(m, p, out)) {
      state.SkipWithError("lhasa does not decode the member");
      return;
    }
  for (auto _ : state)
    for (const member& p : set.members) {
      bool ok = lhasaDecode(m, p, out);
      benchmark::DoNotOptimize(ok);
    }
  state.SetBytesProcessed(state.iterations() * set.bytes);
  state.SetLabel(m.id);
#else
  (void)pick;
  state.SkipWithError("liblhasa-dev is not installed");
#endif
}

// zlib's inflate of the same data deflated at gzip's default level: the yardstick of a general decoder.
void timeInflate(benchmark::State& state, setOf pick) {
#ifdef KELPLAY_BENCH_ZLIB
  const method& m = methods[state.range(0)];
  const memberSet& set = pick(m);
  std::vector<base::Bytes> deflated;
  for (const base::Bytes& o : set.originals) {
    // compressBound gives the greatest size the result can have; compress2 then replaces n with
    // the real one, to which the buffer is cut.
    uLongf n = compressBound(static_cast<uLong>(o.size()));
    base::Bytes z(n);
    if (compress2(z.data(), &n, o.data(), static_cast<uLong>(o.size()), 6) != Z_OK) std::abort();
    z.resize(n);
    deflated.push_back(std::move(z));
  }
  base::Bytes out;
  for (auto _ : state)
    for (size_t i = 0; i < deflated.size(); ++i) {
      out.resize(set.originals[i].size());
      // n is both the room offered and the size returned, so it is set anew for each call.
      uLongf n = static_cast<uLongf>(out.size());
      int rc = uncompress(out.data(), &n, deflated[i].data(), static_cast<uLong>(deflated[i].size()));
      benchmark::DoNotOptimize(rc);
    }
  state.SetBytesProcessed(state.iterations() * set.bytes);
  state.SetLabel(m.id);
#else
  (void)pick;
  state.SkipWithError("zlib is not installed");
#endif
}

void BM_Decode(benchmark::State& state) { timeDecoder(state, encoderSet); }
void BM_Lhasa(benchmark::State& state) { timeLhasa(state, encoderSet); }
void BM_Inflate(benchmark::State& state) { timeInflate(state, encoderSet); }
void BM_ReferenceDecode(benchmark::State& state) { timeDecoder(state, referenceSet); }
void BM_ReferenceLhasa(benchmark::State& state) { timeLhasa(state, referenceSet); }
void BM_ReferenceInflate(benchmark::State& state) { timeInflate(state, referenceSet); }

// zlib's inflate of the encoder's data, deflated at gzip's default level, into fresh room of the data's size
// each time, as a whole archive read decodes into a fresh member: the same CPU time as BM_ArchiveRead's.
void BM_InflateRead(benchmark::State& state) {
#ifdef KELPLAY_BENCH_ZLIB
  const base::Bytes& o = original();
  uLongf packed = compressBound(static_cast<uLong>(o.size()));
  base::Bytes z(packed);
  if (compress2(z.data(), &packed, o.data(), static_cast<uLong>(o.size()), 6) != Z_OK) std::abort();
  z.resize(packed);
  for (auto _ : state) {
    // A plain new[] leaves the bytes unset, so no time goes into clearing memory that inflate
    // overwrites.
    std::unique_ptr<Bytef[]> out(new Bytef[o.size()]);
    uLongf n = static_cast<uLongf>(o.size());
    int rc = uncompress(out.get(), &n, z.data(), static_cast<uLong>(z.size()));
    if (rc != Z_OK || n != o.size()) {
      state.SkipWithError("inflate failed");
      break;
    }
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(o.size()));
#else
  state.SkipWithError("zlib is not installed");
#endif
}

// Whole members through the archive: header listing, decoding and the CRC check.
void BM_ArchiveRead(benchmark::State& state) {
  const method& m = methods[state.range(0)];
  // encoderSet writes the archive on first use, so it has to run before the file is read; both lie
  // outside the timing.
  base::Bytes file = testkit::ReadFile(encoderSet(m).archive);
  for (auto _ : state) {
    auto a = lzh::Open(file);
    // The encoder's archive holds a single member, so entry 0 is the one wanted.
    auto bytes = (*a)->read((*a)->Entries()[0]);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(original().size()));
  state.SetLabel(m.id);
}

// The committed reference archives that hold this method's members, each opened afresh and every one of
// those members read, as the player reads a work's small files: BM_ReferenceInflate's members.
void BM_ReferenceArchiveRead(benchmark::State& state) {
  const method& m = methods[state.range(0)];
  std::vector<base::Bytes> files;
  std::vector<std::filesystem::path> paths;
  for (const auto& e : std::filesystem::directory_iterator(KELPLAY_LZH_TESTDATA))
    if (e.path().extension() == ".lzh") paths.push_back(e.path());
  std::sort(paths.begin(), paths.end());
  std::int64_t bytes = 0;
  for (const auto& f : paths) {
    base::Bytes data = testkit::ReadFile(f.string());
    auto a = lzh::Open(data);
    if (!a) std::abort();
    std::int64_t here = 0;
    for (const lzh::Entry& e : (*a)->Entries())
      if (e.Method == m.id) {
        if (!(*a)->read(e)) std::abort();
        here += e.Size;
      }
    // An archive that gives no bytes for this method is dropped, so that opening it does not count
    // in the timing.
    if (here == 0) continue;
    bytes += here;
    files.push_back(std::move(data));
  }
  // Opening and listing are part of the timed work, and the first pass has already shown that
  // these members can be read.
  for (auto _ : state)
    for (const base::Bytes& file : files) {
      auto a = lzh::Open(file);
      for (const lzh::Entry& e : (*a)->Entries())
        if (e.Method == m.id) {
          auto out = (*a)->read(e);
          benchmark::DoNotOptimize(out);
        }
    }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetLabel(fmt::format("{} {} archives, {} KiB", m.id, files.size(), bytes / 1024));
}

// Arguments 0 to 4 pick the entries of methods in order, so 2 is -lh5-.
BENCHMARK(BM_Decode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lhasa)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceDecode)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceLhasa)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceInflate)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InflateRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveRead)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceArchiveRead)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

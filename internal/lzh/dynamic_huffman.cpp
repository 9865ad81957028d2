#include "internal/lzh/dynamic_huffman.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace lzh {

dynamic newDynamic() {
  dynamic t;
  for (int i = 0; i <= dynTreeSize; ++i) t.stock[static_cast<size_t>(i)] = i;
  t.avail = 2;
  for (int i = 0; i < dynChars; ++i) {
    int p = dynTreeSize - 1 - i;
    t.child[p] = ~i;
    t.freq[p] = 1;
    t.block[p] = 1;
    t.node[i] = p;
  }
  t.edge[1] = dynChars - 1;
  for (int j = dynChars - 2; j >= 0; --j) {
    int c = 2 * j + 2;
    t.child[j] = c;
    t.freq[j] = t.freq[c] + t.freq[c - 1];
    t.parent[c] = t.parent[c - 1] = j;
    if (t.freq[j] == t.freq[j + 1]) {
      t.block[j] = t.block[j + 1];
    } else {
      t.block[j] = t.stock[t.avail++];
    }
    t.edge[t.block[j]] = j;
  }
  return t;
}

int dynamic::literalOrLength(bitReader& r) {
  if (walkStale) buildWalk();
  // Bits come 32 at a time and are given back only as the walk takes them.
  std::uint32_t bits = r.peek(32);
  std::uint32_t first = walkTable[bits >> (32 - walkBits)];
  unsigned used = first & 15;
  int at = static_cast<int>(first >> 4);
  int taken = static_cast<int>(used);
  bits <<= used;
  int c = child[static_cast<size_t>(at)];
  for (;;) {
    for (; c > 0 && used < 32; ++used) {
      if (taken == 65 || c >= dynTreeSize) return -1;
      ++taken;
      at = c - static_cast<int>(bits >> 31);
      c = child[static_cast<size_t>(at)];
      bits <<= 1;
    }
    r.skip(used);
    if (c <= 0) break;
    bits = r.peek(32);
    used = 0;
  }
  int symbol = ~c;
  // A link of 0 is no leaf either.
  if (symbol < 0 || symbol >= dynChars) return -1;
  updateAt(at, symbol);
  return symbol;
}

void dynamic::buildWalk() {
  if (++walkBuild == 0) {
    walkFollowed.fill(0);
    walkBuild = 1;
  }
  struct branch {
    int at;
    unsigned depth, prefix;
  };
  std::array<branch, 2 * walkBits + 2> todo;
  size_t n = 0;
  todo[n++] = {dynRoot, 0, 0};
  while (n > 0) {
    auto [at, depth, prefix] = todo[--n];
    int c = child[static_cast<size_t>(at)];
    // Leaves and links the walk refuses end the look-up early; the walk meets them itself.
    if (depth < walkBits && c > 0 && c < dynTreeSize) {
      walkFollowed[static_cast<size_t>(at)] = walkBuild;
      todo[n++] = {c - 1, depth + 1, prefix << 1 | 1};
      todo[n++] = {c, depth + 1, prefix << 1};
      continue;
    }
    unsigned shift = walkBits - depth;
    std::fill_n(walkTable.begin() + (prefix << shift), 1u << shift,
                static_cast<std::uint16_t>(at << 4 | static_cast<int>(depth)));
  }
  walkStale = false;
}

void dynamic::updateC(int symbol) { updateAt(node[static_cast<size_t>(symbol)], symbol); }

// The node now at position p holds what moved there: its children or its symbol must point back at it.
void dynamic::relinkAt(int p) {
  int c = child[p];
  if (c < 0) {
    node[~c] = p;
  } else {
    parent[c] = parent[c - 1] = p;
  }
}

void dynamic::exchange(int p, int q) {
  walkStale |=
      walkFollowed[static_cast<size_t>(p)] == walkBuild || walkFollowed[static_cast<size_t>(q)] == walkBuild;
  std::swap(child[p], child[q]);
  relinkAt(p);
  relinkAt(q);
}

void dynamic::reconst() {
  walkStale = true;
  int j = 0;
  for (int i = 0; i < dynTreeSize; ++i) {
    if (edge[block[i]] == i) stock[--avail] = block[i];
    if (child[i] < 0) {
      freq[j] = (freq[i] + 1) / 2;
      child[j] = child[i];
      ++j;
    }
  }

  j = dynChars - 1;
  int i = dynTreeSize - 1;
  int l = dynTreeSize - 2;
  auto moveLeaf = [&] {
    freq[i] = freq[j];
    child[i] = child[j];
    --i;
    --j;
  };
  while (i >= 0) {
    while (i >= l && j >= 0) moveLeaf();
    int f = freq[l] + freq[l + 1];
    // The leaves 0..j are in order of non-increasing frequency; the first one not above f and every
    // one after it go below the new node.
    int k = static_cast<int>(
        std::partition_point(freq.begin(), freq.begin() + j + 1, [f](int x) { return x > f; }) -
        freq.begin());
    while (j >= k) moveLeaf();
    freq[i] = f;
    child[i] = l + 1;
    --i;
    l -= 2;
  }

  for (int p = 0; p < dynTreeSize; ++p) {
    relinkAt(p);
    if (p > 0 && freq[p] == freq[p - 1]) {
      block[p] = block[p - 1];
    } else {
      block[p] = stock[avail++];
      edge[block[p]] = p;
    }
  }
}

const huffman& dynDistances() {
  static const huffman table = [] {
    std::vector<std::uint8_t> lengths;
    const int counts[][2] = {{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}};
    for (auto [bits, n] : counts)
      lengths.insert(lengths.end(), static_cast<size_t>(n), static_cast<std::uint8_t>(bits));
    auto h = newHuffman(lengths);
    if (!h) std::abort();
    return std::move(*h);
  }();
  return table;
}

int fixedDistance(bitReader& r, const huffman& upper) {
  int high = upper.decode(r);
  if (high < 0) return -1;
  return high * 64 + static_cast<int>(r.read(6));
}

// One call per member: the walk, the update and the distance code inline into the loop.
[[gnu::flatten]] base::Result<Decoded> decodeDynamicFrom(dynamic& tree, const huffman& upper,
                                                         base::ByteView packed, std::int64_t size) {
  if (size < 0) return errNegativeSize;
  // The caller may have changed the tree's links.
  tree.walkStale = true;
  window out(size);
  bitReader r(packed);
  while (out.produced() < size) {
    int s = tree.literalOrLength(r);
    if (s < 0) return errDynamic;
    if (r.overrun()) return errEarlyEnd;
    if (s < 256) {
      out.literal(static_cast<std::uint8_t>(s));
      continue;
    }
    int d = fixedDistance(r, upper);
    if (d < 0) return errNoSuchCode;
    if (d + 1 > dynWindow) return errBeyondWindow;
    out.match(static_cast<std::uint64_t>(d), std::min<std::int64_t>(s - 253, size - out.produced()));
  }
  return out.take();
}

base::Result<Decoded> decodeDynamic(base::ByteView packed, std::int64_t size) {
  dynamic tree = newDynamic();
  return decodeDynamicFrom(tree, dynDistances(), packed, size);
}

}  // namespace lzh

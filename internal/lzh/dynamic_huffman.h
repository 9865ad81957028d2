#pragma once

// The adaptive-Huffman method -lh1-. The tree's update rule decides every later code, so the tree is kept
// exactly as the format's reference encoder keeps it: another equally valid tree reads streams wrongly.

#include <array>
#include <cstdint>

#include "internal/base/bytes.h"
#include "internal/base/error.h"
#include "internal/base/result.h"
#include "internal/lzh/static_huffman.h"

namespace lzh {

inline constexpr int dynChars = 314;
inline constexpr int dynTreeSize = 2 * dynChars - 1;
inline constexpr int dynRoot = 0;
inline constexpr int dynMaxFreq = 32768;
inline constexpr int dynWindow = 4096;

inline const base::Error errDynamic = base::Error::New("the tree is damaged");

// Nodes 0 (the root) to 626, frequencies not increasing with the node number. A block is a run of
// consecutive nodes of equal frequency; its leader is its lowest node.
struct dynamic {
  // For a leaf ~symbol; for an inner node c >= 2, whose children are c (bit 0) and c - 1 (bit 1).
  std::array<int, dynTreeSize + 1> child{};
  std::array<int, dynTreeSize + 1> parent{};
  // Slot 626 + 1 is spare, with block 0, which no real block uses.
  std::array<int, dynTreeSize + 1> block{};
  std::array<int, dynTreeSize + 1> edge{};
  // Pool of block ids: taken at avail, given back below it.
  std::array<int, dynTreeSize + 1> stock{};
  std::array<int, dynTreeSize + 1> freq{};
  std::array<int, dynChars> node{};
  int avail = 0;

  // The first walkBits steps of the walk from the root, read from one look-up: for each run of that
  // many bits, the node reached and the bits taken to reach it (fewer where a leaf comes first), as
  // position << 4 | bits. Built again only when an exchange moves a node whose link it followed.
  static constexpr unsigned walkBits = 5;
  std::array<std::uint16_t, 1u << walkBits> walkTable{};
  // Nodes whose link the look-up followed carry its build number.
  std::array<std::uint32_t, dynTreeSize + 1> walkFollowed{};
  std::uint32_t walkBuild = 0;
  bool walkStale = true;

  // The next literal (0-255) or length symbol (256-313), or -1 for a damaged tree.
  int literalOrLength(bitReader& r);
  void updateC(int symbol);
  void reconst();

 private:
  void exchange(int p, int q);
  void relinkAt(int p);
  void buildWalk();
  // updateC from the leaf the walk ended at, which for a sound tree is node[symbol]; a rebuild moves it.
  void updateAt(int leaf, int symbol) {
    if (freq[dynRoot] == dynMaxFreq) {
      reconst();
      leaf = node[static_cast<size_t>(symbol)];
    }
    ++freq[dynRoot];
    while (leaf != dynRoot) leaf = step(leaf);
  }
  // increment's body, inlined into the per-symbol update.
  int step(int p) {
    int b = block[p];
    int q = edge[b];
    if (q != p) {
      exchange(p, q);
      p = q;
    } else if (block[p + 1] != b) {
      // p is alone in its block.
      ++freq[p];
      if (freq[p] == freq[p - 1]) {
        stock[--avail] = b;
        block[p] = block[p - 1];
      }
      return parent[p];
    }
    ++edge[b];
    ++freq[p];
    if (freq[p] == freq[p - 1]) {
      block[p] = block[p - 1];
    } else {
      block[p] = stock[avail++];
      edge[block[p]] = p;
    }
    return parent[p];
  }
  void relink(int at, int c) {
    if (c < 0) {
      node[~c] = at;
    } else {
      parent[c] = parent[c - 1] = at;
    }
  }
};

dynamic newDynamic();

// The fixed code of the upper six distance bits.
const huffman& dynDistances();
// 0 to 4,095 with the fixed code; -1 when the code has no symbol for the bits.
int fixedDistance(bitReader& r, const huffman& upper = dynDistances());

base::Result<Decoded> decodeDynamic(base::ByteView packed, std::int64_t size);
// The same from a given tree and distance code, so that tests can damage either.
base::Result<Decoded> decodeDynamicFrom(dynamic& tree, const huffman& upper, base::ByteView packed,
                                        std::int64_t size);

}  // namespace lzh

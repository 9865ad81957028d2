// Any bytes as packed data of -lh1-: the first two bytes give the size, its top bit a late start.

#include <cstddef>
#include <cstdint>

#include "internal/lzh/dynamic_huffman.h"

namespace {

// The tree is rebuilt once it has counted 32,768 symbols, more than one input should cost: a late start
// decodes from the tree that a long member leaves a few symbols short of that point.
const lzh::dynamic& lateTree() {
  static const lzh::dynamic tree = [] {
    lzh::dynamic t = lzh::newDynamic();
    // Mostly text, with a match length now and then, so that the frequencies differ as a member's do.
    for (unsigned n = 0; t.freq[lzh::dynRoot] < lzh::dynMaxFreq - 64; n++)
      t.updateC(n % 11 == 0 ? 256 + static_cast<int>(n % 58) : 32 + static_cast<int>(n * 7919 % 97));
    return t;
  }();
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::int64_t out = data[0] | (data[1] & 0x7F) << 8;
  const base::ByteView packed(data + 2, size - 2);
  auto decode = [&] {
    if ((data[1] & 0x80) == 0) return lzh::decodeDynamic(packed, out);
    lzh::dynamic tree = lateTree();
    return lzh::decodeDynamicFrom(tree, lzh::dynDistances(), packed, out);
  };
  auto r = decode();
  if (r && static_cast<std::int64_t>(r->size()) != out) __builtin_trap();
  return 0;
}

// Any bytes as packed data of -lh4- to -lh7-: the first byte picks the method, the next two the size (up
// to 64 KiB, the largest window: longer output only repeats what the window reaches, at a cost per byte).

#include <cstddef>
#include <cstdint>

#include "internal/lzh/static_huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static constexpr int params[4][2] = {{12, 4}, {13, 4}, {15, 5}, {16, 5}};
  const auto& p = params[data[0] % 4];
  std::int64_t out = data[1] | data[2] << 8;
  auto r = lzh::decodeNew(base::ByteView(data + 3, size - 3), out, p[0], p[1]);
  if (r && static_cast<std::int64_t>(r->size()) != out) __builtin_trap();
  return 0;
}

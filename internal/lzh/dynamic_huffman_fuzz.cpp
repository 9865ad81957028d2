// Any bytes as packed data of -lh1-: the first two bytes give the size.

#include <cstddef>
#include <cstdint>

#include "internal/lzh/dynamic_huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::int64_t out = data[0] | data[1] << 8;
  auto r = lzh::decodeDynamic(base::ByteView(data + 2, size - 2), out);
  if (r && static_cast<std::int64_t>(r->size()) != out) __builtin_trap();
  return 0;
}

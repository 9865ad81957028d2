// Songs come from the works: any text must compile or fail cleanly.
#include <cstddef>
#include <cstdint>

#include "internal/music/mml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto s = music::compileMML(base::ByteView(data, size));
  if (s && s->data.size() > music::maxSongData) __builtin_trap();
  return 0;
}

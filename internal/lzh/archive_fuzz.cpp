// Any bytes as an archive: open it, read every member and walk the view.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "internal/lzh/lzh.h"

namespace {

// The largest window: a longer member only repeats what the window reaches, at a cost per byte.
constexpr std::int64_t maxDecoded = 1 << 16;

void walk(const base::FileView& v, const std::string& dir, int depth) {
  auto entries = v.ReadDir(dir);
  if (!entries || depth > 64) return;
  for (const auto& e : *entries) {
    std::string name = dir == "." ? e.name : dir + "/" + e.name;
    (void)v.Stat(name);
    if (e.IsDir())
      walk(v, name, depth + 1);
    else if (e.info.size <= maxDecoded)
      (void)v.ReadFile(name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  auto a = lzh::Open(base::Bytes(data, data + size));
  if (!a) return 0;
  for (const auto& e : (*a)->Entries()) {
    if (e.Size <= maxDecoded) (void)(*a)->read(e);
  }
  walk(*(*a)->FS(), ".", 0);
  return 0;
}

// Any bytes as an archive: open it, read every member and walk the view.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "internal/lzh/lzh.h"

namespace {

void walk(const base::FileView& v, const std::string& dir, int depth) {
  auto entries = v.ReadDir(dir);
  if (!entries || depth > 64) return;
  for (const auto& e : *entries) {
    std::string name = dir == "." ? e.name : dir + "/" + e.name;
    (void)v.Stat(name);
    if (e.IsDir())
      walk(v, name, depth + 1);
    else
      (void)v.ReadFile(name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  auto a = lzh::Open(base::Bytes(data, data + size));
  if (!a) return 0;
  for (const auto& e : (*a)->Entries()) {
    // Sizes the fuzzer can reach cheaply; larger members are the decoders' own targets.
    if (e.Size <= (1 << 20)) (void)(*a)->read(e);
  }
  walk(*(*a)->FS(), ".", 0);
  return 0;
}

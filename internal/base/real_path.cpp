#include "internal/base/real_path.h"

#include <filesystem>

#include "internal/base/native_path.h"

namespace base {

bool ResolvesInside(const std::string& path, const std::string& root) {
  auto real = RealPath(path), top = RealPath(root);
  if (!real || !top) return false;
  // Element by element, so that /w/Quest2 is not inside /w/Quest.
  auto p = PathFromUTF8(*real), r = PathFromUTF8(*top);
  auto pi = p.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
    if (pi == p.end() || *pi != *ri) return false;
  }
  return true;
}

}  // namespace base

/*
 * Resolves paths with std::filesystem::canonical, whose error_code form lets a missing path become
 * an empty result instead of an exception.
 */
#include <filesystem>
#include <system_error>

#include "internal/base/native_path.h"
#include "internal/base/real_path.h"

namespace base {

std::optional<std::string> RealPath(const std::string& path) {
  std::error_code ec;
  auto real = std::filesystem::canonical(PathFromUTF8(path), ec);
  if (ec) return std::nullopt;
  return PathToUTF8(real);
}

}  // namespace base

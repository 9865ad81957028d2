#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace base {

// Native paths are carried as UTF-8 text; these convert at the std::filesystem boundary.
inline std::filesystem::path PathFromUTF8(std::string_view s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}
inline std::string PathToUTF8(const std::filesystem::path& p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

}  // namespace base

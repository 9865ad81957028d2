#pragma once

#include <string>
#include <string_view>

namespace kelplay {

// The path rules of a platform, so that both sets can be checked on any machine.
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle kNativeStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativeStyle = PathStyle::Posix;
#endif

// Lexical cleaning: repeated separators and "." elements go, an element followed by ".." goes with it;
// Windows separators become "\". Touches no file.
std::string cleanPath(std::string_view path, PathStyle style = kNativeStyle);
// The last element (trailing separators ignored, the volume name is no part of it); "." for "".
std::string baseName(std::string_view path, PathStyle style = kNativeStyle);
// All but the last element, cleaned.
std::string dirName(std::string_view path, PathStyle style = kNativeStyle);
// The suffix of the last element from its last "." on; "" without a dot.
std::string extName(std::string_view path, PathStyle style = kNativeStyle);
// dir and name joined and cleaned; an empty name gives the cleaned dir.
std::string joinPath(std::string_view dir, std::string_view name, PathStyle style = kNativeStyle);
// The length of a leading volume name ("C:", "\\host\share"); 0 on POSIX.
size_t volumeNameLength(std::string_view path, PathStyle style = kNativeStyle);

}  // namespace kelplay

/*
 * Works on path text alone, without asking the disk, under the separator and volume rules of the
 * given style. volumeNameLength marks off the prefix in which cleaning changes nothing but
 * slashes; cleanPath resolves the rest element by element in one pass. dirName and joinPath finish
 * through cleanPath, while baseName and extName only cut the text they are given.
 */
#include "cmd/kelplay/sources/paths.h"

namespace kelplay {

namespace {

bool isSep(char c, PathStyle style) { return c == '/' || (style == PathStyle::Windows && c == '\\'); }
char sepOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

size_t volumeNameLength(std::string_view p, PathStyle style) {
  if (style != PathStyle::Windows) return 0;
  if (p.size() >= 2 && p[1] == ':' && isLetter(p[0])) return 2;
  // UNC: \\host\share
  if (p.size() >= 5 && isSep(p[0], style) && isSep(p[1], style) && !isSep(p[2], style) && p[2] != '.') {
    size_t n = 3;
    while (n < p.size() && !isSep(p[n], style)) ++n;
    // A host without a share is no volume: "\\host\" gives 0 and is cleaned as a rooted path,
    // while "\\host\share\x" gives 12, the length up to the separator after the share.
    if (n + 1 < p.size()) {
      ++n;
      if (isSep(p[n], style)) return 0;
      while (n < p.size() && !isSep(p[n], style)) ++n;
      return n;
    }
  }
  return 0;
}

std::string cleanPath(std::string_view original, PathStyle style) {
  const char sep = sepOf(style);
  size_t volLen = volumeNameLength(original, style);
  std::string vol(original.substr(0, volLen));
  if (style == PathStyle::Windows)
    for (char& c : vol)
      if (c == '/') c = '\\';
  std::string_view path = original.substr(volLen);
  if (path.empty()) {
    if (volLen > 1 && original[1] != ':') return vol;  // UNC share alone
    return vol + ".";
  }
  bool rooted = isSep(path[0], style);
  std::string out;
  // The length of out that ".." may not cut into: the root separator, or leading ".." elements
  // already kept. "a/../../b" empties out at the first "..", keeps the second and raises this to
  // 2, giving "../b".
  size_t dotdot = 0;
  size_t r = 0;
  if (rooted) {
    out += sep;
    r = 1;
    dotdot = 1;
  }
  const size_t n = path.size();
  while (r < n) {
    if (isSep(path[r], style)) {
      ++r;
    } else if (path[r] == '.' && (r + 1 == n || isSep(path[r + 1], style))) {
      ++r;
    } else if (path[r] == '.' && path[r + 1] == '.' && (r + 2 == n || isSep(path[r + 2], style))) {
      r += 2;
      if (out.size() > dotdot) {
        // Cuts the last element together with the separator before it, "a/b" to "a"; the scan
        // stops at dotdot, so "/a" goes back to "/" and keeps its root.
        size_t w = out.size() - 1;
        while (w > dotdot && out[w] != sep) --w;
        out.resize(w);
      } else if (!rooted) {
        if (!out.empty()) out += sep;
        out += "..";
        dotdot = out.size();
      }
    } else {
      if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out += sep;
      for (; r < n && !isSep(path[r], style); ++r) out += path[r];
    }
  }
  if (out.empty()) out = ".";
  // A relative path whose first element reads as a drive ("a\..\c:\x") must not clean into a path on
  // that drive.
  if (vol.empty() && !rooted && volumeNameLength(out, style) > 0) out = std::string(".") + sep + out;
  return vol + out;
}

std::string baseName(std::string_view path, PathStyle style) {
  if (path.empty()) return ".";
  while (!path.empty() && isSep(path.back(), style)) path.remove_suffix(1);
  path.remove_prefix(volumeNameLength(path, style));
  size_t i = path.size();
  while (i > 0 && !isSep(path[i - 1], style)) --i;
  path.remove_prefix(i);
  // Nothing but separators or a volume was there: "///" gives "/" and "C:\" gives "\".
  if (path.empty()) return std::string(1, sepOf(style));
  return std::string(path);
}

std::string dirName(std::string_view path, PathStyle style) {
  size_t volLen = volumeNameLength(path, style);
  size_t i = path.size();
  while (i > volLen && !isSep(path[i - 1], style)) --i;
  std::string dir = cleanPath(path.substr(volLen, i - volLen), style);
  std::string vol(path.substr(0, volLen));
  // Only a UNC volume is longer than 2, and a share stands alone as a folder; a drive keeps the
  // ".", so "C:x" gives "C:.".
  if (dir == "." && volLen > 2) return vol;
  return vol + dir;
}

std::string extName(std::string_view path, PathStyle style) {
  for (size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    if (isSep(c, style)) break;
    if (c == '.') return std::string(path.substr(i - 1));
  }
  return "";
}

std::string joinPath(std::string_view dir, std::string_view name, PathStyle style) {
  if (name.empty()) return dir.empty() ? "" : cleanPath(dir, style);
  // With a separator put in, an empty dir would turn the relative "x" into the rooted "/x".
  if (dir.empty()) return cleanPath(name, style);
  // "C:" + "x" is drive-relative "C:x".
  if (style == PathStyle::Windows && dir.size() == 2 && dir[1] == ':')
    return cleanPath(std::string(dir) + std::string(name), style);
  std::string joined(dir);
  joined += sepOf(style);
  joined += name;
  return cleanPath(joined, style);
}

}  // namespace kelplay

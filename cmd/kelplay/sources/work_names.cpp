/*
 * Derives names from a work's path by the rules of paths.h; only the regular-file check reads the
 * disk.
 */
#include "cmd/kelplay/sources/work_names.h"

#include <filesystem>

#include "cmd/kelplay/sources/paths.h"
#include "internal/base/native_path.h"

namespace kelplay {

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  auto st = std::filesystem::status(base::PathFromUTF8(path), ec);
  // With ec passed, a failed lookup gives false here instead of throwing.
  return !ec && st.type() == std::filesystem::file_type::regular;
}

std::string workName(const std::string& source) {
  std::string base = baseName(source);
  // A folder keeps its dots: "Quest.v2" stays whole as a folder but becomes "Quest" as a file.
  if (!isRegularFile(source)) return base;
  std::string ext = extName(base);
  return base.substr(0, base.size() - ext.size());
}

std::string archiveHome(const std::string& archivePath) {
  std::string base = baseName(archivePath);
  std::string ext = extName(base);
  return joinPath(dirName(archivePath), base.substr(0, base.size() - ext.size()));
}

}  // namespace kelplay

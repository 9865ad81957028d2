#pragma once

#include <string>

namespace kelplay {

// The work's name for per-work settings and the hash line: the last path element, without its extension
// only when the path is a regular file.
std::string workName(const std::string& source);
// The folder beside an archive that holds its saves and settings: the archive's path less its extension.
std::string archiveHome(const std::string& archivePath);
// The path's status (links followed) says regular file.
bool isRegularFile(const std::string& path);

}  // namespace kelplay

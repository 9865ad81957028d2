#pragma once

#include <optional>
#include <string>

namespace base {

// The path with every link resolved (on Windows also junctions and other reparse points), as the system
// itself resolves it to open the file; none when the path does not exist or cannot be resolved.
std::optional<std::string> RealPath(const std::string& path);

// Whether path, resolved, is root or lies inside it; root is resolved too.
bool ResolvesInside(const std::string& path, const std::string& root);

}  // namespace base

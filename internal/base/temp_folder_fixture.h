#pragma once

// Test helper for the tests also built for Windows, which have no test kit there: a fresh folder under the
// system's temporary folder, removed with everything in it on destruction.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "internal/base/native_path.h"

namespace base {

struct tempFolder {
  explicit tempFolder(const std::string& prefix)
      : path(std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(path);
  }
  ~tempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  tempFolder(const tempFolder&) = delete;
  tempFolder& operator=(const tempFolder&) = delete;
  // The UTF-8 path of name ("/" separating its elements) inside the folder.
  std::string at(const std::string& name) const { return PathToUTF8(path / PathFromUTF8(name)); }
  std::filesystem::path path;
};

}  // namespace base

/*
 * Finds the per-user configuration folder and the running program's path on systems other than
 * Windows. The folder comes from environment variables and the path from the system. The folder is
 * neither created nor checked for existence.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cmd/kelplay/settings/system_folders.h"
#include "internal/base/native_path.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace kelplay {

namespace {

// An unset variable and an empty one give the same result.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

}  // namespace

base::Result<std::string> systemConfigFolder() {
#ifdef __APPLE__
  std::string home = env("HOME");
  if (home.empty()) return base::Error::New("$HOME is not defined");
  return home + "/Library/Application Support";
#else
  // A relative XDG_CONFIG_HOME is to be ignored.
  std::string config = env("XDG_CONFIG_HOME");
  if (!config.empty() && config[0] == '/') return config;
  std::string home = env("HOME");
  if (home.empty()) return base::Error::New("neither $XDG_CONFIG_HOME nor $HOME are defined");
  return home + "/.config";
#endif
}

base::Result<std::string> programPath() {
#ifdef __APPLE__
  std::uint32_t size = 0;
  // The call with no room fails on purpose and stores the needed size, terminator included, in
  // size.
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return base::Error::New("executable path not found");
  // Cuts the string at the terminator, which the buffer's size includes.
  path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
  return path;
#else
  std::error_code ec;
  // Reads the link's target as it stands, without resolving further links.
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return base::Error::New("readlink /proc/self/exe: " + ec.message());
  return base::PathToUTF8(p);
#endif
}

}  // namespace kelplay

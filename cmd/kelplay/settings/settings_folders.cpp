/*
 * Finds the folders that may hold a settings.yml and lays their files over the defaults, so that
 * later folders win. A folder that cannot be found becomes an empty string, which the loading
 * skips. A bad file does not stop the rest: its error is collected, and the caller gets usable
 * settings together with the joined errors.
 */
#include "cmd/kelplay/settings/settings_folders.h"

#include <filesystem>

#include <fmt/format.h>

#include "cmd/kelplay/sources/paths.h"
#include "internal/base/files.h"
#include "internal/base/native_path.h"

namespace kelplay {

std::string realFolderOf(const std::string& file) {
  std::error_code ec;
  // The error_code form does not throw when the file is missing or a link is broken.
  std::filesystem::path real = std::filesystem::canonical(base::PathFromUTF8(file), ec);
  return dirName(ec ? file : base::PathToUTF8(real));
}

namespace {

std::string orReport(const base::Result<std::string>& found, std::ostream* errors) {
  if (found) return *found;
  if (errors != nullptr) *errors << found.error().Message() << '\n';
  return "";
}

}  // namespace

std::string userSettingsDir(std::ostream* errors) {
  auto base = systemConfigFolder();
  return orReport(base ? base::Result<std::string>(joinPath(*base, "Kelplay")) : base, errors);
}

std::string executableDir(std::ostream* errors) {
  auto path = programPath();
  return orReport(path ? base::Result<std::string>(realFolderOf(*path)) : path, errors);
}

std::vector<std::string> settingsDirectories(const std::string& home) {
  // No stream is passed, so a failed look-up is silent here.
  return {userSettingsDir(), home, executableDir()};
}

loadedSettings loadSettings(const std::vector<std::string>& directories) {
  loadedSettings out{settings::Default(), {}};
  std::vector<base::Error> failures;
  for (const std::string& dir : directories) {
    if (dir.empty()) continue;
    const std::string path = base::JoinPath(dir, "settings.yml");
    auto data = base::ReadWholeFile(path, settings::MaxFileSize);
    if (!data) {
      // A folder without a settings.yml is normal and not reported.
      if (!base::Is(data.error(), base::ErrNotExist)) failures.push_back(base::Wrap(data.error(), path));
      continue;
    }
    auto over = out.settings.Over(*data);
    if (!over) {
      failures.push_back(base::Wrap(over.error(), path));
      continue;
    }
    // Reached only when the whole file was accepted; otherwise the settings from the earlier
    // folders stand.
    out.settings = std::move(*over);
  }
  if (!failures.empty()) out.error = base::Join(std::move(failures));
  return out;
}

}  // namespace kelplay

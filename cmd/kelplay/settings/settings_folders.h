#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cmd/kelplay/settings/system_folders.h"
#include "internal/base/error.h"
#include "internal/base/result.h"
#include "internal/settings/settings.h"

namespace kelplay {

inline constexpr char settingsNoticeText[] = "settings.yml を読み込めません";

// The folder that holds a file, through its links; the unresolved folder when they cannot be followed.
std::string realFolderOf(const std::string& file);

// systemConfigFolder joined with "Kelplay", or empty; with errors given, the failure is printed there.
std::string userSettingsDir(std::ostream* errors = nullptr);
std::string executableDir(std::ostream* errors = nullptr);
// The user's folder, the home folder, the program's folder, looked up anew on every call.
std::vector<std::string> settingsDirectories(const std::string& home);

struct loadedSettings {
  settings::Settings settings;
  // Every file that could not be read or laid over, one line each in folder order.
  base::Status error;
};

// The defaults overlaid by every readable "settings.yml" of the folders, in their order.
loadedSettings loadSettings(const std::vector<std::string>& directories);

}  // namespace kelplay

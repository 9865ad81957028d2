/*
 * Turns one update's input in the launcher into an opened work: a dropped item, or else the list's
 * choice, gives a path for launchWork. On success the launcher moves into launchedFrom; on failure
 * it stays, with a notice.
 */
#include <filesystem>

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/launcher/recent.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/base/native_path.h"

namespace kelplay {

base::Status game::updateLauncher(controls::Buttons pressed) {
  if (pressed & controls::Cancel) return errTerminated;
  if (auto dropped = input.Dropped()) {
    auto source = droppedGameSource(*dropped);
    if (!source) {
      launcher->notice = source.error().Message();
    } else {
      launchWork(*source);
    }
    return {};
  }
  if (auto chosen = launcher->choose(pressed)) launchWork(*chosen);
  return {};
}

void game::launchWork(const std::string& path) {
  if (base::Status st = openSource(path, launcher->saveDir, launcher->mapID); !st.ok()) {
    *errors << st.error().Message() << '\n';
    launcher->notice = "作品データを読み込めませんでした";
    return;
  }
  // Moved only after openSource has read saveDir and mapID from it; launcher is null from here on.
  launchedFrom = std::move(launcher);
}

void game::rememberWork(const std::string& source) {
  if (recentFile.empty()) return;
  std::error_code ec;
  // Made absolute so that the entry still resolves from another working directory.
  std::filesystem::path absolute = std::filesystem::absolute(base::PathFromUTF8(source), ec);
  if (ec) return;
  rememberRecent(recentFile, base::PathToUTF8(absolute), *errors);
}

}  // namespace kelplay

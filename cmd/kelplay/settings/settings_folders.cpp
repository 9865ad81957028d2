#include "cmd/kelplay/settings/settings_folders.h"

#include <filesystem>

#include <fmt/format.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "cmd/kelplay/sources/paths.h"
#include "internal/base/files.h"
#include "internal/base/native_path.h"

namespace kelplay {

std::string realFolderOf(const std::string& file) {
  std::error_code ec;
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
      if (!base::Is(data.error(), base::ErrNotExist)) failures.push_back(base::Wrap(data.error(), path));
      continue;
    }
    auto over = out.settings.Over(*data);
    if (!over) {
      failures.push_back(base::Wrap(over.error(), path));
      continue;
    }
    out.settings = std::move(*over);
  }
  if (!failures.empty()) out.error = base::Join(std::move(failures));
  return out;
}

void game::applySettingsFor(const std::string& work, const std::vector<std::string>& directories) {
  settingsWork = work;
  settingsDirectories = directories;
  loadedSettings loaded = loadSettings(directories);
  const settings::Settings s = loaded.settings.ForWork(work);
  const settings::Extensions& x = s.Extensions;

  padMapping = s.Mapping;
  debugMode = s.DebugMode;
  overlayMenu = x.OverlayMenu;
  messageHistory = x.MessageHistory;
  awake.enabled = s.PreventScreenLock;

  if (classic) {
    classicGame& c = *classic;
    c.debugMode = s.DebugMode;
    c.overlayMenu = x.OverlayMenu;
    c.smoothWalk = x.SmoothCharacterWalk;
    c.shiftDash = x.ShiftDash;
    c.placeEventsFirst = x.PlaceEventsFirst;
    c.saveSlots = x.SaveSlots;
    c.savePreview = x.SavePreview;
    c.shopComfort = x.ShopComfort;
    c.equipComfort = x.EquipComfort;
    c.cancelIsNo = x.CancelIsNo;
    c.messageWaitMark = x.MessageWaitMark;
    c.walkFacing = x.WalkFacing;
    c.turnToPlayer = x.TurnToPlayer;
    c.messageHistory = x.MessageHistory;
    c.itemHelp = x.ItemHelp;
    c.magicHelp = x.MagicHelp;
    c.levelUpHeal = x.LevelUpHeal;
    c.retryDefeat = x.RetryDefeat;
    c.battleComfort = x.BattleComfort;
    c.bgmVolume = s.BGMVolume;
    c.seVolume = s.SEVolume;
  }

  if (play) {
    playSession& p = *play;
    p.settings = x.Bugs;
    p.smoothScroll = x.SmoothScroll;
    p.smoothWalk = x.SmoothCharacterWalk;
    p.shiftDash = x.ShiftDash;
    p.shiftMessage = x.ShiftMessage;
    p.slotCount = x.SaveSlots;
    p.savePreview = x.SavePreview;
    p.shopComfort = x.ShopComfort;
    p.itemHelp = x.ItemHelp;
    p.magicHelp = x.MagicHelp;
    p.levelUpHeal = x.LevelUpHeal;
    if (p.audio) p.audio->setVolume(s.BGMVolume, s.SEVolume);
  }

  if (loaded.error.ok()) return;
  if (play) {
    play->settingsNotice = play->notice = settingsNoticeText;
  } else if (launcher) {
    launcher->notice = settingsNoticeText;
  }
  *errors << loaded.error.error().Message() << '\n';
}

}  // namespace kelplay

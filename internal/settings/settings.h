#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/result.h"
#include "internal/controls/mapping.h"
#include "internal/kelmo/settings.h"

namespace settings {

inline constexpr int DefaultBGMVolume = 100;
inline constexpr int DefaultSEVolume = 100;
inline constexpr int OriginalSaveSlots = 4;
inline constexpr int MaxSaveSlots = 8;

// The engine's record brings no comparison of its own.
inline bool operator==(const kelmo::Settings& a, const kelmo::Settings& b) {
  return a.ReproduceItemBug == b.ReproduceItemBug;
}

// The comfort features. Every bool field is a switch item of the file's "extensions" section.
struct Extensions {
  kelmo::Settings Bugs;
  bool OverlayMenu = false;
  bool SmoothCharacterWalk = false;
  bool PlaceEventsFirst = false;
  bool SmoothScroll = false;
  bool ShiftDash = false;
  bool ShiftMessage = false;
  int SaveSlots = OriginalSaveSlots;
  bool SavePreview = false;
  bool ShopComfort = false;
  bool EquipComfort = false;
  bool CancelIsNo = false;
  bool MessageWaitMark = false;
  bool WalkFacing = false;
  bool TurnToPlayer = false;
  bool MessageHistory = false;
  bool ItemHelp = false;
  bool MagicHelp = false;
  bool LevelUpHeal = false;
  bool RetryDefeat = false;
  bool BattleComfort = false;
  // Switch item name → the works for which that switch is inverted.
  std::map<std::string, std::vector<std::string>> Except;

  bool operator==(const Extensions&) const = default;
};

// The user's settings as laid together from the settings files found.
struct Settings {
  controls::Mapping Mapping = controls::DefaultMapping();
  bool DebugMode = false;
  int BGMVolume = DefaultBGMVolume;
  int SEVolume = DefaultSEVolume;
  bool PreventScreenLock = true;
  bool Fullscreen = false;
  settings::Extensions Extensions;

  // These settings with one "settings.yml" laid over them; on any error, only the error.
  base::Result<Settings> Over(base::ByteView data) const;
  // These settings with the switches that the except lists name for this work inverted.
  Settings ForWork(std::string_view name) const;

  bool operator==(const Settings&) const = default;
};

Settings Default();

// Whether any of the folders (empty entries skipped) holds a "settings.yml".
bool Exists(const std::vector<std::string>& directories);

// Writes a new "settings.yml" into directory from one of the built-in texts, never replacing one that
// is there already.
base::Status CreateWith(const std::string& directory, bool recommendedSettings, bool swapButtons);

}  // namespace settings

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
// The largest settings file read: the reader uses many times a file's size, and real ones are a few
// kilobytes.
inline constexpr std::size_t MaxFileSize = std::size_t{1} << 20;

// The engine's record brings no comparison of its own.
inline bool operator==(const kelmo::Settings& a, const kelmo::Settings& b) {
  return a.ReproduceItemBug == b.ReproduceItemBug;
}

// Switch item name → the works for which that switch is inverted.
using exceptLists = std::map<std::string, std::vector<std::string>>;

// The comfort features as FIELD(type, name, key in the file's "extensions" section, default), in the
// record's order. Every field of type bool is a switch item, so a switch added here is read, listed
// and inverted like the others.
#define SETTINGS_EXTENSIONS(FIELD)                               \
  FIELD(kelmo::Settings, Bugs, "bugs", {})                       \
  FIELD(bool, OverlayMenu, "overlayMenu", false)                 \
  FIELD(bool, SmoothCharacterWalk, "smoothCharacterWalk", false) \
  FIELD(bool, PlaceEventsFirst, "placeEventsFirst", false)       \
  FIELD(bool, SmoothScroll, "smoothScroll", false)               \
  FIELD(bool, ShiftDash, "shiftDash", false)                     \
  FIELD(bool, ShiftMessage, "shiftMessage", false)               \
  FIELD(int, SaveSlots, "saveSlots", OriginalSaveSlots)          \
  FIELD(bool, SavePreview, "savePreview", false)                 \
  FIELD(bool, ShopComfort, "shopComfort", false)                 \
  FIELD(bool, EquipComfort, "equipComfort", false)               \
  FIELD(bool, CancelIsNo, "cancelIsNo", false)                   \
  FIELD(bool, MessageWaitMark, "messageWaitMark", false)         \
  FIELD(bool, WalkFacing, "walkFacing", false)                   \
  FIELD(bool, TurnToPlayer, "turnToPlayer", false)               \
  FIELD(bool, MessageHistory, "messageHistory", false)           \
  FIELD(bool, ItemHelp, "itemHelp", false)                       \
  FIELD(bool, MagicHelp, "magicHelp", false)                     \
  FIELD(bool, LevelUpHeal, "levelUpHeal", false)                 \
  FIELD(bool, RetryDefeat, "retryDefeat", false)                 \
  FIELD(bool, BattleComfort, "battleComfort", false)             \
  FIELD(exceptLists, Except, "except", {})

struct Extensions {
#define SETTINGS_DECLARE_FIELD(type, name, key, initial) type name = initial;
  SETTINGS_EXTENSIONS(SETTINGS_DECLARE_FIELD)
#undef SETTINGS_DECLARE_FIELD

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

  // These settings with one "settings.yml" laid over them; on any error (a file over MaxFileSize among
  // them), only the error.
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

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/kelplay/sources/dropped_files.h"
#include "cmd/kelplay/sources/paths.h"
#include "cmd/kelplay/text/font.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/base/image.h"
#include "internal/base/result.h"
#include "internal/controls/buttons.h"

namespace kelplay {

class frameSurface;
class pictureKey;

inline constexpr base::Color launcherScreen{17, 29, 36, 255};
inline constexpr base::Color launcherBorder{107, 151, 155, 255};
inline constexpr base::Color launcherInside{26, 52, 62, 255};
inline constexpr base::Color launcherText{235, 249, 245, 255};
inline constexpr base::Color launcherCaption{143, 176, 178, 255};
inline constexpr base::Color launcherSelected{44, 86, 99, 255};
inline constexpr base::Color launcherNotice{255, 206, 168, 255};

// The drop target and the list of the works played recently, shown when no work is open.
struct dropLauncher {
  std::string saveDir;  // passed to every work opened from here
  std::int64_t mapID = -1;
  std::string notice;
  messageFont font;                 // the built-in table, not bold
  std::vector<std::string> recent;  // newest first
  int cursor = 0;
  // The path rules that name the entries: the system's, or another's for a picture of what it shows.
  PathStyle paths = kNativeStyle;

  dropLauncher() = default;
  dropLauncher(std::string saveDir, std::int64_t mapID, std::vector<std::string> recent)
      : saveDir(std::move(saveDir)), mapID(mapID), recent(std::move(recent)) {}

  // The recent entry chosen with these presses, if any.
  std::optional<std::string> choose(controls::Buttons pressed);
  void draw(frameSurface& screen);
  // Adds what draw would show now.
  void picture(pictureKey& key) const;
  // The line whole when it fits, else "..." and the longest tail that fits with it.
  std::string clipStart(std::string_view line, int width) const;
};

// The border colour, and the inside colour 2 pixels in.
void panel(frameSurface& screen, screenRect r);
// A name cut to room pixels, ending in "~" when cut.
std::string recentLabel(std::string_view name, int room, const std::function<int(std::string_view)>& width);
// The one work folder or archive dropped, or the notice that says why not.
base::Result<std::string> droppedGameSource(const droppedFiles& view);

}  // namespace kelplay

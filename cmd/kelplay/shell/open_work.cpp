/*
 * Opens a work from a path into the game object and takes it down again. openSource finds the
 * files and the save folder, and openView decides the kind of work and fills one of classic, play
 * or inspection. The title, saves, font, audio, settings and recent list follow only once openView
 * has succeeded, so a failed opening changes none of them. leavingWork is the way back: it
 * releases the work and returns to a launcher, or tells the program to end.
 */
#include "cmd/kelplay/shell/open_work.h"

#include <fmt/format.h>
#include "cmd/kelplay/shell/loop.h"

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/debug/map_view.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/launcher/recent.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/session/start_screen.h"
#include "cmd/kelplay/settings/settings_folders.h"
#include "cmd/kelplay/shell/first_run.h"
#include "cmd/kelplay/shell/loop.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "cmd/kelplay/sources/paths.h"
#include "cmd/kelplay/sources/work_sources.h"
#include "internal/base/quote.h"
#include "internal/base/sjis.h"
#include "internal/base/utf8.h"
#include "internal/classic/work_files.h"
#include "internal/kelmo/pictures.h"
#include "internal/kelmo/wording.h"

namespace kelplay {

// The number is padded to three digits, so 5 reads MAP005, and a longer number keeps all its
// digits.
std::string inspectionLabel(int mapID) { return fmt::format("MAP{:03d} 背景比較", mapID); }

std::string readableName(const std::string& name) {
  return base::ValidUTF8(name) ? name : base::DecodeShiftJIS(std::string_view(name));
}

std::string workTitle(const std::string& source, const std::string& label) {
  return fmt::format("Kelplay - {} - {}", readableName(baseName(source)), label);
}

base::Error openFailure(const std::string& source, const base::Error& cause) {
  return base::Wrap(cause, fmt::format("game data at {}", base::Quote(source)));
}

game::~game() = default;

base::Status game::openSource(const std::string& source, const std::string& saveDir, std::int64_t mapID) {
  auto files = openGameFiles(source);
  if (!files) return openFailure(source, files.error());
  // One folder serves both the view that saves are read through and the path they are written to,
  // so a new save can be read back.
  const std::string saveFolder = saveDir.empty() ? files->home : saveDir;
  auto label = openView(files->files, base::NewDirView(saveFolder), mapID);
  if (!label) return openFailure(source, label.error());
  window.SetTitle(workTitle(source, *label));

  if (classic) {
    // The classic branch of openView does not use the saves view, so the host gets its saves here.
    classic->saves = std::make_shared<classicSaves>(saveFolder);
    classic->errors = errors;
  }
  if (play) {
    play->saving().saveDir = saveFolder;
    if (auto font = loadGameFont(*files->files); font) {
      play->drawing().font = std::move(*font);
    } else {
      play->report().notice = "フォントを読み込めません";
      *errors << font.error().Message() << '\n';
    }
    // When both fail, the audio notice is the one shown.
    if (auto audio = openAudio(files->files, "DAT_BGM"); audio) {
      play->sound().audio = std::move(*audio);
    } else {
      play->report().notice = "Audio output unavailable";
      *errors << audio.error().Message() << '\n';
    }
  }
  // After the font and the audio, so that the volumes reach the new audio.
  applySettingsFor(readableName(workName(source)), kelplay::settingsDirectories(files->home));
  // Reached only after a successful opening, so a source that failed is not remembered.
  rememberWork(source);
  return {};
}

namespace {

base::Color paletteEntry(const std::vector<base::Color>& palette, std::size_t i, base::Color fallback) {
  return i < palette.size() ? palette[i] : fallback;
}

}  // namespace

// Detection comes first, so a classic work ignores mapID. For other works -1 means play, and any
// other number, negative ones included, goes to LoadMap.
base::Result<std::string> game::openView(base::ViewPtr data, base::ViewPtr saves, std::int64_t mapID) {
  if (classic::Detect(*data)) {
    BASE_ASSIGN_OR_RETURN(classic, openClassic(std::move(data), *frame));
    return std::string(classicLabel);
  }

  if (mapID == -1) {
    auto picture = kelmo::LoadTitle(*data);
    kelmo::MenuWords words = kelmo::LoadMenuWords(data.get());
    // The session stays local until nothing more can fail, so an early return destroys it and
    // leaves play as it was.
    auto session = std::make_unique<playSession>();
    session->work().host = this;
    session->drawing().frame = frame;
    session->work().data = data;
    session->saving().saves = std::move(saves);
    session->report().errors = errors;
    session->work().extensions = extensions;
    session->work().currency = words.Currency;
    pushPlayScreens(*session);

    std::optional<image> picked;
    if (!picture) {
      // Only a missing title is tolerated. One that exists but cannot be read fails the opening.
      if (!base::Is(picture.error(), base::ErrNotExist)) return picture.error();
      // Without a title the work must still look like one.
      BASE_ASSIGN_OR_RETURN(base::FileInfo info, data->Stat("DAT_RPG/PLAYER.DAT"));
      // Stat also succeeds on a folder of that name, hence the separate check.
      if (!info.IsRegular()) return base::Error::New("DAT_RPG/PLAYER.DAT is not a file");
      session->showMenu();
    } else {
      BASE_ASSIGN_OR_RETURN(picked, image::FromPaletted(*frame, *picture));
      const auto& p = picture->palette;
      session->screens().find<startScreen>()->showTitle({paletteEntry(p, 14, noTitleColors.background),
                                                         paletteEntry(p, 0, noTitleColors.interior),
                                                         paletteEntry(p, 15, noTitleColors.text)});
    }
    session->drawing().title = std::move(picked);
    play = std::move(session);
    return std::string(kelmoLabel);
  }

  BASE_ASSIGN_OR_RETURN(kelmo::Map map, kelmo::LoadMap(*data, mapID));
  BASE_ASSIGN_OR_RETURN(base::PalettedImage atlas, kelmo::LoadTileAtlas(*data, map.Tileset));
  BASE_ASSIGN_OR_RETURN(inspection.tiles, imagesFromAtlas(*frame, atlas, kelmo::TileGraphics));
  // The camera is worked out before the map is moved away on the next line.
  inspection.camera = inspection.initial = inspectionCamera(map);
  inspection.terrain = std::move(map);
  inspection.opening = newInspection();
  return inspectionLabel(static_cast<int>(mapID));
}

// Other statuses pass through unchanged. Without a launcher to return to, the work stays open and
// the caller must release it.
base::Status game::leavingWork(base::Status st) {
  if (!base::Is(st, errLeaveWork)) return st;
  if (!launchedFrom) return errTerminated;
  releaseWork();
  std::unique_ptr<dropLauncher> from = std::move(launchedFrom);
  launcher = std::make_unique<dropLauncher>(from->saveDir, from->mapID, loadRecent(recentFile, *errors));
  window.SetTitle(launcherTitle);
  applySettingsFor("", kelplay::settingsDirectories(""));
  return {};
}

// Audio is closed and a pending save waited for while the session still exists. With no work open
// this does nothing but reset empty members.
void game::releaseWork() {
  if (play) {
    if (play->sound().audio) play->sound().audio->close();
    play->waitForSave(*errors);
  }
  if (classic) classic->close();
  play.reset();
  classic.reset();
  inspection = {};
}

}  // namespace kelplay

/*
 * Advances the walking field by one frame and steps the running event's script. update() offers
 * the input in a fixed order to the history, an open choice, a running event, the field menu and
 * last the walk, and the first that takes it ends the frame; a walk that starts an event goes on
 * into advanceEvent() at once. advanceEvent() notes the old place, lets the engine step, and
 * brings picture, map, camera, battle or shop into line, going back to the noted place if a new
 * map fails. Maps are entered through loadField(), enterField() and loadSceneImages(), in that
 * order.
 */
#include <optional>
#include <set>
#include <utility>

#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/field/field_screen.h"
#include "cmd/kelplay/play/field/history_screen.h"
#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/shop/shop_screen.h"
#include "internal/kelmo/enemies.h"
#include "internal/kelmo/pictures.h"

namespace kelplay {

using namespace controls;

namespace {

// The screen position of the player's tile: the middle of the field area.
constexpr point viewOrigin{304, 176};

// Standing on tile (5, 5), at pixels (160, 160), gives (-144, -16): the camera is not held to the
// map's edges.
point centerCamera(const kelmo::Walk& walk) {
  const kelmo::Point p = walk.Pixels();
  return {p.X - viewOrigin.x, p.Y - viewOrigin.y};
}

// Counts the frames of a wait that began with Shift held; true when the page should turn.
bool turnsPage(shiftPages& p, const kelmo::Scenario& scenario, Buttons held) {
  const bool waiting = !scenario.Message.empty() && scenario.WaitingForDialogueInput();
  if (!waiting) {
    p = {};
    return false;
  }
  // Shift is looked at once, on the first waiting update; pressed later in the same wait it does
  // not arm the count.
  if (!p.waiting) {
    p.waiting = true;
    p.armed = (held & Shift) != 0;
  }
  // With Shift held throughout, the first waiting update counts 1 and the second turns the page.
  // An update without Shift neither counts nor disarms.
  if (p.armed && (held & Shift) && ++p.updates >= 2) {
    p = {};
    return true;
  }
  return false;
}

// Enters map, or loads the scenario's map when there is none, with its images. pixels is where the player
// stood before, when known. After a failure the field shows what it showed: a failed image load leaves the
// scenario on the new map, which its caller leaves by entering the old one again.
base::Status enterField(playSession& s, kelmo::Scenario& scenario, std::shared_ptr<const kelmo::Map> map,
                        std::optional<kelmo::Point> pixels) {
  const bool reloadMap = !map;
  // A turn on the spot enters the map again at the same pixels and keeps the glides. A player
  // noted at x 176 and now on tile 5, x 160, has jumped, and the old glides no longer fit.
  const bool repositioned =
      reloadMap || !pixels || *pixels != kelmo::Point{scenario.Tile.X * 32, scenario.Tile.Y * 32};
  const kelmo::Walk* walk = nullptr;
  if (reloadMap) {
    BASE_ASSIGN_OR_RETURN(kelmo::Map loaded, kelmo::LoadMap(*s.work().data, scenario.Map));
    BASE_ASSIGN_OR_RETURN(walk, scenario.EnterMap(std::move(loaded)));
    BASE_RETURN_IF_ERROR(s.loadSceneImages(scenario));
  } else {
    BASE_ASSIGN_OR_RETURN(walk, scenario.EnterMap(std::move(map)));
  }
  s.view().camera = centerCamera(*walk);
  if (repositioned) s.view().forgetGlides();
  return {};
}

}  // namespace

// Opposite keys cancel because both together equal neither one: Up, Down and Right give East. The
// vertical pair is asked first, so Up with Left is North and a diagonal does not arise.
kelmo::Direction directionFromInput(Buttons held) {
  const Buttons vertical = held & (Up | Down), horizontal = held & (Left | Right);
  if (vertical == Up) return kelmo::North;
  if (vertical == Down) return kelmo::South;
  if (horizontal == Right) return kelmo::East;
  if (horizontal == Left) return kelmo::West;
  return kelmo::Still;
}

base::Status fieldScreen::update(const frameInput& keys) {
  const Buttons held = keys.held, pressed = keys.pressed;
  playSession& s = s_;
  kelmo::Scenario& scenario = *s.scenario();
  if (s_.screens().find<historyScreen>()->openOnKey(pressed)) return {};

  if (scenario.Choice) {
    const int rows = scenario.Options.empty() ? 2 : static_cast<int>(scenario.Options.size());
    // rows is added first to keep the remainder from going negative: row 0 of 2 moves up to (0 + 2
    // - 1) % 2 = 1.
    if (pressed & Up) s.cursors().choice = (s.cursors().choice + rows - 1) % rows;
    if (pressed & Down) s.cursors().choice = (s.cursors().choice + 1) % rows;
    int answer = -1;
    if (pressed & Cancel) {
      // Cancel is asked before Confirm, and a negative CancelOption leaves the choice open even
      // when both are pressed.
      answer = scenario.CancelOption;
    } else if (pressed & Confirm) {
      answer = s.cursors().choice;
    }
    if (answer >= 0) {
      scenario.Answer(answer);
      s_.advanceEvent(false);
    }
    return {};
  }

  if (scenario.Busy()) {
    const bool turned = s.work().extensions.ShiftMessage && turnsPage(shiftPages_, scenario, held);
    s_.advanceEvent((pressed & textAdvance) != 0 || turned);
    return {};
  }

  fieldMenuScreen& menu = *s.screens().find<fieldMenuScreen>();
  if (menu.openOnKey(pressed)) return {};
  kelmo::FieldInput input;
  // While a menu request waits, the walk gets an empty input: the step under way finishes and no
  // new one starts.
  if (!menu.queued()) {
    input = {directionFromInput(held), (pressed & Confirm) != 0,
             (held & Shift) && s.work().extensions.ShiftDash};
  }
  const std::vector<std::uint16_t> sheets = scenario.Sheets();
  const kelmo::Point tile = s.walk()->Tile();
  const kelmo::Point fullStep = s.walk()->FullTileStep();
  auto encounter = scenario.UpdateField(input);
  if (!encounter) {
    s.report().failed("Could not update the field", encounter.error());
    return {};
  }
  if (s.walk()->Tile() != tile) s.view().fullTileScroll = {fullStep.X, fullStep.Y};
  s_.view().camera = centerCamera(*s.walk());
  if (scenario.Sheets() != sheets) {
    if (base::Status st = s_.loadSceneImages(scenario); !st.ok())
      s.report().failed("Could not load this scene", st.error());
  }
  // An event that began in this update goes before an encounter met in the same update, and it
  // cancels a waiting menu request.
  if (scenario.Busy()) {
    menu.dropQueued();
    s_.advanceEvent(false);
  } else if (*encounter) {
    if (base::Status st = meetEnemy(s_, **encounter); !st.ok() && !base::Is(st.error(), kelmo::ErrNoEnemies))
      s.report().failed("Could not start battle", st.error());
  }
  return {};
}

void playSession::advanceEvent(bool confirm) {
  playSession& s = *this;
  kelmo::Scenario& scenario = *s.scenario();
  const kelmo::Tint tint = scenario.Tint();
  const kelmo::Location place = scenario;
  const std::uint8_t paletteNumber = scenario.Palette;
  const std::vector<std::uint16_t> sheets = scenario.Sheets();
  const int pictureNumber = scenario.Picture;
  // The engine drops its walk with the old map, so the old position is noted while it can be read; the
  // old map is entered again should the new place fail.
  const kelmo::Point pixels = s.walk()->Pixels();
  const std::shared_ptr<const kelmo::Map> shown = scenario.Terrain();

  // Puts the scenario back where it was; after a map change the old map is entered again, so that the
  // session's walk is the scenario's.
  auto restore = [&](const char* notice, const base::Error& err) {
    // Compared before the next line puts the old place back, after which the two would be equal.
    const bool mapChanged = scenario.Map != place.Map;
    static_cast<kelmo::Location&>(scenario) = place;
    scenario.Palette = paletteNumber;
    scenario.Abort();
    report_.failed(notice, err);
    if (!mapChanged) return;
    if (base::Status st = enterField(*this, scenario, shown, pixels); !st.ok()) {
      // Without a walk there is no field to go on with.
      *report_.errors << st.error().Message() << '\n';
      // This destroys the scenario that the reference above names, so the callers of restore
      // return without touching it.
      leaveField();
      s.showMenu();
      s.report().notice = notice;
    }
  };

  const base::Status advanced = scenario.AdvanceWithInput(confirm, (cursors_.lastInput & Shift) != 0);
  if (base::Status st = advanced; !st.ok()) {
    // A command may fail after a transfer has dropped the engine's walk: as with a scene that does not
    // load, the old map is entered again.
    if (scenario.Map != place.Map) {
      restore("Event command unavailable", st.error());
      return;
    }
    scenario.Abort();
    report_.failed("Event command unavailable", st.error());
    return;
  }
  if (scenario.Completed) {
    leaveField();
    s.showMenu();
    return;
  }
  if (scenario.Picture < 0) {
    s.drawing().picture.reset();
  } else if (!s.drawing().picture || scenario.Picture != pictureNumber) {
    auto loaded = kelmo::LoadEventPicture(*s.work().data, scenario.Picture);
    base::Result<image> made =
        loaded ? image::FromPaletted(*drawing_.frame, *loaded) : base::Result<image>(loaded.error());
    if (!made && scenario.Map != place.Map) {
      restore("Could not load event picture", made.error());
      return;
    }
    if (!made) {
      scenario.Abort();
      report_.failed("Could not load event picture", made.error());
      return;
    }
    s.drawing().picture = std::move(*made);
    s.drawing().images++;
  }
  // update() does not step the event while a choice is open, so this does not undo the player's
  // move to another row.
  if (scenario.Choice) s.cursors().choice = 0;

  base::Status placed;
  // The map is compared first because a transfer drops the engine's walk, and Stepping() needs
  // one. On the same map a step under way is left to finish.
  if (scenario.Map != place.Map) {
    placed = loadField(scenario, true);
  } else if ((scenario.Tile != place.Tile || scenario.Facing != place.Facing) && !s.walk()->Stepping()) {
    placed = loadField(scenario, false);
  }
  if (placed.ok() && scenario.Map == place.Map && (scenario.Tint() != tint || scenario.Sheets() != sheets))
    placed = loadSceneImages(scenario);
  if (!placed.ok()) {
    restore("Could not load this scene", placed.error());
    return;
  }
  view_.camera = centerCamera(*s.walk());

  // The new place is settled by now, so a battle or shop that fails ends the script but moves
  // nothing back.
  if (auto encounter = scenario.ScriptedEncounter(*s.walk())) {
    if (base::Status st = startBattle(*this, *encounter); !st.ok()) {
      scenario.Abort();
      report_.failed("Could not start battle", st.error());
    }
  }
  if (scenario.Shop) {
    if (base::Status st = s.screens().find<shopScreen>()->open(); !st.ok()) {
      scenario.Abort();
      report_.failed("Could not open shop", st.error());
    }
  }
}

// The new scenario replaces the old one only after its map has loaded; on a failure the session
// keeps the one it had.
base::Status playSession::enter(std::unique_ptr<kelmo::Scenario> scenario) {
  playSession& s = *this;
  scenario->SetAssets(s.work().data);
  scenario->Apply(s.work().extensions.Bugs);
  scenario->HealOnLevelUp(s.work().extensions.LevelUpHeal);
  BASE_RETURN_IF_ERROR(loadField(*scenario, true));
  scenario_ = std::move(scenario);
  s.view().walkAt75Hz = false;
  s.applyScrollCadence();
  if (fieldMenuScreen* menu = s.screens().find<fieldMenuScreen>()) menu->dropQueued();
  s.report().notice.clear();
  return {};
}

void playSession::leaveField() {
  playSession& s = *this;
  scenario_.reset();
  s.drawing().sheets.clear();
  s.drawing().picture.reset();
  s.screens().fieldLeft();
  drawing_.tiles.clear();
}

// A given map is entered as it is, whatever reloadMap says, and the glides are forgotten since no
// old pixels are noted. Without one, reloadMap loads the scenario's map, and otherwise the current
// map is entered again.
base::Status playSession::loadField(kelmo::Scenario& scenario, bool reloadMap,
                                    std::shared_ptr<const kelmo::Map> back) {
  std::optional<kelmo::Point> pixels;
  if (!back && !reloadMap && walk()) pixels = walk()->Pixels();
  if (!back && !reloadMap) back = scenario.Terrain();
  return enterField(*this, scenario, std::move(back), pixels);
}

base::Status playSession::loadSceneImages(kelmo::Scenario& scenario) {
  playSession& s = *this;
  const kelmo::Map& map = *scenario.Terrain();
  BASE_ASSIGN_OR_RETURN(base::PalettedImage atlas, kelmo::LoadTileAtlas(*s.work().data, map.Tileset));
  // Tinted before the sheets are read, as the figures are coloured from this same palette.
  atlas.palette = scenario.Tint().Apply(atlas.palette);
  std::map<std::uint16_t, std::vector<image>> sheets;
  for (std::uint16_t number : scenario.Sheets()) {
    if (sheets.contains(number)) continue;
    BASE_ASSIGN_OR_RETURN(base::RGBAImage sheet,
                          kelmo::LoadCharacterAtlas(*s.work().data, number, atlas.palette));
    BASE_ASSIGN_OR_RETURN(sheets[number], imagesFromAtlas(*drawing_.frame, sheet, 64));
  }
  BASE_ASSIGN_OR_RETURN(std::vector<image> tileImages,
                        imagesFromAtlas(*drawing_.frame, atlas, kelmo::TileGraphics));
  // No step from here on returns an error, so a scene's tiles, sheets and palette change together
  // or, after an early return, stay as they were.
  drawing_.tiles = std::move(tileImages);
  s.drawing().fieldTiles.forget();
  s.drawing().sheets = std::move(sheets);
  s.drawing().palette = atlas.palette;
  s.drawing().images++;
  return {};
}

}  // namespace kelplay

#pragma once

// The field a play walks on: the map bank, the screen's cells, its objects and the figures' sheets.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/file_view.h"
#include "internal/base/result.h"
#include "internal/classic/game.h"
#include "internal/classic/level.h"
#include "internal/classic/state.h"
#include "internal/classic/window_frames.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int objectCount = 241;
inline constexpr int removed = -1;
inline constexpr int wanderUpdates = 34;

// How a field object was drawn last.
struct view {
  std::shared_ptr<const Picture> picture{};
  int x = 0;
  int y = 0;
  int step = 0;
  Direction dir = North;
  int walkStart = 0;
  int walkUpdates = 0;
  int walkStages = 0;

  // Where the picture is drawn, gliding between stages.
  point position(int clock) const;
};

// A field object: slot 0 the player, then the screen's event figures and parked vehicles.
struct object {
  int event = 0;
  std::uint8_t figure = 0;
  int x = 0;
  int y = 0;  // x == removed: not on the screen
  Direction dir = North;
  int step = 0;
  bool dash = false;
  std::uint8_t flags = 0;
  classic::view view;
};

// Stands o at (x, y) facing South, not stepping and not yet drawn.
inline void place(object& o, int x, int y) {
  o.x = x;
  o.y = y;
  o.dir = South;
  o.step = 0;
  o.dash = false;
  o.view = classic::view{};
}

using sheetPtr = std::shared_ptr<const std::vector<Picture>>;

class fieldRoom {
 public:
  // The work's tiles, shared with the composition.
  const std::shared_ptr<const Tiles>& tiles() const { return tileSet; }
  // A play's field on tiles: the player alone at start, facing South; the other slots off the screen.
  void start(std::shared_ptr<const Tiles> tiles, point start);
  // The player, where it stands, alone on the screen; as fresh as at the start.
  void standAlone();

  // A sheet loaded before and not empty, or none.
  sheetPtr loadedSheet(std::string_view name) const;
  void keepSheet(std::string_view name, sheetPtr sheet) { sprites[std::string(name)] = std::move(sheet); }
  // The name of the sheet the player stands in at each phase: "CHR-A.DAT" and "CHR-B.DAT", or the work's
  // "CHR_A.DAT" and "CHR_B.DAT" when it has only those; found in work once.
  const std::string& standingSheet(int phase, const base::FileView& work);
  // Takes over from's loaded sheets and its pose sheets, which a scratch play borrows and gives back.
  void takeSheets(fieldRoom& from) {
    sprites = std::move(from.sprites);
    poseSheets = from.poseSheets;
  }

  // The map bank loaded, its screens and its events; the events are written back while the bank stays.
  int bank() const { return bankNumber; }
  const std::shared_ptr<const classic::Map>& terrain() const { return map; }
  const classic::level* level() const { return events.get(); }
  // Bank's terrain and events from the work.
  base::Status loadBank(const base::FileView& work, int bank);
  // Bank's terrain alone, the events kept, while a crossing into it is not yet sure to hold.
  base::Status loadTerrain(const base::FileView& work, int bank);
  base::Status loadEvents(const base::FileView& work);
  // The bank and the screen's cells, kept while a crossing is tried.
  struct keptBank {
    int bank = 0;
    std::array<std::uint8_t, screenTiles> buffer{};
    std::shared_ptr<const classic::Map> map;
    std::shared_ptr<classic::level> events;
  };
  keptBank keepBank() const { return {bankNumber, buffer, map, events}; }
  void restoreBank(keptBank k);
  // Writes the objects' cells back into the events while the bank of screen stays loaded.
  void savePositions(int screen);

  // The screen's cells as the field has them and as they were last shown; c below screenTiles.
  const std::array<std::uint8_t, screenTiles>& cells() const { return buffer; }
  std::uint8_t cell(std::size_t c) const { return buffer[c]; }
  // The cells of screen as its terrain has them.
  void copyScreen(int screen);
  // Cell c of screen as its terrain has it, as when a figure standing for a piece is erased.
  void restoreCell(std::size_t c, int screen);
  // The cells and objects of state's screen from its terrain and events; placing puts every figure on
  // its event's cell, else the figures that moved stay where they are.
  void loadScreen(const classic::State& state, bool placing);
  const std::array<std::uint8_t, screenTiles>& shownCells() const { return shown; }
  void show(std::size_t c) { shown[c] = buffer[c]; }
  void showAll() { shown = buffer; }

  // The tiles' kinds and where each way of travel may go; cells must be on the screen.
  std::uint8_t tileAt(int x, int y) const { return buffer[static_cast<std::size_t>(x + ScreenColumns * y)]; }
  bool walkable(std::uint8_t tile) const;
  bool blocked(std::uint8_t tile) const;
  std::uint8_t tileClass(int x, int y) const;
  bool passable(int x, int y, std::uint8_t way) const;
  bool landing(int x, int y) const;
  // The cell as it is now, from the next frame on; none off the screen.
  void showTile(int x, int y);
  // Starts object index's step toward direction on way, dashing or not, or tells what it ran into.
  int move(int index, Direction direction, std::uint8_t way, bool dash = false);

  // The objects; those from count() up are not on the screen.
  const object& at(int index) const { return objects[static_cast<std::size_t>(index)]; }
  // Object index drawn at clock with picture, none keeping its last view, advanced by stages of its step
  // and gliding over walkUpdates; whether that ended its step on the next cell.
  bool drawn(int index, std::shared_ptr<const Picture> picture, int stages, int clock, int walkUpdates);
  // Object index drawn afresh the next time.
  void forgetView(int index) { objects[static_cast<std::size_t>(index)].view = classic::view{}; }
  // Object index taken off the screen.
  void remove(int index);
  // Object index turned toward direction where it stands.
  void face(int index, Direction direction) { objects[static_cast<std::size_t>(index)].dir = direction; }
  // A wanderer pacing back and forth along one axis on way: turned onto the axis, and back at what blocks it.
  void pace(int index, bool vertical, std::uint8_t way);
  // The player drawn as figure from now on.
  void playerAs(std::uint8_t figure) { objects[0].figure = figure; }
  // The player standing at, as when it is carried or gets off a vehicle.
  void putPlayer(point at) {
    objects[0].x = at.x;
    objects[0].y = at.y;
  }
  // The player as fresh as a loaded save makes it, at at facing South.
  void freshPlayer(point at);
  // The door of object index opened for good while the bank stays loaded.
  void openDoor(int index);
  int count() const { return onScreen; }
  // Every slot from first up becomes a fresh object off the screen.
  void clearObjects(int first);
  // Every object is drawn afresh.
  void forgetViews() {
    for (object& o : objects) o.view = classic::view{};
  }

  // The cells and objects of the screen, kept while another screen is drawn in its place.
  struct kept {
    int count = 0;
    std::array<std::uint8_t, screenTiles> buffer{}, shown{};
    std::array<object, objectCount> objects{};
  };
  kept keep() const { return {onScreen, buffer, shown, objects}; }
  void restore(kept k) {
    onScreen = k.count;
    buffer = k.buffer;
    shown = k.shown;
    objects = std::move(k.objects);
  }

  // The object whose event ran last, so standing on it does not run it again; -1 for none.
  int lastEvent() const { return lastRun; }
  void eventRan(int index) { lastRun = index; }
  // Once the player moves on or the screen changes, any event may run again.
  void forgetLastEvent() { lastRun = -1; }
  // Steps left before the next encounter.
  std::uint8_t encounter() const { return steps; }
  // A step toward the next encounter; with none left they begin again at draw(), drawn only then.
  template <class Draw>
  void stepTowardEncounter(Draw draw) {
    steps = static_cast<std::uint8_t>(steps != 0 ? steps - 1 : draw());
  }
  // Whether the wanderers turn at clock: once per wanderUpdates.
  bool wanderTurn(int clock) {
    if (clock - wandered <= wanderUpdates) return false;
    wandered = clock;
    return true;
  }
  // The player, stepped past an edge, on the facing edge of the screen it crossed into.
  void backAcross();
  // So too after a walk across, with previous's figures written back and any event free to run again.
  void afterCross(int previous);
  // Whether the party has just been sent back to its return point, which ends the field menu.
  bool warped() const { return returned; }
  // The player sent to at on the return point's screen.
  void warpTo(point at) {
    objects[0].x = at.x;
    objects[0].y = at.y;
    returned = true;
  }
  // A new choice of the field menu, made before any warp.
  void forgetWarp() { returned = false; }

 private:
  std::shared_ptr<const Tiles> tileSet;
  std::map<std::string, sheetPtr, std::less<>> sprites;
  std::array<std::string, 2> poseSheets;
  int bankNumber = 0;
  std::shared_ptr<const classic::Map> map;
  std::shared_ptr<classic::level> events;
  std::array<std::uint8_t, screenTiles> buffer{};
  std::array<std::uint8_t, screenTiles> shown{};
  std::array<object, objectCount> objects{};
  int onScreen = 0;
  int lastRun = -1;
  std::uint8_t steps = 0;
  int wandered = 0;
  bool returned = false;

  friend struct taskProbe;
};

}  // namespace classic

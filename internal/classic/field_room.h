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

#include "internal/classic/game.h"
#include "internal/classic/level.h"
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
  void setTiles(std::shared_ptr<const Tiles> tiles) { tileSet = std::move(tiles); }

  // A sheet loaded before and not empty, or none.
  sheetPtr loadedSheet(std::string_view name) const;
  void keepSheet(std::string_view name, sheetPtr sheet) { sprites[std::string(name)] = std::move(sheet); }
  // The name of the sheet the player stands in at each phase.
  std::string& poseSheet(int phase) { return poseSheets[static_cast<std::size_t>(phase & 1)]; }
  // Takes over from's loaded sheets and its pose sheets, which a scratch play borrows and gives back.
  void takeSheets(fieldRoom& from) {
    sprites = std::move(from.sprites);
    poseSheets = from.poseSheets;
  }

  // The map bank loaded, its screens and its events; the events are written back while the bank stays.
  int bank() const { return bankNumber; }
  void setBank(int bank) { bankNumber = bank; }
  const std::shared_ptr<const classic::Map>& terrain() const { return map; }
  void setTerrain(std::shared_ptr<const classic::Map> terrain) { map = std::move(terrain); }
  const std::shared_ptr<classic::level>& level() const { return events; }
  void setLevel(std::shared_ptr<classic::level> level) { events = std::move(level); }

  // The screen's cells as the field has them and as they were last shown; c below screenTiles.
  const std::array<std::uint8_t, screenTiles>& cells() const { return buffer; }
  void setCells(const std::array<std::uint8_t, screenTiles>& cells) { buffer = cells; }
  std::uint8_t cell(std::size_t c) const { return buffer[c]; }
  void setCell(std::size_t c, std::uint8_t tile) { buffer[c] = tile; }
  const std::array<std::uint8_t, screenTiles>& shownCells() const { return shown; }
  void show(std::size_t c) { shown[c] = buffer[c]; }
  void showAll() { shown = buffer; }

  // The objects; those from count() up are not on the screen.
  object& at(int index) { return objects[static_cast<std::size_t>(index)]; }
  const object& at(int index) const { return objects[static_cast<std::size_t>(index)]; }
  int count() const { return onScreen; }
  void setCount(int count) { onScreen = count; }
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
  void setLastEvent(int index) { lastRun = index; }
  // Steps left before the next encounter.
  std::uint8_t encounter() const { return steps; }
  void setEncounter(std::uint8_t left) { steps = left; }
  // Whether the wanderers turn at clock: once per wanderUpdates.
  bool wanderTurn(int clock) {
    if (clock - wandered <= wanderUpdates) return false;
    wandered = clock;
    return true;
  }
  // Whether the party has just been sent back to its return point, which ends the field menu.
  bool warped() const { return returned; }
  void setWarped(bool warped) { returned = warped; }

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

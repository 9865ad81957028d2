#pragma once

// Test and benchmark helpers: a window that stays put and small second-generation works to play.

#include <string>
#include <utility>
#include <vector>

#include "cmd/kelplay/play/session/still_window.h"
#include "internal/kelmo/map.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"
#include "internal/testkit/kelmo_pictures.h"

namespace kelplay {

// Tiles 1 and 2 are ground; the player starts on map 1 at (5, 5) facing south, on a 20-tile map of ground.
inline testkit::KelmoMap groundMap() {
  testkit::KelmoMap map;
  map.tiles.assign(400, 1);
  return map;
}

// Ground of one colour; palette colours 14, 0 and 15 give the windows their colours.
inline testkit::KelmoCells colouredTiles() {
  testkit::KelmoCells cells;
  cells.cells.resize(2);
  cells.cells[1].Fill(0, 0, 32, 32, 4);
  cells.palette[4] = {15, 15, 0};
  cells.palette[0] = {2, 2, 2};
  cells.palette[15] = {15, 15, 15};
  cells.palette[14] = {5, 5, 5};
  return cells;
}

inline testkit::KelmoWork fieldWork(const testkit::KelmoMap& map, const testkit::KelmoCells& tiles = {}) {
  testkit::KelmoWork w;
  testkit::KelmoPlayerFile player;
  player.place.map = 1;
  player.place.x = 5;
  player.place.y = 5;
  w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
  w.AddMap(1, map);
  testkit::KelmoTileProperties props;
  props.attributes[1] = props.attributes[2] = kelmo::attrGround;
  w.AddProperties(0, props);
  w.Add("ECD_MCP/MCP000.ECD", tiles.Bytes());
  w.Add("ECD_CHR/CHR000.ECD", testkit::KelmoCells{.count = 64}.Bytes());
  return w;
}

inline testkit::KelmoWork fieldWork(std::vector<testkit::KelmoEvent> events = {}) {
  testkit::KelmoMap map = groundMap();
  map.events = std::move(events);
  return fieldWork(map);
}

}  // namespace kelplay

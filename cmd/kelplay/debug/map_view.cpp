/*
 * Shows a map on its own for looking around. inspectionCamera picks the starting point,
 * updateInspection moves the camera by the held buttons, and drawInspection paints the tiles seen
 * from there. inspectionPicture reduces the same view to a key, so that an unchanged frame can be
 * recognised. Positions are map pixels, 32 to a tile.
 */
#include "cmd/kelplay/debug/map_view.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/play/session/field_draw_tiles.h"
#include "internal/kelmo/pictures.h"

namespace kelplay {

namespace {

// The camera keeps the screen inside the map.
point clampCamera(const kelmo::Map& map, point p) {
  const int side = map.Size * 32;
  // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow: a
  // map of size 12 is 384 pixels wide, and 384 - 640 becomes 0.
  return {std::clamp(p.x, 0, std::max(side - screenWidth, 0)),
          std::clamp(p.y, 0, std::max(side - screenHeight, 0))};
}

}  // namespace

base::Status updateInspection(mapInspection& g, controls::Buttons held, controls::Buttons pressed) {
  using namespace controls;
  if (pressed & Cancel) return errTerminated;
  if (pressed & Confirm) g.camera = g.initial;
  point p = g.camera;
  if ((held & (Left | Right)) == Right) p.x += 4;
  if ((held & (Left | Right)) == Left) p.x -= 4;
  if ((held & (Up | Down)) == Down) p.y += 4;
  if ((held & (Up | Down)) == Up) p.y -= 4;
  if (g.terrain) g.camera = clampCamera(*g.terrain, p);
  return {};
}

void drawInspection(const mapInspection& g, frameSurface& screen) {
  if (!g.terrain) return;
  eachFieldTile(*g.terrain, g.tiles, g.camera, screenRect{0, 0, screenWidth, screenHeight},
                [&](int, const image& tile, point at) { screen.DrawImage(tile, at.x, at.y); });
}

std::uint64_t newInspection() {
  static std::atomic<std::uint64_t> openings{0};
  return ++openings;
}

void inspectionPicture(const mapInspection& g, pictureKey& key) {
  key.add(g.terrain.has_value());
  if (!g.terrain) return;
  // The opening number stands for the map and its tile images, so their contents need not go into
  // the key.
  key.add(g.opening);
  key.add(g.camera.x);
  key.add(g.camera.y);
}

point inspectionCamera(const kelmo::Map& map) {
  const int side = map.Size * 32;
  point corner{side / 2, side / 2};
  std::size_t count = std::min(map.Tiles.size(), static_cast<std::size_t>(map.Size) * map.Size);
  for (std::size_t i = 1; i < count; i++) {
    if (map.Tiles[i] < kelmo::TileCount && map.Tiles[i] != map.Tiles[0]) {
      int index = static_cast<int>(i);
      // On a map of size 40, index 830 is column 30, row 20, so the corner is (960, 640) and the
      // camera (640, 440).
      corner = {index % map.Size * 32, index / map.Size * 32};
      break;
    }
  }
  return clampCamera(map, {corner.x - screenWidth / 2, corner.y - screenHeight / 2});
}

}  // namespace kelplay

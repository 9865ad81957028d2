#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/window.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/base/image.h"
#include "internal/kelmo/map.h"

namespace kelplay {

// The code of the tile at column x, row y: wrapped around a wrapping map, else the outside code off it.
int fieldTileCode(const kelmo::Map& m, int x, int y);
// The image drawn for a code: codes without an image of their own draw image 0.
const image& fieldTileImage(const std::vector<image>& tiles, int code);
// Calls visit for every tile that covers the area (screen coordinates) as seen from camera, with the screen
// place of the tile's corner.
void eachFieldTile(const kelmo::Map& m, const std::vector<image>& tiles, point camera, screenRect area,
                   const std::function<void(int code, const image& tile, point at)>& visit);

// The field's tiles composed into one picture for a tile-aligned stretch of the map, so that a frame
// draws them as one copy; composed again only when the camera leaves the stretch or what it shows changes.
struct fieldTileCache {
  bool enabled = true;            // off: every tile is drawn into the frame on its own
  std::optional<image> composed;  // made on first need
  int column = 0, row = 0;        // the map tile at its top left corner
  std::vector<int> codes;         // the codes it shows, row by row; empty: nothing composed
  base::Color background;

  // The tile images changed (a new map or tint).
  void forget() { codes.clear(); }
  // Draws the tiles under area (screen coordinates, clipped to it) as seen from camera over background.
  base::Status draw(frameSurface& screen, screenRect area, point camera, const kelmo::Map& m,
                    const std::vector<image>& tiles, base::Color background);

 private:
  std::vector<int> seen_;  // this frame's codes, kept to reuse its storage
};

}  // namespace kelplay

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/shown_frame.h"
#include "cmd/kelplay/ground/window.h"
#include "internal/base/error.h"
#include "internal/controls/buttons.h"
#include "internal/kelmo/map.h"

namespace kelplay {

// The inspection view's first camera: the first tile that differs from the map's first tile (and is a
// map tile, below 160) is placed at the screen's centre, else the map's middle; edges stop the camera.
point inspectionCamera(const kelmo::Map& map);

class frameSurface;

// The map a work was opened to inspect (none otherwise), with where the view stands.
struct mapInspection {
  std::optional<kelmo::Map> terrain;
  std::vector<image> tiles;   // terrain's tile images
  point camera;               // the map pixel drawn at the screen's top left corner
  point initial;              // the first camera
  std::uint64_t opening = 0;  // tells the map and tiles of one opening from another's (newInspection)
};

// An opening number that no inspection has had before.
std::uint64_t newInspection();

// One frame of the view: Cancel ends the program, Confirm goes back to the first camera, the directions
// scroll within the map.
base::Status updateInspection(mapInspection& view, controls::Buttons held, controls::Buttons pressed);
// The map's tiles over the whole screen.
void drawInspection(const mapInspection& view, frameSurface& screen);
// Adds what drawInspection would show to the key.
void inspectionPicture(const mapInspection& view, pictureKey& key);

}  // namespace kelplay

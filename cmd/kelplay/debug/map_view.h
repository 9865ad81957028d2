#pragma once

#include "cmd/kelplay/shell/window.h"
#include "internal/kelmo/map.h"

namespace kelplay {

// The inspection view's first camera: the first tile that differs from the map's first tile (and is a
// map tile, below 160) is placed at the screen's centre, else the map's middle; edges stop the camera.
point inspectionCamera(const kelmo::Map& map);

}  // namespace kelplay

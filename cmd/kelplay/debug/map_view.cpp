#include "cmd/kelplay/debug/map_view.h"

#include <algorithm>
#include <cstddef>

#include "cmd/kelplay/shell/frame.h"
#include "internal/kelmo/pictures.h"

namespace kelplay {

point inspectionCamera(const kelmo::Map& map) {
  const int side = map.Size * 32;
  point corner{side / 2, side / 2};
  std::size_t count = std::min(map.Tiles.size(), static_cast<std::size_t>(map.Size) * map.Size);
  for (std::size_t i = 1; i < count; i++) {
    if (map.Tiles[i] < kelmo::TileCount && map.Tiles[i] != map.Tiles[0]) {
      int index = static_cast<int>(i);
      corner = {index % map.Size * 32, index / map.Size * 32};
      break;
    }
  }
  return {std::clamp(corner.x - screenWidth / 2, 0, std::max(side - screenWidth, 0)),
          std::clamp(corner.y - screenHeight / 2, 0, std::max(side - screenHeight, 0))};
}

}  // namespace kelplay

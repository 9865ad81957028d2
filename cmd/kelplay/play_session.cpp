/*
 * Resets the start menu and cuts a tile atlas into separate 32 by 32 images.
 */
#include "cmd/kelplay/play_session.h"

#include "internal/kelmo/pictures.h"

namespace kelplay {

void playSession::showMenu() {
  start = startActions;
  selection = 0;
  // Replaces any load error with the notice about the settings.
  notice = settingsNotice;
}

base::Result<std::vector<image>> imagesFromAtlas(frameSurface& target, const base::PalettedImage& atlas,
                                                 int count) {
  std::vector<image> images;
  images.reserve(count);
  base::PalettedImage cell(32, 32);
  cell.palette = atlas.palette;
  for (int i = 0; i < count; i++) {
    kelmo::Rect r = kelmo::TileRect(i);
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) {
        int ax = r.Min.X + x, ay = r.Min.Y + y;
        // Pixels beyond the atlas become index 0, so a short atlas still yields count images; a
        // failed conversion returns its error and no images.
        bool inside = ax < atlas.width && ay < atlas.height;
        cell.Set(x, y, inside ? atlas.At(ax, ay) : 0);
      }
    auto img = image::FromPaletted(target, cell);
    if (!img) return img.error();
    images.push_back(std::move(*img));
  }
  return images;
}

}  // namespace kelplay

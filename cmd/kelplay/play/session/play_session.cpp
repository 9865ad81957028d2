/*
 * Holds small parts of the play session, namely failure reports, session identity, the picture key
 * and the return to the start menu, together with the cutting of a tile atlas into 32×32 images.
 * Both atlas overloads run the same loop and differ in the cell they fill and the image they make
 * from it.
 */
#include "cmd/kelplay/play/session/play_session.h"

#include <atomic>

#include "cmd/kelplay/play/session/start_screen.h"
#include "internal/kelmo/pictures.h"

namespace kelplay {

using namespace controls;

void sessionReport::failed(const char* notice, const base::Error& err) {
  this->notice = notice;
  *errors << err.Message() << '\n';
}

std::uint64_t playSession::nextSerial() {
  static std::atomic<std::uint64_t> sessions{0};
  // Counts from 1 up; the atomic increment gives sessions made on different threads different
  // numbers.
  return ++sessions;
}

void playSession::picture(pictureKey& key) {
  key.add(serial_);
  screens_.picture(key);
}

// Needs the start screen to have been pushed, since find gives null for a screen that is not
// there.
void playSession::showMenu() { screens_.find<startScreen>()->showMenu(); }

namespace {

// Cells outside the atlas stay blank.
template <typename Image, typename Make>
base::Result<std::vector<image>> cutAtlas(const Image& atlas, int count, Image cell, Make make) {
  std::vector<image> images;
  images.reserve(count);
  for (int i = 0; i < count; i++) {
    kelmo::Rect r = kelmo::TileRect(i);
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) {
        int ax = r.Min.X + x, ay = r.Min.Y + y;
        bool inside = ax < atlas.width && ay < atlas.height;
        // One cell serves all the tiles, so pixels outside the atlas have to be written as well,
        // or the previous tile's would remain.
        cell.Set(x, y, inside ? atlas.At(ax, ay) : decltype(atlas.At(0, 0)){});
      }
    auto img = make(cell);
    // The first image that cannot be made ends the cutting, and the caller gets the error instead
    // of a partial list.
    if (!img) return img.error();
    images.push_back(std::move(*img));
  }
  return images;
}

}  // namespace

base::Result<std::vector<image>> imagesFromAtlas(frameSurface& target, const base::PalettedImage& atlas,
                                                 int count) {
  base::PalettedImage cell(32, 32);
  // Pixels are copied as palette indices, so the cell needs the atlas's palette to show the same
  // colours.
  cell.palette = atlas.palette;
  return cutAtlas(atlas, count, std::move(cell),
                  [&](const base::PalettedImage& c) { return image::FromPaletted(target, c); });
}

base::Result<std::vector<image>> imagesFromAtlas(frameSurface& target, const base::RGBAImage& atlas,
                                                 int count) {
  return cutAtlas(atlas, count, base::RGBAImage(32, 32),
                  [&](const base::RGBAImage& c) { return image::FromRGBA(target, c); });
}

}  // namespace kelplay

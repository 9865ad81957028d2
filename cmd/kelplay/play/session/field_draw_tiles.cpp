/*
 * Draws the map's tiles under an area of the screen, either as one copy from a picture composed
 * ahead or by handing each tile to a visitor. Both ways find codes and images through the same two
 * helpers, so they agree on wrapping, on the outside code and on codes that fall back to image 0.
 * The cache compares codes, position, size and background but not the images themselves, so forget
 * has to be called when these change.
 */
#include "cmd/kelplay/play/session/field_draw_tiles.h"

#include <SDL.h>

#include "internal/kelmo/actors.h"

namespace kelplay {

namespace {

constexpr int tileSize = 32;

}  // namespace

int fieldTileCode(const kelmo::Map& m, int x, int y) {
  const int size = m.Size;
  // A remainder in C++ can be negative, hence the added size: on a map of 20, x = -1 gives -1 + 20
  // = 19 and x = 20 gives 0.
  if (m.Wraps) return m.tileAt({(x % size + size) % size, (y % size + size) % size});
  if (x >= 0 && y >= 0 && x < size && y < size) return m.tileAt({x, y});
  return m.Outside;
}

const image& fieldTileImage(const std::vector<image>& tiles, int code) {
  // Codes 160 to 191 take image 0 even when the list is long enough to hold one for them.
  const bool own = code < static_cast<int>(tiles.size()) && (code < 160 || code > 191);
  return tiles[own ? static_cast<size_t>(code) : 0];
}

base::Status fieldTileCache::draw(frameSurface& screen, screenRect area, point camera, const kelmo::Map& m,
                                  const std::vector<image>& tiles, base::Color bg) {
  if (tiles.empty() || m.Size <= 0) return {};
  // One tile more than the area needs holds the area from any camera position within its first tile.
  const int columns = (area.x1 - area.x0 + tileSize - 1) / tileSize + 1;
  // An area 480 high gives 511 / 32 + 1 = 16 rows, 512 pixels: enough for the 31 + 480 needed when
  // the camera stands at a tile's last pixel.
  const int rows = (area.y1 - area.y0 + tileSize - 1) / tileSize + 1;
  const int left = kelmo::floorDiv(camera.x + area.x0, tileSize),
            top = kelmo::floorDiv(camera.y + area.y0, tileSize);
  seen_.clear();
  for (int y = top; y < top + rows; y++)
    for (int x = left; x < left + columns; x++) seen_.push_back(fieldTileCode(m, x, y));
  // Codes are dropped with the old size, so the comparison below cannot match a picture that has
  // nothing drawn in it yet.
  if (!composed || composed->Width() != columns * tileSize || composed->Height() != rows * tileSize) {
    codes.clear();
    BASE_ASSIGN_OR_RETURN(composed, image::Scratch(screen, columns * tileSize, rows * tileSize));
  }
  if (seen_ != codes || left != column || top != row || bg != background) {
    drawingInto into(screen, *composed);
    screen.Fill(bg);
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < columns; c++)
        screen.DrawImage(fieldTileImage(tiles, seen_[static_cast<size_t>(r * columns + c)]), c * tileSize,
                         r * tileSize);
    codes.swap(seen_);
    column = left;
    row = top;
    background = bg;
  }
  const SDL_Rect from{camera.x + area.x0 - left * tileSize, camera.y + area.y0 - top * tileSize,
                      area.x1 - area.x0, area.y1 - area.y0};
  const SDL_Rect to{area.x0, area.y0, from.w, from.h};
  if (SDL_RenderCopy(screen.Renderer(), composed->Texture(), &from, &to) != 0)
    return base::Error::New(std::string("field tiles: ") + SDL_GetError());
  return {};
}

void eachFieldTile(const kelmo::Map& m, const std::vector<image>& tiles, point camera, screenRect area,
                   const std::function<void(int, const image&, point)>& visit) {
  if (tiles.empty() || m.Size <= 0) return;
  // A tile that starts exactly at the area's far edge is left out: 480 pixels from camera 0 take
  // rows 0 to 14, from camera 1 rows 0 to 15.
  for (int y = kelmo::floorDiv(camera.y + area.y0, 32); 32 * y < camera.y + area.y1; y++) {
    for (int x = kelmo::floorDiv(camera.x + area.x0, 32); 32 * x < camera.x + area.x1; x++) {
      const int code = fieldTileCode(m, x, y);
      visit(code, fieldTileImage(tiles, code), point{32 * x - camera.x, 32 * y - camera.y});
    }
  }
}

}  // namespace kelplay

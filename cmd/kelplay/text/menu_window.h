#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <SDL_rect.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/shown_frame.h"
#include "cmd/kelplay/text/font.h"
#include "cmd/kelplay/text/menu_grid.h"
#include "internal/base/image.h"

struct SDL_Renderer;

namespace kelplay {

inline constexpr int menuLineHeight = 24;
inline constexpr int menuCursorPeriod = 31;
inline constexpr int menuCursorVisibleTicks = 21;
inline constexpr int dialogueTop = 244;

// Limits drawing to a rectangle and gives back the clip that was there before.
class clipTo {
 public:
  clipTo(frameSurface& screen, screenRect r);
  ~clipTo();
  clipTo(const clipTo&) = delete;
  clipTo& operator=(const clipTo&) = delete;

 private:
  SDL_Renderer* renderer_;
  int had_;
  SDL_Rect before_{};
};

// The colour with its alpha at 191, for windows drawn over the field.
base::Color translucent(base::Color c);

// The three colours of the one window style.
struct menuColors {
  base::Color background;  // the one-pixel margin around the window
  base::Color interior;
  base::Color text;  // the border, the labels and the cursor

  // A window around and over the inside rectangle: it takes four more pixels on every side, one of
  // background, then three of border whose four outermost corner pixels stay background. The fills
  // replace pixels, alpha included, so a translucent interior stays translucent in a layer.
  void frame(frameSurface& screen, screenRect inside) const;
};

// The triangle cursor pointing right, 14×13 pixels, its top left corner at (x, y).
void drawMenuCursor(frameSurface& screen, int x, int y, base::Color ink);

// The selected index while the blinking cursor is in the shown part of its period, else -1.
int menuCursor(int menuTicks, int selected);

// A window with one label per row, 24 pixels apart, and the cursor at the selected row (none for -1).
void drawMenuList(frameSurface& screen, std::optional<messageFont>& font, screenRect inside,
                  std::span<const std::string> labels, int selected, const menuColors& colors);

// The event message window with its lines, cut at its inside; the key-wait mark shows while the event
// waits for the confirm button and no choice is pending.
void drawDialogue(frameSurface& screen, std::optional<messageFont>& font, std::span<const std::string> lines,
                  bool choicePending, bool waitingForInput, const menuColors& colors);

// The inside of the choice window for these labels: right-aligned with the message window, growing to
// the left with its widest label up to 256 pixels.
screenRect choiceArea(std::span<const std::string> labels);

// The choice window for the pending question's options ("はい" and "いいえ" when it has none).
void drawChoice(frameSurface& screen, std::optional<messageFont>& font, std::span<const std::string> options,
                int choice, int menuTicks, const menuColors& colors);

// The page arrows of a grid window: left while earlier columns exist, right while entries lie beyond the
// shown page.
void drawGridArrows(frameSurface& screen, screenRect inside, int first, int length, const menuColors& colors);

// One entry of a grid window at its place on the shown page (0 to 9): its name and "：%2d" of its
// quantity.
void drawStockEntry(frameSurface& screen, std::optional<messageFont>& font, screenRect inside, int place,
                    std::string_view name, int quantity, const menuColors& colors);
// The place on the shown page (0 to 9) where the grid's cursor shows, or none when it is outside the page
// or blinked out; it blinks only while the window is active.
int stockCursorPlace(const menuGrid& grid, bool active, int menuTicks);
// The cursor of a grid window at the grid's selected cell; it blinks only while the window is active.
void drawStockCursor(frameSurface& screen, screenRect inside, const menuGrid& grid, bool active,
                     int menuTicks, const menuColors& colors);

// The grid window of a list of stock entries (the engine's StockItem: ID, Quantity) named from the item
// catalog (its Item: Name): the shown page's entries, the cursor and the page arrows. An entry with the id
// 255 leaves its cell empty.
template <typename Entries, typename Catalog>
void drawStock(frameSurface& screen, std::optional<messageFont>& font, screenRect inside,
               const Entries& entries, const Catalog& catalog, const menuGrid& grid, bool active,
               int menuTicks, const menuColors& colors) {
  colors.frame(screen, inside);
  const int length = static_cast<int>(std::size(entries));
  const int first = grid.first();
  for (int i = std::max(first, 0); i < std::min(length, first + stockPageSize); ++i) {
    const auto& entry = entries[i];
    if (entry.ID == 255) continue;
    const std::string_view name =
        static_cast<size_t>(entry.ID) < std::size(catalog) ? std::string_view(catalog[entry.ID].Name) : "";
    drawStockEntry(screen, font, inside, i - first, name, entry.Quantity, colors);
  }
  drawStockCursor(screen, inside, grid, active, menuTicks, colors);
  drawGridArrows(screen, inside, first, length, colors);
}

// What drawStock shows, for a picture key.
template <typename Entries, typename Catalog>
void pictureStock(pictureKey& key, const Entries& entries, const Catalog& catalog, const menuGrid& grid,
                  bool active, int menuTicks) {
  const int length = static_cast<int>(std::size(entries));
  const int first = grid.first();
  key.add(length);
  key.add(first);
  for (int i = std::max(first, 0); i < std::min(length, first + stockPageSize); ++i) {
    const auto& entry = entries[i];
    key.add(entry.ID);
    if (entry.ID == 255) continue;
    key.add(static_cast<size_t>(entry.ID) < std::size(catalog) ? std::string_view(catalog[entry.ID].Name)
                                                               : "");
    key.add(entry.Quantity);
  }
  key.add(stockCursorPlace(grid, active, menuTicks));
}

}  // namespace kelplay

/*
 * Draws the menu windows as solid rectangles and one-pixel rows on the SDL renderer of a
 * frameSurface, with drawText adding the labels. A window's frame has to come first, because its
 * fills replace whatever lies inside; text, cursor and arrows then go on top. Whether a cursor
 * shows is worked out apart from the drawing, as an index or place that is -1 when hidden.
 * Rectangles are half-open: x1 and y1 lie just outside.
 */
#include "cmd/kelplay/text/menu_window.h"

#include <algorithm>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

namespace {

// Replaces the pixels of the rectangle, as a window fill does.
void fill(frameSurface& screen, screenRect r, base::Color c) {
  SDL_Renderer* renderer = screen.Renderer();
  // The blend mode stays set on the renderer, and fillSpans leaves it at BLEND, so it is set again
  // for each fill.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  SDL_RenderFillRect(renderer, &rect);
}

// One-pixel rows [x0, x1) at y, blended over what is there, without smoothing.
struct span {
  int x0, x1, y;
};

void fillSpans(frameSurface& screen, const std::vector<span>& spans, base::Color c) {
  std::vector<SDL_Rect> rects;
  rects.reserve(spans.size());
  for (const span& s : spans) rects.push_back(SDL_Rect{s.x0, s.y, s.x1 - s.x0, 1});
  SDL_Renderer* renderer = screen.Renderer();
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRects(renderer, rects.data(), static_cast<int>(rects.size()));
}

const std::string yesNo[] = {"はい", "いいえ"};

}  // namespace

clipTo::clipTo(frameSurface& screen, screenRect r) : renderer_(screen.Renderer()) {
  had_ = SDL_RenderIsClipEnabled(renderer_);
  SDL_RenderGetClipRect(renderer_, &before_);
  SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  // A nested clip can only narrow the one around it, never widen it.
  if (had_) SDL_IntersectRect(&rect, &before_, &rect);
  SDL_RenderSetClipRect(renderer_, &rect);
}

// A null rectangle turns clipping off, which is the state to return to when no clip was set
// before.
clipTo::~clipTo() { SDL_RenderSetClipRect(renderer_, had_ ? &before_ : nullptr); }

base::Color translucent(base::Color c) { return base::Color{c.r, c.g, c.b, 191}; }

void menuColors::frame(frameSurface& screen, screenRect in) const {
  fill(screen, {in.x0 - 4, in.y0 - 4, in.x1 + 4, in.y1 + 4}, background);
  // The border is two overlapping rectangles, one reaching 2 sideways and 3 up, the other 3 and 2.
  // Neither covers (x0 - 3, y0 - 3), which leaves the corner pixel in background.
  fill(screen, {in.x0 - 2, in.y0 - 3, in.x1 + 2, in.y1 + 3}, text);
  fill(screen, {in.x0 - 3, in.y0 - 2, in.x1 + 3, in.y1 + 2}, text);
  fill(screen, in, interior);
}

void drawMenuCursor(frameSurface& screen, int x, int y, base::Color ink) {
  std::vector<span> rows;
  // The width grows by two pixels a row up to the middle and shrinks again: 2 at r = 0, 14 at r =
  // 6, 2 at r = 12.
  for (int r = 0; r < 13; ++r) rows.push_back({x, x + 2 * std::min(13 - r, r + 1), y + r});
  fillSpans(screen, rows, ink);
}

// The tick count is not wrapped here: 20 shows the cursor, while 21 and anything larger hide it.
int menuCursor(int menuTicks, int selected) { return menuTicks < menuCursorVisibleTicks ? selected : -1; }

void drawMenuList(frameSurface& screen, std::optional<messageFont>& font, screenRect in,
                  std::span<const std::string> labels, int selected, const menuColors& colors) {
  colors.frame(screen, in);
  for (size_t i = 0; i < labels.size(); ++i) {
    const int row = in.y0 + menuLineHeight * static_cast<int>(i);
    drawText(font, screen, labels[i], in.x0 + 28, row + 12, colors.text);
    // The cursor covers x0 + 13 to x0 + 26, so it ends just before the label at x0 + 28.
    if (static_cast<int>(i) == selected) drawMenuCursor(screen, in.x0 + 13, row + 13, colors.text);
  }
}

void drawDialogue(frameSurface& screen, std::optional<messageFont>& font, std::span<const std::string> lines,
                  bool choicePending, bool waitingForInput, const menuColors& colors) {
  const screenRect inside{84, dialogueTop, 556, 364};
  colors.frame(screen, inside);
  {
    // The inner braces end the clip's life, and so restore the earlier clip, before the key-wait
    // mark is drawn.
    clipTo clip(screen, inside);
    for (size_t i = 0; i < lines.size(); ++i) {
      const int y = 256 + menuLineHeight * static_cast<int>(i);
      // The fifth line starts at 352 and is cut at 364; a sixth would start at 376, so the loop
      // stops.
      if (y >= inside.y1) break;
      drawText(font, screen, lines[i], 96, y, colors.text);
    }
  }
  if (!choicePending && waitingForInput) {
    std::vector<span> mark;
    for (int r = 0; r < 7; ++r) mark.push_back({313 + r, 327 - r, 354 + r});
    fillSpans(screen, mark, colors.text);
  }
}

screenRect choiceArea(std::span<const std::string> labels) {
  int w = 0;
  for (const std::string& label : labels) w = std::max(w, textWidth(label));
  w = std::min(w, 256);
  // The label starts 28 pixels inside, which leaves 12 free on its right: 516 - w + 28 + w = 544.
  // Two labels give a bottom of 100 + 48 = 148.
  return {516 - w, 84, 556, 100 + menuLineHeight * static_cast<int>(labels.size())};
}

void drawChoice(frameSurface& screen, std::optional<messageFont>& font, std::span<const std::string> options,
                int choice, int menuTicks, const menuColors& colors) {
  // Chosen before choiceArea is called, so the window is sized for the labels it will really show.
  std::span<const std::string> labels = options.empty() ? std::span<const std::string>(yesNo) : options;
  drawMenuList(screen, font, choiceArea(labels), labels, menuCursor(menuTicks, choice), colors);
}

void drawGridArrows(frameSurface& screen, screenRect in, int first, int length, const menuColors& colors) {
  std::vector<span> rows;
  for (int r = 0; r < 7; ++r) {
    // a runs 0, 1, 2, 3, 2, 1, 0, which makes the left arrow 2 to 8 pixels wide and the right one
    // 1 to 7.
    const int a = std::min(r, 6 - r), y = in.y1 - 16 + r;
    if (first > 0) rows.push_back({in.x0 + 10 - 2 * a, in.x0 + 12, y});
    // The same test lets menuGrid::update slide the page right: with first 0, 11 entries show the
    // arrow and 10 do not.
    if (length > first + stockPageSize) rows.push_back({in.x1 - 12, in.x1 - 11 + 2 * a, y});
  }
  if (!rows.empty()) fillSpans(screen, rows, colors.text);
}

void drawStockEntry(frameSurface& screen, std::optional<messageFont>& font, screenRect in, int place,
                    std::string_view name, int quantity, const menuColors& colors) {
  // Places run down the left column, then the right: place 7 is column 1, row 2, so 192 pixels
  // across and 48 down.
  const int x = in.x0 + 192 * (place / stockRows), y = in.y0 + menuLineHeight * (place % stockRows) + 12;
  drawText(font, screen, name, x + 36, y, colors.text);
  drawText(font, screen, fmt::format("：{:2d}", quantity), x + 164, y, colors.text);
}

int stockCursorPlace(const menuGrid& grid, bool active, int menuTicks) {
  const int place =
      active ? menuCursor(menuTicks, grid.selected - grid.first()) : grid.selected - grid.first();
  // This also catches the -1 of a blinked-out cursor. For selected 13 and firstColumn 1 the place
  // is 8.
  return place >= 0 && place < stockPageSize ? place : -1;
}

void drawStockCursor(frameSurface& screen, screenRect in, const menuGrid& grid, bool active, int menuTicks,
                     const menuColors& colors) {
  const int place = stockCursorPlace(grid, active, menuTicks);
  // Without this, -1 would divide into column 0, row -1, and the cursor would appear above the
  // first row.
  if (place < 0) return;
  drawMenuCursor(screen, in.x0 + 192 * (place / stockRows) + 21,
                 in.y0 + menuLineHeight * (place % stockRows) + 13, colors.text);
}

}  // namespace kelplay

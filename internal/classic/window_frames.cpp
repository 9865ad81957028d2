/*
 * Draws a window's parts and the ground behind its text into pictures of colour indexes. The
 * ground is painted by a callback, so the caller chooses between a plain fill and a tint of the
 * field. The tint and the palette work together: tint writes the field's indexes raised by 16, and
 * seenThrough puts the dimmed colours right after the first 16.
 */
#include "internal/classic/window_frames.h"

#include <algorithm>
#include <cmath>

namespace classic {
namespace {

rectangle clipped(const Picture& dst, rectangle r) {
  // Rectangles leave out their right and bottom edges. An area wholly outside comes back with its
  // edges crossed, and the callers' loops then do nothing.
  return rectangle{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, dst.width),
                   std::min(r.y1, dst.height)};
}

void setClipped(Picture& dst, int x, int y, std::uint8_t index) {
  if (x >= 0 && y >= 0 && x < dst.width && y < dst.height) dst.Set(x, y, index);
}

// Rows of bits, the highest bit of each row leftmost.
template <typename Row, std::size_t N>
void stamp(Picture& dst, const std::array<Row, N>& rows, int bits, int x, int y) {
  for (std::size_t r = 0; r < N; ++r) {
    for (int b = 0; b < bits; ++b) {
      if ((rows[r] >> (bits - 1 - b)) & 1) setClipped(dst, x + b, y + static_cast<int>(r), frameColor);
    }
  }
}

}  // namespace

void fill(Picture& dst, rectangle area, std::uint8_t index) {
  rectangle r = clipped(dst, area);
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) dst.Set(x, y, index);
  }
}

void tint(Picture& dst, const Picture& field, rectangle area) {
  rectangle r = clipped(dst, area);
  // The field may be smaller than dst, so reading needs its own limit.
  r.x1 = std::min(r.x1, field.width);
  r.y1 = std::min(r.y1, field.height);
  for (int y = r.y0; y < r.y1; ++y) {
    // Index 3 becomes 19, the dimmed copy of colour 3; the field's indexes must stay below 16 for
    // this to hold.
    for (int x = r.x0; x < r.x1; ++x) dst.Set(x, y, static_cast<std::uint8_t>(field.At(x, y) + 16));
  }
}

void drawFrame(Picture& dst, const Window& window, const groundPainter& ground) {
  rectangle b = window.Bounds();
  // The ground covers the whole bounds and must come first, or it would wipe out the frame.
  ground(b);
  // The bars are 4 points thick, one point inside the bounds, and stop 8 points short of each end
  // to leave room for the corner shapes.
  fill(dst, {b.x0 + 8, b.y0 + 1, b.x1 - 8, b.y0 + 5}, frameColor);
  fill(dst, {b.x0 + 8, b.y1 - 5, b.x1 - 8, b.y1 - 1}, frameColor);
  fill(dst, {b.x0 + 1, b.y0 + 8, b.x0 + 5, b.y1 - 8}, frameColor);
  fill(dst, {b.x1 - 5, b.y0 + 8, b.x1 - 1, b.y1 - 8}, frameColor);
  const point at[4] = {{b.x0, b.y0}, {b.x1 - 8, b.y0}, {b.x0, b.y1 - 8}, {b.x1 - 8, b.y1 - 8}};
  for (int i = 0; i < 4; ++i) stamp(dst, corners[static_cast<std::size_t>(i)], 8, at[i].x, at[i].y);
  if (const Picture* p = window.picture.get()) {
    for (int y = 0; y < p->height; ++y) {
      for (int x = 0; x < p->width; ++x) setClipped(dst, previewAt.x + x, previewAt.y + y, p->At(x, y));
    }
  }
  if (window.vitals) {
    for (std::size_t r = 0; r < vitalsHeading.size(); ++r) {
      int y = vitalsAt.y + static_cast<int>(r);
      for (std::size_t i = 0; i < vitalsHeading[r].size(); ++i)
        stamp(dst, std::array<std::uint8_t, 1>{vitalsHeading[r][i]}, 8, vitalsAt.x + 8 * static_cast<int>(i),
              y);
    }
  }
  if (window.Highlight != 0) {
    int h = window.Highlight;
    fill(dst, {352, LineHeight * h - 1, 625, LineHeight * h + 17}, frameColor);
  }
  if (window.Cursor && window.Cursor->Shown) {
    stamp(dst, cursorShape, 16, ColumnWidth * window.Cursor->Column, LineHeight * window.Cursor->Line);
  }
}

void drawTextCells(const std::vector<Text>& runs, const groundPainter& ground) {
  for (const Text& t : runs) {
    if (t.Inverse) continue;
    int from = ColumnWidth * t.Column;
    int to = from + ColumnWidth * textColumns(t.Value);
    // Explicit edges replace the computed ones and may run right to left, hence the min and max
    // below.
    if (t.To != 0) {
      from = t.From;
      to = t.To;
    }
    int y = LineHeight * t.Line + t.Dy;
    ground({std::min(from, to), y, std::max(from, to), y + glyphHeight});
  }
}

std::vector<base::Color> seenThrough(const std::vector<base::Color>& colors, double opacity) {
  std::vector<base::Color> out(colors.begin(), colors.begin() + std::min<std::ptrdiff_t>(16, colors.size()));
  base::Color b = colors.empty() ? base::Color{} : colors.front();
  auto mix = [&](std::uint8_t c, std::uint8_t bg) {
    return static_cast<std::uint8_t>(std::trunc(c * (1 - opacity) + bg * opacity + 0.5));
  };
  // The count is taken before the loop because out grows inside it. Fewer than 16 colours put the
  // dimmed ones at n instead of 16.
  std::size_t n = out.size();
  for (std::size_t i = 0; i < n; ++i) {
    base::Color c = out[i];
    out.push_back(base::Color{mix(c.r, b.r), mix(c.g, b.g), mix(c.b, b.b), 255});
  }
  return out;
}

}  // namespace classic

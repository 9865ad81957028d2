/*
 * Turns engine traces into short status lines and outlines, and paints them over the frame. The
 * text functions only build strings; drawDebugLine puts one on a 16-pixel row counted from the
 * bottom. Outlines are stroked by Cairo into a buffer of their own, converted to straight alpha
 * and then laid over the screen. drawClassicTraces combines these for a first-generation play.
 */
#include "cmd/kelplay/debug/debug_lines.h"

#include <SDL.h>
#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/text/debug_text.h"

namespace kelplay {

// The map of the event is added only when it differs from the current one: map 5 with a finished
// event 12 of map 3 gives "MAP 005  EVENT ---  LAST 012 (MAP 003)".
std::string debugLine(int map, int eventMap, int slot, bool running, bool traced) {
  std::string line = fmt::format("MAP {:03}  EVENT ", map);
  if (!traced || !running) line += "---";
  if (!traced) return line;
  if (!running) line += "  LAST ";
  line += fmt::format("{:03}", slot);
  if (eventMap != map) line += fmt::format(" (MAP {:03})", eventMap);
  return line;
}

// The order of the checks decides which reason is shown: a figure without pictures says so even
// when it is listed, and the measured numbers appear only once the pictures were read.
std::string turnLine(const classic::TurnTrace& t, bool traced, bool on) {
  if (!on) return "TALK OFF";
  if (!traced) return "TALK ---";
  // The mask keeps the index within the four letters whatever the higher bits hold.
  std::string line = fmt::format("TALK FIG {:02} TO {}  ", t.Figure, "NESW"[t.Turned & 3]);
  if (!t.Pictures) return line + "NO PICTURES OF DIRECTIONS  STANDS";
  if (t.Listed) return line + "STANDS (LISTED)";
  if (!t.Read) return line + "PICTURES NOT READ  TURNS";
  line += fmt::format("DOTS {:.2f}  COLORS {:.2f}  NEW {:.2f}  ", t.Overlap, t.Colors, t.New);
  if (t.Forced) return line + "TURNS (FORCED)";
  if (t.Turns) return line + "TURNS";
  return line + "STANDS (" + t.Why + ")";
}

void drawDebugLine(frameSurface& screen, std::string_view text, int row) {
  const int top = screenHeight - 16 * row - 16;
  // Six pixels a character plus a margin of four on each side: 18 characters make a box 116 wide.
  // The size counts bytes, so the fit holds for ASCII text.
  screen.FillRect(0, top, 6 * static_cast<int>(text.size()) + 8, top + 16, base::Color{0, 0, 0, 255});
  debugText(screen, text, 4, top);
}

// The target must hold width × height pixels. It is drawn over, not cleared, so earlier content
// stays beneath the strokes.
void strokeBoxes(std::vector<std::uint32_t>& target, int width, int height,
                 const std::vector<screenRect>& boxes) {
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(target.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* cr = cairo_create(surface);
  // Cairo has cubic curves only: a quadratic from p0 over c to p1 has its controls two thirds toward c.
  auto quad = [cr](double cx, double cy, double x, double y) {
    double x0 = 0, y0 = 0;
    // The curve starts at the current point, so a move or line has to come before each call.
    cairo_get_current_point(cr, &x0, &y0);
    cairo_curve_to(cr, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                   y + 2.0 / 3 * (cy - y), x, y);
  };
  const screenRect bounds{0, 0, width, height};
  bool any = false;
  for (const screenRect& b : boxes) {
    if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
    if (!(b.x0 < bounds.x1 && bounds.x0 < b.x1 && b.y0 < bounds.y1 && bounds.y0 < b.y1)) continue;
    // A 2-pixel line centered 1.5 inside the edge covers 0.5 to 2.5: for a box starting at 10,
    // pixel 11 is fully white while 10 and 12 are half covered. The corners take up k pixels of
    // each side.
    const double l = b.x0 + 1.5, t = b.y0 + 1.5, r = b.x1 - 1.5, bt = b.y1 - 1.5, k = 7;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, l + k, t);
    cairo_line_to(cr, r - k, t);
    quad(r, t, r, t + k);
    cairo_line_to(cr, r, bt - k);
    quad(r, bt, r - k, bt);
    cairo_line_to(cr, l + k, bt);
    quad(l, bt, l, bt - k);
    cairo_line_to(cr, l, t + k);
    quad(l, t, l + k, t);
    cairo_close_path(cr);
    any = true;
  }
  if (any) {
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  // Cairo may hold drawing back until a flush, and the caller reads the buffer directly
  // afterwards.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

void strokeBoxesOn(frameSurface& screen, screenRect area, const std::vector<screenRect>& boxes) {
  const int w = area.x1 - area.x0, h = area.y1 - area.y0;
  // A negative side would turn into a huge size in the allocation below.
  if (w <= 0 || h <= 0) return;
  std::vector<screenRect> local;
  for (const screenRect& b : boxes)
    local.push_back({b.x0 - area.x0, b.y0 - area.y0, b.x1 - area.x0, b.y1 - area.y0});
  // Starts fully transparent and is only as large as the area, which cuts off strokes at its
  // edges.
  std::vector<std::uint32_t> argb(static_cast<size_t>(w) * h);
  strokeBoxes(argb, w, h, local);
  // White outlines: premultiplied (a, a, a, a) is straight white at alpha a.
  base::RGBAImage outline(w, h);
  for (size_t i = 0; i < argb.size(); i++) {
    // Alpha is the top byte of the native 32-bit value, so the shift works in either byte order. A
    // half-covered 0x80808080 becomes 255, 255, 255 with alpha 128.
    const auto a = static_cast<std::uint8_t>(argb[i] >> 24);
    outline.pixels[4 * i] = outline.pixels[4 * i + 1] = outline.pixels[4 * i + 2] = a ? 255 : 0;
    outline.pixels[4 * i + 3] = a;
  }
  auto img = image::FromRGBA(screen, outline);
  if (img.has_value()) screen.DrawImage(*img, area.x0, area.y0);
}

void drawClassicTraces(frameSurface& screen, const classicTraces& traces) {
  drawDebugLine(screen, debugLine(traces.map, traces.event, traces.eventTraced), 0);
  // The area ends at y = 368, where row 1 begins, so outlines never run into the text rows.
  if (traces.showEvents) strokeBoxesOn(screen, screenRect{16, 16, 624, 368}, traces.boxes);
  // Row 1 also appears with turning to the player switched off, and then reads "TALK OFF".
  if (!traces.inBattle && traces.turn)
    drawDebugLine(screen, turnLine(traces.turn->first, traces.turn->second, traces.turnToPlayer), 1);
}

}  // namespace kelplay

/*
 * Works out which family the connected pad belongs to from its name, then draws its buttons with
 * that family's labels, colours and shapes. drawPadButton is the centre: it takes width and label
 * from the same table and hands over to a plate, a ball with a letter or symbol, or a diamond of
 * four dots. Plates are plain rectangles drawn by the renderer, while round shapes are painted
 * with Cairo once and kept in a cache by key. A key therefore has to name everything that changes
 * the look of its picture.
 */
#include "cmd/kelplay/input/pad_glyphs.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/text/font.h"

namespace kelplay {

using controls::PadButtons;

namespace {

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 names pass through
// untouched.
std::string lowered(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A plain substring search that minds case: callers pass s through lowered first, and the words
// must be written in lower case.
bool holdsAny(const std::string& s, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (s.find(w) != std::string::npos) return true;
  return false;
}

// The labels are indexed by padKind, so their order has to follow that enum: Xbox, PlayStation,
// Nintendo, other.
struct labelRow {
  PadButtons button;
  std::string_view labels[4];
};

// Rows go by position, not by letter: PadCross is the bottom button, which reads A on an Xbox pad
// but B on a Nintendo one. The last column is empty for face buttons because drawPadButton shows
// those by their place instead.
constexpr labelRow padLabels[] = {
    {controls::PadCross, {"A", "×", "B", ""}},
    {controls::PadCircle, {"B", "○", "A", ""}},
    {controls::PadSquare, {"X", "□", "Y", ""}},
    {controls::PadTriangle, {"Y", "△", "X", ""}},
    {controls::PadL1, {"LB", "L1", "L", "L1"}},
    {controls::PadR1, {"RB", "R1", "R", "R1"}},
    {controls::PadOptions, {"MENU", "OPTIONS", "+", "START"}},
};

// PadOptions counts as well: its label is a word, so it needs a plate that grows with the text.
bool isShoulder(PadButtons b) {
  return b == controls::PadL1 || b == controls::PadR1 || b == controls::PadOptions;
}

// The default stands for PadTriangle; drawPadButton has already sent the plate buttons elsewhere.
base::Color xboxInk(PadButtons b) {
  switch (b) {
    case controls::PadCross:
      return glyphGreen;
    case controls::PadCircle:
      return glyphRed;
    case controls::PadSquare:
      return glyphBlue;
    default:
      return glyphYellow;
  }
}

struct offset {
  int dx, dy;
};

// Offsets from the middle of the glyph, with y growing downwards; the default is the top button,
// PadTriangle.
offset facePlace(PadButtons b) {
  switch (b) {
    case controls::PadCross:
      return {0, 7};
    case controls::PadCircle:
      return {7, 0};
    case controls::PadSquare:
      return {-7, 0};
    default:
      return {0, -7};
  }
}

// Blend mode and colour are state of the renderer that other drawing changes too, so both are set
// on each call.
void fillRect(frameSurface& screen, int x, int y, int w, int h, base::Color c) {
  SDL_Renderer* renderer = screen.Renderer();
  SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  const SDL_Rect rect{x, y, w, h};
  SDL_RenderFillRect(renderer, &rect);
}

// Smooth shapes are painted with Cairo once per look and kept as pictures; only their placement on the
// screen changes. A picture's anchor pixel corner sits at (half, half).
constexpr int canvasHalf = 20;

using painter = std::function<void(cairo_t*)>;

// The painter runs only for a key not seen before; two looks sharing a key would both show the
// first one painted. The returned reference stays good because std::map does not move its entries
// and none is removed here.
const base::RGBAImage& smoothPicture(const std::string& key, const painter& paint) {
  static std::map<std::string, base::RGBAImage> pictures;
  if (auto it = pictures.find(key); it != pictures.end()) return it->second;
  constexpr int size = 2 * canvasHalf;
  std::vector<std::uint32_t> argb(size * size, 0);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(argb.data()), CAIRO_FORMAT_ARGB32, size, size, size * 4);
  cairo_t* cr = cairo_create(surface);
  // Painters draw around (0, 0) and have 20 pixels in each direction; what reaches further is cut
  // off.
  cairo_translate(cr, canvasHalf, canvasHalf);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  paint(cr);
  cairo_destroy(cr);
  // Cairo may hold back drawing until the flush, and the pixels are read straight from argb
  // afterwards.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  base::RGBAImage out(size, size);
  for (size_t i = 0; i < argb.size(); ++i) {
    // Cairo's ARGB32 is a 32-bit number in the machine's own byte order with alpha on top, so
    // shifts find the channels on any machine, where reading bytes would not.
    const std::uint32_t p = argb[i];
    const unsigned a = p >> 24;
    std::uint8_t* o = &out.pixels[4 * i];
    // Cairo keeps colours multiplied by alpha; the frame blends straight colours.
    for (int c = 0; c < 3; ++c) {
      const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
      // Divides the alpha back out, rounding to nearest: a stored 60 at alpha 120 gives (15300 +
      // 60) / 120 = 128. Alpha 0 has no colour to recover and would divide by zero.
      o[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
    }
    o[3] = static_cast<std::uint8_t>(a);
  }
  return pictures.emplace(key, std::move(out)).first->second;
}

// (ax, ay) is where the painter's (0, 0) lands. If no image can be made from the picture, the
// shape is left out and the rest of the frame goes on.
void drawSmooth(frameSurface& screen, int ax, int ay, const std::string& key, const painter& paint) {
  auto img = image::FromRGBA(screen, smoothPicture(key, paint));
  if (img.has_value()) screen.DrawImage(*img, ax - canvasHalf, ay - canvasHalf);
}

void setColor(cairo_t* cr, base::Color c) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

// The new path matters: cairo_arc would otherwise join the arc to a point left from earlier
// drawing with a straight line.
void disc(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
}

// Seven discs, from edge colour to top colour, shrink to half the radius while moving up and left,
// which gives the shading. With r = 11 the last has radius 5.5 and sits at (-1.1, -1.76) from the
// centre. The shadow must come first and the highlight last, as later discs cover earlier ones.
void paintBall(cairo_t* cr, double cx, double cy, double r, base::Color edge, base::Color top) {
  setColor(cr, base::Color{0, 0, 0, 120});
  disc(cr, cx, cy + 1.5, r);
  for (int s = 0; s <= 6; ++s) {
    const double t = s / 6.0;
    setColor(cr, mixColors(edge, top, t));
    disc(cr, cx - 0.1 * t * r, cy - 0.16 * t * r, r - 0.5 * t * r);
  }
  setColor(cr, base::Color{255, 255, 255, 80});
  disc(cr, cx - 0.32 * r, cy - 0.42 * r, 0.2 * r);
}

std::string colorKey(base::Color c) { return fmt::format("{},{},{},{}", c.r, c.g, c.b, c.a); }

}  // namespace

// The order of the checks decides: "Xbox Wireless Controller" also contains "wireless controller"
// and would count as PlayStation if Xbox were not tried first.
padKind classifyPad(std::string_view name) {
  const std::string s = lowered(name);
  if (holdsAny(s, {"xbox", "x-box", "xinput"})) return padXbox;
  if (holdsAny(s, {"dualsense", "dualshock", "playstation", "ps3", "ps4", "ps5", "wireless controller"}))
    return padPlayStation;
  if (holdsAny(s, {"nintendo", "switch", "pro controller", "joy-con", "joycon"})) return padNintendo;
  return padOther;
}

// Once reports arrive the entry counts as a normal pad again. A bare "Wireless Controller" is not
// matched, though classifyPad calls it PlayStation.
bool padIsLeftover(std::string_view name, bool received, std::string_view system) {
  return system == "windows" && !received && holdsAny(lowered(name), {"dualsense", "ps5"});
}

// Pads are tried in the order gamepads::IDs lists them, and received is looked at last: a standard
// "USB Gamepad" wins over a DualSense known only by its reports.
std::pair<padKind, bool> connectedPadOf(const gamepads& pads, bool received, std::string_view system) {
  std::vector<int> ids;
  pads.IDs(ids);
  for (int id : ids) {
    if (!pads.Standard(id)) continue;
    const std::string name = pads.Name(id);
    if (padIsLeftover(name, received, system)) continue;
    return {classifyPad(name), true};
  }
  if (received) return {padPlayStation, true};
  return {padXbox, false};
}

std::string_view runningSystem() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "darwin";
#else
  return "linux";
#endif
}

// The range check guards the index into the four labels, since a padKind can hold any int.
std::string_view padLabel(padKind kind, PadButtons button) {
  if (kind < padXbox || kind > padOther) return {};
  for (const auto& row : padLabels)
    if (row.button == button) return row.labels[kind];
  return {};
}

// The 12 is 6 pixels of space on either side of the text, matching the x + 6 at which drawShoulder
// starts it; change both together.
int padButtonWidth(const messageFont& font, padKind kind, PadButtons button) {
  if (isShoulder(button)) return font.width(padLabel(kind, button)) + 12;
  return padGlyphSize;
}

int drawPadButton(frameSurface& screen, messageFont& font, int x, int y, padKind kind, PadButtons button) {
  const int width = padButtonWidth(font, kind, button);
  const std::string_view label = padLabel(kind, button);
  // Half of padGlyphSize, so a ball of radius 11 keeps one pixel free on either side.
  const int cx = x + 12;
  if (isShoulder(button)) {
    drawShoulder(screen, font, x, y, width, label);
  } else if (kind == padXbox) {
    drawBall(screen, cx, y, 11, base::Color{14, 16, 18, 255}, base::Color{70, 74, 80, 255});
    drawLetter(screen, font, label, cx, y - 8, xboxInk(button));
  } else if (kind == padPlayStation) {
    drawBall(screen, cx, y, 11, base::Color{22, 27, 36, 255}, base::Color{86, 96, 114, 255});
    drawPlayStationSymbol(screen, cx, y, button);
  } else if (kind == padNintendo) {
    drawBall(screen, cx, y, 11, base::Color{140, 148, 154, 255}, base::Color{246, 247, 248, 255});
    drawLetter(screen, font, label, cx, y - 8, base::Color{46, 50, 56, 255});
  } else {
    drawButtonPosition(screen, cx, y, button);
  }
  return width;
}

void drawLetter(frameSurface& screen, messageFont& font, std::string_view label, int x, int y,
                base::Color ink) {
  x -= font.width(label) / 2;
  font.draw(screen, label, x, y, ink);
  font.draw(screen, label, x + 1, y, ink);
}

// t runs from 0 (a) to 1 (b); a value outside could leave the range of a byte. Fractions are cut
// off, and the result is opaque whatever alpha went in: 22 to 86 at t = 0.5 gives 54.
base::Color mixColors(base::Color a, base::Color b, double t) {
  auto mix = [t](std::uint8_t from, std::uint8_t to) {
    return static_cast<std::uint8_t>(static_cast<int>(from + (to - from) * t));
  };
  return base::Color{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

// Splits the centre into a whole pixel and a fraction: 52.25 becomes 52 and 0.25. Only the
// fraction goes into the key, so equal balls at different whole positions share one picture.
// Radius, fraction and the 1.5-pixel shadow together must fit in canvasHalf.
void drawBall(frameSurface& screen, double cx, double cy, double radius, base::Color edge, base::Color top) {
  const int ax = static_cast<int>(std::floor(cx)), ay = static_cast<int>(std::floor(cy));
  const double fx = cx - ax, fy = cy - ay;
  drawSmooth(screen, ax, ay,
             fmt::format("ball {} {} {} {} {}", fx, fy, radius, colorKey(edge), colorKey(top)),
             [&](cairo_t* cr) { paintBall(cr, fx, fy, radius, edge, top); });
}

void drawShoulder(frameSurface& screen, messageFont& font, int x, int y, int width, std::string_view label) {
  // For y = 200 the plate covers rows 191 to 208. The shadow starts two rows lower, so just rows
  // 209 and 210 show beneath it, and it has to be drawn before the plate.
  const int b = y - 9;
  fillRect(screen, x, b + 2, width, 18, base::Color{0, 0, 0, 110});
  fillRect(screen, x, b, width, 18, base::Color{22, 30, 38, 255});
  fillRect(screen, x + 1, b + 1, width - 2, 8, base::Color{56, 68, 78, 255});
  fillRect(screen, x + 1, b + 9, width - 2, 8, base::Color{36, 46, 54, 255});
  // A one-pixel stroke on the half-pixel grid is exactly the rectangle's border pixels.
  SDL_Renderer* renderer = screen.Renderer();
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, glyphDim.r, glyphDim.g, glyphDim.b, 255);
  const SDL_Rect outline{x, b, width, 18};
  SDL_RenderDrawRect(renderer, &outline);
  font.draw(screen, label, x + 6, y - 8, glyphEdge);
}

// A button that is not one of the four leaves four rings.
void drawButtonPosition(frameSurface& screen, int cx, int cy, PadButtons button) {
  for (PadButtons b : {controls::PadTriangle, controls::PadSquare, controls::PadCircle, controls::PadCross}) {
    const offset o = facePlace(b);
    if (b == button) {
      drawBall(screen, cx + o.dx, cy + o.dy, 4.5, base::Color{110, 140, 146, 255},
               base::Color{236, 244, 242, 255});
      continue;
    }
    // The ring looks the same wherever it is drawn, so a fixed key is enough; a change that makes
    // it vary must extend the key.
    drawSmooth(screen, cx + o.dx, cy + o.dy, "ring", [](cairo_t* cr) {
      setColor(cr, glyphDim);
      cairo_set_line_width(cr, 1);
      cairo_arc(cr, 0, 0, 3.5, 0, 2 * std::numbers::pi);
      cairo_stroke(cr);
    });
  }
}

// Each case sets only colour and path; the shared end sets the line width and strokes it. Buttons
// without a symbol return before anything is drawn, as an empty painter would throw when called.
void drawPlayStationSymbol(frameSurface& screen, int cx, int cy, PadButtons button) {
  painter paint;
  switch (button) {
    case controls::PadSquare:
      paint = [](cairo_t* cr) {
        setColor(cr, glyphPink);
        cairo_rectangle(cr, -5, -5, 10, 10);
      };
      break;
    case controls::PadCross:
      paint = [](cairo_t* cr) {
        setColor(cr, glyphBlue);
        cairo_move_to(cr, -5, -5);
        cairo_line_to(cr, 5, 5);
        cairo_move_to(cr, -5, 5);
        cairo_line_to(cr, 5, -5);
      };
      break;
    case controls::PadCircle:
      paint = [](cairo_t* cr) {
        setColor(cr, glyphRed);
        cairo_arc(cr, 0, 0, 5, 0, 2 * std::numbers::pi);
      };
      break;
    case controls::PadTriangle:
      paint = [](cairo_t* cr) {
        setColor(cr, glyphGreen);
        cairo_move_to(cr, 0, -6);
        cairo_line_to(cr, 6, 5);
        cairo_line_to(cr, -6, 5);
        // Closing the path makes the last corner a join like the other two; merely drawing back to
        // the start would leave two open line ends there.
        cairo_close_path(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      };
      break;
    default:
      return;
  }
  // Colour and shape depend on the button alone, so its number is the whole key.
  drawSmooth(screen, cx, cy, fmt::format("symbol {}", static_cast<unsigned>(button)), [&](cairo_t* cr) {
    cairo_set_line_width(cr, 2);
    paint(cr);
    cairo_stroke(cr);
  });
}

}  // namespace kelplay

#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "internal/base/image.h"
#include "internal/controls/buttons.h"

namespace kelplay {

class frameSurface;
class gamepads;
struct messageFont;

// The family a pad belongs to, which decides how its buttons are labelled.
enum padKind : int { padXbox = 0, padPlayStation = 1, padNintendo = 2, padOther = 3 };

inline constexpr base::Color glyphEdge{200, 218, 216, 255};
inline constexpr base::Color glyphDim{107, 140, 146, 255};
inline constexpr base::Color glyphBlue{112, 168, 240, 255};
inline constexpr base::Color glyphRed{240, 96, 96, 255};
inline constexpr base::Color glyphPink{236, 128, 220, 255};
inline constexpr base::Color glyphGreen{84, 214, 150, 255};
inline constexpr base::Color glyphYellow{238, 198, 64, 255};

// The width of a face-button glyph.
inline constexpr int padGlyphSize = 24;

padKind classifyPad(std::string_view name);
// A pad entry the library keeps for a DualSense that only the raw reader can read; system is the
// operating system's name ("windows", "linux", ...).
bool padIsLeftover(std::string_view name, bool received, std::string_view system);
// The first usable pad among the library's (standard layout, not a leftover), else a DualSense whose
// reports arrive, else none (an Xbox pad, not connected).
std::pair<padKind, bool> connectedPadOf(const gamepads& pads, bool received, std::string_view system);
// The name padIsLeftover is given for the system the program runs on.
std::string_view runningSystem();

// The button's label in the family; empty for a face button of an unknown family.
std::string_view padLabel(padKind kind, controls::PadButtons button);
int padButtonWidth(const messageFont& font, padKind kind, controls::PadButtons button);
// (x, y) is the glyph's left edge and vertical centre; gives the glyph's width.
int drawPadButton(frameSurface& screen, messageFont& font, int x, int y, padKind kind,
                  controls::PadButtons button);

// The label centred on x with its top at y, drawn twice a pixel apart to be heavier.
void drawLetter(frameSurface& screen, messageFont& font, std::string_view label, int x, int y,
                base::Color ink);
base::Color mixColors(base::Color a, base::Color b, double t);
// A shaded ball, with its shadow and highlight, centred on the pixel corner (cx, cy).
void drawBall(frameSurface& screen, double cx, double cy, double radius, base::Color edge, base::Color top);
// A shoulder plate 18 pixels high with its left edge at x and vertical centre at y.
void drawShoulder(frameSurface& screen, messageFont& font, int x, int y, int width, std::string_view label);
// The four face buttons as dots, the given one as a ball and the others as rings.
void drawButtonPosition(frameSurface& screen, int cx, int cy, controls::PadButtons button);
void drawPlayStationSymbol(frameSurface& screen, int cx, int cy, controls::PadButtons button);

}  // namespace kelplay

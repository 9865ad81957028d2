#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/kelplay/text/menu_window.h"
#include "internal/base/result.h"
#include "internal/classic/traces.h"

namespace kelplay {

class frameSurface;

// The map and the event that runs or ran last.
std::string debugLine(int map, int eventMap, int slot, bool running, bool traced);
template <class Trace>
std::string debugLine(int map, const Trace& e, bool traced) {
  return debugLine(map, e.Map, e.Slot, e.Running, traced);
}
std::string turnLine(const classic::TurnTrace& t, bool traced, bool on);

// On a black box; row 0 is the bottom 16 pixels.
void drawDebugLine(frameSurface& screen, std::string_view text, int row);

// Rounded white outlines, 2 pixels wide, inset 1.5 pixels, into a premultiplied ARGB32 buffer of
// width × height; boxes that are empty or outside it add nothing.
void strokeBoxes(std::vector<std::uint32_t>& target, int width, int height,
                 const std::vector<screenRect>& boxes);
// The same onto the screen within area.
void strokeBoxesOn(frameSurface& screen, screenRect area, const std::vector<screenRect>& boxes);

// What a first-generation play shows of its traces.
struct classicTraces {
  int map = 0;
  classic::EventTrace event{};
  bool eventTraced = false;
  bool inBattle = false;
  // The turn-to-player decision, when the engine reports one.
  std::optional<std::pair<classic::TurnTrace, bool>> turn;
  bool turnToPlayer = false;
  bool showEvents = false;
  std::vector<screenRect> boxes;  // screen rectangles of the event figures
};

void drawClassicTraces(frameSurface& screen, const classicTraces& traces);

}  // namespace kelplay

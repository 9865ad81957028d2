#include <utility>

#include <SDL.h>

#include "cmd/kelplay/input/input.h"
#include "cmd/kelplay/input/pad_glyphs.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/controls/mapping.h"

namespace kelplay {

using controls::Buttons;
using controls::PadButtons;

std::pair<Buttons, Buttons> game::inputs() {
  // Taken every update, so that a press made while the window had no focus is not kept for later.
  const PadButtons tapped = dualSense != nullptr ? dualSense->TakePresses() : PadButtons{};
  if (!window.Focused()) return {};
  // The DualSense word comes without its reports-arriving mark; a button pressed and let go since the
  // previous update is held for this one.
  PadButtons word = dualSense != nullptr ? dualSense->Current().first | tapped : PadButtons{};

  const Buttons keys = heldKeyButtons(input);
  return {keys, padMapping.Apply(heldPadButtons(pads, input, gamepadIDs, word))};
}

std::pair<padKind, bool> game::connectedPad() const {
  const bool received = dualSense != nullptr && dualSense->Current().second;
  return connectedPadOf(pads, received, runningSystem());
}

bool game::userActive(Buttons held) {
  point now = window.CursorPosition();
  bool moved = now != pointer;
  pointer = now;
  auto [wx, wy] = input.Wheel();
  // A wheel offset that is not a number is not zero either.
  return held != 0 || moved || wx != 0 || wy != 0 || input.AnyKeyHeld() || input.MouseHeld(SDL_BUTTON_LEFT) ||
         input.MouseHeld(SDL_BUTTON_RIGHT) || input.MouseHeld(SDL_BUTTON_MIDDLE);
}

void game::toggleFullscreen() {
  if (!window.Focused()) return;
  bool toggle = input.KeyJustPressed(SDL_SCANCODE_F11) || input.AltEnterPressed();
  if (input.MouseJustPressed(SDL_BUTTON_LEFT)) {
    point at = window.CursorPosition();
    if (tap.press(clock(), at.x, at.y)) toggle = true;
  }
  if (toggle) window.SetFullscreen(!window.Fullscreen());
}

}  // namespace kelplay

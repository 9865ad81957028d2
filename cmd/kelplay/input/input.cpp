/*
 * Turns SDL events into input state for each update and folds that state into button words.
 * devices::handle records what is held and, separately, what went down since the last endUpdate,
 * so a press let go before the update reads it still counts. heldKeyButtons and heldPadButtons
 * combine both through the binding tables, so endUpdate has to come after they have run. observe
 * and doubleTap compare successive inputs, to tell which device was used last and whether two
 * presses make a pair.
 */
#include "cmd/kelplay/input/input.h"

#include <SDL.h>

#include "cmd/kelplay/input/pads.h"
#include "internal/controls/mapping.h"

namespace kelplay {

using controls::Buttons;
using controls::PadButtons;

namespace {

struct keyBinding {
  SDL_Scancode key;
  Buttons button;
};

// Every held key adds its button; Enter only without Alt (Alt+Enter is the full-screen key).
constexpr keyBinding bindings[] = {
    {SDL_SCANCODE_UP, controls::Up},          {SDL_SCANCODE_RIGHT, controls::Right},
    {SDL_SCANCODE_DOWN, controls::Down},      {SDL_SCANCODE_LEFT, controls::Left},
    {SDL_SCANCODE_RETURN, controls::Confirm}, {SDL_SCANCODE_SPACE, controls::Confirm},
    {SDL_SCANCODE_ESCAPE, controls::Cancel},  {SDL_SCANCODE_TAB, controls::Menu},
    {SDL_SCANCODE_LSHIFT, controls::Shift},   {SDL_SCANCODE_RSHIFT, controls::Shift},
    {SDL_SCANCODE_H, controls::History},
};

struct padBinding {
  int standardButton;
  PadButtons bit;
};

constexpr padBinding padBindings[] = {
    {12, controls::PadUp},   {15, controls::PadRight}, {13, controls::PadDown},   {14, controls::PadLeft},
    {0, controls::PadCross}, {1, controls::PadCircle}, {2, controls::PadSquare},  {3, controls::PadTriangle},
    {4, controls::PadL1},    {5, controls::PadR1},     {9, controls::PadOptions},
};

constexpr auto doubleTapTime = std::chrono::milliseconds(400);
constexpr int doubleTapDistance = 32;

}  // namespace

// Only a newly pressed button moves controller; holding or releasing does not, and fresh presses
// on both sides at once leave it as it was.
void inputDevice::observe(Buttons nowKeys, Buttons nowPad) {
  bool freshKeys = (nowKeys & ~keys) != 0;
  bool freshPad = (nowPad & ~pad) != 0;
  if (freshKeys != freshPad) controller = freshPad;
  keys = nowKeys;
  pad = nowPad;
}

// Both limits are inclusive, and distance is compared squared: dx = 0, dy = 32 gives 1024 and
// pairs, dx = 20, dy = 25 gives 1025 and does not. A press that fails to pair becomes the first of
// the next try.
bool doubleTap::press(moment t, int px, int py) {
  int dx = px - x, dy = py - y;
  if (pressed && t - at <= doubleTapTime && dx * dx + dy * dy <= doubleTapDistance * doubleTapDistance) {
    // Forgetting the pair keeps a quick third tap from pairing with the second.
    pressed = false;
    return true;
  }
  at = t;
  x = px;
  y = py;
  pressed = true;
  return false;
}

void devices::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (const SDL_Scancode k = e.key.keysym.scancode; valid(k)) {
        if (!e.key.repeat && !held_[k]) {
          pressed_[k] = true;
          // The chord counts in either order, but when Enter comes first it must have gone down in
          // this same update.
          const bool alt = k == SDL_SCANCODE_LALT || k == SDL_SCANCODE_RALT;
          // Both keys of the chord may have been let go again before the update sees them.
          if ((k == SDL_SCANCODE_RETURN && AltHeld()) || (alt && pressed_[SDL_SCANCODE_RETURN]))
            altEnter_ = true;
        }
        held_[k] = true;
      }
      break;
    case SDL_KEYUP:
      if (valid(e.key.keysym.scancode)) held_[e.key.keysym.scancode] = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
      mouseHeld_ |= SDL_BUTTON(e.button.button);
      mousePressed_ |= SDL_BUTTON(e.button.button);
      break;
    case SDL_MOUSEBUTTONUP:
      mouseHeld_ &= ~SDL_BUTTON(e.button.button);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      // Only the press is kept here; whether the button is still down is asked of gamepads in
      // heldPadButtons.
      if (int b = standardButtonOf(e.cbutton.button); b >= 0) padPressed_[e.cbutton.which] |= 1u << b;
      break;
    case SDL_MOUSEWHEEL:
      wheelX_ += e.wheel.preciseX;
      wheelY_ += e.wheel.preciseY;
      break;
    case SDL_DROPBEGIN:
      dropping_ = true;
      break;
    case SDL_DROPFILE:
      if (e.drop.file != nullptr) {
        // SDL leaves freeing the path to the receiver, so it is copied first.
        droppingItems_.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
      }
      // Without a begin event the drop is this one item.
      if (!dropping_) {
        dropped_ = std::make_shared<droppedFiles>(std::move(droppingItems_));
        droppingItems_.clear();
      }
      break;
    case SDL_DROPCOMPLETE:
      dropping_ = false;
      if (!droppingItems_.empty()) {
        dropped_ = std::make_shared<droppedFiles>(std::move(droppingItems_));
        droppingItems_.clear();
      }
      break;
    case SDL_DROPTEXT:
      SDL_free(e.drop.file);
      break;
    default:
      break;
  }
}

// Held keys, held mouse buttons and a drop still being collected carry over into the next update.
void devices::endUpdate() {
  pressed_.reset();
  altEnter_ = false;
  mousePressed_ = 0;
  padPressed_.clear();
  wheelX_ = wheelY_ = 0;
  dropped_.reset();
}

bool devices::AltHeld() const { return KeyHeld(SDL_SCANCODE_LALT) || KeyHeld(SDL_SCANCODE_RALT); }

// The range check comes before the shift, which would be undefined for a negative count or one of
// 32 and more.
bool devices::PadJustPressed(int id, int button) const {
  auto it = padPressed_.find(id);
  return it != padPressed_.end() && button >= 0 && button < 32 && ((it->second >> button) & 1) != 0;
}

bool devices::MouseHeld(int button) const { return (mouseHeld_ & SDL_BUTTON(button)) != 0; }

bool devices::MouseJustPressed(int button) const { return (mousePressed_ & SDL_BUTTON(button)) != 0; }

// While Alt is held or the chord was noted, Enter gives nothing, but Space still gives Confirm.
Buttons heldKeyButtons(const devices& input) {
  Buttons keys{};
  for (const auto& b : bindings)
    if ((input.KeyHeld(b.key) || input.KeyJustPressed(b.key)) &&
        !(b.key == SDL_SCANCODE_RETURN && (input.AltHeld() || input.AltEnterPressed())))
      keys |= b.button;
  return keys;
}

// Adds to the bits already in word and merges the standard pads: one holding button 12 and another
// button 0 give PadUp and PadCross together. ids is the caller's list, filled here.
PadButtons heldPadButtons(const gamepads& pads, const devices& input, std::vector<int>& ids,
                          PadButtons word) {
  pads.IDs(ids);
  for (int id : ids) {
    if (!pads.Standard(id)) continue;
    for (const auto& b : padBindings)
      if (pads.StandardButton(id, b.standardButton) || input.PadJustPressed(id, b.standardButton))
        word |= b.bit;
    word |= controls::StickDirections(pads.StandardAxis(id, 0), pads.StandardAxis(id, 1));
  }
  return word;
}

}  // namespace kelplay

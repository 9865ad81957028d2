#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/kelplay/screen_lock/keep_awake.h"
#include "cmd/kelplay/sources/dropped_files.h"
#include "internal/base/file_view.h"
#include "internal/controls/buttons.h"

union SDL_Event;

namespace kelplay {

class gamepads;

// The last keyboard and pad button sets, and whether the last fresh press came from a pad.
struct inputDevice {
  controls::Buttons keys{};
  controls::Buttons pad{};
  bool controller = false;

  // A frame with fresh presses on both keeps the earlier answer.
  void observe(controls::Buttons keys, controls::Buttons pad);
};

// Tells a double click from two single ones.
struct doubleTap {
  moment at{};
  int x = 0, y = 0;
  bool pressed = false;

  // True when this click completes a double click: at most 400 ms and 32 pixels after the first.
  bool press(moment t, int x, int y);
};

// Keys, mouse buttons, pad buttons, wheel and dropped files as SDL's events report them, collected between
// two updates. "Just pressed" means pressed since the previous update.
class devices {
 public:
  void handle(const SDL_Event& event);
  // Called after each update: what was new is no longer new.
  void endUpdate();

  bool KeyHeld(int scancode) const { return valid(scancode) && held_[scancode]; }
  bool KeyJustPressed(int scancode) const { return valid(scancode) && pressed_[scancode]; }
  bool AnyKeyHeld() const { return held_.any(); }
  bool AltHeld() const;
  // Alt+Enter since the previous update: Enter pressed while Alt was held, or both pressed since then,
  // however soon they were let go.
  bool AltEnterPressed() const { return altEnter_; }
  // A standard button (0 to 16) of the pad with this id.
  bool PadJustPressed(int id, int button) const;
  // Buttons by SDL's numbers (1 left, 2 middle, 3 right).
  bool MouseHeld(int button) const;
  bool MouseJustPressed(int button) const;
  // The wheel turned since the previous update, horizontally and vertically.
  std::pair<double, double> Wheel() const { return {wheelX_, wheelY_}; }
  // The items dropped since the previous update, or none.
  std::shared_ptr<const droppedFiles> Dropped() const { return dropped_; }

 private:
  static constexpr int keyCount = 512;
  static bool valid(int scancode) { return scancode >= 0 && scancode < keyCount; }

  std::bitset<keyCount> held_, pressed_;
  bool altEnter_ = false;
  unsigned mouseHeld_ = 0, mousePressed_ = 0;
  // Per pad id, a bit for each standard button.
  std::map<int, std::uint32_t> padPressed_;
  double wheelX_ = 0, wheelY_ = 0;
  bool dropping_ = false;
  std::vector<std::string> droppingItems_;
  std::shared_ptr<const droppedFiles> dropped_;
};

// The buttons of the held keys, and of the keys pressed since the previous update: a tap between two
// frames is held for one. Enter gives nothing while Alt is held or in an Alt+Enter chord.
controls::Buttons heldKeyButtons(const devices& input);
// word with the held buttons (as for the keys, those pressed since the previous update too) and left-stick
// directions of every pad of the standard layout; ids is left holding the connected pads.
controls::PadButtons heldPadButtons(const gamepads& pads, const devices& input, std::vector<int>& ids,
                                    controls::PadButtons word);

}  // namespace kelplay

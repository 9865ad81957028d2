#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace kelplay {

// The connected gamepads, kept up to date from SDL's device events, read through the W3C standard gamepad
// layout (buttons 0 to 16, axes 0 to 3, numbered as browsers number them).
class gamepads {
 public:
  gamepads() = default;
  ~gamepads();
  gamepads(const gamepads&) = delete;
  gamepads& operator=(const gamepads&) = delete;

  // Opens and closes pads as SDL reports them.
  void handle(const SDL_Event& event);

  // The ids of the connected pads, in the order they were connected; ids are never reused.
  void IDs(std::vector<int>& into) const;
  std::string Name(int id) const;
  // Whether SDL knows a mapping of the pad to the standard layout.
  bool Standard(int id) const;
  // A standard button (0 to 16) held; the triggers (6 and 7) never are.
  bool StandardButton(int id, int button) const;
  // A standard axis (0 to 3) from -1 to 1.
  double StandardAxis(int id, int axis) const;

 private:
  struct pad {
    _SDL_Joystick* joystick = nullptr;
    _SDL_GameController* controller = nullptr;
  };
  void open(int deviceIndex);
  void close(int id);
  const pad* find(int id) const;

  std::map<int, pad> pads_;
};

// The standard number of one of SDL's controller buttons, or -1 for one outside the standard layout.
int standardButtonOf(int controllerButton);

// Adds the one line of the gamepad database that the player carries; SDL applies it only on the platform
// the line names. A rejection is printed as one line.
void applyPadMappings(std::ostream& errors);

}  // namespace kelplay

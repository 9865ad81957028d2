/*
 * Keeps the connected pads open and answers questions about them by instance id, in the numbering
 * of the standard pad layout. handle opens and closes pads as SDL reports them; a pad SDL has a
 * mapping for is held as a controller, another as a plain joystick that has a name but no standard
 * buttons or axes. applyPadMappings adds a mapping to SDL's list, which decides which of the two a
 * pad becomes.
 */
#include "cmd/kelplay/input/pads.h"

#include <SDL.h>

namespace kelplay {

namespace {

// A USB pad that macOS does not know by itself.
constexpr char gamepadLine[] =
    "03000000ff1100003133000007010000,GameWare PC Control Pad,a:b2,b:b3,back:b10,dpdown:h0.4,dpleft:h0.8,"
    "dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b8,lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,"
    "rightstick:b9,righttrigger:b7,rightx:a3,righty:a4,start:b11,x:b0,y:b1,platform:Mac OS X,\n";

// SDL's buttons by standard button number. SDL names buttons by their position as long as it is not told
// to use the labels, so A is the bottom face button on every pad.
constexpr SDL_GameControllerButton standardButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_INVALID,  // the triggers are axes in SDL
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_GUIDE,
};

// Indexed by standard axis number: 0 and 1 are the left stick, 2 and 3 the right.
constexpr SDL_GameControllerAxis standardAxes[] = {
    SDL_CONTROLLER_AXIS_LEFTX,
    SDL_CONTROLLER_AXIS_LEFTY,
    SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY,
};

}  // namespace

// close erases the entry it is given, which is what ends the loop. SDL must still be running at
// this point.
gamepads::~gamepads() {
  while (!pads_.empty()) close(pads_.begin()->first);
}

// A device index holds only until the list of devices changes, so pads are stored under the
// instance id, which stays the same while the pad is connected.
void gamepads::open(int deviceIndex) {
  int id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0) return;
  auto it = pads_.find(id);
  // SDL announces a controller twice, as a joystick and as a controller; the second event ends
  // here.
  if (it != pads_.end() && it->second.controller != nullptr) return;
  if (SDL_IsGameController(deviceIndex)) {
    // A pad that gains a mapping is opened again as a controller.
    if (it != pads_.end()) close(id);
    // The close above has erased what the iterator pointed to, so only id is used from here. If
    // opening fails, the pad is simply not listed.
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex))
      pads_[id] = pad{SDL_GameControllerGetJoystick(c), c};
    return;
  }
  if (it != pads_.end()) return;
  if (SDL_Joystick* j = SDL_JoystickOpen(deviceIndex)) pads_[id] = pad{j, nullptr};
}

void gamepads::close(int id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  // A controller's joystick belongs to the controller and goes with it; closing both would release
  // it twice.
  if (it->second.controller != nullptr)
    SDL_GameControllerClose(it->second.controller);
  else
    SDL_JoystickClose(it->second.joystick);
  pads_.erase(it);
}

// The which field changes meaning: a device index when a pad is added, an instance id when it is
// removed. Controller events share the field layout of joystick ones, so jdevice serves for both.
void gamepads::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
      open(event.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      close(event.jdevice.which);
      break;
    default:
      break;
  }
}

// The pointer is good only until the pad is closed.
const gamepads::pad* gamepads::find(int id) const {
  auto it = pads_.find(id);
  return it == pads_.end() ? nullptr : &it->second;
}

void gamepads::IDs(std::vector<int>& into) const {
  into.clear();
  for (const auto& [id, p] : pads_) into.push_back(id);
}

std::string gamepads::Name(int id) const {
  const pad* p = find(id);
  if (p == nullptr) return "";
  const char* name =
      p->controller != nullptr ? SDL_GameControllerName(p->controller) : SDL_JoystickName(p->joystick);
  return name != nullptr ? name : "";
}

bool gamepads::Standard(int id) const {
  const pad* p = find(id);
  return p != nullptr && p->controller != nullptr;
}

// Unknown pads, plain joysticks, numbers out of range and the triggers (6 and 7) all read as not
// pressed.
bool gamepads::StandardButton(int id, int button) const {
  const pad* p = find(id);
  if (p == nullptr || p->controller == nullptr || button < 0 || button >= int(std::size(standardButtons)) ||
      standardButtons[button] == SDL_CONTROLLER_BUTTON_INVALID)
    return false;
  return SDL_GameControllerGetButton(p->controller, standardButtons[button]) != 0;
}

double gamepads::StandardAxis(int id, int axis) const {
  const pad* p = find(id);
  if (p == nullptr || p->controller == nullptr || axis < 0 || axis >= int(std::size(standardAxes))) return 0;
  double v = SDL_GameControllerGetAxis(p->controller, standardAxes[axis]) / 32767.0;
  // SDL's axes reach -32768, which divided by 32767 falls slightly below -1.
  return v < -1 ? -1 : v;
}

// The way back through the table. Invalid entries are skipped because SDL's invalid button is -1,
// which would otherwise be found at number 6.
int standardButtonOf(int controllerButton) {
  for (int b = 0; b < int(std::size(standardButtons)); ++b)
    if (standardButtons[b] != SDL_CONTROLLER_BUTTON_INVALID && standardButtons[b] == controllerButton)
      return b;
  return -1;
}

void applyPadMappings(std::ostream& errors) {
  // The length leaves out the string's closing zero byte. The 1 in the next call makes SDL free
  // the reader, so it is not closed here.
  SDL_RWops* rw = SDL_RWFromConstMem(gamepadLine, sizeof gamepadLine - 1);
  if (rw == nullptr || SDL_GameControllerAddMappingsFromRW(rw, 1) < 0) errors << SDL_GetError() << '\n';
}

}  // namespace kelplay

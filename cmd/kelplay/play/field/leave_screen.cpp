#include "cmd/kelplay/play/field/leave_screen.h"

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

namespace {

constexpr int leaveUpdates = 33;

}  // namespace

bool leaveScreen::up() const { return view_.leaveTicks > 0; }

base::Status leaveScreen::update(const frameInput&) {
  if (++view_.leaveTicks > leaveUpdates) return errLeaveWork;
  return {};
}

// The field below fades through its brightness.
void leaveScreen::draw(frameSurface&) {}

}  // namespace kelplay

/*
 * Counts leaveTicks up once it is above zero and ends the play through errLeaveWork; from 1, the
 * 33rd update makes it 34 and returns that error.
 */
#include "cmd/kelplay/play/leave_screen.h"

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

namespace {

constexpr int leaveUpdates = 33;

}  // namespace

bool leaveScreen::up() const { return g_.play->leaveTicks > 0; }

base::Status leaveScreen::update(const frameInput&) {
  if (++g_.play->leaveTicks > leaveUpdates) return errLeaveWork;
  return {};
}

// The field below fades through its brightness.
void leaveScreen::draw(frameSurface&) {}

}  // namespace kelplay

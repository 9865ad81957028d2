/*
 * Handles input while there is no field to walk. Session state is shared by the pages: start says
 * which one is up, and selection serves both the menu and the slot list, so it goes back to 0 when
 * the page changes. A failed load sets a notice for the player and writes the cause to errors.
 */
#include "cmd/kelplay/play/start_screen.h"

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/play/play_session.h"

namespace kelplay {

using namespace controls;

bool startScreen::up() const { return s_.walk() == nullptr; }

base::Status startScreen::update(const frameInput& input) {
  playSession& s = s_;
  const Buttons pressed = input.pressed;
  if (s.start == startSplash) {
    if (pressed & Confirm) s.showMenu();
    if (pressed & Cancel) return errLeaveWork;
    return {};
  }

  // Checked first, so a Confirm in the same frame is ignored.
  if (pressed & Cancel) {
    s.showMenu();
    return {};
  }
  const int rows = s.start == startActions ? static_cast<int>(startLabels.size()) : s.offeredSlots();
  // Adding rows - 1 avoids a negative remainder: with 4 rows, Up from 0 gives 3 % 4 = 3.
  if (pressed & Up) s.selection = (s.selection + rows - 1) % rows;
  if (pressed & Down) s.selection = (s.selection + 1) % rows;
  if (!(pressed & Confirm)) return {};

  if (s.start == startContinue) {
    const std::string name = s.slots[static_cast<size_t>(s.selection)];
    // An empty name is a slot for which no file was found.
    if (name.empty()) {
      s.showMenu();
    } else if (base::Status st = s_.resume(name); !st.ok()) {
      s.notice = "データを開けません";
      *s_.errors << st.error().Message() << '\n';
    }
    return {};
  }
  switch (s.selection) {
    case 0:
      if (base::Status st = s_.newGame(); !st.ok()) {
        s.notice = "ニューゲームを開始できません";
        *s_.errors << st.error().Message() << '\n';
      }
      break;
    case 1:
      s.readSaveSlots();
      s.start = startContinue;
      s.selection = 0;
      s.notice.clear();
      break;
    default:
      return errLeaveWork;
  }
  return {};
}

void startScreen::draw(frameSurface& screen) {
  playSession& s = s_;
  if (s_.title && s.start == startSplash) screen.DrawImage(*s_.title, 0, 0);
  s.drawStart(screen);
}

}  // namespace kelplay

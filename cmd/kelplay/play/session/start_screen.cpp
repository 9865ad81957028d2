/*
 * Runs the pages shown before play begins: the title picture, the start menu and the list of
 * saves. update moves between them and hands a choice to newGame or resume; a failure becomes a
 * notice on the page and a line in the error stream, while errLeaveWork tells the caller to quit.
 * picture gathers the state that draw depends on, so the two have to change together.
 */
#include "cmd/kelplay/play/session/start_screen.h"

#include <algorithm>
#include <array>
#include <span>

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/play/session/menu_sounds.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

using namespace controls;

namespace {

const std::array<std::string, 3> startLabels{"ニューゲーム", "コンティニュー", "ゲーム終了"};

}  // namespace

bool startScreen::up() const { return s_.walk() == nullptr; }

void startScreen::showTitle(const menuColors& colors) {
  page_ = startSplash;
  colors_ = colors;
}

void startScreen::showMenu() {
  page_ = startActions;
  selection_ = 0;
  // Puts back the kept notice, which replaces a message about a failed start or load.
  s_.report().notice = keptNotice_;
}

void startScreen::showSlots() {
  s_.readSaveSlots();
  page_ = startContinue;
  selection_ = 0;
  s_.report().notice.clear();
}

base::Status startScreen::update(const frameInput& input) {
  playSession& s = s_;
  const Buttons pressed = input.pressed;
  if (page_ == startSplash) {
    // No return here: Confirm and Cancel in one frame open the menu and still leave.
    if (pressed & Confirm) showMenu();
    if (pressed & Cancel) return errLeaveWork;
    return {};
  }

  // Cancel wins over the other buttons of the frame and also resets the selection when the menu is
  // already showing.
  if (pressed & Cancel) {
    showMenu();
    return {};
  }
  const int rows = page_ == startActions ? static_cast<int>(startLabels.size()) : s.work().offeredSlots();
  // Adding rows first keeps the remainder from going negative: from row 0 of 3, (0 + 3 - 1) % 3 =
  // 2.
  if (pressed & Up) selection_ = (selection_ + rows - 1) % rows;
  if (pressed & Down) selection_ = (selection_ + 1) % rows;
  if (!(pressed & Confirm)) return {};

  if (page_ == startContinue) {
    const std::string name = s.saving().slots[static_cast<size_t>(selection_)];
    // An empty name marks a slot without a save.
    if (name.empty()) {
      showMenu();
    } else if (base::Status st = s.resume(name); !st.ok()) {
      s.report().notice = "データを開けません";
      *s.report().errors << st.error().Message() << '\n';
    }
    return {};
  }
  switch (selection_) {
    case 0:
      if (base::Status st = s.newGame(); !st.ok()) {
        s.report().notice = "ニューゲームを開始できません";
        *s.report().errors << st.error().Message() << '\n';
      }
      break;
    case 1:
      showSlots();
      break;
    default:
      return errLeaveWork;
  }
  return {};
}

std::optional<pageKeys> startScreen::keys(Buttons pressed) const {
  // A scenario's message and choice windows are the session's.
  if (s_.scenario()) return std::nullopt;
  // On the start menu itself this is false, as there is no page to close.
  return pageKeys{.cancels = (pressed & (Cancel | Menu)) && page_ == startContinue};
}

void startScreen::picture(pictureKey& key) {
  const playSession& s = s_;
  // The page goes in first, since it decides which of the values below matter.
  key.add(page_);
  if (page_ == startSplash) {
    key.add(s.drawing().title.has_value());
    return;
  }
  for (base::Color c : {colors_.background, colors_.interior, colors_.text}) key.add(c);
  // While the slots are open the start menu's cursor rests on row 1, the entry that opened them,
  // and does not blink.
  key.add(page_ == startContinue ? 1 : menuCursor(s.cursors().menuTicks, selection_));
  if (page_ == startContinue) {
    key.add(s.work().offeredSlots());
    key.add(menuCursor(s.cursors().menuTicks, selection_));
    key.add(s.work().extensions.SavePreview);
    s.saving().previews.picture(s, key, selection_);
  }
  key.add(s.report().notice);
}

void startScreen::draw(frameSurface& screen) {
  playSession& s = s_;
  if (page_ == startSplash) {
    if (s.drawing().title) screen.DrawImage(*s.drawing().title, 0, 0);
    return;
  }
  screen.Fill(colors_.background);
  const int startCursor = page_ == startContinue ? 1 : menuCursor(s.cursors().menuTicks, selection_);
  drawMenuList(screen, s.drawing().font, screenRect{236, 148, 396, 236}, startLabels, startCursor, colors_);
  if (page_ == startContinue) {
    const int n = s.work().offeredSlots();
    // With 24-pixel lines, four slots give min(280, 212) = 212 and eight give 184, so a long list
    // grows upwards.
    const int top = std::min(376 - menuLineHeight * n, 212);
    // The window moves left when previews are on.
    const int left = s.work().extensions.SavePreview ? 52 : 268;
    drawMenuList(screen, s.drawing().font, screenRect{left, top, left + 112, top + menuLineHeight * n + 16},
                 std::span(saveSlotLabels).first(static_cast<size_t>(n)),
                 menuCursor(s.cursors().menuTicks, selection_), colors_);
    s.saving().previews.draw(s, screen, colors_, selection_);
  }
  if (!s.report().notice.empty())
    drawText(s.drawing().font, screen, s.report().notice, 240, 346, colors_.text);
}

}  // namespace kelplay

/*
 * Carries the field menu from key press to closing. A press on the walking field is queued until
 * the menu may open; from then on each update passes the keys to choose and afterwards runs the
 * travel step a result window may have left in departure_. Saving runs on a writer held in
 * saveDone_, which pins the saving page until its result is taken.
 */
#include "cmd/kelplay/play/menus/field_menu_screen.h"

#include <utility>

#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/session/menu_sounds.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

using namespace controls;

bool fieldMenuScreen::up() const { return s_.walk() && isOpen(); }

bool fieldMenuScreen::coversField() const { return !s_.work().extensions.OverlayMenu; }

std::optional<pageKeys> fieldMenuScreen::keys(Buttons pressed) const {
  const bool blocked = s_.messageWaits();
  // A save being written holds the page.
  return pageKeys{.blocked = blocked,
                  .cancels = (pressed & (Cancel | Menu)) && !blocked && menu_.page != fieldSaving};
}

base::Status fieldMenuScreen::update(const frameInput& input) {
  base::Status st = choose(input.pressed);
  runTravel();
  return st;
}

void fieldMenuScreen::draw(frameSurface& screen) {
  const menuColors colors = s_.fieldMenuColors();
  if (!s_.work().extensions.OverlayMenu) screen.Fill(colors.background);
  drawWindows(screen, colors);
}

void fieldMenuScreen::drawAbove(frameSurface& screen) {
  playSession& s = s_;
  if (s.report().notice.empty()) return;
  const menuColors colors = s.fieldMenuColors();
  if (s_.work().extensions.OverlayMenu) colors.frame(screen, screenRect{44, 352, 596, 376});
  drawText(s.drawing().font, screen, s.report().notice, 52, 356, colors.text);
}

void fieldMenuScreen::close() {
  menu_ = {};
  if (memberScreen* m = s_.screens().find<memberScreen>()) m->close();
}

bool fieldMenuScreen::openOnKey(Buttons pressed) {
  if (pressed & (Cancel | Menu)) queued_ = true;
  // With OverlayMenu the menu opens even in the middle of a step; otherwise queued_ survives this
  // return and later frames try again without a new press.
  if (!queued_ || (!s_.work().extensions.OverlayMenu && s_.walk()->Stepping())) return false;
  queued_ = false;
  openFieldMenu(s_);
  return true;
}

void fieldMenuScreen::write(std::unique_ptr<saveWriter> writer) { saveDone_ = std::move(writer); }

void fieldMenuScreen::waitForSave(std::ostream& errors) {
  if (!saveDone_) return;
  base::Status st = saveDone_->wait();
  // Dropping the writer makes writing() false, so the same result is not waited for or printed
  // twice.
  saveDone_.reset();
  if (!st.ok()) errors << st.error().Message() << '\n';
}

void fieldMenuScreen::updateResult(fieldResult& result, bool fast) {
  if (std::optional<travelStep> step = result.update(fast)) departure_ = std::move(step);
}

void fieldMenuScreen::runTravel() {
  if (!departure_) return;
  // departure_ is emptied before the move, so a step is tried once: a refused travel returns below
  // and is not repeated next frame.
  travelStep step = *std::exchange(departure_, std::nullopt);
  // The spell is charged only once the party has arrived.
  if (!s_.travel(step.destination)) return;
  if (step.item) {
    // An item that is not consumable makes the move and stays in the inventory.
    if (step.item->item.consumable) s_.scenario()->SpendItem(step.item->id, step.item->item);
    return;
  }
  s_.scenario()->CastFieldSpell(step.spell, step.party, step.caster, step.target);
}

fieldMenu& fieldMenuOf(playSession& s) { return s.screens().find<fieldMenuScreen>()->menu(); }

const fieldMenu& fieldMenuOf(const playSession& s) { return s.screens().find<fieldMenuScreen>()->menu(); }

}  // namespace kelplay

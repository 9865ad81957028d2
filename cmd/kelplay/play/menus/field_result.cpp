/*
 * Times the window that follows a used item or a cast spell. An opening starts a flash or a pause,
 * tell supplies the outcomes, and update counts one frame at a time, revealing outcomes or, for a
 * move, fading out and handing up the travel step. The drawing functions derive what they show
 * from the same counters, so nothing else has to be kept in step.
 */
#include "cmd/kelplay/play/menus/field_result.h"

#include <utility>

#include "cmd/kelplay/ground/shown_frame.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

namespace {

fieldResult opened(std::string title, std::vector<kelmo::Fighter> party) {
  fieldResult r;
  r.title = std::move(title);
  r.party = std::move(party);
  return r;
}

}  // namespace

fieldResult fieldResult::spellOpening(std::string title, std::vector<kelmo::Fighter> party,
                                      const kelmo::FieldSpell& spell, bool fast, int& pendingEffect) {
  fieldResult r = opened(std::move(title), std::move(party));
  r.opening = true;
  pendingEffect = spell.Sound();
  // Alpha 0 stands for no flash; the pause is then 3 * 7 = 21 frames, or 3 * 3 = 9 when fast.
  if (spell.Flash().a != 0) {
    r.flash = spell.Flash();
    r.flashing = spellFlashUpdates;
  } else {
    r.pause = pauseFrames(spellPauseUnits, fast);
  }
  return r;
}

fieldResult fieldResult::itemOpening(std::string title, std::vector<kelmo::Fighter> party, bool fast) {
  fieldResult r = opened(std::move(title), std::move(party));
  r.opening = true;
  r.pause = pauseFrames(itemPauseUnits, fast);
  return r;
}

fieldResult fieldResult::settled(std::string title, std::vector<kelmo::Fighter> party) {
  return opened(std::move(title), std::move(party));
}

void fieldResult::tell(std::vector<std::string> told) {
  outcomes = std::move(told);
  // During the opening shown stays 0 and update reveals the first outcome when it ends; a settled
  // window has no opening to wait for.
  if (!opening) shown = outcomes.empty() ? 0 : 1;
}

bool fieldResult::busy() const { return flashing > 0 || pause > 0 || fading > 0; }

// One counter runs per frame, fade first. With two outcomes after a 21-frame pause, update 21
// shows the first and starts a pause of 28, and update 49 shows the second. No pause follows the
// last, so busy turns false and the owner takes keys again.
std::optional<travelStep> fieldResult::update(bool fast) {
  if (fading > 0) {
    if (--fading == 0) return std::exchange(travel, std::nullopt);
    return std::nullopt;
  }
  if (flashing > 0) {
    if (--flashing > 0) return std::nullopt;
  } else if (pause > 0) {
    if (--pause > 0) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (opening) {
    opening = false;
    // A move skips its outcomes: the fade starts here at 34, and the 34th update after this one
    // returns the step.
    if (travel) {
      fading = departureUpdates;
      return std::nullopt;
    }
  }
  if (shown < static_cast<int>(outcomes.size())) {
    ++shown;
    if (shown < static_cast<int>(outcomes.size())) pause = pauseFrames(outcomeUnits, fast);
  }
  return std::nullopt;
}

double fieldResult::brightness() const {
  if (fading <= 0) return 1;
  // The level rises every two frames: at fading 34 it is 0 and brightness 1, at fading 1 it is 33
  // / 2 = 16 and brightness 0.04.
  const int level = (departureUpdates - fading) / departureSpeed;
  return (100 - 6 * level) / 100.0;
}

std::array<std::string, 2> fieldResult::lines() const {
  return {title, shown > 0 && shown <= static_cast<int>(outcomes.size())
                     ? outcomes[static_cast<size_t>(shown - 1)]
                     : std::string()};
}

// One frame in three is covered, first when flashing has fallen to 28, which makes ten of the
// thirty.
bool fieldResult::flashShown() const { return flashing > 0 && (spellFlashUpdates - flashing) % 3 == 2; }

const fieldResult* fieldResultShown(const playSession& s) {
  if (const inventoryScreen* inventory = s.screens().find<inventoryScreen>())
    if (const fieldResult* r = inventory->resultShown()) return r;
  const memberScreen* m = s.screens().find<memberScreen>();
  return m ? m->resultShown() : nullptr;
}

void drawFieldResult(playSession& s, frameSurface& screen, const fieldResult& result,
                     const menuColors& colors) {
  colors.frame(screen, screenRect{84, 260, 556, 348});
  const auto [title, outcome] = result.lines();
  drawText(s.drawing().font, screen, title, 104, 272, colors.text);
  drawText(s.drawing().font, screen, outcome, 104, 296, colors.text);
}

void pictureFieldResult(pictureKey& key, const fieldResult& result) {
  for (const std::string& line : result.lines()) key.add(line);
}

}  // namespace kelplay

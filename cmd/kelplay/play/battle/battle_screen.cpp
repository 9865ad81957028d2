/*
 * Links the battle screen to the session, which looks it up to start a battle or to find the
 * running one.
 */
#include "cmd/kelplay/play/battle/battle_screen.h"

#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

// A battle's commands make their own sounds.
std::optional<pageKeys> battleScreen::keys(controls::Buttons) const { return pageKeys{.silent = true}; }

battleView* runningBattle(const playSession& s) {
  const battleScreen* b = s.screens().find<battleScreen>();
  return b ? b->view() : nullptr;
}

base::Status startBattle(playSession& s, const kelmo::Encounter& encounter) {
  return s.screens().find<battleScreen>()->start(encounter);
}

base::Status meetEnemy(playSession& s, const kelmo::Encounter& encounter) {
  battleScreen& b = *s.screens().find<battleScreen>();
  BASE_RETURN_IF_ERROR(b.start(encounter));
  // Comes after start(), which provides the view that holds the still; a failed start returns
  // before the field is taken.
  if (s.work().extensions.SmoothScroll) b.view()->still = s.drawing().takeLastField();
  return {};
}

}  // namespace kelplay

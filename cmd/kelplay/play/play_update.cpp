#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/field/field_frame_screen.h"
#include "cmd/kelplay/play/field/field_screen.h"
#include "cmd/kelplay/play/field/history_screen.h"
#include "cmd/kelplay/play/field/leave_screen.h"
#include "cmd/kelplay/play/field/picture_screen.h"
#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/session/start_screen.h"
#include "cmd/kelplay/play/shop/shop_screen.h"

namespace kelplay {

using controls::Buttons;

void pushPlayScreens(playSession& s) {
  screenStack& st = s.screens();
  st.push(std::make_unique<startScreen>(s));
  st.push(std::make_unique<fieldScreen>(s));
  st.push(std::make_unique<historyScreen>(s));
  st.push(std::make_unique<pictureScreen>(s));
  st.push(std::make_unique<fieldFrameScreen>(s));
  st.push(std::make_unique<leaveScreen>(s.view()));
  st.push(std::make_unique<fieldMenuScreen>(s));
  st.push(std::make_unique<inventoryScreen>(s));
  st.push(std::make_unique<memberScreen>(s));
  st.push(std::make_unique<shopScreen>(s));
  st.push(std::make_unique<battleScreen>(s));
}

void playSession::applyScrollCadence() {
  const bool wanted = work_.extensions.SmoothScroll && view_.refreshAt75Hz();
  if (wanted != view_.walkAt75Hz && scenario_ && scenario_->SetWalkAt75Hz(wanted)) view_.walkAt75Hz = wanted;
}

void sessionView::forgetGlides() {
  scroll = {};
  actorWalks.clear();
}

void sessionView::recordActorWalks(int worldWidth, moment now) {
  for (const kelmo::Actor& a : actors) {
    if (a.EventID == 0) continue;
    eventActorWalk& w = actorWalks[a.EventID];
    if (!a.Walking && a.Pixels != w.pixels) w.motion = {};
    w.motion.update({a.Pixels.X, a.Pixels.Y}, {}, worldWidth, now, scrollPeriod);
    w.pixels = a.Pixels;
    w.seen = true;
  }
  for (auto it = actorWalks.begin(); it != actorWalks.end();) {
    if (!it->second.seen) {
      it = actorWalks.erase(it);
    } else {
      it->second.seen = false;
      ++it;
    }
  }
}

int playSession::scrollWorldWidth() const {
  const kelmo::Map* map = shownMap();
  return map && map->Wraps ? map->Size * 32 : 0;
}

void playSession::sampleScroll(moment now) {
  playSession& s = *this;
  if (!s.walk() || s.screens().fieldCovered()) {
    s.view().scroll = {};
    return;
  }
  s.view().scroll.update(view_.camera, s.view().fullTileScroll, scrollWorldWidth(), now,
                         s.view().walkAt75Hz ? scroll75Period : scrollPeriod);
}

void playSession::refillActors() {
  // The engine appends to the list it is handed; emptied first, it keeps only its capacity from the last
  // frame.
  view_.actors.clear();
  view_.actors = scenario_->Actors(std::move(view_.actors));
}

void playSession::sampleActorWalks(moment now) {
  playSession& s = *this;
  if (!s.walk()) {
    s.view().actors.clear();
    s.view().actorWalks.clear();
    return;
  }
  s.refillActors();
  if (s.screens().fieldCovered()) {
    s.view().actorWalks.clear();
    return;
  }
  s.view().recordActorWalks(scrollWorldWidth(), now);
}

int playSession::stillUpdates() const {
  const playSession& s = *this;
  // The glides sample the wall clock every update, and an output still opening is looked at every update,
  // so that the music starts as soon as it can.
  if (s.work().extensions.SmoothScroll || s.work().extensions.SmoothCharacterWalk) return 0;
  if (s.scenario() != nullptr || (s.sound().audio && !s.sound().audio->player)) return 0;
  const startScreen* start = s.screens().find<startScreen>();
  if (start == nullptr || s.screens().top() != start) return 0;
  if (start->page() == startSplash) return std::numeric_limits<int>::max();
  // A preview still to be checked against its file is drawn, and so checked, in the coming update.
  if (start->page() == startContinue && s.work().extensions.SavePreview &&
      !s.saving().previews.ready(s, start->selection()))
    return 0;
  // The cursor's blink turns as the frames since the last press reach these counts.
  const int ticks = s.cursors().menuTicks;
  return ticks < menuCursorVisibleTicks ? menuCursorVisibleTicks - 1 - ticks : menuCursorPeriod - 1 - ticks;
}

base::Status playSession::update(Buttons held, Buttons pressed) {
  playSession& s = *this;
  s.cursors().lastInput = held;
  s.applyScrollCadence();
  s.view().fullTileScroll = {};
  s.cursors().menuTicks = pressed ? 0 : (s.cursors().menuTicks + 1) % menuCursorPeriod;
  const int effect = s.keySound(pressed);
  base::Status result;
  s.screens().update(frameInput{held, pressed}, result);
  if (s.work().extensions.SmoothScroll || s.work().extensions.SmoothCharacterWalk) {
    const moment at = now();
    if (s.work().extensions.SmoothScroll) sampleScroll(at);
    if (s.work().extensions.SmoothCharacterWalk) sampleActorWalks(at);
  }
  // A script's exit command ends the program, even for a work opened from the launcher.
  if (s.scenario() && s.scenario()->ExitRequested) return errTerminated;
  if (result.ok()) s.updateAudio(effect, *report_.errors);
  return result;
}

}  // namespace kelplay

// The keys' sounds and the play's music: which screens are up decides them, so they are judged here,
// above every screen.
#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/session/menu_sounds.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/session/start_screen.h"
#include "cmd/kelplay/play/shop/shop_screen.h"

namespace kelplay {

using namespace controls;

namespace {

// A play that draws only a picture has no screens.
fieldMenuPage menuPage(const playSession& s) {
  const fieldMenuScreen* m = s.screens().find<fieldMenuScreen>();
  return m ? m->menu().page : fieldClosed;
}
const memberMenu* memberShown(const playSession& s) {
  const memberScreen* m = s.screens().find<memberScreen>();
  return m ? m->menu() : nullptr;
}

}  // namespace

bool playSession::blocked() const {
  if (const memberMenu* m = memberShown(*this); m && m->page == memberMagicResult) return true;
  const shopView* shop = shownShop(*this);
  return (scenario_ && !scenario_->Message.empty() && !scenario_->Choice) ||
         (shop && !shop->message.empty()) || fieldResultShown(*this) != nullptr;
}

int playSession::keySound(Buttons pressed) const {
  // A battle and the walking field are silent; keys sound on the start pages and in the scenario's windows.
  if (runningBattle(*this)) return -1;
  if (const fieldResult* r = fieldResultShown(*this); r && r->busy()) return -1;
  const shopView* shop = shownShop(*this);
  if (scenario_ && menuPage(*this) == fieldClosed && scenario_->Message.empty() && !scenario_->Choice &&
      !shop)
    return -1;
  if ((pressed & Confirm) && !blocked()) return confirmEffect;
  if (cancels(pressed)) return cancelEffect;
  if ((pressed & (Up | Down)) && !blocked()) return cursorEffect;
  const fieldInventory* bag = shownInventory(*this);
  const bool sideways = (shop && shop->page == shopSell && shop->message.empty()) ||
                        (bag && (bag->page == inventoryItems || bag->page == inventoryDestination));
  if ((pressed & (Left | Right)) && sideways) return cursorEffect;
  if (const memberMenu* m = memberShown(*this); (pressed & (Left | Right)) && m) {
    const memberMenuPage page = m->page;
    if (page == memberEquipmentItems || page == memberMagic || page == memberMagicDestination)
      return cursorEffect;
  }
  return -1;
}

bool playSession::cancels(Buttons pressed) const {
  if (!(pressed & (Cancel | Menu))) return false;
  if (!scenario_) return screens_.find<startScreen>()->page() == startContinue;
  if (blocked()) return false;
  if (shownShop(*this)) return true;
  if (const fieldMenuPage page = menuPage(*this); page != fieldClosed) return page != fieldSaving;
  return scenario_->Choice && scenario_->CancelOption >= 0 && (pressed & Cancel);
}

void playSession::updateAudio(int effect, std::ostream& errors) {
  if (!sound_.audio) return;
  if (base::Status st = sound_.audio->startOutput(); !st.ok()) {
    sound_.audio.reset();
    report_.notice = "Audio output unavailable";
    errors << st.error().Message() << '\n';
    return;
  }
  std::string song;
  if (scenario_) {
    song = scenario_->Music;
    if (scenario_->Effect >= 0) {
      effect = scenario_->Effect;
      scenario_->Effect = -1;
    }
  }
  if (battleView* battle = runningBattle(*this)) {
    song = battle->encounter.Music;
    if (battle->effect >= 0) {
      effect = battle->effect;
      battle->effect = -1;
    }
  }
  if (base::Status st = sound_.audio->play(song); !st.ok()) {
    report_.notice = "Could not play " + song;
    errors << st.error().Message() << '\n';
  }
  if (effect >= 0) sound_.audio->synth->Effect(effect);
}

}  // namespace kelplay

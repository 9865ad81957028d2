// The keys' sounds of the scenario's own windows, which are no screen's, and the play's music.
#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/session/menu_sounds.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

using namespace controls;

// True for text that has no choice with it; an open choice takes keys of its own.
bool playSession::messageWaits() const {
  return scenario_ && !scenario_->Message.empty() && !scenario_->Choice;
}

// The screens answer first. Only when none does do the scenario's windows count, and with neither
// message nor choice the keys are silent.
pageKeys playSession::keys(Buttons pressed) const {
  if (std::optional<pageKeys> page = screens_.keys(pressed)) return *page;
  if (!scenario_ || (scenario_->Message.empty() && !scenario_->Choice)) return {.silent = true};
  // Menu does not take a choice's cancel row.
  return {.blocked = messageWaits(),
          .cancels = scenario_->Choice && scenario_->CancelOption >= 0 && (pressed & Cancel)};
}

int playSession::keySound(Buttons pressed) const { return keySoundOf(pressed, keys(pressed)); }

bool playSession::cancels(Buttons pressed) const { return keys(pressed).cancels; }

// The effect passed in is the weakest: the scenario's replaces it, and a running battle's replaces
// both. With 11 passed in and 5 in the scenario, 5 plays. Stored effects go back to -1 once taken,
// so each plays once.
void playSession::updateAudio(int effect, std::ostream& errors) {
  if (!sound_.audio) return;
  if (base::Status st = sound_.audio->startOutput(); !st.ok()) {
    // Dropping the audio makes later calls return at the top, so the failure is reported once and
    // the play goes on silent.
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

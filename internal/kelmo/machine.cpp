/*
 * Runs event scripts frame by frame. AdvanceWithInput first lets whatever is still going on, from
 * an open message through pictures, effects and waits to a key wait, use up the frame; only then
 * does it take commands, until one yields, a step must finish, the budget is spent or the script
 * ends. Answer and Abort act between frames: the first settles an open choice, the second drops
 * what is in progress and ends the event. The order of the checks decides in which frame a command
 * runs.
 */
#include <fmt/format.h>

#include "internal/kelmo/dialogue.h"
#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/party.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/screen_effects.h"
#include "internal/kelmo/script.h"
#include "internal/kelmo/vehicles.h"
#include "internal/kelmo/walk.h"
#include "internal/kelmo/wording.h"

namespace kelmo {

base::Status Scenario::Advance(bool confirm) { return AdvanceWithInput(confirm, false); }

base::Status Scenario::AdvanceWithInput(bool confirm, bool fastText) {
  if (!Busy() || Choice || Shop || machine->battleRequest()) return base::Ok();
  BASE_RETURN_IF_ERROR(ensureField());

  if (!Message.empty()) {
    if (talk->hold(confirm, fastText, onScreen())) return base::Ok();
    // Once the message lets go, the same frame runs on, so the key press that closes one message
    // can already bring up the next.
    machine->showInnBalance(false);
  }
  if (const std::optional<int> picture = machine->takePictureAfterBlack()) {
    Picture = *picture;
    Brightness = 1.0;
    // A stored -1 only ends the black frame; the script then goes on within this frame.
    if (Picture >= 0) return base::Ok();
  }
  if (Picture >= 0) {
    if (confirm) changePictureAfterBlackFrame(-1);
    return base::Ok();
  }
  // One effect at a time takes the frame, and updateEvent is not called, so walking and figures
  // stand still meanwhile.
  if (effects->stepFlash(Brightness)) return base::Ok();
  if (effects->stepShake()) return base::Ok();
  if (effects->stepTint()) return base::Ok();
  if (machine->stepPause()) return base::Ok();
  if (machine->stepWait()) {
    updateEvent();
    return base::Ok();
  }
  if (machine->resting()) finishRest();
  runAfterWait();
  if (machine->holdForKey(confirm)) {
    clock->tick();
    return base::Ok();
  }

  for (int count = 0;; count++) {
    if (machine->atEnd()) {
      const bool automatic = machine->autoStarted();
      finishScript();
      if (automatic && !Busy() && !Completed && Map == machine->originMap()) {
        BASE_RETURN_IF_ERROR(StartAutomatic());
      }
      return base::Ok();
    }
    // The end is tested before the budget, so a script whose last command uses up the budget still
    // ends in this frame.
    if (count == commandBudget || mustWaitForStep()) {
      updateEvent();
      return base::Ok();
    }
    auto cmd = takeCommand(machine->rest());
    if (!cmd.has_value()) {
      return base::Wrap(cmd.error(), fmt::format("map {} event {}", machine->originMap(), machine->slot()));
    }
    // Moved past before it runs, so a command that yields is not run again in the next frame.
    machine->skip(cmd->length);
    auto yielded = execute(cmd->op, cmd->group, cmd->operands);
    if (!yielded.has_value()) {
      return base::Wrap(yielded.error(), fmt::format("map {} event {} command {:02x}", machine->originMap(),
                                                     machine->slot(), cmd->op));
    }
    if (!*yielded) continue;
    // The command's own frame counts as the first of its motion wait.
    if (machine->stepWait()) updateEvent();
    return base::Ok();
  }
}

bool Scenario::mustWaitForStep() const {
  const base::ByteView script = machine->rest();
  if (script.empty()) return false;
  const bool stepping = walk && walk->Stepping();
  switch (static_cast<opcode>(script[0])) {
    case opcode::text:
    case opcode::yesNo:
    case opcode::choose:
    case opcode::waitKey:
    case opcode::movePlayer:
    case opcode::showPicture:
    case opcode::shop:
    case opcode::shopBuying:
    case opcode::shopSelling:
    case opcode::inn:
    case opcode::weakBattle:
    case opcode::battle:
    case opcode::losableBattle:
    case opcode::movePlayerOnce:
    case opcode::placeEvent:
    case opcode::swapEvents:
      return stepping;
    case opcode::moveShip:
      return hasSave() && saved[savedVehicle] == sailing && stepping;
    case opcode::moveEventOnce: {
      if (script.size() >= 4 && script[1] >= 1) {
        const int selected = machine->selectEvent(script[3]);
        auto r = record(selected);
        // Without waitsFullStep only a recStep below 32 holds the script: 31 holds it, 40 lets it
        // go on unless the player is stepping.
        if (!r.empty() && r[recStep] != 0 && (quirks.waitsFullStep || r[recStep] < 32)) return true;
      }
      return stepping;
    }
    default:
      return false;
  }
}

void Scenario::updateEvent() {
  clock->tick();
  if (playerWalkTick() && walk) {
    if (!walk->Stepping() && hasSave() && saved[savedVehicle] == onFoot && yard->shipAt(Map, Tile)) {
      // Boarding in a script keeps the song: only the walking song is noted.
      yard->ride(sailing);
      yard->park(savedShip, {}, nowhere);
      walkMusic = Music;
    }
    runPlayerCommand();
    if (walk->advance()) {
      Tile = walk->Tile();
      Facing = walk->Facing();
    }
  }
  if (clock->figureTick() && field) tickActors();
}

void Scenario::runPlayerCommand() {
  if (!walk || walk->Stepping() || playerCommand <= 2) return;
  if (playerCommand <= 14) {
    // Commands 3 to 14 pack a direction and a pace: 10 / 3 is 3, doubled gives code 6, east, and
    // remainder 1 walks at normal speed. Remainder 0 only turns, 2 walks fast.
    const Direction d = directionFromCode(static_cast<std::uint8_t>(2 * (playerCommand / 3)));
    if (playerCommand % 3 == 0) {
      Facing = d;
      walk->turn(d);
    } else {
      walk->start(d, playerCommand % 3 == 1 ? walkNormal : walkFast, false);
    }
    return;
  }
  if (playerCommand > 17) return;
  // A turn happens when the count is 1: on every second call for 17, on every third for 15 and 16.
  turnCount = (turnCount + 1) % (playerCommand == 17 ? 2 : 3);
  const std::uint8_t code = directionCode(Facing);
  if (turnCount != 1 || code == 0) return;
  // By Direction: clockwise south to west, west to north, north to east, east to south.
  static constexpr Direction clockwise[] = {Still, East, South, West, North};
  static constexpr Direction counter[] = {Still, West, North, East, South};
  const Direction next = playerCommand == 16 ? counter[Facing] : clockwise[Facing];
  Facing = next;
  walk->turn(next);
}

void Scenario::Answer(int selected) {
  if (!Choice) return;
  Message.clear();
  machine->showInnBalance(false);
  const std::uint32_t cost = machine->takeRestCost();
  // A cost marks the question as an inn's, with option 0 as the yes. Whatever comes of it, the
  // choice is closed below, as AdvanceWithInput does nothing while it is open.
  if (cost != 0 && selected == 0) {
    if (Money < cost) {
      Message = {LoadShopWords(assets.get()).Poor};
      machine->showInnBalance(true);
    } else {
      rest(cost);
    }
  }
  machine->answerChoice(selected);
  Choice = false;
  Options.clear();
}

void Scenario::rest(std::uint32_t cost) {
  if (hasSave()) saved[savedTransaction] = 1;
  Money = Money >= cost ? Money - cost : 0;
  roster->restore(13);
  roster->refreshPoison();
  // Keeps the song and the light for finishRest, so it has to come before both are overwritten.
  machine->beginRest(Music, Brightness);
  Music = "INN";
  Brightness = 0;
}

void Scenario::finishRest() {
  auto [music, light] = machine->endRest();
  Music = std::move(music);
  Brightness = light;
}

void Scenario::runAfterWait() {
  const afterWait_ w = machine->takeAfterWait();
  if (w.kind == afterWaitKind::releasePlayer) commandPlayer(0);
  if (w.kind == afterWaitKind::releaseActor) commandActor(w.slot, 0);
}

void Scenario::changePictureAfterBlackFrame(int picture) {
  Picture = -1;
  Brightness = 0;
  machine->pictureAfterBlack(picture);
}

void Scenario::finishScript() {
  if (machine->beginEnding()) restoreAfterScript();
  // In the middle of a step the event is kept open; later frames come back here through atEnd
  // until the walker stands.
  if (walk && walk->Stepping()) {
    machine->holdEnd();
    updateEvent();
    return;
  }
  endEvent();
}

void Scenario::endEvent() { machine->end(); }

void Scenario::Abort() {
  machine->fail(Map);
  Message.clear();
  talk->clear();
  MoneyWindow.clear();
  Choice = false;
  Options.clear();
  if (machine->resting()) finishRest();
  Shop.reset();
  machine->interrupt();
  effects->clear();
  Picture = -1;
  // Comes after finishRest, which would otherwise bring back the light from before the rest.
  Brightness = 1.0;
  if (!machine->ending()) restoreAfterScript();
  endEvent();
}

int Scenario::ShakeOffset() const { return effects->ShakeOffset(); }

}  // namespace kelmo

/*
 * Plays one frame of the field and decides which event script starts. UpdateField advances the
 * clock, then flight, the player's step and the figures; once the player stands still, it looks
 * for a waiting contact, an automatic event and the input, in that order. Events begin through
 * startEvent, which checks the figure and its page before it hands the script to the machine. From
 * then on Busy holds the field still, and restoreAfterScript gives the figures back their own
 * ways.
 */
#include <cstring>

#include "internal/kelmo/dialogue.h"
#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/party.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/vehicles.h"
#include "internal/kelmo/walk.h"

namespace kelmo {

namespace {

// A page triggered by eventConfirmTile also answers a plain confirm, but an eventConfirm page does
// not start from a bump.
bool startsFor(std::uint8_t trigger, std::uint8_t kind) {
  if (trigger == eventConfirmTile) return kind == eventConfirm || kind == eventConfirmTile;
  return trigger == kind;
}

}  // namespace

bool Scenario::playerWalkTick() const { return clock->walkTick(); }

void Scenario::tickActors() {
  if (!field) return;
  // The marks go first, since takeTurn refuses a figure still marked from the last tick.
  field->newTick();
  for (int slot = 0; slot < eventSlots; slot++) tickActor(slot);
}

base::Result<std::optional<Encounter>> Scenario::UpdateField(FieldInput input) {
  if (Busy()) return std::optional<Encounter>();
  BASE_RETURN_IF_ERROR(ensureField());
  clock->tick();
  if (updateFlight()) return std::optional<Encounter>();
  if (playerWalkTick() && walk->advance()) {
    // The new tile must be in place before arrive, which looks up events there. An event or battle
    // on arrival ends the frame before the figures move.
    Tile = walk->Tile();
    Facing = walk->Facing();
    std::optional<Encounter> battle = arrive();
    if (battle || Busy()) return battle;
  }
  if (clock->figureTick()) {
    refreshActors();
    tickActors();
  }
  if (!walk->Stepping()) {
    if (yard->riding() == onFoot && yard->shipAt(Map, Tile)) boardShip();
    if (contactKind != 0) {
      const std::uint8_t kind = contactKind;
      // Cleared before the call because startEvent reads contactKind too; a contact that cannot
      // start is dropped, not tried again.
      contactKind = 0;
      if (startEvent(contactSlot, kind)) return std::optional<Encounter>();
    }
    BASE_ASSIGN_OR_RETURN(bool started, StartAutomatic());
    if (started) return std::optional<Encounter>();
    if (input.Confirm) {
      confirm();
    } else if (input.Direction >= North && input.Direction <= West) {
      int rate = yard->riding() == aboard ? walkFast : walkNormal;
      if (input.Dash) rate *= 2;
      walk->start(input.Direction, rate, false);
    }
  }
  return std::optional<Encounter>();
}

bool Scenario::SetWalkAt75Hz(bool on) {
  // The cadence cannot change in the middle of a step.
  if (walk && walk->walked() != 0) return false;
  clock->setWalkAt75Hz(on);
  return true;
}

std::optional<Encounter> Scenario::arrive() {
  if (yard->riding() == onFoot) {
    steps++;
    walkInPoison();
  }
  auto [first, second] = actorsAt(Tile);
  if (startEvent(first, eventContact) || startEvent(second, eventContact) || yard->riding() != onFoot) {
    return std::nullopt;
  }
  if (yard->shipAt(Map, Tile)) return std::nullopt;
  std::optional<Encounter> battle = walk->EncounterAfterStep(*this, steps);
  if (battle) steps = 0;
  return battle;
}

void Scenario::walkInPoison() {
  if (!hasSave() || saved[savedPoisonWalk] == 0) return;
  for (std::uint8_t m : Party) {
    auto r = roster->record(m);
    if (r.empty() || r[recordPoison] == 0) continue;
    const int hp = base::U16(r, recordHP);
    // Poison never takes the last point: 2 becomes 1, and 1 or 0 stays.
    if (hp > 1) base::PutU16(r, recordHP, static_cast<std::uint32_t>(hp - 1));
  }
}

void Scenario::confirm() {
  {
    auto [first, second] = actorsAt(Tile);
    if (startEvent(first, eventUnderfoot) || startEvent(second, eventUnderfoot)) return;
  }
  const Point ahead = walk->Ahead();
  const Direction facing = walk->Facing();
  const std::uint8_t state = yard->riding();
  if (state == onFoot && yard->airshipAt(Map, Tile)) {
    // On a bridge the airship can be entered only from the raised level; from below, the press
    // does nothing.
    if (field && (field->attribute(Tile) & attrLevel) == attrBridge && level != levelRaised) return;
    takeOff();
    return;
  }
  if (state == sailing && canLeaveShip(facing)) {
    leaveShip();
    restoreWalkMusic(savedShipMusic);
    walk->start(facing, walkNormal, true);
    return;
  }
  if (state == aboard) {
    land();
    return;
  }
  if (yard->shipAt(Map, ahead) && canBoard(facing)) {
    walk->start(facing, walkNormal, true);
    return;
  }
  auto [first, second] = actorsAt(ahead);
  if (!startEvent(first, eventConfirm)) startEvent(second, eventConfirm);
}

void Scenario::bump(Point position) {
  const int first = actorsAt(position).first;
  if (first >= 0) startEvent(first, eventConfirmTile);
}

bool Scenario::startEvent(int slot, std::uint8_t kind) {
  if (Busy() || yard->riding() == aboard) return false;
  auto r = record(slot);
  if (r.empty() || r[recStep] != 0 || r[recActive] == 0) return false;
  // Each bump makes the figure wait one tick longer, up to 24, even when no event starts; a longer
  // delay is left alone.
  if (kind == eventConfirmTile && r[recDelay] < 24) r[recDelay]++;
  auto page = actorPage(slot);
  if (!page || !startsFor(page->trigger, kind)) return false;
  const Point at{r[recX], r[recY]};
  if (yard->riding() == onFoot && (kind == eventConfirm || kind == eventConfirmTile) &&
      field->terrain().hasTile(at) && (field->attribute(at) & attrLevel) != attrStairs) {
    // Away from stairs, a confirm does not reach between the upper level and the ground.
    if ((r[recLevel] == 0 && level == levelGround) || (r[recLevel] == levelGround && level == levelRaised)) {
      return false;
    }
  }
  if (page->script.empty() || page->script[0] == 0) return false;
  machine->start(page->script, slot, Map);
  if (hasSave()) saved[savedEventSlot] = static_cast<std::uint8_t>(slot);
  talk->forget();
  if (page->sprite != 0 && (kind == eventConfirm || kind == eventConfirmTile) && page->turn == 0 &&
      (page->movement < 5 || contactKind == 0)) {
    // The old facing is handed over before it is overwritten, for restoreAfterScript. Facings add
    // up to 10 with their opposites, so a player facing 2 makes the figure face 8.
    machine->turnFigure(r[recFacing]);
    r[recFacing] = static_cast<std::uint8_t>(10 - directionCode(Facing));
  }
  r[recAnimate] = 0;
  return true;
}

base::Result<bool> Scenario::StartAutomatic() {
  BASE_RETURN_IF_ERROR(ensureField());
  refreshActors();
  // The first pass begins at autoNext. If nothing starts, restartAutomatic decides about a second,
  // and the bound of two keeps the search from going round forever.
  for (int pass = 0; pass < 2; pass++) {
    for (const MapEvent& e : field->terrain().Events) {
      if (e.Slot < machine->autoNext() || machine->failed(e.Slot)) continue;
      if (startEvent(e.Slot, eventAuto)) {
        machine->startedAutomatic(e.Slot);
        return true;
      }
    }
    if (!machine->restartAutomatic()) return false;
  }
  return false;
}

base::Result<bool> Scenario::StartConfirm(Point position) {
  BASE_RETURN_IF_ERROR(ensureField());
  refreshActors();
  auto [first, second] = actorsAt(position);
  return startEvent(first, eventConfirm) || startEvent(second, eventConfirm);
}

void Scenario::restoreAfterScript() {
  auto r = record(machine->slot());
  const std::optional<std::uint8_t> facing = machine->turnBack(Map);
  if (facing && !r.empty()) r[recFacing] = *facing;
  playerCommand = 0;
  if (field) field->releaseCommands();
  refreshActors();
}

}  // namespace kelmo

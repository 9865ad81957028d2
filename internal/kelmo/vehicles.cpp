/*
 * Moves the player between walking, the ship and the airship, and works out how the player is
 * drawn. vehicleYard edits the vehicle state and parking places in the save image, airshipFlight
 * runs the climb and descent as plain numbers, and the Scenario methods tie both to music, facing,
 * level and step count. takeOff and land merely start a climb; updateFlight has to be called as
 * the clock advances, since it ends the climb and calls touchDown. PlayerActor reads the same
 * state to choose sheet, frame and height.
 */
#include "internal/kelmo/vehicles.h"

#include <algorithm>

#include "internal/kelmo/encounter.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/text.h"
#include "internal/kelmo/walk.h"

namespace kelmo {

bool vehicleYard::present() const { return image.size() == saveBytes; }

bool vehicleYard::parkedAt(int place, int map, Point p) const {
  if (!present()) return false;
  return base::U16(image, place) == map && image[place + 2] == p.X && image[place + 3] == p.Y;
}

std::uint8_t vehicleYard::riding() const {
  if (!present() || image[savedVehicle] > aboard) return onFoot;
  return image[savedVehicle];
}

void vehicleYard::ride(std::uint8_t state) {
  if (!present()) return;
  image[savedVehicle] = state;
  // The lift byte follows the state in steps of 8: 0 on foot, 8 sailing, 16 aboard.
  image[savedVehicleLift] = static_cast<std::uint8_t>(8 * state);
}

void vehicleYard::park(int place, Point position, int map) {
  if (!present()) return;
  base::PutU16(image, place, static_cast<std::uint32_t>(map));
  // The map word alone takes a vehicle off the map, so its old coordinates may stay.
  if (map == nowhere) return;
  image[place + 2] = static_cast<std::uint8_t>(position.X);
  image[place + 3] = static_cast<std::uint8_t>(position.Y);
}

void Scenario::boardShip() {
  if (!hasSave()) return;
  yard->ride(sailing);
  yard->park(savedShip, {}, nowhere);
  walkMusic = Music;
  rideMusic(savedShipMusic);
}

// Must run before the step ashore lands, while Tile is still the water tile where the ship stays.
void Scenario::leaveShip() {
  yard->ride(onFoot);
  yard->park(savedShip, Tile, Map);
  steps = 0;
}

// Passes 0 for the tile ahead, so just the edge of the player's own tile can refuse; the water's
// attributes play no part.
bool Scenario::canBoard(Direction direction) {
  if (!field) return false;
  const Point ahead = field->terrain().Wraps ? field->terrain().wrap(Tile + directionOffset(direction))
                                             : Tile + directionOffset(direction);
  return edgeOpen(field->attribute(Tile), 0, direction) && !blockingActor(ahead);
}

// The mirror of canBoard: here the edge of the tile ahead counts. It also sets level for that
// tile, and the new level stays even when the answer is no.
bool Scenario::canLeaveShip(Direction direction) {
  if (!field) return false;
  const Point ahead = field->terrain().Wraps ? field->terrain().wrap(Tile + directionOffset(direction))
                                             : Tile + directionOffset(direction);
  const std::uint8_t attr = field->attribute(ahead);
  level = (attr & attrLevel) == attrUpper ? levelRaised : levelGround;
  return edgeOpen(0, attr, direction) && !blockingActor(ahead);
}

void Scenario::takeOff() {
  PlayerVisible = true;
  yard->ride(aboard);
  yard->park(savedAirship, {}, nowhere);
  Facing = East;
  if (walk) walk->turn(East);
  flight->takeOff(clock->now());
  rideMusic(savedAirMusic);
}

void Scenario::land() {
  steps = 0;
  PlayerVisible = true;
  bool refused = false;
  if (field) {
    const std::uint8_t attr = field->attribute(Tile);
    // A refusal needs all four low attribute bits, an overlay, the parked ship or an occupant on
    // the tile. Without a field the landing is accepted.
    refused = (attr & 0x0F) == 0x0F || (attr & attrOverlay) != 0 || yard->shipAt(Map, Tile) ||
              field->occupant(0, Tile) >= 0 || field->occupant(1, Tile) >= 0;
  }
  flight->land(refused, clock->now());
}

void airshipFlight::takeOff(int clock) {
  altitude = 0;
  startClimb(4, clock);
}

void airshipFlight::land(bool refusedHere, int clock) {
  refused = refusedHere;
  altitude = 32;
  startClimb(-4, clock);
}

void airshipFlight::startClimb(int by, int clock) {
  climb = by;
  climbFrom = clock;
}

// grounded means that no climb is under way, so it is also the answer while cruising at 32.
// Altitude changes by 4 on clocks divisible by 3, which makes eight changes from 0 to 32.
airshipFlight::step airshipFlight::update(int clock) {
  if (climb == 0) return grounded;
  if (clock % 3 != 0) return flying;
  const int a = altitude + climb;
  altitude = std::clamp(a, 0, 32);
  if (climb > 0 && a >= 32) {
    climb = 0;
  } else if (climb < 0 && a <= 0) {
    // A refused descent reaches 0 before it turns. The flag is cleared here, so the new climb
    // starts without it.
    if (refused) {
      refused = false;
      startClimb(4, clock);
      return turnedBack;
    }
    climb = 0;
    return landed;
  }
  return flying;
}

Point airshipFlight::offset(int clock) const {
  if (climb == 0) return {0, 0};
  const int r = climbFrom % 3;
  // t is the distance covered since the climb began, in steps of 2. A descent begun at clock 35
  // has r = 2; at 36, t = 2 * (54 / 44) = 2, and with the altitude at 28 the offset is 28 - 30 =
  // -2.
  const int t = 2 * floorDiv(32 * (clock - climbFrom) - r + 24, 48 - 2 * r);
  return {0, climb > 0 ? altitude - t : altitude - (32 - t)};
}

bool Scenario::updateFlight() {
  switch (flight->update(clock->now())) {
    case airshipFlight::grounded:
      return false;
    case airshipFlight::turnedBack:
      Facing = East;
      if (walk) walk->turn(East);
      break;
    case airshipFlight::landed:
      touchDown();
      break;
    case airshipFlight::flying:
      break;
  }
  return true;
}

void Scenario::touchDown() {
  yard->ride(onFoot);
  yard->park(savedAirship, Tile, Map);
  steps = 0;
  Facing = South;
  if (walk) walk->turn(South);
  level = field && (field->attribute(Tile) & attrGround) != 0 ? levelGround : levelRaised;
  restoreWalkMusic(savedAirMusic);
}

void Scenario::rideMusic(int offset) {
  walkMusic = Music;
  std::string song = hasSave() ? fixedString(base::ByteView(saved).subspan(offset, songNameBytes)) : "";
  // A blank song leaves the current music playing.
  if (!song.empty()) Music = song;
}

void Scenario::restoreWalkMusic(int offset) {
  if (walkMusic.empty() || walkMusic == Music) return;
  Music = walkMusic;
  // Swaps the two songs: after a landing the field song plays and walkMusic holds the airship's.
  walkMusic = hasSave() ? fixedString(base::ByteView(saved).subspan(offset, songNameBytes)) : "";
}

Point Scenario::FlightOffset() const { return flight->offset(clock->now()); }

std::pair<Actor, bool> Scenario::PlayerActor() const {
  if (!PlayerVisible || !walk) return {Actor{}, false};
  const std::uint8_t state = yard->riding();
  Actor a;
  a.cover = state == aboard        ? 0
            : level == levelGround ? coveredByOverlay | coveredByBridge
                                   : coveredByOverlay;
  const CharacterSprite leader = PlayerSprite();
  int sheet = leader.Sheet, base = leader.Frame, shift = 4;
  if (state != onFoot) {
    const int look = state == sailing ? savedShipLook : savedAirshipLook;
    const std::uint8_t anim = saved[state == sailing ? savedShipAnim : savedAirshipAnim];
    sheet = base::U16(saved, look);
    base = saved[look + 2];
    // An animation byte of 0 or 1 picks the slower or faster cycle; other values give -1, which
    // holds the frame still.
    shift = anim == 0 ? 4 : anim == 1 ? 2 : -1;
  }
  const std::uint8_t shown = playerLock != 0 ? playerLock : directionCode(walk->Facing());
  a.Sheet = static_cast<std::uint16_t>(sheet);
  a.Frame = base + facingRow(shown) + (shift >= 0 ? animationPhase(shift) : 0);
  a.Pixels = walk->Pixels();
  // Outside a climb the height is fixed at 32, because a save can start aboard while a new
  // airshipFlight has altitude 0.
  if (state == aboard) a.Pixels.Y -= flight->climbing() ? flight->drawnAltitude() : 32;
  a.Above = state == aboard;
  return {a, true};
}

std::vector<std::uint16_t> Scenario::Sheets() const {
  std::vector<std::uint16_t> sheets;
  if (terrain) sheets.assign(terrain->Characters.begin(), terrain->Characters.end());
  sheets.push_back(PlayerSprite().Sheet);
  if (hasSave()) {
    sheets.push_back(base::U16(saved, savedShipLook));
    sheets.push_back(base::U16(saved, savedAirshipLook));
  }
  return sheets;
}

bool Scenario::PoisonFlash() const {
  return !Busy() && hasSave() && yard->riding() == onFoot && saved[savedPoisonWalk] != 0 && walk &&
         walk->lastPhase();
}

}  // namespace kelmo

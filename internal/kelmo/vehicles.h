#pragma once

#include <cstdint>

#include "internal/base/bytes.h"
#include "internal/kelmo/location.h"
#include "internal/kelmo/save_image.h"

namespace kelmo {

// The airship's climb and descent: the drawn altitude (0 on the ground to 32 in the air) and the climb
// under way, in pixels every third frame of the field clock. Where the ship and the airship stand lives in
// the save image.
class airshipFlight {
 public:
  // What a frame of the flight did.
  enum step : std::uint8_t { grounded, flying, turnedBack, landed };

  void takeOff(int clock);
  // A landing the place refuses comes down all the same and then climbs again.
  void land(bool refused, int clock);
  void startClimb(int by, int clock);
  step update(int clock);

  bool climbing() const { return climb != 0; }
  int climbRate() const { return climb; }
  int drawnAltitude() const { return altitude; }
  bool landingRefused() const { return refused; }
  // How far the airship is drawn from its stored altitude at clock while it climbs or lands.
  Point offset(int clock) const;

 private:
  int altitude = 0;
  int climb = 0;
  int climbFrom = 0;
  bool refused = false;
};

// What the player rides and where the ship and the airship are parked: bytes of the save image, changed
// where they lie. Without an image the player walks and nothing is parked.
class vehicleYard {
 public:
  explicit vehicleYard(base::Bytes& image) : image(image) {}
  vehicleYard(const vehicleYard&) = delete;
  vehicleYard& operator=(const vehicleYard&) = delete;

  // onFoot, sailing or aboard; a state the image does not know walks.
  std::uint8_t riding() const;
  void ride(std::uint8_t state);
  // place is savedShip or savedAirship; a map of nowhere takes the vehicle off every map.
  void park(int place, Point position, int map);
  bool shipAt(int map, Point position) const { return parkedAt(savedShip, map, position); }
  bool airshipAt(int map, Point position) const { return parkedAt(savedAirship, map, position); }

 private:
  bool present() const;
  bool parkedAt(int place, int map, Point position) const;

  base::Bytes& image;
};

}  // namespace kelmo

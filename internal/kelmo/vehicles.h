#pragma once

#include <cstdint>

#include "internal/kelmo/location.h"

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

}  // namespace kelmo

#pragma once

#include <cstdint>
#include <vector>

#include "internal/kelmo/pictures.h"

namespace kelmo {

// The screen effects that scripts start: the palette tint, the brightness steps of flashes and fades, and
// the shake. Each frame of a running script takes one step of the first effect still running.
class screenEffects {
 public:
  // A tint from palette mode `from` to the scene's new mode over 7 × speed frames.
  void startTint(std::uint8_t from, int speed);
  // Brightness values to show one a frame.
  void startFlash(std::vector<double> steps) { flash_ = std::move(steps); }
  // A fade of brightness (in percent) with `speed` frames a step: brightness takes its first value now;
  // false when there is nothing to step through (brightness is then the target at once).
  bool fade(int from, int to, int speed, double& brightness);
  void startShake() { shake_ = 12; }

  // One frame of each effect; true while the effect holds the frame.
  bool stepFlash(double& brightness);
  bool stepShake();
  bool stepTint();
  // Ends every effect at once.
  void clear();

  // The tint of a scene whose palette mode is now `palette`.
  kelmo::Tint Tint(std::uint8_t palette) const;
  int ShakeOffset() const;
  const std::vector<double>& brightnessSteps() const { return flash_; }
  bool idle() const { return tintLeft_ == 0 && flash_.empty() && shake_ == 0; }

 private:
  std::uint8_t tintFrom_ = 0;
  std::uint8_t tintStep_ = 0;
  int tintSpeed_ = 0;
  int tintLeft_ = 0;
  std::vector<double> flash_;
  int shake_ = 0;
};

}  // namespace kelmo

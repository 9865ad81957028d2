/*
 * Starts the tint, fade and flash effects and counts them down, one frame a call. The step
 * functions return false once their effect no longer holds the frame, and Tint and ShakeOffset
 * turn the remaining count into what to draw.
 */
#include "internal/kelmo/screen_effects.h"

namespace kelmo {

void screenEffects::startTint(std::uint8_t from, int speed) {
  tintFrom_ = from;
  tintSpeed_ = speed;
  tintLeft_ = 7 * speed;
  tintStep_ = 0;
}

bool screenEffects::fade(int from, int to, int speed, double& brightness) {
  std::vector<double> values = fadeSteps(from, to, speed);
  if (values.empty()) {
    brightness = to / 100.0;
    return false;
  }
  brightness = values.front();
  flash_.assign(values.begin() + 1, values.end());
  // Ends on the exact target, whatever the last computed step was.
  flash_.push_back(to / 100.0);
  return true;
}

bool screenEffects::stepFlash(double& brightness) {
  if (flash_.empty()) return false;
  brightness = flash_.front();
  flash_.erase(flash_.begin());
  return true;
}

bool screenEffects::stepShake() {
  if (shake_ <= 0) return false;
  shake_--;
  return shake_ > 0;
}

bool screenEffects::stepTint() {
  if (tintLeft_ == 0) return false;
  tintLeft_--;
  if (tintLeft_ != 0) {
    // With speed 2, the 14 frames give steps 0, 1, 1, 2, 2 and so on up to 6. A zero speed leaves
    // tintLeft_ at 0 and never gets to this division.
    tintStep_ = static_cast<std::uint8_t>((7 * tintSpeed_ - tintLeft_) / tintSpeed_);
    return true;
  }
  tintStep_ = 0;
  return false;
}

void screenEffects::clear() {
  tintStep_ = 0;
  tintLeft_ = 0;
  flash_.clear();
  shake_ = 0;
}

kelmo::Tint screenEffects::Tint(std::uint8_t palette) const {
  if (tintLeft_ == 0) return kelmo::Tint{0, palette, 0};
  if (tintStep_ != 0) return kelmo::Tint{tintFrom_, palette, tintStep_};
  return kelmo::Tint{0, tintFrom_, 0};
}

int screenEffects::ShakeOffset() const {
  if (shake_ <= 0) return 0;
  // Changes every two frames: 12 and 11 left give 0, 10 and 9 give 16.
  return ((shake_ - 1) & 2) != 0 ? 0 : 16;
}

}  // namespace kelmo

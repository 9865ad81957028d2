/*
 * Computes the sixteen screen colours from the current palette, tone and fade, and runs the timed
 * screen effects. The effects hand showing a callback that lets time pass between their steps,
 * while toneColours reads the fade level back from showing, so a colour is worked out anew on each
 * call.
 */
#include <algorithm>

#include "internal/classic/logic_task.h"
#include "internal/classic/screen.h"

namespace classic {

// Takes channels from 0 to 15 and returns them as 0 to 255. For example 4, 8, 12 in toneRed
// becomes 12, 0, 4; fade 2 makes that 10, 0, 2, and times 17 it is 170, 0, 34.
base::Color toned(int r, int g, int b, int tone, int fade) {
  int a = (r + g + b) / 3;
  switch (tone) {
    case toneNegative:
      r = g = b = 15 - a;
      break;
    case toneRed:
      r += 8, g -= 8, b -= 8;
      break;
    case toneBlue:
      r -= 6, g -= 6, b += 6;
      break;
    case toneDim:
      r = g = b = a + 1;
      break;
    case toneBright:
      r += 4, g += 4, b += 4;
      break;
    case toneDark:
      r /= 3, g /= 3, b /= 3;
      break;
    default:
      break;
  }
  // Limited before the fade too, so that fade 16 is black in every tone.
  auto channel = [&](int c) {
    return static_cast<std::uint8_t>(std::clamp(std::clamp(c, 0, 15) - fade, 0, 15) * 17);
  };
  return base::Color{channel(r), channel(g), channel(b), 255};
}

std::vector<base::Color> logicTask::toneColours() const {
  const std::vector<base::Color>* source = nullptr;
  // A fight's palette goes before the field's; with neither, source stays null and default colours
  // are toned instead.
  if (battling.fighting())
    source = &battling.fight().palette;
  else if (field.tiles() && !field.tiles()->chips.empty())
    source = &field.tiles()->chips.front().palette;
  std::vector<base::Color> out;
  for (std::size_t i = 0; i < 16; ++i) {
    base::Color c = source && i < source->size() ? (*source)[i] : base::Color{};
    // The shift brings 8 bits down to the 4 that toned expects: 200 becomes 12, which comes out as
    // 204 when nothing else changes it.
    out.push_back(toned(c.r >> 4, c.g >> 4, c.b >> 4, State.Tone, showing.fade()));
  }
  return out;
}

std::vector<base::Color> logicTask::Palette() const {
  std::vector<base::Color> colours = toneColours();
  if (comforts.menuOpacity > 0) return seenThrough(colours, comforts.menuOpacity);
  return colours;
}

void logicTask::setTone(int tone, int level) {
  State.Tone = static_cast<std::uint8_t>(tone);
  showing.cutTo(level);
}

void logicTask::fadeTo(int from, int to) {
  showing.fadeTo(from, to, [this] { wait(2); });
}

void logicTask::flash() {
  showing.flash([this] { delay(30); });
}

void logicTask::shakeScreen() {
  effect(shakeEffect);
  showing.shakeFrame([this] { delay(40); });
}

void logicTask::slideTo(Direction direction, Picture before) {
  int distance = direction == East || direction == West ? ScreenWidth : fieldHeight;
  showing.slideTo(
      std::move(before), direction, distance,
      [this]() -> std::shared_ptr<const Picture> {
        // The arrival picture is made only when placeFirst is set; otherwise the slide gets null.
        return comforts.placeFirst ? std::make_shared<const Picture>(arrival()) : nullptr;
      },
      [this] { frame(); });
  redrawScreen();
  field.forgetViews();
}

}  // namespace classic

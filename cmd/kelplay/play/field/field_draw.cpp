/*
 * Draws parts of the walking field, namely messages, event outlines and figures, and applies the
 * brightness step to a frame's pixels. fieldBrightness picks one level from the leave fade, the
 * shown result, the scenario and the poison flash; light puts a level on the screen through
 * lightByte. Figures and event boxes share screenPosition, so both follow the camera and the
 * wrapping alike. With smooth walking on, both also take their pixels from the motions in
 * actorWalks.
 */
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include <SDL.h>

#include "cmd/kelplay/debug/debug_lines.h"
#include "cmd/kelplay/play/field/field_screen.h"
#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/session/field_draw_tiles.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/shop/shop_screen.h"
#include "cmd/kelplay/text/debug_text.h"
#include "cmd/kelplay/text/menu_window.h"
#include "cmd/kelplay/text/text_draw.h"
#include "internal/kelmo/actors.h"
#include "internal/kelmo/pictures.h"

namespace kelplay {

namespace {

constexpr int leaveFadeSteps = 16;
constexpr int leaveFadeUpdate = 2;

}  // namespace

// A percentage: 0.5 gives 50 and 1.6 gives 160. The clamp to 200 is needed by lightByte, where a
// higher level would push k past 15.
int brightnessLevel(double f) { return std::clamp(static_cast<int>(std::lround(f * 100)), 0, 200); }

std::uint8_t lightByte(std::uint8_t x, int level) {
  // The nearest of sixteen levels; a byte is never exactly between two.
  const int c = (30 * x + 255) / 510;
  // Up to 100 the level scales the distance from black, above that it shrinks the distance to
  // white. For 119 at 160, c is 7 and k is 15 - 8 * 40 / 100 = 12, which is 204.
  const int k = level > 100 ? 15 - (15 - c) * (200 - level) / 100 : c * level / 100;
  return static_cast<std::uint8_t>(17 * k);
}

void light(frameSurface& screen, int level) {
  // The tables hold each channel's result already shifted, so a pixel costs three lookups; its top
  // byte comes out as 0.
  std::array<std::uint32_t, 256> red, green, blue;
  for (std::uint32_t i = 0; i < 256; i++) {
    const std::uint32_t k = lightByte(static_cast<std::uint8_t>(i), level);
    red[i] = k << 16;
    green[i] = k << 8;
    blue[i] = k;
  }
  std::uint32_t* rows = screen.MutablePixels();
  const size_t stride = static_cast<size_t>(screen.Pitch()) / 4;
  for (size_t y = 0; y < screenHeight; y++) {
    std::uint32_t* row = rows + y * stride;
    for (size_t x = 0; x < screenWidth; x++) {
      const std::uint32_t p = row[x];
      row[x] = red[(p >> 16) & 0xFF] | green[(p >> 8) & 0xFF] | blue[p & 0xFF];
    }
  }
}

// The exchange leaves lastField empty; a plain move would leave the optional engaged with a
// moved-from image.
std::optional<image> sessionDrawing::takeLastField() { return std::exchange(lastField, std::nullopt); }

int playSession::fieldBrightness() const {
  if (view_.leaveTicks > 0) {
    const int s =
        view_.leaveTicks <= 2 * leaveFadeSteps ? (view_.leaveTicks - 1) / leaveFadeUpdate : leaveFadeSteps;
    // Tick 9 gives s = 8 / 2 = 4 and a level of 12 * 100 / 16 = 75; from tick 33 on, s is 16 and
    // the level 0.
    return (leaveFadeSteps - s) * fullBrightness / leaveFadeSteps;
  }
  if (!scenario_) return fullBrightness;
  if (const fieldResult* r = fieldResultShown(*this); r && r->brightness() < 1)
    return brightnessLevel(r->brightness());
  // A full level falls through, so the poison flash can still show; any other level outranks the
  // flash.
  if (int level = brightnessLevel(scenario_->Brightness); level != fullBrightness) return level;
  const fieldMenuScreen* menu = screens_.find<fieldMenuScreen>();
  if ((menu && menu->isOpen()) || scenario_->Busy()) return fullBrightness;
  if (scenario_->PoisonFlash()) return poisonBrightness;
  return fullBrightness;
}

menuColors playSession::fieldMenuColors() const {
  // A palette too short for the index yields opaque black instead of a read past its end.
  auto at = [&](size_t i) {
    return i < drawing_.palette.size() ? drawing_.palette[i] : base::Color{0, 0, 0, 255};
  };
  return {at(14), drawing_.seeThrough ? translucent(at(0)) : at(0), at(15)};
}

void playSession::pictureMenuColors(pictureKey& key) const {
  key.add(work_.extensions.OverlayMenu);
  for (size_t i : {0, 14, 15})
    key.add(i < drawing_.palette.size() ? drawing_.palette[i] : base::Color{0, 0, 0, 255});
}

void playSession::drawMessage(frameSurface& screen) {
  const menuColors colors = fieldMenuColors();
  if (!scenario_->Message.empty()) {
    drawDialogue(screen, drawing_.font, scenario_->Message, scenario_->Choice,
                 scenario_->WaitingForDialogueInput(), colors);
    if (!scenario_->MoneyWindow.empty()) drawBalance(*this, screen, scenario_->MoneyWindow, balanceTop);
  }
  if (scenario_->InnBalanceVisible()) drawTransactionBalance(*this, screen, balanceTop);
  if (scenario_->Choice)
    drawChoice(screen, drawing_.font, scenario_->Options, cursors_.choice, cursors_.menuTicks, colors);
}

std::pair<kelmo::Actor, bool> playSession::playerActor() const {
  auto [actor, shown] = scenario_->PlayerActor();
  if (work_.extensions.SmoothCharacterWalk) actor.Pixels.Y += scenario_->FlightOffset().Y;
  return {actor, shown};
}

void playSession::eachTile(screenRect area,
                           const std::function<void(int, const image&, point)>& visit) const {
  if (const kelmo::Map* map = shownMap()) eachFieldTile(*map, drawing_.tiles, view_.camera, area, visit);
}

point playSession::screenPosition(kelmo::Point p) const {
  point d{p.X - view_.camera.x, p.Y - view_.camera.y};
  const kelmo::Map* map = shownMap();
  if (map && map->Wraps && map->Size > 0) {
    const int w = map->Size * 32;
    // Wrapped positions run from -32 to w - 33, so a figure partly off the left edge is still
    // placed there. The second % corrects C++'s negative remainders: with w = 640, -620 gives
    // -588, then 52, then 20.
    d.x = (w + (d.x + 32) % w) % w - 32;
    d.y = (w + (d.y + 32) % w) % w - 32;
  }
  return d;
}

void playSession::drawEventBoxes(frameSurface& screen, screenRect viewport, moment now) {
  std::vector<screenRect> boxes;
  for (const kelmo::EventBox& box : scenario_->EventBoxes({})) {
    kelmo::Point pixels = box.Pixels;
    if (auto motion = view_.actorWalks.find(box.EventID);
        work_.extensions.SmoothCharacterWalk && motion != view_.actorWalks.end()) {
      const point p = motion->second.motion.position(now, {pixels.X, pixels.Y});
      pixels = {p.x, p.y};
    }
    const point at = screenPosition(pixels);
    boxes.push_back(screenRect{at.x, at.y, at.x + 32, at.y + 32});
  }
  strokeBoxesOn(screen, viewport, boxes);
}

std::optional<fieldScreen::placement> fieldScreen::place(moment now, const kelmo::Actor& actor) const {
  auto frames = s_.drawing().sheets.find(actor.Sheet);
  if (frames == s_.drawing().sheets.end() || actor.Frame < 0 ||
      actor.Frame >= static_cast<int>(frames->second.size()))
    return std::nullopt;
  const image& img = frames->second[static_cast<size_t>(actor.Frame)];
  if (img.Texture() == nullptr) return std::nullopt;
  kelmo::Actor placed = actor;
  if (auto motion = s_.view().actorWalks.find(actor.EventID);
      s_.work().extensions.SmoothCharacterWalk && motion != s_.view().actorWalks.end()) {
    const point p = motion->second.motion.position(now, {actor.Pixels.X, actor.Pixels.Y});
    placed.Pixels = {p.x, p.y};
  }
  // frame points into the loaded sheets, so a placement must not outlive a change to them.
  return placement{
      .frame = &img, .at = s_.screenPosition(placed.Pixels), .parts = s_.scenario()->Parts(placed, {})};
}

void fieldScreen::drawActor(frameSurface& screen, moment now, const kelmo::Actor& actor) {
  const std::optional<placement> p = place(now, actor);
  if (!p) return;
  for (const kelmo::Rect& r : p->parts) {
    // The parts are in the frame's own pixels, so one offset serves both source and target.
    const SDL_Rect from{r.Min.X, r.Min.Y, r.Max.X - r.Min.X, r.Max.Y - r.Min.Y};
    const SDL_Rect to{p->at.x + r.Min.X, p->at.y + r.Min.Y, from.w, from.h};
    SDL_RenderCopy(screen.Renderer(), p->frame->Texture(), &from, &to);
  }
}

}  // namespace kelplay

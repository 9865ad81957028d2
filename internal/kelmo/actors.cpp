/*
 * Turns live event records and saved vehicles into figures to draw. Actors takes the active slots
 * that show a page with a sprite and stand on the map, gets position and frame from actorPixels
 * and actorFrame, and appends the parked vehicles last. Parts then uses a figure's cover bits to
 * find the visible pieces of its 32 by 32 square. Animated frames come from the field clock, so an
 * unchanged record can give another frame later.
 */
#include "internal/kelmo/actors.h"

#include "internal/kelmo/field.h"
#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/vehicles.h"

namespace kelmo {

int facingRow(std::uint8_t code) {
  switch (code) {
    case 2:
      return 16;
    case 4:
      return 24;
    case 6:
      return 8;
    default:
      return 0;
  }
}

// b must be positive. Pixel -8 with b 32 gives -((8 + 31) / 32) = -1, where plain division gives
// 0.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int Scenario::animationPhase(int shift) const {
  return ((static_cast<long>(clock->now()) * 564 / 600) >> shift) & 1;
}

// The record already holds the tile being entered, so the figure is drawn back by the rest of the
// step: in column 5, moving east at step 8, X is 160 + 8 - 32 = 136.
Point Scenario::actorPixels(std::span<const std::uint8_t> r) const {
  Point p{r[recX] * 32, r[recY] * 32};
  const int step = r[recStep];
  if (step < 1 || step > 32) return p;
  if (r[recSlide] != 0) {
    p.Y += step - 32;
  } else if (r[recSlide + 1] != 0) {
    p.X += 32 - step;
  } else if (r[recSlide + 2] != 0) {
    p.X += step - 32;
  } else if (r[recSlide + 3] != 0) {
    p.Y += 32 - step;
  }
  return p;
}

int Scenario::actorFrame(std::span<const std::uint8_t> r, const eventPage& page) const {
  const int f = page.sprite & 0x3F;
  if (page.animation >= 2) {
    static constexpr int cycle[] = {0, 1, 8, 9};
    // The cycle spans two rows of 8, so it starts from the upper one: sprites 0x0B and 3 both
    // start at 3.
    const int base = (page.sprite & 0x08) != 0 ? f - 8 : f;
    const int shift = page.animation == 2 ? 4 : 3;
    return base + cycle[((static_cast<long>(clock->now()) * 564 / 600) >> shift) % 4];
  }
  const bool turns = page.turn != 2 || r[recLock] == 1;
  int frame = f;
  // A turning figure goes back to its first row before the facing is added: 0x13 is 19, less 16 is
  // 3, and facing 2 adds 16 again.
  if (turns) {
    frame = (page.sprite & 0x10) != 0 ? f - 16 : f;
    if ((frame & 31) > 7) frame -= 8;
  }
  if (page.animation == 0) frame = (frame & ~1) | animationPhase(4);
  // A lock of 2 or more is itself a facing code and overrides the record's own.
  if (turns) frame += facingRow(r[recLock] >= 2 ? r[recLock] : r[recFacing]);
  return frame;
}

std::vector<Actor> Scenario::Actors(std::vector<Actor> list) {
  if (!ensureField().ok()) return list;
  for (int slot = 0; slot < eventSlots; slot++) {
    auto r = record(slot);
    if (r.empty() || r[recActive] == 0) continue;
    auto page = shownPage(slot);
    if (!page || page->sprite == 0) continue;
    if (!field->terrain().hasTile(Point{r[recX], r[recY]})) continue;
    Actor a;
    a.Pixels = actorPixels(r);
    a.Sheet = field->terrain().Characters[(page->sprite >> 6) & 3];
    a.Frame = actorFrame(r, *page);
    a.Above = page->priority == 2;
    // 7 is all three cover bits; 5 leaves out the bridge.
    a.cover = r[recLevel] == levelGround ? 7 : 5;
    a.EventID = slot + 1;
    a.Walking = r[recStep] >= 1 && r[recStep] <= 32;
    list.push_back(a);
  }
  return parkedVehicles(field->terrain(), std::move(list));
}

std::vector<EventBox> Scenario::EventBoxes(std::vector<EventBox> list) {
  if (!ensureField().ok()) return list;
  for (int slot = 0; slot < eventSlots; slot++) {
    auto r = record(slot);
    if (r.empty() || r[recActive] == 0 || !shownPage(slot)) continue;
    if (!field->terrain().hasTile(Point{r[recX], r[recY]})) continue;
    list.push_back(EventBox{actorPixels(r), slot + 1});
  }
  return list;
}

std::vector<Rect> Scenario::Parts(const Actor& actor, std::vector<Rect> list) const {
  if (!field) {
    list.push_back(Rect{{0, 0}, {32, 32}});
    return list;
  }
  const kelmo::Map& m = field->terrain();
  const Point at = actor.Pixels;
  for (int row = floorDiv(at.Y, 32); row * 32 < at.Y + 32; row++) {
    for (int col = floorDiv(at.X, 32); col * 32 < at.X + 32; col++) {
      Point tile{col, row};
      // Wrapping changes the lookup alone; the cell below still needs the unwrapped col and row.
      if (m.Wraps) tile = m.wrap(tile);
      bool hidden;
      if (m.hasTile(tile)) {
        const std::uint8_t attr = field->properties()[m.tileAt(tile)];
        hidden = ((actor.cover & coveredByOverlay) != 0 && (attr & attrOverlay) != 0) ||
                 ((actor.cover & coveredByBridge) != 0 && (attr & attrLevel) == attrBridge);
      } else {
        hidden = (actor.cover & coveredOutside) != 0;
      }
      if (hidden) continue;
      // Cut to the figure and measured from its corner: at X 72, column 2 gives 0 to 24 and column
      // 3 gives 24 to 32.
      Rect cell{{std::max(col * 32, at.X) - at.X, std::max(row * 32, at.Y) - at.Y},
                {std::min(col * 32 + 32, at.X + 32) - at.X, std::min(row * 32 + 32, at.Y + 32) - at.Y}};
      list.push_back(cell);
    }
  }
  return list;
}

std::vector<Actor> Scenario::parkedVehicles(const kelmo::Map& on, std::vector<Actor> list) const {
  if (!hasSave()) return list;
  const bool flying = yard->riding() == aboard;
  for (int place : {savedShip, savedAirship}) {
    if (base::U16(saved, place) != Map) continue;
    Point at{saved[place + 2], saved[place + 3]};
    if (!on.hasTile(at)) continue;
    const int look = place == savedShip ? savedShipLook : savedAirshipLook;
    Actor a;
    a.Pixels = Point{at.X * 32, at.Y * 32};
    a.Sheet = base::U16(saved, look);
    a.Frame = saved[look + 2] + 8;
    a.cover = flying ? coveredOutside : coveredOutside | coveredByOverlay;
    if (place == savedShip) {
      a.Frame += animationPhase(4);
      a.cover |= coveredByBridge;
    }
    list.push_back(a);
  }
  return list;
}

}  // namespace kelmo

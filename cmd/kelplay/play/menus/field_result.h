#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "internal/base/image.h"
#include "internal/kelmo/fighter.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/travel.h"

namespace kelplay {

class frameSurface;
class pictureKey;
struct menuColors;
class playSession;

// A move still to be made when a result's departure fade ends, with what it needs once the party has
// arrived. A successful move clears the menus that own the result, so the result hands the step up and the
// field menu runs it after the menus' frame (fieldMenuScreen::runTravel), never from inside its owner.
struct spentItem {
  int id = 0;
  kelmo::Item item;
};
struct travelStep {
  kelmo::FieldDestination destination;
  // An item's move spends one of the item, and casts nothing; the item menu is gone by then.
  std::optional<spentItem> item;
  kelmo::FieldSpell spell;            // cast, and so charged, only once the party has arrived
  std::vector<kelmo::Fighter> party;  // the field menu's party as it was at the cast
  int caster = 0, target = 0;
};

inline constexpr int spellFlashUpdates = 30;
inline constexpr int spellPauseUnits = 3;
inline constexpr int itemPauseUnits = 2;
inline constexpr int outcomeUnits = 4;
inline constexpr int departureUpdates = 34;
inline constexpr int departureSpeed = 2;

// Frames of a pause of so many units; Shift held shortens every unit.
constexpr int pauseFrames(int units, bool fast) { return units * (fast ? 3 : 7); }

// The window that tells what a used item or a cast spell did, over the field menu: a title, then its
// outcomes one at a time, after a flash or a pause, or a departure fade before a move.
struct fieldResult {
  std::string title;
  std::vector<std::string> outcomes;
  int shown = 0;  // outcomes revealed; the window shows outcome shown - 1
  base::Color flash{};
  int flashing = 0;
  int pause = 0;
  bool opening = false;  // the opening flash or pause has not ended
  std::optional<travelStep> travel;
  int fading = 0;
  // The party as it was before the item or spell acted, shown while the window is open.
  std::vector<kelmo::Fighter> party;

  // The three openings, each a fresh window over a copy of the party. A spell plays its sound (into the
  // scenario's pending effect) and flashes in its colour, or pauses when it has none.
  static fieldResult spellOpening(std::string title, std::vector<kelmo::Fighter> party,
                                  const kelmo::FieldSpell& spell, bool fast, int& pendingEffect);
  static fieldResult itemOpening(std::string title, std::vector<kelmo::Fighter> party, bool fast);
  static fieldResult settled(std::string title, std::vector<kelmo::Fighter> party);

  // The outcomes; once the opening is over the first shows at once.
  void tell(std::vector<std::string> outcomes);
  // Flashing, pausing or fading: the owner passes every frame to update and handles no key.
  bool busy() const;
  // One frame of the animation; the travel step when the departure fade has just ended, to be run by the
  // caller's caller once the owning menu is done with this frame.
  [[nodiscard]] std::optional<travelStep> update(bool fast);
  // The field's brightness during the departure fade, 1 otherwise.
  double brightness() const;
  // The title and the outcome shown (empty before the first).
  std::array<std::string, 2> lines() const;
  // The flash covers the whole screen in this frame.
  bool flashShown() const;
};

// The open result window: the item menu's on its result page, else the member menu's on its result page.
const fieldResult* fieldResultShown(const playSession& s);
void drawFieldResult(playSession& s, frameSurface& screen, const fieldResult& result,
                     const menuColors& colors);
// What drawFieldResult shows, for a picture key.
void pictureFieldResult(pictureKey& key, const fieldResult& result);

}  // namespace kelplay

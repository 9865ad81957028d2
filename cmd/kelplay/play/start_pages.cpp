/*
 * Draws the session's start pages and leads from them into a game. newGame and resume differ only
 * in where the scenario is loaded from; both end in enter, which prepares it, loads its field and
 * only then hands it to the session. The file names that readSaveSlots puts in slots are what
 * resume later opens.
 */
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/text/text_draw.h"
#include "internal/base/fold.h"

namespace kelplay {

using namespace controls;

// A setting of 0 still gives 4 rows.
int playSession::offeredSlots() const { return std::clamp(extensions.SaveSlots, 4, maxSaveSlots); }

void playSession::readSaveSlots() {
  // Cleared before the folder is read, so that a failed read leaves empty slots and not the names
  // of an earlier one.
  slots = {};
  previews.clear();
  auto entries = saves->ReadDir(".");
  if (!entries) return;
  const int n = offeredSlots();
  for (const base::DirEntry& e : *entries) {
    if (!e.info.IsRegular()) continue;
    for (int i = 1; i <= n; i++) {
      // Case is ignored but the folder's spelling is kept: "save2.dat" fills slots[1] and is
      // opened by that name.
      if (base::EqualFold(e.name, fmt::format("SAVE{}.DAT", i))) {
        slots[static_cast<size_t>(i - 1)] = e.name;
        break;
      }
    }
  }
}

void playSession::drawStart(frameSurface& screen) {
  if (start == startSplash) return;
  screen.Fill(titleColors.background);
  // On the slot page this menu's cursor rests on row 1, the row that opened the page.
  const int startCursor = start == startContinue ? 1 : menuCursor(menuTicks, selection);
  drawMenuList(screen, font, screenRect{236, 148, 396, 236}, startLabels, startCursor, titleColors);
  if (start == startContinue) {
    const int n = offeredSlots();
    // A long list moves up so that its bottom edge stays at 392 (376 + 16).
    const int top = std::min(376 - menuLineHeight * n, 212);
    const int left = extensions.SavePreview ? 52 : 268;
    drawMenuList(screen, font, screenRect{left, top, left + 112, top + menuLineHeight * n + 16},
                 std::span(saveSlotLabels).first(static_cast<size_t>(n)), menuCursor(menuTicks, selection),
                 titleColors);
    drawSavePreview(screen, titleColors, selection);
  }
  if (!notice.empty()) drawText(font, screen, notice, 240, 346, titleColors.text);
}

base::Status playSession::newGame() {
  BASE_ASSIGN_OR_RETURN(std::unique_ptr<kelmo::Scenario> scenario, kelmo::LoadNewScenario(data));
  return enter(std::move(scenario));
}

base::Status playSession::resume(const std::string& name) {
  BASE_ASSIGN_OR_RETURN(std::unique_ptr<kelmo::Scenario> scenario, kelmo::LoadScenario(*saves, name));
  return enter(std::move(scenario));
}

base::Status playSession::enter(std::unique_ptr<kelmo::Scenario> scenario) {
  playSession& s = *this;
  scenario->SetAssets(s.data);
  scenario->Apply(s.extensions.Bugs);
  scenario->HealOnLevelUp(s.extensions.LevelUpHeal);
  // The scenario is still owned here, so if its field fails to load, s.scenario is not replaced.
  BASE_RETURN_IF_ERROR(loadField(*scenario, true));
  s.scenario = std::move(scenario);
  s.walkAt75Hz = false;
  s.applyScrollCadence();
  s.menuQueued = false;
  s.notice.clear();
  return {};
}

}  // namespace kelplay

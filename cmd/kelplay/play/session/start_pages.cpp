/*
 * Matches save files to the offered slots and starts play from a new or a saved scenario. A failed
 * load returns before enter is called.
 */
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "cmd/kelplay/play/session/play_session.h"
#include "internal/base/fold.h"

namespace kelplay {

int sessionWork::offeredSlots() const { return std::clamp(extensions.SaveSlots, 4, maxSaveSlots); }

void playSession::readSaveSlots() {
  // Cleared before the folder is read, so one that cannot be listed leaves the slots empty rather
  // than stale.
  saving_.slots = {};
  saving_.previews.clear();
  auto entries = saving_.saves->ReadDir(".");
  if (!entries) return;
  const int n = work_.offeredSlots();
  for (const base::DirEntry& e : *entries) {
    if (!e.info.IsRegular()) continue;
    for (int i = 1; i <= n; i++) {
      if (base::EqualFold(e.name, fmt::format("SAVE{}.DAT", i))) {
        // A later entry with the same name but for case replaces the earlier one.
        saving_.slots[static_cast<size_t>(i - 1)] = e.name;
        break;
      }
    }
  }
}

base::Status playSession::newGame() {
  BASE_ASSIGN_OR_RETURN(std::unique_ptr<kelmo::Scenario> scenario_, kelmo::LoadNewScenario(work_.data));
  return enter(std::move(scenario_));
}

base::Status playSession::resume(const std::string& name) {
  BASE_ASSIGN_OR_RETURN(std::unique_ptr<kelmo::Scenario> scenario_,
                        kelmo::LoadScenario(*saving_.saves, name));
  return enter(std::move(scenario_));
}

}  // namespace kelplay

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "cmd/kelplay/play/session/play_session.h"
#include "internal/base/fold.h"

namespace kelplay {

int playSession::offeredSlots() const { return std::clamp(extensions.SaveSlots, 4, maxSaveSlots); }

void playSession::readSaveSlots() {
  saving.slots = {};
  saving.previews.clear();
  auto entries = saving.saves->ReadDir(".");
  if (!entries) return;
  const int n = offeredSlots();
  for (const base::DirEntry& e : *entries) {
    if (!e.info.IsRegular()) continue;
    for (int i = 1; i <= n; i++) {
      if (base::EqualFold(e.name, fmt::format("SAVE{}.DAT", i))) {
        saving.slots[static_cast<size_t>(i - 1)] = e.name;
        break;
      }
    }
  }
}

base::Status playSession::newGame() {
  BASE_ASSIGN_OR_RETURN(std::unique_ptr<kelmo::Scenario> scenario, kelmo::LoadNewScenario(data));
  return enter(std::move(scenario));
}

base::Status playSession::resume(const std::string& name) {
  BASE_ASSIGN_OR_RETURN(std::unique_ptr<kelmo::Scenario> scenario, kelmo::LoadScenario(*saving.saves, name));
  return enter(std::move(scenario));
}

}  // namespace kelplay

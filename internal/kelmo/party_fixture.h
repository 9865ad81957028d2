#pragma once

// Test helpers: a scenario from a kit-built save, with a kit-built work beside it.

#include <gtest/gtest.h>

#include <memory>

#include "internal/kelmo/scenario.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/testkit/kelmo_battle.h"
#include "internal/testkit/kelmo_draws.h"
#include "internal/testkit/kelmo_party.h"

namespace kelmo {

// The save loaded as the player loads it; with a work, its view is attached without the member update
// of SetAssets, so that a test sees its records exactly as built.
inline std::unique_ptr<Scenario> loadSave(const testkit::KelmoSave& save, base::ViewPtr work = nullptr) {
  base::MemoryView saves;
  saves.Add("SAVE1.DAT", save.Bytes());
  auto s = LoadScenario(saves, "SAVE1.DAT");
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  if (!s.has_value()) return nullptr;
  inside(*(*s)).assets = std::move(work);
  return std::move(s).value();
}

// A work holding the given player, item and spell files (an empty byte list leaves a file out).
inline std::shared_ptr<base::MemoryView> workOf(const base::Bytes& player, const base::Bytes& items,
                                                const base::Bytes& spells = {}) {
  auto view = std::make_shared<base::MemoryView>();
  if (!player.empty()) view->Add("DAT_RPG/PLAYER.DAT", player);
  if (!items.empty()) view->Add("DAT_RPG/ITEM.DAT", items);
  if (!spells.empty()) view->Add("DAT_RPG/MAGIC.DAT", spells);
  return view;
}

// The inventory entries of the image, free ones included, up to n.
inline std::vector<std::pair<int, int>> entries(const Scenario& s, int n) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < n; i++)
    out.emplace_back(inside(s).saved[savedInventory + 2 * i], inside(s).saved[savedInventory + 2 * i + 1]);
  return out;
}

// A random source that scripts its draws as (bound, value) pairs and checks at the end of its scope that
// every draw was asked for with its bound and none more. Set it on a scenario or a battle, or hand it to a
// rule.
struct ScriptedDraws {
  testkit::KelmoDice script;
  base::Rand rand;
  explicit ScriptedDraws(std::vector<std::pair<int, int>> draws = {})
      : script(std::move(draws)), rand(script.AsRand()) {}
  // Set on target (a scenario or a battle), which keeps drawing from it after this scope.
  template <typename Target>
  explicit ScriptedDraws(Target& target, std::vector<std::pair<int, int>> draws = {})
      : ScriptedDraws(std::move(draws)) {
    target.SetRand(rand);
  }
  ~ScriptedDraws() { EXPECT_EQ(script.Problems(), std::vector<std::string>{}); }
  operator const base::Rand&() const { return rand; }  // NOLINT: implicit by design
};

}  // namespace kelmo

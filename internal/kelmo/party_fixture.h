#pragma once

// Test helpers: a scenario from a kit-built save, with a kit-built work beside it.

#include <gtest/gtest.h>

#include <memory>

#include "internal/kelmo/dice.h"
#include "internal/kelmo/scenario.h"
#include "internal/testkit/kelmo_battle.h"
#include "internal/testkit/kelmo_dice.h"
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
  (*s)->assets = std::move(work);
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
    out.emplace_back(s.saved[savedInventory + 2 * i], s.saved[savedInventory + 2 * i + 1]);
  return out;
}

// Scripts the draws of dice for its lifetime, as (bound, value) pairs, and checks at the end that every draw
// was asked for with its bound and none more.
struct ScriptedDice {
  testkit::KelmoDice draws;
  ScopedDice scope;
  explicit ScriptedDice(std::vector<std::pair<int, int>> script = {})
      : draws(std::move(script)), scope(draws.AsRand()) {}
  ~ScriptedDice() { EXPECT_EQ(draws.Problems(), std::vector<std::string>{}); }
};

}  // namespace kelmo

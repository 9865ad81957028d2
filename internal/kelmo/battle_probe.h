#pragma once

// Test helper: the inner steps and state of a battle that the player never reaches.

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/kelmo/battle.h"
#include "internal/kelmo/probe_call.h"

namespace kelmo {

struct battleProbe {
  template <bool constant>
  struct state {
    template <class T>
    using ref = std::conditional_t<constant, const T&, T&>;
    ref<Battle> self;
    ref<Scenario*> scenario;
    ref<std::shared_ptr<const base::Bytes>> player;
    ref<std::shared_ptr<const std::vector<kelmo::Item>>> items;
    ref<std::shared_ptr<const std::vector<FieldSpell>>> spells;
    ref<std::vector<bool>> fled;
    ref<std::vector<int>> downTurns;
    ref<bool> inRound;
    ref<std::vector<battleAction>> actions;
    ref<enemyTable> forms;

    // Records of this battle alone to change, copied from the ones it shares with its play.
    std::vector<kelmo::Item>& ownItems() const { return own(items); }
    std::vector<FieldSpell>& ownSpells() const { return own(spells); }

    KELMO_PROBE_CALL(aim)
    KELMO_PROBE_CALL(applySpell)
    KELMO_PROBE_CALL(castSpell)
    KELMO_PROBE_CALL(checkResult)
    KELMO_PROBE_CALL(chooseEnemyAction)
    KELMO_PROBE_CALL(settle)
    // Spelled out: tests pass the impacts as a braced list.
    void react(int attacker, const std::optional<FieldSpell>& magic,
               const std::vector<BattleImpact>& impacts) const {
      self.react(attacker, magic, impacts);
    }
  };
  template <class T>
  static std::vector<T>& own(std::shared_ptr<const std::vector<T>>& shared) {
    auto copy = std::make_shared<std::vector<T>>(*shared);
    shared = copy;
    return *copy;
  }
  template <class S>
  static state<std::is_const_v<S>> of(S& b) {
    return {b, b.scenario, b.player, b.items, b.spells, b.fled, b.downTurns, b.inRound, b.actions, b.forms};
  }
};

inline battleProbe::state<false> inside(Battle& b) { return battleProbe::of(b); }
inline battleProbe::state<true> inside(const Battle& b) { return battleProbe::of(b); }

}  // namespace kelmo

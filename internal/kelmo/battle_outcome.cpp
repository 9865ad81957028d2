/*
 * Decides how a battle ends and carries the outcome back into the scenario, and plays item turns.
 * checkResult turns fallen sides into a result and sums the rewards once; TryEscape sets the other
 * way out. Promotions and DropName only preview a win, and FinishBattle then writes money, drop,
 * experience and the fighters' state to the play. Item turns draw on the scenario's stock, so a
 * battle without a scenario has no items to use.
 */
#include <algorithm>
#include <limits>

#include "internal/kelmo/battle.h"
#include "internal/kelmo/draws.h"
#include "internal/kelmo/inventory.h"
#include "internal/kelmo/members.h"
#include "internal/kelmo/party.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/scenario.h"

namespace kelmo {

namespace {

// The sum is taken in 64 bits, where it can't wrap: 4294967290 + 10 gives 4294967295, not 4.
std::uint32_t saturatingAdd(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{a} + b, std::numeric_limits<std::uint32_t>::max()));
}

// Promotions and FinishBattle both take the new total from here, so the preview and the stored
// record meet the same cap.
std::uint32_t raisedExperience(std::span<const std::uint8_t> record, std::uint32_t gained) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{base::U32(record, recordXP)} + gained, experienceLimit));
}

}  // namespace

std::vector<StockItem> Battle::Items() const {
  return scenario ? scenario->Inventory() : std::vector<StockItem>{};
}

const kelmo::Item& Battle::Item(int id) const { return itemDefinition(*items, id); }

// First: the item needs a party member picked; second: an enemy. Both are false for items that
// recover the whole party, as there is nobody to pick.
std::pair<bool, bool> Battle::ItemAim(int id) const {
  const kelmo::Item& item = Item(id);
  if (item.kind == itemCasts) {
    const FieldSpell& s = spell(item.spell);
    return {s.TargetsMember(), s.TargetsEnemy()};
  }
  if (item.kind == itemRecovers) return {true, false};
  return {false, false};
}

std::vector<FieldSpell> Battle::Spells(int position) const {
  return scenario ? scenario->learnedSpells(position, *spells) : std::vector<FieldSpell>{};
}

// Returns false when the item can't be used, and NextTurn then drops the action without showing a
// turn.
bool Battle::useItem(BattleTurn& turn, Fighter& user, std::vector<Fighter>& own, std::vector<Fighter>& other,
                     const battleAction& action) {
  const int id = action.move.Item;
  const kelmo::Item& item = Item(id);
  const bool used = item.kind == itemRecovers || item.kind == itemRecoversParty || item.kind == itemCasts;
  if (used) {
    // Checked when the turn is played, not when it is chosen: an earlier action of the round may
    // have taken the last one.
    if (scenario == nullptr || scenario->carried->quantity(id) == 0) return false;
    if (item.consumable) scenario->carried->change(id, false);
  }
  turn.Item = item.Name;
  if (item.kind == itemCasts) {
    const FieldSpell& s = spell(item.spell);
    turn.Magic = s;
    turn.Quiet = s.failure > 1;
    auto [impacts, took] = applySpell(s, user, action.index, own, other, action.move.Target, true);
    turn.Impacts = std::move(impacts);
    turn.Applied = took;
    // The same order as for a cast spell: settle first, so that an enemy it wakes or changes is
    // judged by react in its new state, and react only after the result is known.
    settle(turn);
    checkResult();
    react(action.index, turn.Magic, turn.Impacts);
    return true;
  }
  if (item.IsRecovery()) {
    // The battle view reads what was regained from the fighters against the impacts.
    for (size_t i = 0; i < own.size(); i++) {
      // A target outside the party matches nobody and leaves the impacts empty.
      if (!item.AffectsParty() && static_cast<int>(i) != action.move.Target) continue;
      BattleImpact impact;
      impact.Index = static_cast<int>(i);
      impact.BeforeHP = own[i].HP;
      impact.BeforeMP = own[i].MP;
      turn.Impacts.push_back(impact);
      if (own[i].recover(item)) turn.Applied = true;
    }
  }
  return true;
}

// Does nothing once a result is set, so rewards can't be added twice.
void Battle::checkResult() {
  if (Result != BattleActive) return;
  for (size_t i = 0; i < Opponents.size(); i++) {
    // A fallen leader takes the whole enemy side down. One that fled has 0 HP too, hence the test
    // of fled.
    if (Enemies[i].leader && !fled[i] && Opponents[i].HP < 1) {
      for (Fighter& f : Opponents) f.HP = 0;
      break;
    }
  }
  const auto alive = [](const Fighter& f) { return f.HP > 0; };
  // Enemies are tested first: if both sides are down, the battle is won.
  if (std::none_of(Opponents.begin(), Opponents.end(), alive)) {
    Result = BattleWon;
    // Rewards are summed wide and saturate; at most one item drops, from the first enemy whose draw succeeds.
    for (size_t i = 0; i < Enemies.size(); i++) {
      // Fled enemies pay nothing, so a battle whose enemies all fled is won without rewards.
      if (fled[i]) continue;
      Experience = saturatingAdd(Experience, Enemies[i].Experience);
      Money = saturatingAdd(Money, Enemies[i].Money);
      if (Drop == noDrop && draw(rand, 100) < Enemies[i].dropChance) Drop = Enemies[i].drop;
    }
  } else if (std::none_of(Party.begin(), Party.end(), alive)) {
    Result = BattleLost;
  }
  if (Result != BattleActive) actions.clear();
}

// Works only between rounds. The living enemy hardest to escape from sets the chance: with 80 and
// 30 it is 30, so a draw of 29 escapes and 30 fails.
bool Battle::TryEscape() {
  if (Result != BattleActive || inRound) return false;
  int chance = 100;
  for (size_t i = 0; i < Opponents.size(); i++) {
    if (Opponents[i].HP > 0) chance = std::min(chance, Enemies[i].escapeChance);
  }
  if (draw(rand, 100) >= chance) return false;
  Result = BattleEscaped;
  actions.clear();
  return true;
}

// Ask before FinishBattle: afterwards the records already hold this experience, and it would be
// counted again.
std::vector<BattlePromotion> Battle::Promotions() const {
  std::vector<BattlePromotion> list;
  if (Result != BattleWon || Experience == 0 || scenario == nullptr || !scenario->hasSave()) return list;
  for (const Fighter& f : Party) {
    auto record = scenario->roster->record(f.member);
    base::ByteView definition = memberDefinition(*player, f.member);
    if (record.empty() || definition.empty()) continue;
    // Levels are worked out on a copy, so asking leaves the save unchanged.
    std::array<std::uint8_t, memberRecordSize> copy{};
    std::copy(record.begin(), record.end(), copy.begin());
    const int before = copy[recordLevel];
    updateExperience(copy, definition, *items, raisedExperience(copy, Experience), scenario->quirks);
    if (copy[recordLevel] > before) list.push_back(BattlePromotion{f.Name, copy[recordLevel]});
  }
  return list;
}

std::string Battle::DropName() const {
  if (Result != BattleWon || Drop == noDrop) return "";
  return Item(Drop).Name;
}

void Scenario::FinishBattle(const Battle& battle) {
  if (battle.Result == BattleActive) return;
  // Asked before continueAfterEncounter, so that nothing that call changes can affect the answer.
  const bool mayGoOn = CanContinueAfterDefeat();
  continueAfterEncounter(battle.Result);
  if (battle.Result == BattleWon || battle.Result == BattleEscaped) {
    if (battle.Money != 0) {
      Money = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(std::uint64_t{Money} + battle.Money, moneyLimit));
    }
    if (battle.Result == BattleWon && battle.Drop != noDrop) carried->change(battle.Drop, true);
    for (const Fighter& f : battle.Party) {
      // The battle's state goes in first and experience is raised on top of it; the other way
      // round, the store could overwrite what a new level changed.
      roster->storeAfterBattle(f);
      auto record = roster->record(f.member);
      base::ByteView definition = memberDefinition(*battle.player, f.member);
      if (battle.Experience > 0 && !record.empty() && !definition.empty()) {
        raiseExperience(record, definition, *battle.items, raisedExperience(record, battle.Experience));
      }
    }
    // After a defeat that may not go on, neither branch runs and the records stay as they were
    // before the battle.
    roster->refreshPoison();
  } else if (mayGoOn) {
    for (size_t i = 0; i < battle.Party.size(); i++) {
      Fighter f = battle.Party[i];
      if (i == 0) {
        // Only the leader is brought back to 1 HP; the others are stored as they fell. The battle
        // is const, so a copy is changed.
        f.HP = std::max<std::int64_t>(f.HP, 1);
        f.conditions[paralysis] = 0;
      }
      roster->storeAfterBattle(f);
    }
    roster->refreshPoison();
  }
}

}  // namespace kelmo

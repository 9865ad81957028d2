#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/rand.h"
#include "internal/base/result.h"
#include "internal/kelmo/encounter.h"
#include "internal/kelmo/enemies.h"
#include "internal/kelmo/fighter.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/spells.h"

namespace kelmo {

struct Scenario;

inline constexpr std::uint8_t noDrop = 255;
inline constexpr std::int64_t endlessMP = 9999;

// The effect of one action on one fighter.
struct BattleImpact {
  int Index = 0;
  bool Enemy = false;
  std::int64_t BeforeHP = 0;
  std::int64_t BeforeMP = 0;
  std::int64_t Damage = 0;
  bool Miss = false;
  std::int64_t Healed = 0;
  bool Revived = false;
  bool Absorbed = false;
  std::int64_t MindLost = 0;
  std::array<std::int64_t, statCount> Raised{};
  std::array<std::int64_t, statCount> Lowered{};
  std::uint8_t Afflicted = 0;
  std::uint8_t Already = 0;
  std::uint8_t Cured = 0;
  bool Woke = false;
  std::string Former{};
  friend bool operator==(const BattleImpact&, const BattleImpact&) = default;
};

// What one action did, for the battle view.
struct BattleTurn {
  std::string Attacker{};
  std::string Target{};
  std::int64_t Damage = 0;
  bool Miss = false;
  bool Guard = false;
  bool Charge = false;
  bool Fled = false;
  bool Critical = false;
  int Skipped = -1;
  std::string Item{};
  bool Applied = false;
  bool Quiet = false;
  CastBlock Blocked = CastFree;
  bool Revived = false;
  bool Sobered = false;
  bool Woke = false;
  std::vector<int> Freed{};
  int Actor = 0;
  bool Enemy = false;
  std::optional<FieldSpell> Magic{};
  std::vector<BattleImpact> Impacts{};
  friend bool operator==(const BattleTurn&, const BattleTurn&) = default;
};

// One party member's order for a round. A spell goes before an item, an item before guarding and
// attacking; a Target of -1 or out of range leaves the choice to the battle.
struct BattleMove {
  int Target = -1;
  bool Guard = false;
  std::uint8_t Item = noItem;
  bool UseItem = false;
  std::optional<FieldSpell> Magic{};
  friend bool operator==(const BattleMove&, const BattleMove&) = default;
};

// One queued action of a round.
struct battleAction {
  bool player = false;
  int index = 0;
  BattleMove move{};
  std::int64_t speed = 0;
  bool choose = false;  // the enemy picks its action when its turn comes
  bool answer = false;  // a reaction queued by react
  int repeat = 0;       // an enemy's first action of the round is 0, its further ones 1, 2
  bool guard = false;   // the enemy guards with this action, decided when the round was queued
  bool down = false;    // the enemy was knocked out when the round was queued
};

// A level that a party member reaches with the battle's experience.
struct BattlePromotion {
  std::string Name{};
  int Level = 0;
  friend bool operator==(const BattlePromotion&, const BattlePromotion&) = default;
};

// The index of a living fighter (-1 when none lives); weighted, the first two living are favoured.
int battleTarget(std::span<const Fighter> fighters, bool weighted, const base::Rand& rand);

// One battle, made only by StartBattle at a stable address.
struct Battle {
  Battle(const Battle&) = delete;
  Battle& operator=(const Battle&) = delete;

  std::vector<Fighter> Party;
  std::vector<Fighter> Opponents;
  std::vector<kelmo::Enemy> Enemies;
  BattleResult Result = BattleActive;
  std::uint32_t Experience = 0;
  std::uint32_t Money = 0;
  std::uint8_t Drop = noDrop;

  // A round: one move per party member in party order (missing ones attack at Target -1), or after a failed
  // escape one in which only the enemies act. Nothing while a round runs or once the battle is decided.
  void BeginRound(const std::vector<BattleMove>& moves);
  void BeginPursuit();
  // Plays the next action; false once the round is over or the battle decided.
  std::pair<BattleTurn, bool> NextTurn();

  // The battle menus: the inventory, the battle's item definitions and what an item is aimed at (a member,
  // an enemy), a member's spells.
  std::vector<StockItem> Items() const;
  const kelmo::Item& Item(int id) const;
  std::pair<bool, bool> ItemAim(int id) const;
  std::vector<FieldSpell> Spells(int position) const;
  bool TryEscape();
  // The levels the party reaches with the battle's experience; changes nothing.
  std::vector<BattlePromotion> Promotions() const;
  std::string DropName() const;

  // Replaces the battle's random source; a battle draws from its scenario's unless this is set.
  void SetRand(base::Rand source) { rand = std::move(source); }

 private:
  Battle() = default;
  // Tests reach the inner steps through it.
  friend struct battleProbe;
  // The play it belongs to takes the outcome with the battle's definitions.
  friend struct Scenario;
  friend base::Result<Battle*> StartBattle(const base::FileView& files, Scenario& scenario,
                                           const Encounter& encounter);

  // Applies the worn weapon and armour to a party fighter.
  void equip(Fighter& fighter);
  // The action an enemy chooses.
  enemyAction chooseEnemyAction(int enemy);

  // A spell of caster (at casterIndex of its own side) on own or other; target is the chosen fighter of
  // the side the spell works on. Whether the spell took effect comes with the impacts.
  std::pair<std::vector<BattleImpact>, bool> castSpell(const FieldSpell& spell, Fighter& caster,
                                                       int casterIndex, std::vector<Fighter>& own,
                                                       std::vector<Fighter>& other, int target, bool party);
  std::pair<std::vector<BattleImpact>, bool> applySpell(const FieldSpell& spell, Fighter& caster,
                                                        int casterIndex, std::vector<Fighter>& own,
                                                        std::vector<Fighter>& other, int target, bool party);
  // How much enemy wants the spell, and on whom (-1 for group spells or no one).
  std::pair<int, int> aim(int enemy, const FieldSpell& spell) const;

  void beginRound(const std::vector<BattleMove>& moves, bool pursuit);
  void settle(BattleTurn& turn);
  void restartTurn(int enemy, bool acting);
  void react(int attacker, const std::optional<FieldSpell>& magic, const std::vector<BattleImpact>& impacts);
  void confusedTurn(BattleTurn& turn, std::vector<Fighter>& own, std::vector<Fighter>& other,
                    const battleAction& action);

  bool useItem(BattleTurn& turn, Fighter& user, std::vector<Fighter>& own, std::vector<Fighter>& other,
               const battleAction& action);
  void checkResult();

  const FieldSpell& spell(int id) const;

  Scenario* scenario = nullptr;
  // The member definitions and records of the play's work are shared with the play, never changed.
  std::shared_ptr<const base::Bytes> player;
  std::shared_ptr<const std::vector<kelmo::Item>> items;
  std::shared_ptr<const std::vector<FieldSpell>> spells;
  std::vector<bool> fled;
  std::vector<int> downTurns;
  bool inRound = false;
  std::vector<battleAction> actions;
  // Every enemy loaded with the group, forms included, by id.
  enemyTable forms;
  base::Rand rand;
};

// A battle against the encounter's group with the scenario's party. The scenario owns it, in place of the
// battle it started before.
base::Result<Battle*> StartBattle(const base::FileView& files, Scenario& scenario,
                                  const Encounter& encounter);

}  // namespace kelmo

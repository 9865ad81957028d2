/*
 * Plays a battle round by round from one queue of actions. BeginRound or BeginPursuit fills the
 * queue, fastest first, and the caller then calls NextTurn until its second value is false, which
 * closes the round. A turn that deals damage passes through settle, which wakes fighters and
 * changes enemy forms, then checkResult, then react, which puts enemy answers at the front of the
 * queue. Opponents, Enemies, fled and downTurns share one index per enemy, and a change of form
 * replaces the entries in place.
 */
#include <algorithm>
#include <climits>
#include <utility>

#include "internal/kelmo/battle.h"
#include "internal/kelmo/draws.h"
#include "internal/kelmo/scenario.h"

namespace kelmo {

namespace {

constexpr int firstElementReaction = 1;
constexpr int elementReactions = 6;

// Keeps the bound of the draw positive and within int: speed 20 gives 21, speed -5 gives 1.
int speedBound(std::int64_t speed) {
  return static_cast<int>(std::clamp<std::int64_t>(speed + 1, 1, INT_MAX));
}

int firstLiving(const std::vector<Fighter>& side) {
  auto it = std::find_if(side.begin(), side.end(), [](const Fighter& f) { return f.HP > 0; });
  return it == side.end() ? -1 : static_cast<int>(it - side.begin());
}

}  // namespace

void Battle::BeginRound(const std::vector<BattleMove>& moves) { beginRound(moves, false); }

// The party queues nothing, so only the enemies act in this round.
void Battle::BeginPursuit() { beginRound({}, true); }

// Ignored while a round is running, since refilling the queue would lose the actions still in it.
void Battle::beginRound(const std::vector<BattleMove>& moves, bool pursuit) {
  if (Result != BattleActive || inRound) return;
  inRound = true;
  actions.clear();
  for (size_t i = 0; i < Party.size(); i++) {
    Fighter& f = Party[i];
    f.guarding = false;
    if (f.HP <= 0 || pursuit) continue;
    battleAction a;
    a.player = true;
    a.index = static_cast<int>(i);
    // A member without a move of its own keeps the default one.
    if (i < moves.size()) a.move = moves[i];
    // Set before anyone acts, so a guarding member is covered even against faster enemies.
    f.guarding = a.move.Guard;
    // With speed 20 and a draw from 0 to 20, the action gets a speed from 21 to 41.
    a.speed = f.Speed + draw(rand, speedBound(f.Speed)) + 1;
    actions.push_back(std::move(a));
  }
  for (size_t i = 0; i < Opponents.size(); i++) {
    Fighter& f = Opponents[i];
    const Enemy& e = Enemies[i];
    f.guarding = false;
    // A fallen enemy still queues if it can revive: NextTurn counts its rounds down through these
    // actions.
    if (f.HP < 1 && (!e.revives || fled[i])) continue;
    const std::int64_t speed = f.Speed + draw(rand, speedBound(f.Speed)) + 1;
    bool guards = false;
    // Whether the enemy guards is drawn here, ahead of its turn. A charging enemy skips the draw
    // and so keeps its charge for another action.
    if (f.HP > 0 && f.charge == 0 && !e.actions.empty()) {
      const int n = static_cast<int>(e.actions.size());
      guards = e.actions[std::clamp(draw(rand, n), 0, n - 1)].kind == actGuard;
    }
    // All actions of one enemy share its speed, and as ties keep queue order, repeat 0 comes
    // before repeat 1. Only the first can be the guard; the others are chosen when played.
    for (int r = 0; r < std::max(e.turns, 1); r++) {
      battleAction a;
      a.index = static_cast<int>(i);
      a.speed = speed;
      a.choose = true;
      a.repeat = r;
      a.guard = r == 0 && guards;
      a.down = f.HP < 1;
      actions.push_back(std::move(a));
    }
  }
  // Fastest first, ties in queue order. A round queues a handful of actions: sorting them in place spares
  // the merge buffer a stable sort takes.
  for (size_t i = 1; i < actions.size(); i++) {
    for (size_t j = i; j > 0 && actions[j - 1].speed < actions[j].speed; j--)
      std::swap(actions[j - 1], actions[j]);
  }
}

// Returns the next turn worth showing; actions that come to nothing are dropped and the loop goes
// on. After false, a new round may begin.
std::pair<BattleTurn, bool> Battle::NextTurn() {
  while (true) {
    if (Result != BattleActive || actions.empty()) {
      // Poison acts once, at the end of a round that decided nothing. Clearing inRound below keeps
      // a further call from applying it again.
      if (inRound && Result == BattleActive) {
        for (Fighter& f : Party) f.applyPoison(rand);
        for (Fighter& f : Opponents) f.applyPoison(rand);
      }
      inRound = false;
      actions.clear();
      return {BattleTurn{}, false};
    }
    // Each action leaves the queue before it is played, so the queue only ever shrinks but for answers
    // and requeued forms.
    battleAction a = std::move(actions.front());
    actions.erase(actions.begin());
    std::vector<Fighter>& own = a.player ? Party : Opponents;
    std::vector<Fighter>& other = a.player ? Opponents : Party;
    if (!onSide(own, a.index)) continue;
    Fighter& actor = own[a.index];

    BattleTurn turn;
    turn.Attacker = actor.Name;
    turn.Actor = a.index;
    turn.Enemy = !a.player;
    turn.Skipped = -1;

    if (actor.HP < 1) {
      // An enemy that fell during this round was queued with down unset, so its leftover actions
      // are dropped and don't count as a round spent down.
      if (a.player || !a.down || a.repeat > 0) continue;
      const Enemy& e = Enemies[a.index];
      if (!e.revives || fled[a.index]) continue;
      // An enemy that falls in round 1 counts 1 in round 2 and comes back in round 3 with full HP
      // and no conditions.
      if (++downTurns[a.index] < 2) continue;
      downTurns[a.index] = 0;
      actor.HP = actor.MaxHP;
      actor.conditions = {};
      // Reviving takes up the whole round: its repeats leave the queue.
      std::erase_if(actions, [&](const battleAction& q) { return !q.player && q.index == a.index; });
      turn.Revived = true;
      return {std::move(turn), true};
    }
    if (!a.player && a.choose && a.repeat >= std::max(Enemies[a.index].turns, 1)) continue;

    auto [skipped, woke] = actor.skipTurn(rand);
    if (skipped >= 0) {
      turn.Skipped = skipped;
      turn.Woke = woke;
      return {std::move(turn), true};
    }
    // One value in nine clears confusion, at the price of the action. Answers skip this draw.
    if (!a.answer && actor.conditions[confusion] != 0 && draw(rand, 9) == 3) {
      actor.conditions[confusion] = 0;
      turn.Sobered = true;
      return {std::move(turn), true};
    }
    // Tried on the first action of a round only, so enemies with several turns get no extra
    // chances.
    if (!a.answer && a.repeat == 0) turn.Freed = actor.shakeOff(rand);
    // Charging sets 2, so the enemy's next action runs with 1 and the one after with 0.
    if (!a.answer && actor.charge > 0) actor.charge--;

    // The queued move is ignored here; confusedTurn picks its own action and side.
    if (actor.conditions[confusion] != 0) {
      confusedTurn(turn, own, other, a);
      settle(turn);
      checkResult();
      if (a.player && turn.Blocked == CastFree) react(a.index, turn.Magic, turn.Impacts);
      return {std::move(turn), true};
    }

    BattleMove move = a.move;
    int behaviour = actAttack;
    // Carries out the guard drawn in beginRound; clearing choose keeps a second choice from
    // replacing it.
    if (!a.player && a.guard) {
      move.Guard = true;
      a.choose = false;
    }
    if (!a.player && a.choose) {
      const enemyAction chosen = chooseEnemyAction(a.index);
      // Drawn whatever the enemy chose, even if the action needs no target.
      const int partyTarget = battleTarget(Party, true, rand);
      switch (chosen.kind) {
        case actSpell: {
          const FieldSpell& s = spell(chosen.argument);
          const int aimed = aim(a.index, s).second;
          move.Magic = s;
          // The target aim prefers comes first; without one, a spell for a member falls on the
          // caster and others take the drawn party target.
          move.Target = aimed >= 0 ? aimed : s.target == targetMember ? a.index : partyTarget;
          break;
        }
        case actGuard:
          move.Guard = true;
          break;
        case actFlee:
          // Must be set before checkResult, which would otherwise take a fleeing leader for a
          // beaten one and pay out for it.
          fled[a.index] = true;
          actor.HP = 0;
          checkResult();
          turn.Fled = true;
          return {std::move(turn), true};
        case actCharge:
          actor.charge = 2;
          turn.Charge = true;
          return {std::move(turn), true};
        // The other kinds are ways of attacking, which strike receives as behaviour.
        default:
          behaviour = chosen.kind;
          move.Target = partyTarget;
          break;
      }
    }
    turn.Guard = move.Guard;

    if (move.Magic) {
      turn.Magic = std::move(move.Magic);
      turn.Blocked = actor.castBlock(*turn.Magic);
      auto [impacts, took] = castSpell(*turn.Magic, actor, a.index, own, other, move.Target, a.player);
      turn.Impacts = std::move(impacts);
      turn.Applied = took;
      settle(turn);
      checkResult();
      // A blocked cast provokes no answer.
      if (a.player && turn.Blocked == CastFree) react(a.index, turn.Magic, turn.Impacts);
      return {std::move(turn), true};
    }
    if (a.player && move.UseItem) {
      if (!useItem(turn, actor, own, other, a)) continue;
      return {std::move(turn), true};
    }
    if (move.Guard) {
      actor.guarding = true;
    } else {
      int t = move.Target;
      if (!onSide(other, t)) {
        t = firstLiving(other);
      } else if (other[t].HP <= 0) {
        // A member whose target has fallen turns to the first living enemy: with HP {0, 12} and
        // target 0 it strikes 1. An enemy strikes nobody, but its turn is still shown.
        t = a.player ? firstLiving(other) : -1;
      }
      if (t >= 0) {
        actor.strike(turn, other, t, behaviour, rand);
        settle(turn);
      }
    }
    checkResult();
    if (a.player && !move.Guard) react(a.index, std::nullopt, turn.Impacts);
    return {std::move(turn), true};
  }
}

// Works through the damage already dealt. Must run before react, so that an enemy woken or changed
// by the hit is judged as it now stands.
void Battle::settle(BattleTurn& turn) {
  for (BattleImpact& impact : turn.Impacts) {
    std::vector<Fighter>& side = impact.Enemy ? Opponents : Party;
    if (impact.Damage <= 0 || !onSide(side, impact.Index)) continue;
    Fighter& f = side[impact.Index];
    if (f.HP <= 0) continue;
    // One draw in four wakes a sleeper that was hurt, unless this very hit put it to sleep.
    if (f.conditions[sleep] != 0 && (impact.Afflicted & (1 << sleep)) == 0 && draw(rand, 4) == 1) {
      f.conditions[sleep] = 0;
      impact.Woke = true;
    }
    if (!impact.Enemy) continue;
    const int i = impact.Index;
    const Enemy& e = Enemies[i];
    // Only survivors get here, so a form follows at 1 to formAt HP. With formAt 30, a hit from 45
    // to 25 changes the enemy, while one down to 0 fells it.
    if (e.form < 0 || f.HP > e.formAt) continue;
    auto form = forms.find(e.form);
    if (form == forms.end()) continue;
    // Copied before the next line overwrites the entry that e refers to.
    impact.Former = e.Name;
    Enemies[i] = form->second;
    Opponents[i] = Enemies[i].fighter();
    downTurns[i] = 0;
    restartTurn(i, turn.Enemy && turn.Actor == i);
  }
}

// Gives a changed enemy the turns of its new form if it hasn't acted this round. If it has, or is
// acting now, its remaining actions are dropped. Queued answers stay.
void Battle::restartTurn(int enemy, bool acting) {
  auto mine = [&](const battleAction& q) { return !q.player && q.index == enemy && !q.answer; };
  auto found = std::find_if(actions.begin(), actions.end(), mine);
  if (found == actions.end()) return;
  // Nothing before the first match is erased, so this place stays right. In the queue member,
  // enemy 0, member, enemy 1, a new form with three turns gives member, enemy 0, 1, 2, member.
  const size_t at = static_cast<size_t>(found - actions.begin());
  const battleAction first = *found;
  std::erase_if(actions, mine);
  if (acting || first.repeat > 0) return;
  std::vector<battleAction> fresh;
  for (int r = 0; r < std::max(Enemies[enemy].turns, 1); r++) {
    battleAction q;
    q.index = enemy;
    q.speed = first.speed;
    q.choose = true;
    q.repeat = r;
    fresh.push_back(std::move(q));
  }
  actions.insert(actions.begin() + static_cast<std::ptrdiff_t>(std::min(at, actions.size())), fresh.begin(),
                 fresh.end());
}

// Queues at most one answer per enemy to a party member's action. NextTurn calls this for party
// actions only, so answers don't provoke further answers.
void Battle::react(int attacker, const std::optional<FieldSpell>& magic,
                   const std::vector<BattleImpact>& impacts) {
  if (Result != BattleActive) return;
  if (magic && magic->target != targetEnemy && magic->target != targetEnemies) return;
  const std::uint8_t weapon = onSide(Party, attacker) ? Party[attacker].element : 0;
  std::vector<bool> answered(Opponents.size(), false);
  std::vector<battleAction> answers;
  for (const BattleImpact& impact : impacts) {
    if (!impact.Enemy || !onSide(Opponents, impact.Index) || answered[impact.Index]) continue;
    // A plain attack must have hurt to be answered; a spell is answered even without damage.
    if (!magic && (impact.Damage <= 0 || impact.Miss)) continue;
    const int i = impact.Index;
    const Fighter& f = Opponents[i];
    if (f.HP <= 0 || f.conditions[sleep] != 0 || f.conditions[paralysis] != 0) continue;
    // Kind 0 answers plain attacks, the rest one element each: a weapon with bit 2 set fits kind
    // 3. The first fitting kind whose spell the enemy can cast wins; a blocked one leaves the
    // later kinds their chance.
    for (int kind = 0; kind < reactionKinds; kind++) {
      const auto& reaction = Enemies[i].reactions[kind];
      if (!reaction) continue;
      bool fits;
      if (kind == 0) {
        fits = !magic;
      } else {
        const int e = kind - firstElementReaction;
        fits = magic ? magic->hasAttribute(spellElement + e) : (weapon & (1 << e)) != 0;
      }
      if (!fits) continue;
      const FieldSpell& s = spell(*reaction);
      if (f.castBlock(s) != CastFree) continue;
      battleAction q;
      q.index = i;
      q.answer = true;
      q.move.Magic = s;
      q.move.Target = s.target == targetMember ? i : attacker;
      answers.push_back(std::move(q));
      answered[i] = true;
      break;
    }
  }
  static_assert(elementReactions + 1 == reactionKinds);
  // Answers go ahead of everything queued, whatever their speed, in the order of the impacts.
  actions.insert(actions.begin(), answers.begin(), answers.end());
}

// Fills the turn but leaves settle, checkResult and react to NextTurn, so the early returns need
// not check for the end of the battle.
void Battle::confusedTurn(BattleTurn& turn, std::vector<Fighter>& own, std::vector<Fighter>& other,
                          const battleAction& action) {
  Fighter& actor = own[action.index];
  std::optional<FieldSpell> magic;
  int behaviour = actAttack;
  if (action.player) {
    const std::vector<FieldSpell> known = Spells(action.index);
    // Draws 5, 6 and 7 of eight lead to a random known spell; otherwise the member attacks.
    if (!known.empty() && actor.conditions[silence] == 0 && draw(rand, 8) >= 5) {
      const int n = static_cast<int>(known.size());
      magic = known[std::clamp(draw(rand, n), 0, n - 1)];
    }
  } else if (!Enemies[action.index].actions.empty()) {
    const auto& list = Enemies[action.index].actions;
    const int n = static_cast<int>(list.size());
    const enemyAction a = list[std::clamp(draw(rand, n), 0, n - 1)];
    switch (a.kind) {
      case actSpell:
        magic = spell(a.argument);
        break;
      case actGuard:
        actor.guarding = true;
        turn.Guard = true;
        return;
      case actFlee:
        fled[action.index] = true;
        actor.HP = 0;
        turn.Fled = true;
        return;
      case actCharge:
        actor.charge = 2;
        turn.Charge = true;
        return;
      default:
        behaviour = a.kind;
        break;
    }
  }
  // An attack hits the actor's own side on three draws in four. A spell draws again: a member's
  // lands on the party one time in four, an enemy's on the enemies three times in four.
  bool ownSide = draw(rand, 4) != 0;
  if (magic) {
    const int again = draw(rand, 4);
    ownSide = action.player ? again == 0 : again != 0;
  }
  std::vector<Fighter>& side = ownSide ? own : other;
  const int target = battleTarget(side, false, rand);
  const bool sideIsEnemies = &side == &Opponents;
  if (magic) {
    turn.Magic = magic;
    turn.Blocked = actor.castBlock(*magic);
    const bool single = magic->target == targetMember || magic->target == targetEnemy;
    std::pair<std::vector<BattleImpact>, bool> cast;
    // Spells on a whole side keep their usual sides. For a single target, the drawn side is passed
    // in the place the spell aims at: as other for targetEnemy, as own for targetMember.
    if (!single) {
      cast = castSpell(*magic, actor, action.index, own, other, target, action.player);
    } else if (magic->target == targetEnemy) {
      cast = castSpell(*magic, actor, action.index, own, side, target, action.player);
    } else {
      cast = castSpell(*magic, actor, action.index, side, other, target, action.player);
    }
    turn.Impacts = std::move(cast.first);
    turn.Applied = cast.second;
    // Names the side really hit, since settle uses this flag to choose between Opponents and
    // Party.
    if (single && !turn.Impacts.empty()) turn.Impacts[0].Enemy = sideIsEnemies;
    return;
  }
  if (target < 0) return;
  actor.strike(turn, side, target, behaviour, rand);
  for (BattleImpact& impact : turn.Impacts) impact.Enemy = sideIsEnemies;
}

}  // namespace kelmo

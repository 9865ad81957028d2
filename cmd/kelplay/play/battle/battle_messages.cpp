/*
 * Turns the state of a battle into the lines of its message window. messages() picks by phase,
 * page and ticks; for a turn being played it calls turnMessages(), which builds the line of the
 * action and passes it to impactMessages(), which adds the lines of effectMessages() for each
 * impact. The functions are const and keep nothing between calls, so text appears or goes as ticks
 * moves on. Turn lines are cut to the last three, rewards and entry lines are not.
 */
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "cmd/kelplay/play/battle/battle_view.h"
#include "internal/kelmo/fighter.h"

namespace kelplay {

namespace {

constexpr int defeatLineDelay = 34;  // after the impact, the fallen fighter's line
constexpr int victoryPage = 0;
constexpr int rewardTick = 16;
constexpr int escapedLineTick = 4;

// The shift binds tighter than the mask, so 0x11 holds conditions 0 and 4. The byte is widened to
// int first, so a c from 8 to 31 gives false.
bool has(std::uint8_t bits, int c) { return (bits >> c & 1) != 0; }

}  // namespace

// The size test keeps end() - 3 inside the vector. Of five lines the first two go.
std::vector<std::string> battleView::latest(std::vector<std::string> lines) {
  if (lines.size() > 3) lines.erase(lines.begin(), lines.end() - 3);
  return lines;
}

// A former name wins over the fighter's present one, so a fighter that changed form is still named
// as it was when struck. With neither a former name nor a fighter, the name is empty.
std::string battleView::impactName(const kelmo::BattleImpact& impact) const {
  if (!impact.Former.empty()) return impact.Former;
  const kelmo::Fighter* f = fighter(impact);
  return f ? f->Name : std::string();
}

std::vector<std::string> battleView::messages() const {
  std::vector<std::string> lines;
  switch (phase) {
    case battleEntering:
      // The end is exclusive: the line stands for 28 ticks.
      if (ticks >= battleArena && ticks < battleArena + 28) lines.push_back(words.Encounter);
      break;
    case battleResolving:
      if (haveTurn) {
        // This leaves the switch, so before the announcement not even the freed conditions show.
        if (ticks < battleAnnounce) break;
        // These lines come first and so are the first to be cut: two freed conditions, an attack
        // and its damage make four lines, and the first freed one is dropped.
        for (int c : turn.Freed)
          if (c >= 0 && c < static_cast<int>(conditions.size()))
            lines.push_back(turn.Attacker + conditions[static_cast<size_t>(c)][kelmo::ConditionEnded]);
        for (std::string& line : turnMessages()) lines.push_back(std::move(line));
        return latest(std::move(lines));
      }
      if (page == 1) lines.push_back(words.Trapped);
      break;
    case battleFinished:
      if (model->Result == kelmo::BattleWon) {
        if (page == victoryPage) {
          lines.push_back(words.Victory);
        } else if (ticks >= rewardTick) {
          std::vector<std::vector<std::string>> pages = rewards();
          // Pages count from 1 and the vector from 0, so page 1 reads pages[0] and a page equal to
          // the size is the last. A page past the end leaves the window empty.
          if (static_cast<size_t>(page) <= pages.size()) {
            lines = std::move(pages[static_cast<size_t>(page - 1)]);
            // Until rewardDelay the first line of the page stands alone.
            if (ticks < rewardDelay && lines.size() > 1) lines.resize(1);
          }
        }
      } else if (model->Result == kelmo::BattleEscaped) {
        if (ticks >= escapedLineTick) lines.push_back(words.Escaped);
      } else if (model->Result == kelmo::BattleLost) {
        lines.push_back(words.Defeat);
      }
      break;
    default:
      break;
  }
  return lines;
}

// The first case that holds decides, so the order of the tests is a ranking: an item, for
// instance, is told before a spell. Cases that return a plain list show it whatever the tick;
// items, spells and attacks go through impactMessages() for their later lines.
std::vector<std::string> battleView::turnMessages() const {
  const std::string& a = turn.Attacker;
  auto ended = [&](int c) { return a + conditions[static_cast<size_t>(c)][kelmo::ConditionEnded]; };
  if (turn.Sobered) return {ended(kelmo::confusion)};
  if (turn.Woke) return {ended(kelmo::sleep)};
  if (turn.Revived) return {a + words.Revived};
  // Skipped values up to 2 fall through to the cases below; the upper bound keeps the index inside
  // conditions.
  if (turn.Skipped > 2 && turn.Skipped < static_cast<int>(conditions.size()))
    return {a + conditions[static_cast<size_t>(turn.Skipped)][kelmo::ConditionLasting]};
  if (turn.Fled) return {a + words.Fled};
  if (turn.Charge) return {a + words.Charge};
  if (turn.Guard) return {a + words.Guard};
  if (!turn.Item.empty()) {
    std::string line = a + "は" + turn.Item + "を使った！";
    // Before the impact tick this shows just the line of use, so a failed item does not give
    // itself away early.
    if (ticks < impactTick() || turn.Applied) return impactMessages({std::move(line)});
    if (turn.Quiet) return {std::move(line)};
    return {std::move(line), "しかし何も起こらなかった！"};
  }
  if (turn.Magic) {
    std::string line =
        a + (turn.Magic->Message.empty() ? "は" + turn.Magic->Name + "を使った！" : turn.Magic->Message);
    // The spell's failure shows with an attack's timing, even when its impact comes later.
    if (ticks >= battleImpact) {
      // The blocked cases come before the general failure, so the player reads the reason.
      if (turn.Blocked == kelmo::CastNoPoints) return {std::move(line), menu.MagicPoints + "が足りない！"};
      if (turn.Blocked == kelmo::CastSilenced)
        return {std::move(line), "しかし" + a + conditions[kelmo::silence][kelmo::ConditionLasting]};
      if (!turn.Applied) return {std::move(line), words.MagicFailed};
    }
    return impactMessages({std::move(line)});
  }
  std::vector<std::string> lines{a + words.Attack};
  // The critical line goes in before the damage. Attack, critical, damage and defeat make four
  // lines, so the attack line then scrolls out.
  if (ticks >= battleImpact && turn.Critical)
    lines.push_back(turn.Enemy ? words.EnemyCritical : words.Critical);
  return impactMessages(std::move(lines));
}

// Before the impact tick the given lines come back unchanged. After it each impact adds its
// effects and perhaps its defeat, and the trim favours the last impacts.
std::vector<std::string> battleView::impactMessages(std::vector<std::string> lines) const {
  const int at = impactTick();
  if (ticks < at) return lines;
  for (const kelmo::BattleImpact& impact : turn.Impacts) {
    for (std::string& line : effectMessages(impact)) lines.push_back(std::move(line));
    // A knock-out the engine reported as an affliction already has its line.
    if (ticks >= at + defeatLineDelay && defeated(impact) && !has(impact.Afflicted, kelmo::deathCondition)) {
      // The present name is used here, not impactName(): a struck タマゴ that became a スライム falls as
      // スライム.
      const kelmo::Fighter* f = fighter(impact);
      lines.push_back(f->Name + conditions[kelmo::deathCondition][impact.Enemy ? kelmo::ConditionInflicted
                                                                               : kelmo::ConditionSuffered]);
    }
  }
  return latest(std::move(lines));
}

std::vector<std::string> battleView::effectMessages(const kelmo::BattleImpact& impact) const {
  const std::string n = impactName(impact);
  // A miss ends here, so any damage the impact carries is not told.
  if (impact.Miss) return {n + (turn.Magic ? words.Unaffected : words.Miss)};
  std::vector<std::string> lines;
  const bool item = !turn.Item.empty();
  auto drained = [&](const std::string& what, std::int64_t amount) {
    return impact.Enemy ? fmt::format("{}の{}を{}奪った！", n, what, amount)
                        : fmt::format("{}は{}を{}奪われた！", n, what, amount);
  };
  // An absorbing hit for 0 falls to the next branch, which reports 0 for a plain attack and stays
  // silent for a spell or item.
  if (impact.Absorbed && impact.Damage > 0)
    lines.push_back(drained(menu.Health, impact.Damage));
  else if (impact.Damage > 0 || (!turn.Magic && !item))
    lines.push_back(fmt::format("{}に{}のダメージ！", n, impact.Damage));
  if (impact.MindLost > 0)
    lines.push_back(impact.Absorbed
                        ? drained(menu.MagicPoints, impact.MindLost)
                        : fmt::format("{}の{}が{}減った！", n, menu.MagicPoints, impact.MindLost));
  if (impact.Woke) lines.push_back(n + conditions[kelmo::sleep][kelmo::ConditionEnded]);

  const kelmo::Fighter* f = fighter(impact);
  const std::int64_t hp = f ? f->HP : 0, mp = f ? f->MP : 0;
  // An item that brings HP from 0 to above 0 counts as a revival without the flag. Coming first,
  // this replaces the amounts healed.
  if (impact.Revived || (item && impact.BeforeHP == 0 && hp > 0)) {
    lines.push_back(
        n + (impact.Enemy ? words.Revived : conditions[kelmo::deathCondition][kelmo::ConditionEnded]));
  } else if (impact.Healed >= 9999) {
    lines.push_back(fmt::format("{}の{}が全回復した！", n, menu.Health));
  } else if (impact.Healed > 0) {
    lines.push_back(fmt::format("{}の{}が{}回復した！", n, menu.Health, impact.Healed));
  } else if (item) {
    // With no Healed figure, an item's gain is the present value less the one before: 30 HP after
    // 10 reads as 20. HP and MP are tested separately, so both can show.
    if (hp > impact.BeforeHP)
      lines.push_back(fmt::format("{}の{}が{}回復した！", n, menu.Health, hp - impact.BeforeHP));
    if (mp > impact.BeforeMP)
      lines.push_back(fmt::format("{}の{}が{}回復した！", n, menu.MagicPoints, mp - impact.BeforeMP));
  }

  // Raised sets the bound for Lowered too, so both must be equally long.
  for (size_t s = 0; s < impact.Raised.size() && s < menu.Stats.size(); s++) {
    if (impact.Raised[s] > 0)
      lines.push_back(fmt::format("{}の{}が{}上がった！", n, menu.Stats[s], impact.Raised[s]));
    if (impact.Lowered[s] > 0)
      lines.push_back(fmt::format("{}の{}が{}下がった！", n, menu.Stats[s], impact.Lowered[s]));
  }

  const int side = impact.Enemy ? kelmo::ConditionInflicted : kelmo::ConditionSuffered;
  // Lines follow the condition numbers, so a cure of 2 stands between afflictions 0 and 4. Already
  // wins over Afflicted: with bit 0 in both, just the lasting line shows.
  for (int c = 0; c < static_cast<int>(conditions.size()); c++) {
    const auto& words_ = conditions[static_cast<size_t>(c)];
    if (has(impact.Cured, c)) lines.push_back(n + words_[kelmo::ConditionEnded]);
    if (has(impact.Already, c))
      lines.push_back(n + words_[kelmo::ConditionLasting]);
    else if (has(impact.Afflicted, c))
      lines.push_back(n + words_[static_cast<size_t>(side)]);
  }
  return lines;
}

}  // namespace kelplay

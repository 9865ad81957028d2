/*
 * Puts the effect of an item or spell into a Japanese sentence and shows it in a help window
 * beside a list. A list asks for hooks, which hold a pane; each show call turns the entry under
 * the cursor into text and hands it to showLines, which wraps it and redraws the same window. The
 * field menu's help sits in a slot shared by successive lists, while other areas are withdrawn
 * only through their own hooks.
 */
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "internal/base/strings.h"
#include "internal/classic/logic_task.h"

namespace classic {

namespace {

constexpr const char* noEffect = "特別な効果はないが、持っていることに意味がある品物";

}  // namespace

std::string trimName(std::string name) { return base::TrimBlanks(name); }

std::vector<std::string> wrapColumns(std::string_view text, int columns) {
  return base::WrapGreedy(text, runeColumns, [columns](size_t) { return columns; });
}

// The kind decides what the value means: a bonus, a healing amount or a spell number. Bonuses are
// padded to three places with their sign, so 5 reads " +5" and 100 reads "+100".
std::vector<std::string> logicTask::itemEffect(int id) const {
  const Item& it = item(id);
  int v = it.Value();
  switch (kindOf(it)) {
    case weaponKind:
      return {fmt::format("武器。攻撃力が{:+3d}", v)};
    case armorKind:
      return {fmt::format("鎧。防御力が{:+3d}", v)};
    case shieldKind:
      return {fmt::format("盾。防御力が{:+3d}", v)};
    case helmetKind:
      return {fmt::format("兜。防御力が{:+3d}", v)};
    case ringKind:
      return {fmt::format("指輪。すばやさが{:+3d}", v)};
    case keyKind:
      return {"扉を開ける鍵"};
    case healKind:
      return {fmt::format("味方1人のＨＰを{:3d}前後回復", v)};
    case spiritKind:
      return {fmt::format("味方1人のＭＰを{:3d}前後回復", v)};
    case antidoteKind:
      return {"味方1人の毒を治す"};
    case freeingKind:
      return {"味方1人の麻痺を治す"};
    case spellKind:
      return {fmt::format("魔法「{}」。{}", base::TrimBlanks(spell(v).Name), spellEffect(v))};
    default:
      return {noEffect};
  }
}

std::string logicTask::spellEffect(int number) const {
  static constexpr const char* abilities[] = {"攻撃力", "防御力", "すばやさ"};
  // Read before the range check because a number past the table still has a power: 33 takes that
  // of record 1.
  int power = spell(number).Power;
  // A number past the table reads as the last rule, the whole enemy group.
  if (number >= magicCount) return fmt::format("敵全体にダメージ(威力{:3d})", power);
  switch (number) {
    case 0:
    case 1:
    case 2:
      return fmt::format("味方1人のＨＰを{:3d}前後回復", power);
    case 3:
    case 4:
      return fmt::format("味方全員のＨＰを{:3d}前後回復", power);
    case 5:
      return "登録した場所へ戻る";
    case 6:
      return "倒れた味方を生き返らせる";
    case 7:
      return "味方1人の毒と麻痺を治す";
    case 8:
      return "敵1体を毒にする";
    case 9:
      return "敵1体を麻痺させる";
    case 10:
      return "敵1体の魔法を封じる";
    case 11:
      return "敵1体を混乱させる(混乱していれば治す)";
    case 12:
      return "敵1体を眠らせる";
    case 13:
      return "敵1体を戦えなくする";
    case 14:
    case 15:
    case 16:
      // The three numbers follow the order of the abilities table, so 15 gives index 1, the
      // defence.
      return std::string("味方1人の") + abilities[number - 14] + "を上げる";
    case 17:
    case 18:
    case 19:
      return std::string("敵1体の") + abilities[number - 17] + "を下げる";
    case 20:
    case 21:
    case 22:
    case 26:
    case 27:
    case 28:
      return fmt::format("敵1体にダメージ(威力{:3d})", power);
    default:
      // Reached by 23 to 25 and by the numbers from 29 on.
      return fmt::format("敵全体にダメージ(威力{:3d})", power);
  }
}

void helpPane::show(const std::vector<std::string>& lines) const { task->showLines(window, lines, fit); }

void helpPane::done() const { task->withdrawWindow(window); }

// The window is made here but not shown until showLines gets text for it. An area whose top equals
// its bottom makes a pane that fits its height to its rows.
helpPane logicTask::helpWindow(rectangle area) {
  windowPtr window = windowOver(area);
  if (area == menuHelp) {
    if (windowPtr shown = menus.replaceHelp(window)) withdrawWindow(shown);
  }
  return helpPane{this, window, area.y0 == area.y1};
}

void logicTask::showLines(const windowPtr& window, const std::vector<std::string>& lines, bool fitText) {
  if (lines.empty()) {
    withdrawWindow(window);
    return;
  }
  window->Texts.clear();
  // Leaves two columns on either side: a window from 32 to 75 wraps at 39.
  int width = window->Right - window->Left - 4;
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    for (std::string& row : wrapColumns(line, width)) rows.push_back(std::move(row));
  }
  // Counted over the rows of all lines together, so a long first line can push out a later one.
  if (rows.size() > helpRows) rows.resize(helpRows);
  for (std::size_t i = 0; i < rows.size(); ++i)
    window->put(window->Left + 2, window->Top + 1 + static_cast<int>(i), std::move(rows[i]));
  if (fitText) window->Bottom = window->Top + static_cast<int>(rows.size()) + 1;
  overlayWindow(window);
}

// The hooks copy the pane, which keeps the window alive between calls even while it is withdrawn.
helpHooks logicTask::itemHelper(rectangle area) {
  helpPane pane = helpWindow(area);
  return {[this, pane](int id) {
            // The stock lists show any id from noItem up as an empty entry.
            if (id < 0 || id >= noItem)
              pane.show({});
            else
              pane.show(itemEffect(id));
          },
          [pane] { pane.done(); }};
}

helpHooks logicTask::spellHelper(rectangle area) {
  helpPane pane = helpWindow(area);
  return {[this, pane](int number) {
            if (number < 0)
              pane.show({});
            else
              pane.show({spellEffect(number)});
          },
          [pane] { pane.done(); }};
}

// Taking the window also empties the slot, so a second call does nothing.
void logicTask::endMenuHelp() {
  if (windowPtr shown = menus.takeHelp()) withdrawWindow(shown);
}

void logicTask::closeMenuMessage(bool enabled) {
  if (enabled && windowing.message().window) withdrawWindow(windowing.message().window);
}

}  // namespace classic

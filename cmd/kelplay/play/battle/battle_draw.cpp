/*
 * Paints the battle and collects, in a pictureKey, values that the picture is made from. draw
 * paints drawScene's result and shifts it while the screen shakes; picture walks the same phases
 * in the same order and returns early where drawScene does. Both take their contents from shared
 * helpers such as commandsShown, lines, partyRow and enemyImage, so a change to what is drawn
 * belongs in a helper or in both. Timing comes from the view's ticks and the session's menuTicks,
 * which nothing here advances.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/battle/battle_view.h"
#include "cmd/kelplay/play/field/field_frame_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/text/text_draw.h"
#include "internal/kelmo/fighter.h"

namespace kelplay {

namespace {

constexpr int shakeWidth = 16;
// The entry runs on the view's ticks: three flashes from 2 to 13, a wipe from 14 with 24 steps of
// 16 rows each, the plain cover colour from 38 and the battle's own background from 48.
constexpr int entryFlash = 2, entryFlashTicks = 4;
constexpr int entryWipe = 14, entryWipeSteps = 24, entryRows = 384;
constexpr int entryCovered = 38, entryDark = 48;
// Shows on ticks 23, 26 and so on up to 50, ten times altogether.
constexpr int spellFlashFirst = 23, spellFlashTicks = 30, spellFlashEvery = 3;
constexpr int enemyGround = 232;
constexpr int dissolveAge = 42, dissolveTicks = 34;
constexpr int fleeingShown = 37;
constexpr int listTop = 256;
constexpr int battleHelpWidth = 440;
constexpr size_t battleHelpRows = 3;

constexpr screenRect messageFrame{84, 4, 556, 92};
constexpr screenRect commandFrame{4, 244, 116, 380};
constexpr screenRect nameFrame{124, 244, 284, 380};
constexpr screenRect partyFrame{292, 244, 636, 380};
constexpr screenRect stockFrame{148, 244, 556, 380};

constexpr base::Color opaqueBlack{0, 0, 0, 255};

// A hit shows white on these ages after its impact.
bool flashAge(int age) { return age == 2 || age == 6 || age == 10 || age == 14; }

// Ticks 2 to 5 give 180, 6 to 9 give 120 and 10 to 13 give 180; fullBrightness at other ticks
// sends drawScene on to the wipe.
int entryLevel(int ticks) {
  if (ticks < entryFlash || ticks >= entryFlash + 3 * entryFlashTicks) return fullBrightness;
  return (ticks - entryFlash) / entryFlashTicks == 1 ? 120 : 180;
}

// Pixel (x, y) takes the one 16 further on in memory order: a row's left columns reappear at the right of
// the row above.
void shiftLeft(frameSurface& screen) {
  std::uint32_t* pixels = screen.MutablePixels();
  // Pitch is in bytes and may exceed the visible width, so rows are stepped by it, at 4 bytes a
  // pixel.
  const size_t stride = static_cast<size_t>(screen.Pitch()) / 4;
  constexpr size_t kept = screenWidth - shakeWidth;
  for (size_t y = 0; y < screenHeight; y++) {
    std::uint32_t* row = pixels + y * stride;
    // Rows go from the top down because each borrows the left strip of the row below before that
    // row is itself moved. Source and target overlap, hence memmove.
    std::memmove(row, row + shakeWidth, kept * sizeof *row);
    if (y + 1 < screenHeight) std::memcpy(row + kept, row + stride, shakeWidth * sizeof *row);
  }
  screen.FillRect(screenWidth - shakeWidth, screenHeight - 1, screenWidth, screenHeight, opaqueBlack);
}

const kelmo::BattleImpact* impactOn(const battleView& v, bool enemy, int index) {
  if (v.phase != battleResolving || !v.haveTurn) return nullptr;
  for (const kelmo::BattleImpact& impact : v.turn.Impacts)
    if (impact.Enemy == enemy && impact.Index == index) return &impact;
  return nullptr;
}

// The spell's flash over the whole screen on this tick, if any.
std::optional<base::Color> spellFlash(const battleView& v) {
  if (v.phase != battleResolving || !v.haveTurn || !v.turn.Magic) return std::nullopt;
  base::Color flash = v.turn.Magic->Flash();
  const int t = v.ticks - spellFlashFirst;
  // Alpha 0 marks a spell without a flash; past this test the colour is made opaque whatever its
  // alpha was.
  if (flash.a == 0 || t < 0 || t >= spellFlashTicks || t % spellFlashEvery != 0) return std::nullopt;
  flash.a = 255;
  return flash;
}

// The command window's labels, their left edge and the row with the cursor (-1 for none).
struct commandList {
  std::vector<std::string> labels;
  int x = 32, at = -1;
};

commandList commandsShown(const battleView& v, int menuTicks) {
  commandList c;
  if (v.phase == battleEntering) return c;
  if (v.phase == battleMain) {
    c.labels = v.rootLabels();
    c.at = menuCursor(menuTicks, v.cursor);
  } else if (v.phase >= battleCommands && v.phase <= battleAllyTarget) {
    // The range test relies on battleCommands through battleAllyTarget being declared in sequence.
    // Once a command is chosen, its row stays marked without passing through menuCursor.
    c.labels = {v.menu.Attack, v.menu.Magic, v.menu.Items, v.menu.Defend};
    c.at = v.phase == battleCommands ? menuCursor(menuTicks, v.cursor) : v.command;
  } else {
    // In the remaining phases just the chosen root entry stays, without a cursor. root is checked
    // because the list is shorter when Escape is not offered.
    const std::vector<std::string> root = v.rootLabels();
    if (v.root >= 0 && static_cast<size_t>(v.root) < root.size())
      c.labels = {root[static_cast<size_t>(v.root)]};
    c.x = 24;
  }
  return c;
}

int targetCursor(const battleView& v, int menuTicks) {
  return v.phase == battleTargets ? menuCursor(menuTicks, v.cursor) : -1;
}

int allyCursor(const battleView& v, int menuTicks) {
  return v.phase == battleAllyTarget ? menuCursor(menuTicks, v.cursor) : -1;
}

int stockCursor(const battleView& v, int menuTicks) {
  return v.phase == battleAllyTarget ? v.stock.selected : menuCursor(menuTicks, v.stock.selected);
}

bool listsStock(const battleView& v) {
  return v.phase == battleSpells || v.phase == battleItems || v.phase == battleAllyTarget;
}

}  // namespace

bool battleView::shaking() const {
  if (phase != battleResolving || !haveTurn) return false;
  const int age = ticks - impactTick();
  // Lets ages 2, 3, 6, 7, 10 and 11 through: at age 7, (7 - 2) % 4 = 1 shakes, while at age 8 the
  // remainder 2 does not.
  if (age < 2 || age > 13 || (age - 2) % 4 >= 2) return false;
  return std::any_of(turn.Impacts.begin(), turn.Impacts.end(),
                     [](const kelmo::BattleImpact& i) { return !i.Enemy && !i.Absorbed && i.Damage > 0; });
}

const kelmo::BattleImpact* battleView::turnImpact(int index) const { return impactOn(*this, true, index); }

// Picks the sprite's picture for this tick, or null when the enemy is not to be seen. The result
// points into the sprite passed in, and picture() tells the variants apart by that address.
const image* battleView::enemyImage(int index, const battleSprite& enemy) const {
  if (phase == battleResolving && haveTurn && turn.Fled && turn.Enemy && turn.Actor == index &&
      ticks <= fleeingShown)
    return &enemy.image;
  if (const kelmo::BattleImpact* impact = turnImpact(index)) {
    const int age = ticks - impactTick();
    if (!impact->Miss && flashAge(age)) return &enemy.light;
    if (defeated(*impact)) {
      const int d = age - dissolveAge;
      if (d < 0) return &enemy.image;
      // A fallen enemy blinks for 34 ticks: at d = 2 and 3 it is dim, while at d = 0 and 1 control
      // falls through to the HP check below, which hides it when its HP is 0.
      if (d < dissolveTicks && d % 4 >= 2) return &enemy.dim;
    }
  }
  if (index >= 0 && static_cast<size_t>(index) < model->Opponents.size() &&
      model->Opponents[static_cast<size_t>(index)].HP >= 1)
    return &enemy.image;
  return nullptr;
}

void battleScreen::picture(pictureKey& key) {
  const battleView& v = *view_;
  const int menuTicks = s_.cursors().menuTicks;
  // The entry wipes and flashes the field below it, tick by tick.
  if (v.phase == battleEntering && v.ticks < battleArena) {
    key.unknown();
    return;
  }
  key.add(shown_);
  key.add(v.phase);
  if (std::optional<base::Color> flash = spellFlash(v)) {
    key.add(*flash);
    return;
  }
  if (v.phase == battleLeaving) return;
  key.add(v.shaking());
  key.add(v.reloads);
  for (size_t i = 0; i < v.enemies.size(); i++) {
    const battleSprite& sprite = v.enemies[i];
    const image* p = v.enemyImage(static_cast<int>(i), sprite);
    key.add(p == &sprite.image ? 1 : p == &sprite.light ? 2 : p == &sprite.dim ? 3 : 0);
  }
  const std::vector<std::string> shown = lines();
  // Counts go in ahead of the strings so that neighbouring lists cannot blur together: one message
  // and two labels differ from two messages and one label made of the same texts.
  key.add(shown.size());
  for (const std::string& line : shown) key.add(line);
  const commandList c = commandsShown(v, menuTicks);
  key.add(c.labels.size());
  for (const std::string& label : c.labels) key.add(label);
  key.add(c.x);
  key.add(c.at);
  key.add(targetCursor(v, menuTicks));
  key.add(v.listed.size());
  for (const listedEnemy& e : v.listed) {
    key.add(e.index);
    key.add(e.name);
  }
  key.add(allyCursor(v, menuTicks));
  for (int i = 0; i < static_cast<int>(v.model->Party.size()); i++) {
    const battleRow row = v.partyRow(i);
    key.add(row.marked);
    for (const std::string* t : {&row.name, &row.state, &row.health, &row.mind}) key.add(*t);
  }
  if (!listsStock(v)) return;
  key.add(v.command);
  key.add(v.stock.firstColumn);
  key.add(stockCursor(v, menuTicks));
  if (v.command == 2) {
    key.add(v.items.size());
    for (const kelmo::StockItem& e : v.items) {
      key.add(v.model->Item(e.ID).Name);
      key.add(e.Quantity);
    }
  } else {
    key.add(v.spells.size());
    for (const kelmo::FieldSpell& spell : v.spells) {
      key.add(spell.Name);
      key.add(spell.MPCost);
    }
  }
}

void battleScreen::draw(frameSurface& screen) {
  drawScene(screen);
  if (view_->shaking()) shiftLeft(screen);
}

void battleScreen::drawEntryField(frameSurface& screen) {
  const battleView& v = *view_;
  if (v.still)
    screen.DrawImage(*v.still, 0, 0);
  else if (s_.walk())
    s_.screens().find<fieldFrameScreen>()->drawField(screen);
}

void battleScreen::drawScene(frameSurface& screen) {
  playSession& s = s_;
  battleView& v = *view_;
  if (v.phase == battleEntering && v.ticks < battleArena) {
    // The wipe closes in the field's menu colour, not in the battle's, which first appears at tick
    // 48.
    const base::Color cover = s.fieldMenuColors().background;
    if (v.ticks >= entryDark) {
      screen.Fill(v.colors.background);
    } else if (v.ticks >= entryCovered) {
      screen.Fill(cover);
    } else if (int level = entryLevel(v.ticks); level != fullBrightness) {
      drawEntryField(screen);
      light(screen, level);
    } else {
      drawEntryField(screen);
      // Even rows close from the top and odd ones from the bottom. At tick 20, c = 16 * 7 = 112
      // covers even rows 0 to 110 and odd rows 273 to 383; at tick 37, c = 384 covers the whole of
      // entryRows.
      const int c = 16 * std::clamp(v.ticks - entryWipe + 1, 0, entryWipeSteps);
      for (int y = 0; y < entryRows; y++)
        if (y % 2 == 0 ? y < c : y >= entryRows - c) screen.FillRect(0, y, screenWidth, y + 1, cover);
    }
    return;
  }
  if (std::optional<base::Color> flash = spellFlash(v)) {
    screen.Fill(*flash);
    return;
  }
  if (v.phase == battleLeaving) {
    screen.Fill(v.colors.background);
    return;
  }
  screen.Fill(v.colors.background);
  if (v.background) screen.DrawImage(*v.background, 0, 104);
  for (size_t i = 0; i < v.enemies.size(); i++) {
    const battleSprite& sprite = v.enemies[i];
    // Sprites of different heights stand with their lower edge on the same line, row 232.
    if (const image* p = v.enemyImage(static_cast<int>(i), sprite))
      screen.DrawImage(*p, sprite.x, enemyGround - p->Height());
  }
  for (screenRect r : {messageFrame, commandFrame, nameFrame, partyFrame}) v.colors.frame(screen, r);
  const std::vector<std::string> shown = lines();
  for (size_t i = 0; i < shown.size(); i++)
    drawText(s.drawing().font, screen, shown[i], 104, 16 + menuLineHeight * static_cast<int>(i),
             v.colors.text);
  drawCommands(screen);
  const int target = targetCursor(v, s.cursors().menuTicks);
  for (size_t r = 0; r < v.listed.size(); r++) {
    const int y = listTop + menuLineHeight * static_cast<int>(r);
    drawText(s.drawing().font, screen, v.listed[r].name, 144, y, v.colors.text);
    // The cursor holds an index into the opponents, which need not equal the row, so it is matched
    // against the entry's index.
    if (target >= 0 && v.listed[r].index == target) drawMenuCursor(screen, 129, y + 1, v.colors.text);
  }
  drawParty(screen);
  if (listsStock(v)) {
    drawStock(screen);
    if (v.phase == battleAllyTarget) {
      // The list's window runs to x = 556 and covers part of the party window, which starts at x =
      // 292, so the party is painted again on top for the choice.
      v.colors.frame(screen, partyFrame);
      drawParty(screen);
    }
  }
}

void battleScreen::drawCommands(frameSurface& screen) {
  playSession& s = s_;
  const battleView& v = *view_;
  const commandList c = commandsShown(v, s.cursors().menuTicks);
  for (size_t i = 0; i < c.labels.size(); i++) {
    const int y = listTop + menuLineHeight * static_cast<int>(i);
    drawText(s.drawing().font, screen, c.labels[i], c.x, y, v.colors.text);
    if (static_cast<int>(i) == c.at) drawMenuCursor(screen, c.x - 15, y + 1, v.colors.text);
  }
}

const kelmo::BattleImpact* battleView::memberImpact(int index) const { return impactOn(*this, false, index); }

// index must be within Party. The model already holds the turn's outcome, so until the impact tick
// HP and MP come from the impact's Before values.
battleRow battleView::partyRow(int index) const {
  const kelmo::BattleImpact* hit = memberImpact(index);
  const bool choosing =
      phase == battleCommands || phase == battleTargets || phase == battleSpells || phase == battleItems;
  kelmo::Fighter shown = model->Party[static_cast<size_t>(index)];
  if (hit && ticks < impactTick()) {
    shown.HP = hit->BeforeHP;
    shown.MP = hit->BeforeMP;
  }
  // Taken from the adjusted copy: a member falling from 5 HP to 0 keeps showing the level until
  // the impact, while an inflicted condition shows at once.
  const int c = shown.Condition();
  battleRow row;
  // A miss leaves the row unmarked. While an ally is being chosen the cursor does the marking, so
  // choosing leaves that phase out.
  row.marked = (choosing && index == member) || (hit && !hit->Miss && flashAge(ticks - impactTick()));
  row.name = shown.Name;
  row.state = c >= 0 && static_cast<size_t>(c) < menu.Conditions.size()
                  ? menu.Conditions[static_cast<size_t>(c)]
                  : fmt::format("Ｌ{:2d}", shown.Level);
  row.health = fmt::format("{:4d}/{:4d}", shown.HP, shown.MaxHP);
  row.mind = fmt::format("{:4d}", shown.MP);
  return row;
}

void battleScreen::drawParty(frameSurface& screen) {
  playSession& s = s_;
  const battleView& v = *view_;
  const int at = allyCursor(v, s.cursors().menuTicks);
  for (int i = 0; i < static_cast<int>(v.model->Party.size()); i++) {
    const int y = listTop + menuLineHeight * i;
    const battleRow row = v.partyRow(i);
    base::Color ink = v.colors.text;
    if (row.marked) {
      screen.FillRect(296, y - 2, 632, y + 18, v.colors.text);
      ink = v.colors.interior;
    }
    if (at == i) drawMenuCursor(screen, 296, y + 1, ink);
    drawText(s.drawing().font, screen, row.name, 312, y, ink);
    drawText(s.drawing().font, screen, row.state, 448, y, ink);
    drawText(s.drawing().font, screen, row.health, 512, y, ink);
    drawText(s.drawing().font, screen, row.mind, 592, y, ink);
  }
}

void battleScreen::drawStock(frameSurface& screen) {
  playSession& s = s_;
  const battleView& v = *view_;
  v.colors.frame(screen, stockFrame);
  const bool items = v.command == 2;
  const int count = static_cast<int>(items ? v.items.size() : v.spells.size());
  const int first = v.stock.firstColumn * stockRows;
  const int selected = stockCursor(v, s.cursors().menuTicks);
  for (int n = std::max(first, 0); n < std::min(count, first + 2 * stockRows); n++) {
    const int cell = n - first;
    // Entries fill one column before the next: the entry stockRows after first opens the second
    // column, at x = 184 + 192 = 376.
    const int x0 = 184 + 192 * (cell / stockRows), y = listTop + menuLineHeight * (cell % stockRows);
    const auto k = static_cast<size_t>(n);
    std::string name, amount;
    if (items) {
      name = v.model->Item(v.items[k].ID).Name;
      amount = fmt::format("：{:2d}", v.items[k].Quantity);
    } else {
      name = v.spells[k].Name;
      amount = fmt::format("[{:2d}]", v.spells[k].MPCost);
    }
    drawText(s.drawing().font, screen, name, x0, y, v.colors.text);
    drawText(s.drawing().font, screen, amount, x0 + 128, y, v.colors.text);
    if (n == selected) drawMenuCursor(screen, x0 - 15, y + 1, v.colors.text);
  }
  drawGridArrows(screen, stockFrame, first, count, v.colors);
}

std::vector<std::string> battleScreen::lines() const {
  const playSession& s = s_;
  const battleView& v = *view_;
  std::vector<std::string> help;
  // Help needs its extension switched on and the cursor on an entry. Choosing an ally goes back to
  // the messages although the list stays on screen.
  if (s.work().extensions.ItemHelp && v.phase == battleItems &&
      v.stock.onEntry(static_cast<int>(v.items.size())))
    help = s.help().effectLines(v.model->Item(v.items[static_cast<size_t>(v.stock.selected)].ID),
                                {battleHelpWidth});
  else if (s.work().extensions.MagicHelp && v.phase == battleSpells &&
           v.stock.onEntry(static_cast<int>(v.spells.size())))
    help = s.help().spellLines(v.spells[static_cast<size_t>(v.stock.selected)], {battleHelpWidth});
  else
    return v.messages();
  // Lines start at row 16 and lie 24 apart, so a fourth would begin at 88 and run over the
  // window's edge at 92.
  if (help.size() > battleHelpRows) help.resize(battleHelpRows);
  return help;
}

}  // namespace kelplay

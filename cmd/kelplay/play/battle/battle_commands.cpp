/*
 * Turns one frame's buttons into steps through the battle's menus. menuInput routes them to
 * moveCursor, confirm or back, and a true result picks the sound. confirm gathers one member's
 * order in pending; setMove files it in moves, passes to the next standing member and starts the
 * round after the last. back walks the same path in reverse, reading moves to reopen an earlier
 * member's menu. The phase decides whether cursor means a menu row, an enemy or a party member,
 * while lists keep their place in stock.
 */
#include "cmd/kelplay/play/battle/battle_view.h"
#include "cmd/kelplay/play/session/menu_sounds.h"

namespace kelplay {

using namespace controls;

namespace {

// Rows of the command menu, kept in command. battle_draw.cpp lists its labels in this order and
// compares command with a literal 2 for items, so renumbering must change both.
enum : int { commandAttack = 0, commandMagic = 1, commandItems = 2, commandDefend = 3 };
enum : int { rootFight = 0, rootAuto = 1, rootEscape = 2 };

bool standing(const kelmo::Fighter& f) { return f.HP > 0; }

}  // namespace

std::vector<std::string> battleView::rootLabels() const {
  std::vector<std::string> labels{menu.Fight, menu.Auto};
  // Escape comes last so that leaving it out moves neither of the other rows; moveCursor counts 3
  // or 2 rows by the same flag.
  if (canEscape) labels.push_back(menu.Escape);
  return labels;
}

int battleView::stockCount() const {
  return static_cast<int>(command == commandItems ? items.size() : spells.size());
}

// Returns a reference into cursors, so assigning to it in menuInput remembers the list position.
// Spell lists are looked up by party id, with -1 standing in when member is out of range.
menuGrid& battleView::place() {
  if (command == commandItems) return cursors->items;
  const bool known = member >= 0 && static_cast<size_t>(member) < party.size();
  return cursors->spellsOf(known ? party[static_cast<size_t>(member)] : -1);
}

void battleView::menuInput(Buttons pressed) {
  int direction = 0;
  if (pressed & (Up | Left)) {
    direction = -1;
  } else if (pressed & (Right | Down)) {
    direction = 1;
  }
  if (direction != 0 && (phase == battleSpells || phase == battleItems)) {
    stock.update(stockCount(), pressed);
    place() = stock;
    // Even at the list's edge.
    effect = cursorEffect;
  } else if (direction != 0) {
    if (moveCursor(direction)) effect = cursorEffect;
  } else if (pressed & Cancel) {
    if (back()) effect = cancelEffect;
  } else if (pressed & Confirm) {
    if (confirm()) effect = confirmEffect;
  }
}

bool battleView::moveCursor(int direction) {
  const int before = cursor;
  // Adding count keeps the sum from going negative at the top row: with 3 rows, stepping -1 from 0
  // gives (0 + 3 - 1) % 3 = 2.
  auto cycle = [&](int count) {
    if (count > 0) cursor = ((cursor + count + direction) % count + count) % count;
  };
  switch (phase) {
    case battleMain:
      cycle(canEscape ? 3 : 2);
      break;
    case battleCommands:
      cycle(4);
      break;
    case battleAllyTarget:
      cycle(static_cast<int>(model->Party.size()));
      break;
    case battleTargets:
      moveEnemy(direction);
      break;
    default:
      break;
  }
  return cursor != before;
}

// Takes at most n steps, so with a single enemy standing the cursor comes back to it and menuInput
// stays silent.
void battleView::moveEnemy(int direction) {
  const int n = static_cast<int>(model->Opponents.size());
  for (int i = 0; i < n; i++) {
    cursor = ((cursor + n + direction) % n + n) % n;
    if (standing(model->Opponents[static_cast<size_t>(cursor)])) return;
  }
}

void battleView::chooseEnemy() {
  // Starting from -1 makes the first step land on 0, so enemy 0 is considered too.
  cursor = -1;
  moveEnemy(+1);
}

void battleView::chooseCommand(int row) {
  phase = battleCommands;
  cursor = row;
  items = model->Items();
  spells = model->Spells(member);
}

void battleView::setMove(const kelmo::BattleMove& move) {
  if (member >= 0 && static_cast<size_t>(member) < moves.size()) moves[static_cast<size_t>(member)] = move;
  const int n = static_cast<int>(model->Party.size());
  member++;
  while (member < n && !standing(model->Party[static_cast<size_t>(member)])) member++;
  if (member < n) {
    chooseCommand(commandAttack);
  } else {
    startRound(moves, false);
  }
}

bool battleView::confirm() {
  switch (phase) {
    case battleMain:
      root = cursor;
      if (root == rootFight) {
        member = 0;
        while (static_cast<size_t>(member) < model->Party.size() &&
               model->Party[static_cast<size_t>(member)].HP == 0)
          member++;
        chooseCommand(commandAttack);
      } else if (root == rootAuto) {
        auto_ = true;
        startRound({}, false);
      } else if (model->TryEscape()) {
        finish();
      } else {
        startRound(moves, true);
      }
      return true;
    case battleCommands:
      command = cursor;
      // Clearing pending drops the spell or item of an abandoned choice. place() depends on
      // command, so the remembered list position can be fetched only after command is set.
      pending = {};
      stock = place();
      switch (command) {
        case commandAttack:
          phase = battleTargets;
          chooseEnemy();
          break;
        case commandMagic:
          phase = battleSpells;
          cursor = 0;
          break;
        case commandItems:
          phase = battleItems;
          cursor = 0;
          break;
        default:
          setMove(kelmo::BattleMove{.Guard = true});
      }
      return true;
    case battleTargets:
    case battleAllyTarget:
      pending.Target = cursor;
      setMove(pending);
      return true;
    case battleSpells: {
      // The remembered position may lie past the end of the current list, so it is checked before
      // it indexes spells.
      if (!stock.onEntry(static_cast<int>(spells.size()))) return false;
      const kelmo::FieldSpell& spell = spells[static_cast<size_t>(stock.selected)];
      const bool known = member >= 0 && static_cast<size_t>(member) < model->Party.size();
      if (!known || model->Party[static_cast<size_t>(member)].MP < spell.MPCost) return false;
      pending.Magic = spell;
      if (spell.TargetsEnemy()) {
        phase = battleTargets;
        chooseEnemy();
      } else if (spell.TargetsMember()) {
        phase = battleAllyTarget;
        cursor = member;
      } else {
        setMove(pending);
      }
      return true;
    }
    case battleItems: {
      if (!stock.onEntry(static_cast<int>(items.size()))) return false;
      pending.UseItem = true;
      pending.Item = items[static_cast<size_t>(stock.selected)].ID;
      const auto [atMember, atEnemy] = model->ItemAim(pending.Item);
      if (atEnemy) {
        phase = battleTargets;
        chooseEnemy();
      } else if (atMember) {
        phase = battleAllyTarget;
        cursor = member;
      } else {
        setMove(pending);
      }
      return true;
    }
    default:
      return false;
  }
}

bool battleView::back() {
  switch (phase) {
    case battleCommands:
      for (int i = member - 1; i >= 0; i--) {
        if (!standing(model->Party[static_cast<size_t>(i)])) continue;
        member = i;
        const kelmo::BattleMove& order = moves[static_cast<size_t>(i)];
        // The reopened menu stands on the row that order was given from; a plain attack is what
        // remains when none of the three fields is set.
        chooseCommand(order.Magic     ? commandMagic
                      : order.UseItem ? commandItems
                      : order.Guard   ? commandDefend
                                      : commandAttack);
        return true;
      }
      phase = battleMain;
      cursor = root;
      return true;
    case battleTargets:
      // Targets are reached from three menus. Returning to a list needs no cursor, since stock
      // still holds its position.
      if (pending.UseItem) {
        phase = battleItems;
      } else if (command != commandMagic) {
        phase = battleCommands;
        cursor = command;
      } else {
        phase = battleSpells;
      }
      return true;
    case battleSpells:
    case battleItems:
      phase = battleCommands;
      cursor = command;
      return true;
    case battleAllyTarget:
      phase = pending.UseItem ? battleItems : battleSpells;
      return true;
    default:
      return false;
  }
}

}  // namespace kelplay

/*
 * Checks the cursor arithmetic on plain values, with no window or renderer. The first test replays
 * button presses from a table, the second walks a cursor off the end of a list, and the third
 * checks which remembered cursors survive restartLists and openMenu.
 */
#include "cmd/kelplay/text/menu_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelplay {
namespace {

using controls::Buttons;

TEST(MenuGrid, MovesTheCursor) {
  struct Case {
    const char* name;
    // Grid values here read selected, then firstColumn.
    menuGrid from;
    int length;
    // One element is one update call: {Right, Down} takes two calls, while Up | Right reaches a
    // single call that applies both.
    std::vector<Buttons> presses;
    menuGrid want;
  } cases[] = {
      {"up wraps in the left column", {0, 0}, 23, {controls::Up}, {4, 0}},
      {"up wraps in the right column", {5, 0}, 23, {controls::Up}, {9, 0}},
      {"up", {3, 0}, 23, {controls::Up}, {2, 0}},
      {"down wraps", {4, 0}, 23, {controls::Down}, {0, 0}},
      {"down wraps in the right column", {9, 0}, 23, {controls::Down}, {5, 0}},
      {"down", {5, 0}, 23, {controls::Down}, {6, 0}},
      {"left from the right column", {7, 0}, 23, {controls::Left}, {2, 0}},
      {"left on the first page", {2, 0}, 23, {controls::Left}, {2, 0}},
      {"left shifts the page", {11, 2}, 23, {controls::Left}, {6, 1}},
      {"right from the left column", {1, 0}, 23, {controls::Right}, {6, 0}},
      {"right shifts the page", {6, 0}, 23, {controls::Right}, {11, 1}},
      {"right on a full last page", {6, 0}, 10, {controls::Right}, {6, 0}},
      {"right with one more entry", {6, 0}, 11, {controls::Right}, {11, 1}},
      {"up, then right, in one frame", {0, 0}, 23, {controls::Up | controls::Right}, {9, 0}},
      {"left, then right, in one frame", {7, 1}, 23, {controls::Left | controls::Right}, {7, 0}},
      {"empty list", {0, 0}, 0, {controls::Right, controls::Down}, {6, 0}},
      {"confirm does not move", {3, 0}, 23, {controls::Confirm}, {3, 0}},
      {"to the end of 23 entries",
       {0, 0},
       23,
       {controls::Right, controls::Right, controls::Right, controls::Right, controls::Right, controls::Down,
        controls::Down, controls::Down},
       {23, 3}},
      {"and back",
       {23, 3},
       23,
       {controls::Left, controls::Left, controls::Left, controls::Left, controls::Left},
       {3, 0}},
  };
  for (const Case& c : cases) {
    menuGrid g = c.from;
    for (Buttons b : c.presses) g.update(c.length, b);
    EXPECT_EQ(g, c.want) << c.name << ": got " << g.selected << "/" << g.firstColumn;
  }
}

TEST(MenuGrid, TellsWhetherTheCursorNamesAnEntry) {
  // The page starts at entry 15, so 20 is the top of its right column and three Downs lead to 23,
  // one past the last entry.
  menuGrid g{20, 3};
  g.update(23, controls::Down);
  g.update(23, controls::Down);
  EXPECT_EQ(g.selected, 22);
  EXPECT_TRUE(g.onEntry(23));
  g.update(23, controls::Down);
  EXPECT_EQ(g.selected, 23);
  EXPECT_FALSE(g.onEntry(23));  // the page shows 15 to 24; 23 and 24 are empty cells
  g.update(23, controls::Down);
  EXPECT_FALSE(g.onEntry(23));
  // An empty list has no entry even for a fresh cursor, since 0 < 0 is false.
  EXPECT_FALSE((menuGrid{0, 0}).onEntry(0));
}

TEST(ListCursors, RemembersPerListAndRestarts) {
  listCursors cursors;
  cursors.member = 2;
  cursors.items = {7, 1};
  cursors.destinations = {3, 0};
  cursors.spellsOf(11) = {4, 0};
  // The move goes through the returned reference into the stored cursor, from cell 0 to cell 5.
  cursors.spellsOf(0).update(30, controls::Right);
  EXPECT_EQ(cursors.spells[11], (menuGrid{4, 0}));
  EXPECT_EQ(cursors.spellsOf(0), (menuGrid{5, 0}));

  // 12 is the first number past the array, and -1 tests the lower bound.
  for (int outside : {12, 255, -1}) {
    // This write lands in the shared spare cursor, which the next call resets before returning it.
    cursors.spellsOf(outside) = {9, 2};
    EXPECT_EQ(cursors.spellsOf(outside), (menuGrid{})) << outside;
  }

  cursors.restartLists();
  EXPECT_EQ(cursors.member, 2);
  EXPECT_EQ(cursors.items, (menuGrid{}));
  EXPECT_EQ(cursors.spells[0], (menuGrid{}));
  EXPECT_EQ(cursors.spells[11], (menuGrid{}));
  EXPECT_EQ(cursors.destinations, (menuGrid{3, 0}));

  // The restart above already cleared items, so it needs a new value for openMenu to have
  // something to reset; member still holds 2.
  cursors.items = {1, 0};
  cursors.openMenu();
  EXPECT_EQ(cursors.member, 0);
  EXPECT_EQ(cursors.items, (menuGrid{}));
  EXPECT_EQ(cursors.destinations, (menuGrid{3, 0}));
}

}  // namespace
}  // namespace kelplay

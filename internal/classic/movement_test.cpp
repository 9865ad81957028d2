/*
 * Checks which cells a step may enter, what a blocked step reports, and how the wandering types
 * choose their way. Each test builds a kit, a game whose field is plain ground with the player as
 * object 0, then adds figures and walls and calls move or wander directly rather than through game
 * updates. wanderOnce also scripts the random draws, so that the direction taken and the number of
 * draws can both be compared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "internal/classic/logic_task.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/testkit.h"

namespace classic {
namespace {

// The field of fieldWork's tiles without a work: figures of 100 and up draw nothing, so no sheet is read.
struct kit {
  Game game;
  // Refers into game, so game has to be declared, and thus built, first.
  logicTask& t = engineSide::task(game);

  kit() {
    auto work = fieldWork();
    auto tiles = std::make_shared<Tiles>();
    tiles->walkable = work.walkable;
    tiles->blocked = work.blocked;
    inside(t).field.tiles = tiles;
    inside(t).field.buffer.fill(ground);
    // Counts the player alone; add raises it, so the first figure added has index 1.
    inside(t).field.count = 1;
    // Drawn when a chasing figure starts its event, which then finds no event to run.
    inside(t).field.objects[0] = figureAt(invisible, 5, 5);
    inside(t).field.level = std::make_shared<level>();
  }

  // The returned reference points into the field's own array, so a test can read the figure again
  // after move or wander has changed it.
  object& add(object o) {
    object& slot = inside(t).field.objects[static_cast<size_t>(inside(t).field.count++)];
    slot = o;
    return slot;
  }
  void set(int x, int y, std::uint8_t tile) {
    inside(t).field.buffer[static_cast<size_t>(x + 20 * y)] = tile;
  }
};

TEST(Passable, ByWayOfTravel) {
  struct {
    std::uint8_t way, tile;
    bool want;
  } cases[] = {
      {onLand, ground, true},   {onLand, wall, false},  {onLand, water, false},  {onLand, reef, false},
      {onWater, ground, false}, {onWater, wall, false}, {onWater, water, true},  {onWater, reef, false},
      {anywhere, ground, true}, {anywhere, wall, true}, {anywhere, water, true}, {anywhere, reef, true},
  };
  for (const auto& c : cases) {
    kit k;
    // The last cell of the screen, so one column or one row further is already outside, where even
    // anywhere must fail.
    k.set(19, 11, c.tile);
    EXPECT_EQ(inside(k.t).passable(19, 11, c.way), c.want) << int(c.way) << " " << int(c.tile);
    EXPECT_FALSE(inside(k.t).passable(20, 11, c.way));
    EXPECT_FALSE(inside(k.t).passable(19, 12, c.way));
    EXPECT_FALSE(inside(k.t).passable(-1, 0, c.way));
    EXPECT_EQ(inside(k.t).landing(19, 11), c.tile == ground);
  }
  kit k;
  inside(k.t).field.objects[0] = figureAt(0, 19, 0);
  EXPECT_EQ(inside(k.t).move(0, East, anywhere), atEdge);
  EXPECT_EQ(inside(k.t).move(0, North, anywhere), atEdge);
  k.set(18, 0, reef);
  // The successful step comes last: it leaves step at 1, and a further move would only return
  // busy.
  EXPECT_EQ(inside(k.t).move(0, West, anywhere), started);
}

// The mover heads East, so for the player at (5, 5) the cell in question is (6, 5). Expected bumps
// add the index of the figure hit; with two in the way the lower index counts, here the one
// stepping in from (7, 5).
TEST(Move, WhatAStepRunsInto) {
  struct {
    const char* name;
    std::function<void(kit&)> setUp;
    int mover;
    int want;
  } cases[] = {
      {"into the cell a figure steps into", [](kit& k) { k.add(figureAt(5, 6, 4, South, 2)); }, 0,
       bumpedMoving + 1},
      {"into the cell a figure leaves", [](kit& k) { k.add(figureAt(5, 6, 5, East, 1)); }, 0, started},
      {"into a standing figure", [](kit& k) { k.add(figureAt(5, 6, 5)); }, 0, bumpedIdle + 1},
      {"two in the way",
       [](kit& k) {
         k.add(figureAt(5, 7, 5, West, 1));
         k.add(figureAt(5, 6, 5));
       },
       0, bumpedMoving + 1},
      {"the player over an invisible figure", [](kit& k) { k.add(figureAt(invisible, 6, 5, North, 0, 8)); },
       0, started},
      {"the player over a tile figure", [](kit& k) { k.add(figureAt(70, 6, 5, North, 0, 8)); }, 0, started},
      {"the player not over a moving tile figure", [](kit& k) { k.add(figureAt(70, 6, 5, North, 0, 1)); }, 0,
       bumpedIdle + 1},
      {"a touch figure on a wall",
       [](kit& k) {
         k.set(6, 5, wall);
         k.add(figureAt(invisible, 6, 5, North, 0, 8));
       },
       0, bumpedIdle + 1},
      {"a figure on a wall without touch",
       [](kit& k) {
         k.set(6, 5, wall);
         k.add(figureAt(invisible, 6, 5));
       },
       0, obstructed},
      {"a touch figure on a reef is not of the player's class",
       [](kit& k) {
         k.set(6, 5, reef);
         k.add(figureAt(invisible, 6, 5, North, 0, 8));
       },
       0, obstructed},
      {"a figure into the player",
       [](kit& k) {
         inside(k.t).field.objects[0].x = 7;
         k.add(figureAt(120, 6, 5));
       },
       1, bumpedIdle + 0},
      {"a figure into an invisible one",
       [](kit& k) {
         k.add(figureAt(120, 5, 4));
         k.add(figureAt(invisible, 6, 4));
       },
       1, bumpedIdle + 2},
      {"still stepping", [](kit& k) { inside(k.t).field.objects[0].step = 3; }, 0, busy},
  };
  for (const auto& c : cases) {
    kit k;
    c.setUp(k);
    object& o = inside(k.t).field.objects[static_cast<size_t>(c.mover)];
    int x = o.x, step = o.step;
    EXPECT_EQ(inside(k.t).move(c.mover, East, onLand), c.want) << c.name;
    // Each result except busy turns the figure, even when it cannot step.
    EXPECT_EQ(o.dir, c.want == busy ? North : East) << c.name;
    // Even a started step leaves the coordinates alone; they change when the step completes.
    EXPECT_EQ(o.x, x) << c.name;
    EXPECT_EQ(o.step, c.want == started ? 1 : step) << c.name;
  }
}

// One wandering turn of a figure at (3, 5) facing South, with the player at (px, py) and walls.
struct turn {
  std::uint8_t flags;
  int px, py;
  std::vector<int> draws;
  std::vector<point> walls{};
};

// used is the number of draws taken. It shows that a choice without chance, such as type 4 in the
// player's column, draws nothing.
struct turned {
  bool ran;
  int step;
  Direction dir;
  std::size_t used;
};

turned wanderOnce(const turn& c) {
  kit k;
  testkit::ScriptedRand rand(c.draws);
  inside(k.t).randomSource = rand.AsRand();
  inside(k.t).field.objects[0].x = c.px;
  inside(k.t).field.objects[0].y = c.py;
  object& o = k.add(figureAt(120, 3, 5, South, 0, c.flags));
  for (point w : c.walls) k.set(w.x, w.y, wall);
  // A multiple of 36, so this single call is a wandering turn.
  inside(k.t).clock = 36;
  bool ran = inside(k.t).wander(3);
  return {ran, o.step, o.dir, rand.used()};
}

// Stroll draws count as r % 4, with 0 North, 1 East, 2 South and 3 West. With flags 4 + 24, the
// draw of 16000 picks East, where the player stands; entryStarts holds the event back, and the
// second draw of 0 strolls North.
TEST(Wander, ByMovementType) {
  struct {
    const char* name;
    turn c;
    turned want;
  } cases[] = {
      {"type 1 strolls on 10000", {1, 9, 9, {10000, 2}}, {false, 1, South, 2}},
      {"type 1 stays on 10001", {1, 9, 9, {10001}}, {false, 0, South, 1}},
      {"type 4 in the player's column", {4, 3, 9, {}}, {false, 1, South, 0}},
      {"type 4 above the player's row", {4, 3, 1, {}}, {false, 1, North, 0}},
      {"type 4 in the player's row, 15999", {4, 9, 5, {15999}}, {false, 1, North, 1}},
      {"type 4 in the player's row, 16000", {4, 9, 5, {16000}}, {false, 1, East, 1}},
      {"type 4 reaching the player", {4 + 8, 4, 5, {16000}}, {true, 0, East, 1}},
      {"type 4 with both starts reaching the player", {4 + 24, 4, 5, {16000, 0}}, {false, 1, North, 2}},
      {"type 4 blocked strolls", {4, 9, 5, {16000, 3}, {{4, 5}}}, {false, 1, West, 2}},
      {"type 5 away to the West", {5, 9, 5, {}}, {false, 1, West, 0}},
      {"type 5 then North", {5, 9, 5, {}, {{2, 5}}}, {false, 1, North, 0}},
      {"type 5 then South", {5, 9, 5, {}, {{2, 5}, {3, 4}}}, {false, 1, South, 0}},
      {"type 5 not South when below", {5, 9, 9, {1}, {{2, 5}, {3, 4}}}, {false, 1, East, 1}},
      {"type 5 not North when above", {5, 0, 1, {0}, {{4, 5}, {3, 6}}}, {false, 1, North, 1}},
      {"type 5 cornered strolls", {5, 9, 5, {1}, {{2, 5}, {3, 4}, {3, 6}}}, {false, 1, East, 1}},
      {"stroll all blocked", {1, 9, 9, {0, 1}, {{2, 5}, {3, 4}, {3, 6}, {4, 5}}}, {false, 0, North, 2}},
  };
  for (const auto& c : cases) {
    turned got = wanderOnce(c.c);
    EXPECT_EQ(got.ran, c.want.ran) << c.name;
    EXPECT_EQ(got.step, c.want.step) << c.name;
    EXPECT_EQ(got.dir, c.want.dir) << c.name;
    EXPECT_EQ(got.used, c.want.used) << c.name;
  }
}

TEST(Wander, ATurnEvery36UpdatesAndAStuckPacerTurnsEachTime) {
  kit k;
  k.set(2, 5, wall);
  k.set(4, 5, wall);
  object& pacer = k.add(figureAt(120, 3, 5, North, 0, 2));
  object& walker = k.add(figureAt(120, 10, 2, North, 0, 3));
  std::vector<int> turns;
  Direction last = pacer.dir;
  // A step needs four calls of 3 updates, so the walker's step is long done when the next turn
  // comes 36 updates later.
  for (inside(k.t).clock = 3; inside(k.t).clock <= 120; inside(k.t).clock += 3) {
    inside(k.t).wander(3);
    if (pacer.dir != last) turns.push_back(inside(k.t).clock);
    last = pacer.dir;
  }
  // Walled in on both sides, the pacer fails East at 36 and faces West, fails West at 72 and faces
  // East, and turns again at 108.
  EXPECT_EQ(turns, (std::vector<int>{36, 72, 108}));
  EXPECT_EQ(pacer.x, 3);
  EXPECT_EQ(walker.y, 0);  // two steps North, then turned at the edge
  EXPECT_EQ(walker.dir, South);
}

TEST(Wander, AStepCompletesAtItsCell) {
  kit k;
  object& o = k.add(figureAt(120, 3, 5, East, 1));
  // Each call adds one to step, from 1 to 4; the fourth call moves the figure to its new cell and
  // sets step back to 0.
  for (int i = 0; i < 3; ++i) inside(k.t).wander(3);
  EXPECT_EQ(o.x, 3);
  EXPECT_EQ(o.step, 4);
  inside(k.t).wander(3);
  EXPECT_EQ(o.x, 4);
  EXPECT_EQ(o.step, 0);
}

}  // namespace
}  // namespace classic

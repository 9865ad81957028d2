/*
 * Checks how a figure decides to turn to the player and when it turns back. Small pictures with
 * known point counts pin the likeness measures, then works built in memory run the whole decision:
 * the table entry under the work's hash, the sheet's direction pictures and the looks already
 * measured. Further tests follow a hold from the event's end to the figure's return, and compare
 * the boxes of events on the visible field. Tests that build a game load its screen before they
 * set directions, with object 0 as the player and object 1 as the first event's figure.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "internal/classic/battle.h"
#include "internal/classic/live_field.h"
#include "internal/classic/logic_task.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/classic/turning.h"
#include "internal/classic/work_hash.h"
#include "internal/testkit/counting_view.h"
#include "internal/testkit/testkit.h"

namespace classic {
namespace {

// A 32x32 picture drawing the first n points, row by row from offset, in colour; more lists add points
// in other colours after them.
Picture dots(int offset, std::vector<std::pair<int, std::uint8_t>> runs) {
  // Offset plus all run lengths must stay within 1024, the number of points in the picture.
  Picture p(32, 32);
  int at = offset;
  // The position carries over from run to run, so {{40, 1}, {60, 2}} from 0 puts colour 1 at
  // points 0 to 39 and colour 2 at 40 to 99.
  for (auto [n, colour] : runs) {
    for (int i = 0; i < n; ++i, ++at) p.pixels[static_cast<std::size_t>(at)] = colour;
  }
  return p;
}

// A square of colour in the middle of a 32x32 picture, as the test kit's sheets draw.
Picture square(std::uint8_t colour) {
  // The square covers 8 to 23 both ways, 256 points, so two squares of different colours overlap
  // fully and share no colour.
  Picture p(32, 32);
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x) p.Set(x, y, colour);
  return p;
}

base::Bytes sheetOf(std::vector<Picture> pictures) {
  base::Bytes out;
  for (const Picture& p : pictures) {
    // The encoded pictures follow each other with nothing between them, so a picture's place in
    // the vector is its place in the sheet.
    base::Bytes b = testkit::EncodePlanar(p);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// Direction pictures that all look like the test kit's standing picture of figure.
base::Bytes alikeSheet(std::uint8_t figure) {
  // The remainder plus 1 stays within 1 to 15 and so never gives 0, which counts as not drawn.
  // Figure 5 gets colour 6 and figure 60 gets colour 1.
  return sheetOf(std::vector<Picture>(8, square(static_cast<std::uint8_t>(figure % 15 + 1))));
}

// Overlap is the shared points over the points drawn in either picture: runs 0 to 199 and 150 to
// 249 share 50 of 250, which is 0.2. Colors adds up the smaller share of each colour, and New is
// the turned picture's share in colours the standing one lacks. With 99 % and 1 % against 79 % and
// 21 %, Colors is 0.79 + 0.01 = 0.8, while all 21 % count as new. An overlap of exactly 0.30 still
// passes.
TEST(Likeness, DotsThenColoursThenNewColours) {
  struct {
    const char* name;
    Picture standing, turned;
    likeness want;
    std::string why;
  } cases[] = {
      {"a fifth of the drawn points shared",
       dots(0, {{200, 1}}),
       dots(150, {{100, 1}}),
       {0.2, 1, 0},
       "DOTS<0.30"},
      {"exactly the overlap needed", dots(0, {{65, 1}}), dots(35, {{65, 1}}), {0.3, 1, 0}, ""},
      {"60 % in a colour the standing picture lacks",
       dots(0, {{100, 1}}),
       dots(0, {{40, 1}, {60, 2}}),
       {1, 0.4, 0.6},
       "COLORS<0.70"},
      {"25 % in a new colour", dots(0, {{100, 1}}), dots(0, {{75, 1}, {25, 2}}), {1, 0.75, 0.25}, "NEW>0.20"},
      {"a colour under 2 % of the standing picture counts as new",
       dots(0, {{99, 1}, {1, 3}}),
       dots(0, {{79, 1}, {21, 3}}),
       {1, 0.8, 0.21},
       "NEW>0.20"},
      {"alike", square(4), square(4), {1, 1, 0}, ""},
      {"nothing drawn", Picture(32, 32), square(4), {0, 0, 0}, "DOTS<0.30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    likeness l = pictureLikeness(c.standing, c.turned);
    EXPECT_NEAR(l.Overlap, c.want.Overlap, 1e-9);
    EXPECT_NEAR(l.Colors, c.want.Colors, 1e-9);
    EXPECT_NEAR(l.New, c.want.New, 1e-9);
    // Only the first failing measure is named, so the 60 % case reports COLORS although its New of
    // 0.6 is over the limit as well.
    EXPECT_EQ(differs(l), c.why);
  }
}

TEST(Likeness, PointsOnlyOutsideTheCommonRectangleShareNoDots) {
  // A wide and a tall picture whose points all lie outside the square they share.
  Picture wide(32, 16), tall(16, 32);
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) wide.Set(x, y, 1);
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 16; ++x) tall.Set(x, y, 1);
  // Both pictures use colour 1 alone, so their colours agree and only the missing overlap can tell
  // them apart.
  likeness l = pictureLikeness(wide, tall);
  EXPECT_EQ(l.Overlap, 0);
  EXPECT_EQ(differs(l), "DOTS<0.30");
}

// In 0x0B bits 0, 1 and 3 are set, which holds a figure back from every direction but South. 0x10
// is bit 0 moved up by forceTurn, a forced turn North.
TEST(NoTurnTable, HoldsTheKnownWorks) {
  const figureMasks upper{{60, 0x0B}, {63, 0x0B}};
  figureMasks most;
  for (int f :
       {1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27,
        28, 29, 30, 31, 35, 36, 37, 38, 39, 40, 41, 42, 43, 45, 46, 48, 49, 50, 54, 55, 56, 57, 61, 62, 63})
    most[static_cast<std::uint8_t>(f)] = 0x0B;
  // The six works with masks must come first, because the check below takes just those six as
  // known.
  const std::pair<const char*, figureMasks> entries[] = {
      {"1e1dda8e7c85f04d", upper},
      {"2774e842f8e82fa1", upper},
      {"44ddd5d169a6a055", upper},
      {"c73f6569567fc2f5", upper},
      {"3499adc71e1db123", most},
      {"ef3e562385bc3de9", {{28, 0x10}, {42, 0x09}, {43, 0x0B}, {49, 0x01}, {56, 0x0B}}},
      {"001b7878970e0859", {}},
      {"9553eec2a0f6bc0d", {}},
      {"fe1ba5f3ac2142d5", {}},
  };
  for (const auto& [hash, masks] : entries) {
    auto it = noTurn.find(hash);
    ASSERT_NE(it, noTurn.end()) << hash;
    EXPECT_EQ(it->second, masks) << hash;
  }
  // The other way round: a work in noTurn that is not among the first six entries must have an
  // empty map. Adding a work with masks therefore means adding it to the front group and raising
  // the 6.
  for (const auto& [hash, masks] : noTurn) {
    // Lookups compare the key as text, so an upper-case digit or a wrong length would keep an
    // entry from ever matching.
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos) << hash;
    EXPECT_EQ(hash.size(), 16u) << hash;
    bool known = std::any_of(std::begin(entries), std::begin(entries) + 6,
                             [&hash = hash](const auto& e) { return hash == e.first; });
    EXPECT_TRUE(known || masks.empty()) << hash;
  }
}

// A work on whose screen 0 the player stands at (5, 5) facing South, with an event figure at (5, 6).
testkit::ClassicWork oneFigure(std::uint8_t figure, std::uint8_t movement = 0) {
  testkit::ClassicWork w = fieldWork();
  // A screen row has 20 cells, so column 5 of row 5 is cell 105.
  w.startCell = 5 + 20 * 5;
  w.events[0] = {testkit::ClassicEvent::At(0, 5, 6, figure, movement)};
  // Each run of this script leaves Gold one higher, which lets the hold tests count how often the
  // event ran.
  w.events[0][0].pages[0].script = {'g', 1, 0};
  return w;
}

// One row of the decision test. The sheets are put into the work before it is hashed, and want
// leaves out Figure, which the loop fills in from figure.
struct decisionCase {
  const char* name;
  std::uint8_t figure;
  std::function<void(testkit::ClassicWork&)> sheets;
  std::uint8_t mask;  // in the test table under the work's hash
  Direction player;
  bool turns;
  TurnTrace want;
};

// The figure turns to the opposite of the player's direction. A turn South needs direction
// pictures but passes whatever the likeness or the table says; other directions are held back by a
// set mask bit, let through by a force bit, or else decided by the likeness.
TEST(TurnToPlayer, TheDecisionAndItsTrace) {
  // The plain eight-picture sheet has the standing picture's shape in other colours, hence Overlap
  // 1, Colors 0 and New 1 in the rows that use it.
  const auto differing = [](std::uint8_t f) {
    return
        [f](testkit::ClassicWork& w) { w.extra[fmt::format("CHR{:02d}.DAT", f)] = testkit::SpriteSheet(8); };
  };
  // Fields a row does not name must keep their defaults. A listed figure is refused before its
  // pictures are compared, so Read stays false and the measures stay 0; a forced one is still
  // measured, and Why stays empty.
  const decisionCase cases[] = {
      {"facing North the figure turns South however its pictures differ",
       5,
       differing(5),
       0,
       North,
       true,
       {.Turned = South, .Overlap = 1, .Colors = 0, .New = 1, .Pictures = true, .Read = true, .Turns = true}},
      {"a sheet of 7 pictures has no direction pictures",
       5,
       [](testkit::ClassicWork& w) { w.extra["CHR05.DAT"] = testkit::SpriteSheet(7); },
       0,
       North,
       false,
       {.Turned = South}},
      {"alike pictures turn North",
       5,
       [](testkit::ClassicWork& w) { w.extra["CHR05.DAT"] = alikeSheet(5); },
       0,
       South,
       true,
       {.Turned = North, .Overlap = 1, .Colors = 1, .Pictures = true, .Read = true, .Turns = true}},
      {"differing pictures stay unturned",
       5,
       differing(5),
       0,
       South,
       false,
       {.Turned = North,
        .Overlap = 1,
        .Colors = 0,
        .New = 1,
        .Why = "COLORS<0.70",
        .Pictures = true,
        .Read = true}},
      {"the table forces a turn North",
       28,
       differing(28),
       0x10,
       South,
       true,
       {.Turned = North,
        .Overlap = 1,
        .Colors = 0,
        .New = 1,
        .Pictures = true,
        .Read = true,
        .Forced = true,
        .Turns = true}},
      {"the table keeps it from East",
       60,
       [](testkit::ClassicWork& w) { w.extra["CHR60.DAT"] = alikeSheet(60); },
       0x0B,
       West,
       false,
       {.Turned = East, .Why = "LISTED", .Pictures = true, .Listed = true}},
      {"the table never keeps a figure from South",
       60,
       [](testkit::ClassicWork& w) { w.extra["CHR60.DAT"] = alikeSheet(60); },
       0x0F,
       North,
       true,
       {.Turned = South, .Overlap = 1, .Colors = 1, .Pictures = true, .Read = true, .Turns = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ClassicWork w = oneFigure(c.figure);
    // The sheets must be in place before the view is made and hashed, so that the table's key
    // belongs to the very work the game opens.
    c.sheets(w);
    auto view = w.View();
    auto hash = WorkHash(view.get());
    ASSERT_TRUE(hash.has_value());
    const turnTable table{{*hash, {{c.figure, c.mask}}}};
    auto g = prepared(view);
    logicTask& t = engineSide::task(*g);
    g->TurnToPlayer();
    // The room keeps only a pointer, so the table is declared before the game and outlives it.
    inside(t).turning.noTurnTable = &table;
    inside(t).loadScreen(true);
    inside(t).field.objects[0].dir = c.player;
    EXPECT_EQ(inside(t).canTurnToPlayer(1), c.turns);
    auto [trace, traced] = g->TracedTurn();
    // A refused turn must leave a trace too, as the trace is what tells why the figure stayed.
    ASSERT_TRUE(traced);
    TurnTrace want = c.want;
    want.Figure = c.figure;
    EXPECT_EQ(trace.Turned, want.Turned);
    EXPECT_EQ(trace.Why, want.Why);
    EXPECT_EQ(trace.Pictures, want.Pictures);
    EXPECT_EQ(trace.Listed, want.Listed);
    EXPECT_EQ(trace.Read, want.Read);
    EXPECT_EQ(trace.Forced, want.Forced);
    EXPECT_EQ(trace.Turns, want.Turns);
    EXPECT_FLOAT_EQ(trace.Overlap, want.Overlap);
    EXPECT_FLOAT_EQ(trace.Colors, want.Colors);
    EXPECT_FLOAT_EQ(trace.New, want.New);
    // A sheet too short for direction pictures is an ordinary answer and must not put the game
    // into an error state.
    EXPECT_TRUE(g->Err().ok());
  }
}

// With the feature on, this same sheet lets the figure turn North. Left off, the question must be
// answered no without a trace being written.
TEST(TurnToPlayer, SwitchedOffNothingIsDecided) {
  testkit::ClassicWork w = oneFigure(5);
  w.extra["CHR05.DAT"] = alikeSheet(5);
  auto g = prepared(w.View());
  logicTask& t = engineSide::task(*g);
  inside(t).loadScreen(true);
  EXPECT_FALSE(inside(t).canTurnToPlayer(1));
  EXPECT_FALSE(g->TracedTurn().second);
}

// Both turning and walk facing ask for the pictures, eight questions in all over the four
// directions. The first failure has to be remembered for the figure, or each question would read
// the file again.
TEST(TurnToPlayer, SheetsWithoutDirectionPicturesAreReadOnce) {
  const std::pair<const char*, std::function<void(testkit::ClassicWork&)>> cases[] = {
      {"7 pictures", [](testkit::ClassicWork& w) { w.extra["CHR05.DAT"] = testkit::SpriteSheet(7); }},
      {"missing", [](testkit::ClassicWork& w) { w.extra.erase("CHR05.DAT"); }},
      {"a cut picture", [](testkit::ClassicWork& w) { w.extra["CHR05.DAT"] = base::Bytes(100, 0); }},
  };
  for (const auto& [name, sheets] : cases) {
    SCOPED_TRACE(name);
    testkit::ClassicWork w = oneFigure(5, 1);
    sheets(w);
    auto counting = std::make_shared<testkit::CountingView>(w.View());
    auto g = prepared(counting);
    logicTask& t = engineSide::task(*g);
    g->TurnToPlayer();
    g->FaceWalkingDirection();
    inside(t).loadScreen(true);
    for (Direction d : {North, East, South, West}) {
      inside(t).field.objects[0].dir = d;
      EXPECT_FALSE(inside(t).canTurnToPlayer(1));
      EXPECT_FALSE(inside(t).facesNow(1));
    }
    EXPECT_LE(counting->reads["CHR05.DAT"], 1);
    EXPECT_TRUE(g->Err().ok());
  }
}

// Looks are kept under figure and direction together, so an answer for North says nothing about
// West.
TEST(TurnToPlayer, ALikenessIsMeasuredOncePerDirection) {
  testkit::ClassicWork w = oneFigure(5);
  w.extra["CHR05.DAT"] = alikeSheet(5);
  auto g = prepared(w.View());
  logicTask& t = engineSide::task(*g);
  g->TurnToPlayer();
  inside(t).loadScreen(true);
  inside(t).field.objects[0].dir = South;
  EXPECT_TRUE(inside(t).canTurnToPlayer(1));
  // The cached look stands even though the pictures change under it.
  inside(t).field.sprites["CHR05.DAT"] = std::make_shared<const std::vector<Picture>>(8, square(1));
  // The new squares are colour 1 against the standing picture's 6, so a fresh comparison would
  // refuse the turn; a yes proves that the kept look was used.
  EXPECT_TRUE(inside(t).canTurnToPlayer(1));
  // The player facing East asks for a turn West, which has no kept look yet, so the changed
  // pictures are compared and refused.
  inside(t).field.objects[0].dir = East;
  EXPECT_FALSE(inside(t).canTurnToPlayer(1)) << "turning West is measured afresh";
}

// The pictures are alike, so only the mask can refuse a direction: 0x0B leaves South alone open.
// With walk facing switched off, even South is refused.
TEST(WalkFacing, AListedFigureFacesOnlyWhereTheTableAllows) {
  testkit::ClassicWork w = oneFigure(60, 2);
  w.extra["CHR60.DAT"] = alikeSheet(60);
  auto view = w.View();
  auto hash = WorkHash(view.get());
  ASSERT_TRUE(hash.has_value());
  const turnTable table{{*hash, {{60, 0x0B}}}};
  for (bool on : {false, true}) {
    auto g = prepared(view);
    logicTask& t = engineSide::task(*g);
    if (on) g->FaceWalkingDirection();
    inside(t).turning.noTurnTable = &table;
    inside(t).loadScreen(true);
    for (Direction d : {North, East, South, West}) {
      inside(t).field.objects[1].dir = d;
      EXPECT_EQ(inside(t).facesNow(1), on && d == South) << on << " " << int(d);
    }
    // South is the one direction that passed above, so a refusal now can only come from the
    // cleared flags.
    inside(t).field.objects[1].flags = 0;
    inside(t).field.objects[1].dir = South;
    EXPECT_FALSE(inside(t).facesNow(1)) << "a figure that stands still";
  }
}

// Each row starts at clock 500 from a figure turned from East to North and held until 510, then
// changes one thing. The hold stays while until is -1 or later than the clock. Only a hold that
// has run out puts East back; when the figure, its step, event or screen no longer matches, the
// hold is dropped and the direction is left as found.
TEST(TurnHolds, HowAWanderingStepEndsThem) {
  struct {
    const char* name;
    std::function<void(logicTask&, turnHold&)> change;
    bool stays;
    Direction dir;  // of the figure afterwards
  } cases[] = {
      {"still within its time", [](logicTask& t, turnHold& h) { h.until = inside(t).clock + 1; }, true,
       North},
      {"its event still runs", [](logicTask&, turnHold& h) { h.until = -1; }, true, North},
      {"run out", [](logicTask& t, turnHold& h) { h.until = inside(t).clock; }, false, East},
      {"the figure was turned elsewhere meanwhile",
       [](logicTask& t, turnHold&) { inside(t).field.objects[1].dir = West; }, false, West},
      {"the figure is stepping", [](logicTask& t, turnHold&) { inside(t).field.objects[1].step = 2; }, false,
       North},
      {"another screen, even while its event runs",
       [](logicTask&, turnHold& h) {
         // A running event would otherwise keep the hold, so the other screen must win over it.
         h.screen = 1;
         h.until = -1;
       },
       false, North},
      {"another event in the slot", [](logicTask& t, turnHold&) { inside(t).field.objects[1].event = 7; },
       false, North},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    idleTask idle;
    logicTask& t = idle.task;
    inside(t).field.count = 2;
    inside(t).clock = 500;
    inside(t).field.objects[1] = figureAt(5, 3, 3, North);
    turnHold hold{
        .index = 1, .event = 0, .screen = 0, .was = East, .turned = North, .until = inside(t).clock + 10};
    c.change(t, hold);
    inside(t).turning.held = {hold};
    inside(t).expireTurnHold();
    EXPECT_EQ(!inside(t).turning.held.empty(), c.stays);
    EXPECT_EQ(inside(t).field.objects[1].dir, c.dir);
  }
}

// Confirm in front of the figure, then nothing until its event has ended.
void examine(liveField& p) {
  p.hold("C", 3);
  p.hold("-", 3);
}

liveField turningPlay(const testkit::ClassicWork& w) {
  // Turning is off unless asked for, so the play switches it on through its setup function.
  return liveField(w, [](Game& g) { g.TurnToPlayer(); });
}

// The player faces South, so the figure must turn from South to North.
TEST(TurnHolds, AnExaminedFigureFacesThePlayerForThreeSecondsAfterItsEvent) {
  testkit::ClassicWork w = oneFigure(5);
  w.extra["CHR05.DAT"] = alikeSheet(5);
  liveField p = turningPlay(w);
  object& figure = inside(p.t).field.objects[1];
  ASSERT_EQ(figure.dir, South);
  examine(p);
  EXPECT_EQ(inside(p.t).State.Gold, 1);
  EXPECT_EQ(figure.dir, North);
  ASSERT_EQ(inside(p.t).turning.held.size(), 1u);
  const int until = inside(p.t).turning.held[0].until;
  // The hold is stamped when the event ends, a few updates before this check, so until may fall
  // short of a full 180 from now, but by less than 10.
  EXPECT_GT(until, inside(p.t).clock + turnHoldUpdates - 10);
  // Stops one update short of until, the last moment at which the hold must surely stand.
  while (inside(p.t).clock < until - 1) {
    p.hold("-", 1);
    ASSERT_EQ(figure.dir, North) << "at " << inside(p.t).clock;
    ASSERT_TRUE(inside(p.t).facesNow(1));
  }
  // The end of a hold may be noticed some updates after until, so the wait allows a whole cycle
  // and one more.
  p.hold("-", cycleUpdates + 1);
  EXPECT_EQ(figure.dir, South);
  EXPECT_TRUE(inside(p.t).turning.held.empty());
  EXPECT_FALSE(inside(p.t).facesNow(1));
}

// The second confirm comes while the first hold still stands. Were that hold not ended first, the
// new one would record North as the direction before the turn, and the figure would never go back
// to South.
TEST(TurnHolds, ExaminingAgainEndsTheOldHoldFirst) {
  testkit::ClassicWork w = oneFigure(5);
  w.extra["CHR05.DAT"] = alikeSheet(5);
  liveField p = turningPlay(w);
  examine(p);
  p.hold("-", 30);
  examine(p);
  EXPECT_EQ(inside(p.t).State.Gold, 2);
  ASSERT_EQ(inside(p.t).turning.held.size(), 1u);
  EXPECT_EQ(inside(p.t).turning.held[0].was, South) << "the direction before either turn";
  p.hold("-", turnHoldUpdates + 2 * cycleUpdates);
  EXPECT_EQ(inside(p.t).field.objects[1].dir, South);
}

// The event runs to its end inside talkFacing. With movement 0 the hold then stays until 100 + 180
// = 280; with movement 3 it is gone at once and the figure is back to East.
TEST(TurnHolds, AWanderingFiguresHoldEndsWithItsEvent) {
  for (std::uint8_t movement : {0, 3}) {
    SCOPED_TRACE(int(movement));
    testkit::ClassicWork w = oneFigure(5, movement);
    w.extra["CHR05.DAT"] = alikeSheet(5);
    auto g = prepared(w.View());
    logicTask& t = engineSide::task(*g);
    g->TurnToPlayer();
    inside(t).loadScreen(true);
    // East is neither the starting South nor the turned North, so finding it afterwards proves the
    // direction was restored.
    inside(t).field.objects[1].dir = East;
    inside(t).clock = 100;
    inside(t).talkFacing(1);
    EXPECT_EQ(inside(t).State.Gold, 1);
    if (movement == 0) {
      ASSERT_EQ(inside(t).turning.held.size(), 1u);
      EXPECT_EQ(inside(t).turning.held[0].until, 100 + turnHoldUpdates);
      EXPECT_EQ(inside(t).field.objects[1].dir, North);
    } else {
      EXPECT_TRUE(inside(t).turning.held.empty());
      EXPECT_EQ(inside(t).field.objects[1].dir, East);
    }
  }
}

// A cell is 32 points wide and high, so the event at (2, 3) gets 64 to 96 by 96 to 128. The second
// one is in step 2 going East from column 7, 8 points a step, which moves its left edge from 224
// to 240.
TEST(EventBoxes, WhereTheFiguresStandWhileTheFieldIsInSight) {
  testkit::ClassicWork w = fieldWork();
  w.events[0] = {testkit::ClassicEvent::At(0, 2, 3, 1), testkit::ClassicEvent::At(0, 7, 1, 2)};
  w.boat = {.screen = 0, .cell = 9 + 20 * 9, .figure = 3};
  auto g = prepared(w.View());
  logicTask& t = engineSide::task(*g);
  inside(t).loadScreen(true);
  inside(t).field.objects[2].view =
      classic::view{.picture = std::make_shared<Picture>(32, 32), .x = 7, .y = 1, .step = 2, .dir = East};
  const std::vector<rectangle> boxes{{64, 96, 96, 128}, {240, 32, 272, 64}};
  EXPECT_EQ(g->EventBoxes(), boxes) << "the boat has none; a drawn figure is where its picture is";
  EXPECT_FALSE(g->InBattle());

  const std::pair<const char*, std::function<void(logicTask&)>> hidden[] = {
      {"battle", [](logicTask& t) { inside(t).battling.fight = std::make_shared<fight>(); }},
      {"blank", [](logicTask& t) { inside(t).showing.blank = true; }},
      {"scrolling", [](logicTask& t) { inside(t).showing.scroll = 2; }},
      {"sliding", [](logicTask& t) { inside(t).showing.sliding = std::make_shared<slide>(); }},
      {"under a menu", [](logicTask& t) { inside(t).showing.fieldCovered = true; }},
  };
  for (const auto& [name, change] : hidden) {
    // Every state gets a new game, so that one reason alone hides the field.
    auto h = prepared(w.View());
    logicTask& u = engineSide::task(*h);
    inside(u).loadScreen(true);
    change(u);
    EXPECT_TRUE(h->EventBoxes().empty()) << name;
  }
}

}  // namespace
}  // namespace classic

/*
 * Drives the field through frames of play and checks when steps advance, which events start and
 * what walking does to poisoned members. A test builds a save, a map and tile properties, enters
 * play, and then either feeds input through frame() or calls the rule directly. State that input
 * alone could not reach is set or read through inside() and scenarioProbe, after enterPlay has
 * built the scenario. Where a test starts several scripts in turn, it stops the event machine
 * before running the next frame.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/play_fixture.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/walk.h"
#include "internal/testkit/kelmo_draws.h"

namespace kelmo {
namespace {

using testkit::KelmoCommand;
using testkit::KelmoDice;
using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoTileProperties;

constexpr std::uint8_t land = 10, water = 20;

// Only the two tile numbers used here get attributes; the others keep what KelmoTileProperties
// starts with.
KelmoTileProperties tiles() {
  KelmoTileProperties p;
  p.attributes[land] = attrGround;
  p.attributes[water] = attrSail;
  return p;
}

KelmoMap landMap() {
  KelmoMap m;
  m.tiles.assign(400, land);
  return m;
}

base::Bytes someScript() { return KelmoCommand(0x01, {1}); }

// Runs one update and hands back its encounter, if any. A failed update is recorded as a test
// failure but does not end the test, and then looks like a frame without an encounter. The error
// is read only when the expectation fails, so error() is not called on a good result.
std::optional<Encounter> frame(Play& p, FieldInput in = {}) {
  auto r = p.s->UpdateField(in);
  EXPECT_TRUE(r.has_value()) << r.error().Message();
  return r.has_value() ? *r : std::nullopt;
}

// Steps that begin on frame 3 and on frame 4 both advance on 6, 9, 12 and 15, so the ticks belong
// to the running clock and not to the start of the step. With the 75 Hz setting, a step begun on
// frame 16 first waits four frames and then three between ticks.
TEST(FieldTiming, StepsLandOnTheCadence) {
  struct Case {
    bool at75;
    int startFrame;
    std::vector<int> ticks;  // frames on which the phase moves on, the last one landing
  } cases[] = {
      {false, 3, {6, 9, 12, 15}},
      {false, 4, {6, 9, 12, 15}},
      {true, 16, {20, 23, 26, 29}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startFrame);
    Play p = enterPlay(saveOn(1, 5, 5), landMap(), tiles());
    ASSERT_TRUE(p.s->SetWalkAt75Hz(c.at75));
    std::vector<int> moved;
    int phase = 0;
    auto now = [&] { return scenarioProbe::clock(*p.s).now(); };
    while (now() < 40) {
      // The clock moves on inside frame(), so the frame about to run is now() + 1. East is held
      // for that single frame; the rest of the step must finish without input.
      const bool go = now() + 1 == c.startFrame;
      frame(p, FieldInput{.Direction = go ? East : Still});
      if (now() == c.startFrame) {
        EXPECT_EQ(p.walk->stepPhase(), 1);
      }
      // The change on the start frame is the step beginning, checked above, and is left out.
      // Landing changes the phase too, so it ends the list.
      if (p.walk->stepPhase() != phase && now() != c.startFrame) moved.push_back(now());
      phase = p.walk->stepPhase();
    }
    EXPECT_EQ(moved, c.ticks);
    // The loop runs on to frame 40, well past landing, so this also shows that one press gives
    // exactly one tile and one counted step.
    EXPECT_EQ(p.s->Tile, (Point{6, 5}));
    EXPECT_EQ(inside(*p.s).steps, 1);
  }
}

TEST(FieldTiming, CadenceChangesOnlyBetweenPixels) {
  Play p = enterPlay(saveOn(1, 5, 5), landMap(), tiles());
  frame(p, FieldInput{.Direction = East});  // frame 1: the step begins, nothing covered yet
  // Changing back and forth is allowed while the step has covered nothing. Ending on false
  // matters: it is in that cadence that frame 3 is a tick.
  EXPECT_TRUE(p.s->SetWalkAt75Hz(true));
  EXPECT_TRUE(p.s->SetWalkAt75Hz(false));
  frame(p);
  frame(p);  // frame 3: a walking tick
  // Once a tick has moved the player, the change is refused and the old setting stays in force.
  EXPECT_FALSE(p.s->SetWalkAt75Hz(true));
  EXPECT_FALSE(scenarioProbe::clock(*p.s).walkAt75Hz());
}

// Dashing and flying each halve the four phases of a step, and together they leave one: 4, 2, 2,
// 1. Only the one-phase step covers its whole tile at once, which FullTileStep reports as 32
// downwards for South.
TEST(FieldTiming, DashAndTheAirship) {
  struct Case {
    bool airship, dash;
    int total;
  } cases[] = {{false, false, 4}, {false, true, 2}, {true, false, 2}, {true, true, 1}};
  for (auto c : cases) {
    testkit::KelmoSave save = saveOn(1, 5, 5);
    if (c.airship) save.place.vehicle = aboard;
    Play p = enterPlay(save, landMap(), tiles());
    frame(p, FieldInput{.Direction = South, .Dash = c.dash});
    EXPECT_EQ(p.walk->stepPhases(), c.total);
    EXPECT_EQ(p.walk->FullTileStep() == (Point{0, 32}), c.total == 1);
  }
}

// The player stands on event 7 and faces event 3 one tile south, so a single confirm could mean
// either. Event 7 must win; event 3 gets its turn only after 7 is gone.
TEST(FieldEvents, ConfirmPrefersTheEventUnderfoot) {
  KelmoMap map = landMap();
  map.events = {KelmoEvent{.slot = 3,
                           .x = 5,
                           .y = 6,
                           .header = {{recFacing, 4}},
                           .pages = {KelmoPage{.sprite = 1, .script = someScript()}}},
                KelmoEvent{.slot = 7,
                           .x = 5,
                           .y = 5,
                           .pages = {KelmoPage{.trigger = eventUnderfoot, .script = someScript()}}}};
  Play p = enterPlay(saveOn(1, 5, 5, 2), map, tiles());
  frame(p, FieldInput{.Confirm = true});
  ASSERT_TRUE(p.s->Busy());
  EXPECT_EQ(scenarioProbe::machine(*p.s).slot(), 7);
  EXPECT_EQ(p.s->TracedEvent(), std::make_pair(EventTrace{1, 7, true}, true));
  EXPECT_EQ(inside(*p.s).saved[savedEventSlot], 7);
  EXPECT_FALSE(scenarioProbe::machine(*p.s).turnedFrom());  // only confirmed and touched figures turn

  // Ends the first script so that the second confirm meets an idle machine.
  scenarioProbe::machine(*p.s).stop();
  // Event 7 is taken out both in its record and on its tile, which leaves the event in front as
  // the one to confirm.
  inside(*p.s).record(7)[recPage] = pageErased;
  inside(*p.s).field->vacate(7, Point{5, 5});
  frame(p, FieldInput{.Confirm = true});
  ASSERT_TRUE(p.s->Busy());
  EXPECT_EQ(scenarioProbe::machine(*p.s).slot(), 3);
  EXPECT_EQ(scenarioProbe::machine(*p.s).turnedFrom(), 4);
  EXPECT_EQ(inside(*p.s).record(3)[recFacing], 8);  // faces the player, who faces south: 10 - 2
  // Event 3 looked in direction 4 before it turned. The machine keeps that value while the script
  // runs, and restoring puts it back in the record and forgets it.
  inside(*p.s).restoreAfterScript();
  EXPECT_EQ(inside(*p.s).record(3)[recFacing], 4);
  EXPECT_FALSE(scenarioProbe::machine(*p.s).turnedFrom());
}

// The trigger is what the page asks for and the kind is how the event was reached. A confirm-tile
// page takes a touch or a confirm, while a confirm page refuses a touch. Levels must match except
// for contact, and a script with nothing to run does not start. The event lies at (8, 8), away
// from the player at (5, 5), so startEvent itself does not ask for nearness.
TEST(FieldEvents, StartRules) {
  struct Case {
    const char* name;
    std::uint8_t trigger;
    std::uint8_t kind;
    std::uint8_t eventLevel = 32;
    std::uint8_t playerLevel = 32;
    // Levels and script default to values that allow a start, so a case names only what it
    // changes.
    base::Bytes script = someScript();
    bool starts = true;
  } cases[] = {
      {.name = "confirm page, confirmed", .trigger = eventConfirm, .kind = eventConfirm},
      {.name = "touch page, confirmed", .trigger = eventConfirmTile, .kind = eventConfirm},
      {.name = "touch page, touched", .trigger = eventConfirmTile, .kind = eventConfirmTile},
      {.name = "confirm page, touched", .trigger = eventConfirm, .kind = eventConfirmTile, .starts = false},
      {.name = "contact page, contact", .trigger = eventContact, .kind = eventContact},
      {.name = "underfoot page, confirmed", .trigger = eventUnderfoot, .kind = eventConfirm, .starts = false},
      {.name = "levels apart",
       .trigger = eventConfirm,
       .kind = eventConfirm,
       .playerLevel = 0,
       .starts = false},
      {.name = "levels apart, contact", .trigger = eventContact, .kind = eventContact, .playerLevel = 0},
      {.name = "empty script", .trigger = eventConfirm, .kind = eventConfirm, .script = {}, .starts = false},
      {.name = "script that ends at once",
       .trigger = eventConfirm,
       .kind = eventConfirm,
       .script = {0, 0, 0},
       .starts = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KelmoMap map = landMap();
    map.events = {KelmoEvent{
        .slot = 2, .x = 8, .y = 8, .pages = {KelmoPage{.trigger = c.trigger, .script = c.script}}}};
    Play p = enterPlay(saveOn(1, 5, 5), map, tiles());
    inside(*p.s).record(2)[recLevel] = c.eventLevel;
    inside(*p.s).level = c.playerLevel;
    EXPECT_EQ(inside(*p.s).startEvent(2, c.kind), c.starts);
    // A refused start must also leave the scenario idle, not just return false.
    EXPECT_EQ(p.s->Busy(), c.starts);
  }
}

// The figure on (6, 5) blocks the step east. Each refused step adds one to its delay until 24: 23
// becomes 24, and the next bump leaves it there.
TEST(FieldEvents, BumpingCountsTheDelayUpTo24) {
  KelmoMap map = landMap();
  map.events = {KelmoEvent{.slot = 1, .x = 6, .y = 5, .pages = {KelmoPage{.sprite = 1}}}};
  Play p = enterPlay(saveOn(1, 5, 5), map, tiles());
  inside(*p.s).record(1)[recDelay] = 23;
  EXPECT_FALSE(p.walk->start(East, walkNormal, false));
  EXPECT_EQ(inside(*p.s).record(1)[recDelay], 24);
  EXPECT_FALSE(p.walk->start(East, walkNormal, false));
  EXPECT_EQ(inside(*p.s).record(1)[recDelay], 24);
  EXPECT_FALSE(p.s->Busy());
}

// Each search carries on after the slot started last and wraps round, so 5 is followed by 9 and
// then 5 again. Slot 12 is marked failed and is passed over.
TEST(FieldEvents, AutomaticEventsTakeTurns) {
  KelmoMap map = landMap();
  for (int slot : {5, 9, 12}) {
    map.events.push_back(KelmoEvent{.slot = slot,
                                    .x = static_cast<std::uint8_t>(slot),
                                    .y = 1,
                                    .pages = {KelmoPage{.trigger = eventAuto, .script = someScript()}}});
  }
  Play p = enterPlay(saveOn(1, 5, 5), map, tiles());
  scenarioProbe::machine(*p.s).markFailed(12);
  std::vector<int> started;
  for (int i = 0; i < 5; i++) {
    frame(p);
    ASSERT_TRUE(p.s->Busy());
    started.push_back(scenarioProbe::machine(*p.s).slot());
    // Without this the first script would keep the machine occupied and no other event could take
    // its turn.
    scenarioProbe::machine(*p.s).stop();
  }
  EXPECT_EQ(started, (std::vector<int>{5, 9, 5, 9, 5}));
}

TEST(FieldEvents, PoisonStepsStopAtOneHP) {
  testkit::KelmoSave save = saveOn(1, 5, 5);
  save.place.party = {0, 1, 2};
  save.members[0].conditions[0] = 1;
  // Two HP and at least two steps: the first step may take one point, the second must take none.
  save.members[0].hp = 2;
  save.members[1].conditions[0] = 1;
  save.members[1].hp = 1;
  save.members[2].hp = 9;
  save.place.raw[980] = 1;
  Play p = enterPlay(save, landMap(), tiles());
  inside(*p.s).quirks.keepsPoisonNote = true;
  inside(*p.s).saved[savedPoisonWalk] = 1;
  bool flashed = false;
  for (int i = 0; i < 30; i++) {
    frame(p, FieldInput{.Direction = East});
    // The flash need not show on every frame, so one sighting during the walk is enough.
    flashed = flashed || p.s->PoisonFlash();
  }
  EXPECT_TRUE(flashed);
  EXPECT_GE(inside(*p.s).steps, 2);
  EXPECT_EQ(base::U16(inside(*p.s).memberRecord(0), recordHP), 1);
  EXPECT_EQ(base::U16(inside(*p.s).memberRecord(1), recordHP), 1);
  EXPECT_EQ(base::U16(inside(*p.s).memberRecord(2), recordHP), 9);
  // With the saved byte at 0 the flash must be off, whatever the last frame left behind.
  inside(*p.s).saved[savedPoisonWalk] = 0;
  EXPECT_FALSE(p.s->PoisonFlash());
}

// The note is written by hand in place of a moving figure. The event at (9, 9) is out of the
// player's reach, so only the note can start it. The frame then resets the kind to 0, which keeps
// one touch from starting the event again.
TEST(FieldEvents, TouchesNotedByFiguresStartTheirEvents) {
  KelmoMap map = landMap();
  map.events = {KelmoEvent{
      .slot = 4, .x = 9, .y = 9, .pages = {KelmoPage{.trigger = eventConfirmTile, .script = someScript()}}}};
  Play p = enterPlay(saveOn(1, 5, 5), map, tiles());
  inside(*p.s).contactKind = eventConfirmTile;
  inside(*p.s).contactSlot = 4;
  frame(p);
  EXPECT_TRUE(p.s->Busy());
  EXPECT_EQ(scenarioProbe::machine(*p.s).slot(), 4);
  EXPECT_EQ(inside(*p.s).contactKind, 0);
}

}  // namespace
}  // namespace kelmo

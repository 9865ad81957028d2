/*
 * Plays the ship and the airship through real field frames on a small coast map, then checks the
 * climb arithmetic and the drawn player on their own. withVehicles writes a save with both
 * vehicles parked, enterPlay turns it into a running scenario, and frames or step feed it input.
 * Checks look at the public state and at the image bytes behind it, since both have to agree after
 * each change of vehicle.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/play_fixture.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/vehicles.h"
#include "internal/kelmo/walk.h"

namespace kelmo {
namespace {

const airshipFlight& flight(const Scenario& s) { return scenarioProbe::flight(s); }

using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoTileProperties;

constexpr std::uint8_t land = 10, water = 20, shut = 30;

// The constants above are tile codes and index this table. shut is ground with its four low bits
// set, so no edge of it is open.
KelmoTileProperties tiles() {
  KelmoTileProperties p;
  p.attributes[land] = attrGround;
  p.attributes[water] = attrSail;
  p.attributes[shut] = attrGround | 0x0F;
  return p;
}

// Land west of x = 8, water from there.
KelmoMap coast() {
  // Tiles go in row by row, 20 by 20, with x running fastest.
  KelmoMap m;
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 20; x++) m.tiles.push_back(x < 8 ? land : water);
  }
  return m;
}

testkit::KelmoSave withVehicles(int x, int y, std::uint8_t facing) {
  testkit::KelmoSave save = saveOn(1, x, y, facing);
  save.place.music = "FIELD";
  // Pads with zero bytes up to eight. SHIP brings its own trailing spaces and SKY gets zeros, so
  // both kinds of padding have to be trimmed on reading.
  auto put = [&](int at, std::string_view s) {
    for (size_t i = 0; i < 8; i++) save.place.raw[at + static_cast<int>(i)] = i < s.size() ? s[i] : 0;
  };
  put(1009, "SHIP    ");
  put(1018, "SKY");
  save.place.raw[984] = 50;  // ship sheet 50, frame 4, on map 1 at (8, 5)
  save.place.raw[986] = 4;
  save.place.raw[987] = 1;
  save.place.raw[989] = 8;
  save.place.raw[990] = 5;
  save.place.raw[991] = 51;  // airship sheet 51, frame 6, on map 1 at (3, 3)
  save.place.raw[993] = 6;
  save.place.raw[994] = 1;
  save.place.raw[996] = 3;
  save.place.raw[997] = 3;
  return save;
}

// ASSERT_TRUE returns from this helper alone; the calling test goes on after a failure.
void frames(Play& p, int n, FieldInput in = {}) {
  for (int i = 0; i < n; i++) {
    auto r = p.s->UpdateField(in);
    ASSERT_TRUE(r.has_value()) << r.error().Message();
  }
}

// One whole step (or confirm) from standing: the input until the walk moves, then frames until it lands.
void step(Play& p, FieldInput in) {
  // First lets a step already under way finish, so that the input starts a new one. The limits of
  // 20 keep a refused step from looping forever.
  for (int i = 0; i < 20 && p.walk->Stepping(); i++) frames(p, 1);
  for (int i = 0; i < 20 && !p.walk->Stepping(); i++) frames(p, 1, in);
  for (int i = 0; i < 20 && p.walk->Stepping(); i++) frames(p, 1);
}

TEST(Ship, BoardSailLeave) {
  Play p = enterPlay(withVehicles(7, 5, 6), coast(), tiles());
  Scenario& s = *p.s;
  // The player stands at (7, 5) facing east with the ship on the next tile, so Confirm begins the
  // step aboard.
  frames(p, 1, FieldInput{.Confirm = true});
  EXPECT_TRUE(p.walk->Stepping());
  frames(p, 14);
  EXPECT_EQ(s.Tile, (Point{8, 5}));
  EXPECT_EQ(inside(s).vehicle(), sailing);
  EXPECT_EQ(inside(s).saved[savedVehicleLift], 8);
  // 65535 is the map value for nowhere: while the player sails, the ship is parked on no map.
  EXPECT_EQ(base::U16(inside(s).saved, savedShip), 65535);
  EXPECT_EQ(s.Music, "SHIP");
  EXPECT_EQ(inside(s).walkMusic, "FIELD");

  // Sail east two tiles and back.
  step(p, FieldInput{.Direction = East});
  step(p, FieldInput{.Direction = East});
  EXPECT_EQ(s.Tile.X, 10);
  step(p, FieldInput{.Direction = West});
  step(p, FieldInput{.Direction = West});
  EXPECT_EQ(s.Tile, (Point{8, 5}));
  // One tile south puts the ship at (8, 6), so that the parking place written later differs from
  // the one in the save.
  step(p, FieldInput{.Direction = South});
  frames(p, 1, FieldInput{.Direction = West});  // land ahead: the ship only turns
  EXPECT_EQ(s.Tile, (Point{8, 6}));
  EXPECT_EQ(s.Facing, West);
  EXPECT_FALSE(p.walk->Stepping());
  // Any value but 0 would do; it makes the reset on leaving the ship visible.
  inside(s).steps = 9;
  // The same land that stopped the ship under a plain direction is open to Confirm. The ship is
  // parked at (8, 6) at once, while the player is still stepping to (7, 6).
  frames(p, 1, FieldInput{.Confirm = true});
  EXPECT_EQ(inside(s).vehicle(), onFoot);
  EXPECT_EQ(base::U16(inside(s).saved, savedShip), 1);
  EXPECT_EQ(inside(s).saved[savedShip + 2], 8);
  EXPECT_EQ(inside(s).saved[savedShip + 3], 6);
  EXPECT_EQ(s.Music, "FIELD");
  EXPECT_EQ(inside(s).walkMusic, "SHIP");
  EXPECT_EQ(inside(s).steps, 0);
  EXPECT_TRUE(p.walk->Stepping());
  frames(p, 14);
  EXPECT_EQ(s.Tile, (Point{7, 6}));
  EXPECT_EQ(inside(s).vehicle(), onFoot);
}

TEST(Ship, BlankSongKeepsTheMusic) {
  testkit::KelmoSave save = withVehicles(7, 5, 6);
  // Eight spaces count as no song, so boarding must leave FIELD playing.
  for (int i = 0; i < 8; i++) save.place.raw[1009 + i] = ' ';
  Play p = enterPlay(save, coast(), tiles());
  frames(p, 1, FieldInput{.Confirm = true});
  frames(p, 14);
  EXPECT_EQ(inside(*p.s).vehicle(), sailing);
  EXPECT_EQ(p.s->Music, "FIELD");
}

TEST(Ship, BoardingNeedsAnOpenEdge) {
  KelmoMap map = coast();
  // Shuts the player's own tile. The ship is still ahead, so the edge under the player is what
  // refuses.
  map.tileAt[{7, 5}] = shut;
  Play p = enterPlay(withVehicles(7, 5, 6), map, tiles());
  frames(p, 1, FieldInput{.Confirm = true});
  EXPECT_FALSE(p.walk->Stepping());
  EXPECT_FALSE(inside(*p.s).canBoard(East));
}

TEST(Airship, TakeOffFlyAndLand) {
  Play p = enterPlay(withVehicles(3, 3, 2), coast(), tiles());
  Scenario& s = *p.s;
  // Hidden beforehand, to show that taking off makes the player visible again.
  inside(s).PlayerVisible = false;
  frames(p, 1, FieldInput{.Confirm = true});
  EXPECT_EQ(inside(s).vehicle(), aboard);
  EXPECT_EQ(inside(s).saved[savedVehicleLift], 16);
  EXPECT_TRUE(inside(s).PlayerVisible);
  EXPECT_EQ(s.Facing, East);
  EXPECT_EQ(s.Music, "SKY");
  EXPECT_EQ(flight(s).climbRate(), 4);
  int climbing = 0;
  // Holds South through the whole climb to prove that the input is ignored; the limit of 100 stops
  // a climb that does not end.
  while (flight(s).climbRate() != 0 && climbing < 100) {
    frames(p, 1, FieldInput{.Direction = South});
    climbing++;
  }
  EXPECT_EQ(flight(s).drawnAltitude(), 32);
  EXPECT_EQ(s.Tile, (Point{3, 3}));  // no steps while climbing
  auto [actor, shown] = s.PlayerActor();
  EXPECT_TRUE(shown);
  // Tile (3, 3) is pixel (96, 96), less the flying height of 32.
  EXPECT_EQ(actor.Pixels, (Point{96, 64}));
  EXPECT_TRUE(actor.Above);
  EXPECT_EQ(actor.Sheet, 51);
  EXPECT_EQ(actor.cover, 0);
  EXPECT_EQ(s.FlightOffset(), (Point{0, 0}));

  // Fly one tile east at 16 pixels a tick, then land there.
  frames(p, 1, FieldInput{.Direction = East});
  frames(p, 6);
  EXPECT_EQ(s.Tile, (Point{4, 3}));
  frames(p, 1, FieldInput{.Confirm = true});
  EXPECT_EQ(flight(s).climbRate(), -4);
  while (flight(s).climbRate() != 0) frames(p, 1);
  EXPECT_EQ(inside(s).vehicle(), onFoot);
  EXPECT_EQ(s.Facing, South);
  EXPECT_EQ(s.Music, "FIELD");
  // The songs have changed places, and the airship is now parked at x = 4, where it came down, not
  // at 3.
  EXPECT_EQ(inside(s).walkMusic, "SKY");
  EXPECT_EQ(inside(s).level, levelGround);
  EXPECT_EQ(base::U16(inside(s).saved, savedAirship), 1);
  EXPECT_EQ(inside(s).saved[savedAirship + 2], 4);
}

TEST(Airship, RefusedLandingClimbsAgainFacingEast) {
  KelmoMap map = coast();
  // A figure on the airship's own tile is what refuses the landing.
  map.events = {KelmoEvent{.slot = 0, .x = 3, .y = 3, .pages = {KelmoPage{.sprite = 1, .priority = 1}}}};
  testkit::KelmoSave save = withVehicles(3, 3, 2);
  save.place.vehicle = aboard;
  // Map word 65535, nowhere: an airship in flight is not parked.
  save.place.raw[994] = 0xFF;
  save.place.raw[995] = 0xFF;
  Play p = enterPlay(save, map, tiles());
  Scenario& s = *p.s;
  // Any direction but East, so that the turn after the refusal shows.
  s.Facing = West;
  frames(p, 1, FieldInput{.Confirm = true});
  EXPECT_TRUE(flight(s).landingRefused());
  // The refusal is known at once, yet the descent still starts from 32.
  EXPECT_EQ(flight(s).drawnAltitude(), 32);
  // One counter limits both loops: up to 100 frames down, then up to 200 in total.
  int n = 0;
  while (!(flight(s).climbRate() > 0) && n++ < 100) frames(p, 1);
  // The first loop stops on the very frame the climb turns positive, so the altitude is exactly 0.
  EXPECT_EQ(flight(s).drawnAltitude(), 0);
  EXPECT_EQ(s.Facing, East);
  EXPECT_FALSE(flight(s).landingRefused());
  while (flight(s).climbRate() != 0 && n++ < 200) frames(p, 1);
  EXPECT_EQ(inside(s).vehicle(), aboard);
  EXPECT_EQ(flight(s).drawnAltitude(), 32);
}

TEST(Airship, FlightOffsetSmoothsTheClimb) {
  airshipFlight f;
  f.takeOff(30);
  EXPECT_EQ(f.offset(30), (Point{0, 0}));  // t = 2 * (24 / 48) = 0
  EXPECT_EQ(f.update(33), airshipFlight::flying);
  EXPECT_EQ(f.drawnAltitude(), 4);
  EXPECT_EQ(f.offset(33), (Point{0, 0}));   // t = 2 * (120 / 48) = 4
  EXPECT_EQ(f.offset(35), (Point{0, -2}));  // t = 2 * (184 / 48) = 6
  // Clock 35 leaves a remainder of 2, so t = 2 * (22 / 44) = 0 and the offset is 32 - 32 = 0.
  f.land(false, 35);
  EXPECT_EQ(f.offset(35), (Point{0, 0}));
  f.startClimb(0, 35);
  EXPECT_EQ(f.offset(35), (Point{0, 0}));
}

TEST(PlayerFigure, FramesCoverAndSheets) {
  testkit::KelmoSave save = withVehicles(2, 2, 4);
  save.place.party = {3};
  save.members[3].sheet = 77;
  save.members[3].frame = 1;
  Play p = enterPlay(save, coast(), tiles());
  Scenario& s = *p.s;
  auto [a, shown] = s.PlayerActor();
  ASSERT_TRUE(shown);
  // Frame 25 is the member's frame 1 plus 24 for facing code 4. Cover 3 is both cover bits, which
  // a player at ground level gets.
  EXPECT_EQ(a, (Actor{.Pixels = {64, 64}, .Sheet = 77, .Frame = 25, .cover = 3}));
  scenarioProbe::clock(s).reset(18);  // animation phase 1 at shift 4
  EXPECT_EQ(s.PlayerActor().first.Frame, 26);
  // The lock replaces the walk's facing: 1 + 8 for code 6 + 1 for the phase = 10.
  inside(s).playerLock = 6;
  EXPECT_EQ(s.PlayerActor().first.Frame, 10);
  inside(s).playerLock = 0;
  inside(s).level = levelRaised;
  EXPECT_EQ(s.PlayerActor().first.cover, 1);

  // On the ship: its look, and the animation byte picks the speed.
  inside(s).saved[savedVehicle] = sailing;
  // The ship's frame 4 plus 24 for the facing gives 28, and the animation phase adds 0 or 1. At
  // clock 18, byte 0 has moved on to 29 while byte 2 stays at 28.
  struct Case {
    std::uint8_t anim;
    int clock;
    int frame;
  } cases[] = {{0, 0, 28}, {0, 18, 29}, {1, 5, 29}, {1, 10, 28}, {2, 18, 28}};
  for (auto c : cases) {
    inside(s).saved[savedShipAnim] = c.anim;
    scenarioProbe::clock(s).reset(c.clock);
    auto ship = s.PlayerActor().first;
    EXPECT_EQ(ship.Sheet, 50);
    EXPECT_EQ(ship.Frame, c.frame) << int(c.anim) << " " << c.clock;
  }
  // Four sheets from the map, then the player's, the ship's and the airship's; repeated sheets are
  // kept.
  EXPECT_EQ(s.Sheets(), (std::vector<std::uint16_t>{0, 0, 0, 0, 77, 50, 51}));
  inside(s).PlayerVisible = false;
  EXPECT_FALSE(s.PlayerActor().second);

  auto bare = NewScenario(Location{});
  EXPECT_FALSE(bare->PlayerActor().second);
  scenarioProbe::holdMap(*bare, p.map);
  // Without a save image there are no vehicle looks to add: four from the map and one for the
  // player.
  EXPECT_EQ(bare->Sheets().size(), 5u);
}

}  // namespace
}  // namespace kelmo

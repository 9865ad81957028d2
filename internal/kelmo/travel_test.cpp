/*
 * Checks how a scenario keeps its teleport places and its exit place in the save image, and what
 * arriving somewhere resets. The tests change state through inside(), then read it back through
 * the public calls or straight from the image bytes. Most start from a zeroed image, so the list
 * begins empty and the player on foot. The last one enters a map first, because it needs a field
 * and a walk for the arrival to drop.
 */
#include "internal/kelmo/travel.h"

#include <gtest/gtest.h>

#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/play_fixture.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/walk.h"

namespace kelmo {
namespace {

std::unique_ptr<Scenario> withImage() {
  auto s = NewScenario(Location{3, {1, 1}, North});
  inside(*s).saved.assign(saveBytes, 0);
  return s;
}

// Map as low and high byte, then x and y: map 300 becomes 44, 1.
base::Bytes place(int map, int x, int y) {
  return {static_cast<std::uint8_t>(map), static_cast<std::uint8_t>(map >> 8), static_cast<std::uint8_t>(x),
          static_cast<std::uint8_t>(y)};
}

std::vector<int> maps(const Scenario& s) {
  base::MemoryView none;
  std::vector<int> out;
  for (const auto& d : s.TeleportDestinations(none)) out.push_back(d.Location.Map);
  return out;
}

TEST(Teleports, RegisterMoveAndRemove) {
  auto s = withImage();
  // Nine characters on purpose: an entry holds eight, so the name comes back as SONGNAME.
  s->Music = "SONGNAME9";
  inside(*s).setTeleportDestination(place(12, 4, 5));
  s->Music = "B";
  inside(*s).setTeleportDestination(place(300, 1, 2));
  inside(*s).setTeleportDestination(place(7, 9, 9));
  EXPECT_EQ(maps(*s), (std::vector<int>{12, 300, 7}));
  base::MemoryView none;
  auto list = s->TeleportDestinations(none);
  EXPECT_EQ(list[0], (FieldDestination{Location{12, {4, 5}, South}, "MAP012", "SONGNAME"}));

  s->Music = "C";
  // Map 300 is already listed, so its entry is rewritten in place: the order and the count of 3
  // stay, while tile and song change.
  inside(*s).setTeleportDestination(place(300, 6, 6));
  list = s->TeleportDestinations(none);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1], (FieldDestination{Location{300, {6, 6}, South}, "MAP300", "C"}));

  // Removal matches on the map alone; 0, 0 is not the tile registered for map 12.
  inside(*s).removeTeleportDestination(place(12, 0, 0));
  EXPECT_EQ(maps(*s), (std::vector<int>{300, 7}));
  EXPECT_EQ(inside(*s).saved[savedTeleportCount], 2);
  // Entries are 16 bytes. Removing the first moves the other two down, and the vacated third slot
  // must read 0 rather than keep the old 7.
  EXPECT_EQ(inside(*s).saved[savedTeleportList + 16 * 2], 0);
  inside(*s).removeTeleportDestination(place(99, 0, 0));
  EXPECT_EQ(maps(*s), (std::vector<int>{300, 7}));
}

TEST(Teleports, ThirtyAtMost) {
  auto s = withImage();
  // Maps 0 to 30 are 31 different places, so the last one finds the list full and is dropped.
  for (int m = 0; m < 31; m++) inside(*s).setTeleportDestination(place(m, 0, 0));
  EXPECT_EQ(maps(*s).size(), 30u);
  EXPECT_EQ(inside(*s).saved[savedTeleportCount], 30);

  auto t = withImage();
  // Builds an image whose count byte claims 40 entries, with map i in slot i, to show that thirty
  // is also the limit when reading.
  for (int i = 0; i < 40; i++)
    base::PutU16(inside(*t).saved, savedTeleportList + 16 * i, static_cast<std::uint32_t>(i));
  inside(*t).saved[savedTeleportCount] = 40;
  EXPECT_EQ(maps(*t).size(), 30u);
  // Map 35 lies past the thirtieth slot. The call adds nothing and leaves the count byte at 40,
  // while map 29, in the last usable slot, can still be rewritten.
  inside(*t).setTeleportDestination(place(35, 0, 0));
  EXPECT_EQ(inside(*t).saved[savedTeleportCount], 40);
  inside(*t).setTeleportDestination(place(29, 8, 8));
  EXPECT_EQ(inside(*t).saved[savedTeleportList + 16 * 29 + 2], 8);
  // The removal counts from the thirty usable entries, so the byte goes from 40 to 29, not 39.
  inside(*t).removeTeleportDestination(place(0, 0, 0));
  EXPECT_EQ(inside(*t).saved[savedTeleportCount], 29);
  EXPECT_EQ(maps(*t).front(), 1);
  EXPECT_EQ(maps(*t).size(), 29u);
}

TEST(Teleports, NamesFromTheWork) {
  auto s = withImage();
  for (int m : {0, 1, 12, 40}) inside(*s).setTeleportDestination(place(m, 0, 0));
  base::MemoryView work;
  // Twenty rows of 16 bytes, one for each map number. Map 12 has a blank row and map 40 lies past
  // the end; both fall back to the MAP name.
  base::Bytes names(16 * 20, 0);
  std::string town = "Town";
  std::copy(town.begin(), town.end(), names.begin());
  // Fills its row with no terminator, so the reader has to stop at the row's 16 bytes.
  std::string full = "ABCDEFGHIJKLMNOP";
  std::copy(full.begin(), full.end(), names.begin() + 16);
  work.Add("DAT_RPG/MAPNAME.DAT", names);
  std::vector<std::string> got;
  for (const auto& d : s->TeleportDestinations(work)) got.push_back(d.Name);
  EXPECT_EQ(got, (std::vector<std::string>{"Town", "ABCDEFGHIJKLMNOP", "MAP012", "MAP040"}));
}

TEST(Travel, OnlyOnFoot) {
  auto s = withImage();
  base::PutU16(inside(*s).saved, savedExitLocation, 8);
  inside(*s).saved[savedExitLocation + 2] = 3;
  inside(*s).saved[savedExitLocation + 3] = 4;
  inside(*s).saved[savedExitLocation + 4] = 'C';
  // Riding either vehicle blocks both ways of travel, and each lock blocks just its own. Vehicle 7
  // is above aboard and counts as on foot.
  struct Case {
    std::uint8_t vehicle;
    bool teleportLock, exitLock;
    bool teleport, exit;
  } cases[] = {{0, false, false, true, true},   {1, false, false, false, false},
               {2, false, false, false, false}, {7, false, false, true, true},
               {0, true, false, false, true},   {0, false, true, true, false}};
  for (auto c : cases) {
    inside(*s).saved[savedVehicle] = c.vehicle;
    inside(*s).teleportLocked = c.teleportLock;
    inside(*s).exitLocked = c.exitLock;
    EXPECT_EQ(s->CanTeleport(), c.teleport) << int(c.vehicle);
    auto [exit, ok] = s->ExitDestination();
    EXPECT_EQ(ok, c.exit) << int(c.vehicle);
    if (ok) {
      EXPECT_EQ(exit, (FieldDestination{Location{8, {3, 4}, South}, "", "C"}));
    }
  }
  auto bare = NewScenario(Location{});
  EXPECT_TRUE(bare->CanTeleport());
  EXPECT_FALSE(bare->ExitDestination().second);
  base::MemoryView none;
  EXPECT_TRUE(bare->TeleportDestinations(none).empty());
  // With no image to write to, both calls must simply return.
  inside(*bare).setTeleportDestination(place(1, 1, 1));
  inside(*bare).removeTeleportDestination(place(1, 1, 1));
}

TEST(Travel, ArrivingRebuildsTheField) {
  testkit::KelmoMap map;
  map.events = {testkit::KelmoEvent{.slot = 2, .x = 1, .y = 1, .pages = {testkit::KelmoPage{.sprite = 1}}}};
  testkit::KelmoSave save = saveOn(6, 5, 5);
  Play p = enterPlay(save, map, {});
  Scenario& s = *p.s;
  // These lines set state that differs from a fresh scenario, so that the checks after Arrive can
  // see it cleared.
  inside(s).eraseActor(2);
  scenarioProbe::machine(s).markFailed(4);
  inside(s).contactKind = 1;
  scenarioProbe::machine(s).setBattleMusic("X");
  inside(s).savedMapLive = true;
  s.Arrive(FieldDestination{Location{6, {2, 3}, East}, "", "ARR"});
  EXPECT_EQ(static_cast<Location&>(s), (Location{6, {2, 3}, East}));
  EXPECT_EQ(s.Music, "ARR");
  EXPECT_FALSE(inside(s).field);
  EXPECT_FALSE(scenarioProbe::walk(s));
  EXPECT_TRUE(scenarioProbe::machine(s).failures().empty());
  EXPECT_EQ(inside(s).contactKind, 0);
  EXPECT_FALSE(scenarioProbe::machine(s).battleMusic());
  EXPECT_FALSE(inside(s).savedMapLive);
  // Arrive leaves no field and no walk; EnterMap has to follow to build them at the new tile.
  ASSERT_TRUE(s.EnterMap(p.map).has_value());
  EXPECT_EQ(inside(s).record(2)[recPage], 1);  // the same map, its events from scratch
  EXPECT_EQ(scenarioProbe::walk(s)->Tile(), (Point{2, 3}));
}

}  // namespace
}  // namespace kelmo

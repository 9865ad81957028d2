/*
 * Checks saving from both ends: the image MarshalSave builds from a play, and how WriteSave and
 * ReplaceFile put bytes on disk. Plays come from kit-built saves, maps and works, and the tests
 * reach their private state through inside and scenarioProbe to set values the image must then
 * show. One test goes through a real folder and back, another looks for bytes that drift when a
 * loaded image is written again. The file tests put other file operations in place for a scope and
 * then look at what is left in a temporary folder.
 */
#include "internal/kelmo/saves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "internal/base/files.h"
#include "internal/base/quote.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/play_fixture.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/walk.h"
#include "internal/testkit/no_locks.h"
#include "internal/testkit/testkit.h"

namespace kelmo {
namespace {

using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoTileProperties;

KelmoTileProperties ground() {
  KelmoTileProperties p;
  p.attributes[0] = attrGround;
  return p;
}

// Gives an empty string when saving succeeds, so a case that expects an error text also fails on
// an unexpected success.
std::string marshalError(Scenario& s) {
  auto r = s.MarshalSave();
  return r.has_value() ? "" : r.error().Message();
}

// Sets the live state to values that differ from the loaded save, then looks for them at byte
// positions written as plain numbers. A layout constant that moves by accident therefore fails
// here, though the code using it still agrees with itself.
TEST(MarshalSave, WritesThePlayersState) {
  KelmoMap map;
  map.revision = 0x0304;
  // One slot on each side of the offset table's end: its 250 bytes hold entries for slots 0 to
  // 124, so slot 130 can be saved only as a record.
  map.events = {
      KelmoEvent{.slot = 3, .x = 4, .y = 4, .pages = {KelmoPage{.sprite = 1}}},
      KelmoEvent{.slot = 130, .x = 6, .y = 7, .header = {{17, 0x5A}}, .pages = {KelmoPage{.sprite = 1}}}};
  testkit::KelmoSave save = saveOn(2, 5, 5);
  // Flag bytes other than 0 and 1 load as set and must be written back as plain 1.
  save.flags = {{10, 2}, {11, 255}};
  save.place.party = {0, 1, 2, 3};
  save.place.raw[1059] = 0x77;  // beyond the party: kept
  Play p = enterPlay(save, map, ground());
  ASSERT_TRUE(p.entered.ok());
  Scenario& s = *p.s;
  s.Tile = Point{9, 8};
  s.Facing = West;
  inside(s).level = levelStairs;
  // More than two bytes can hold, to reach the clamp at 65535.
  inside(s).steps = 70000;
  s.Music = "";
  inside(s).walkMusic = "ABCDE";
  inside(s).PlayerVisible = false;
  s.Palette = 7;
  s.Party = {2, 1};
  s.Money = 123456;
  inside(s).Encounters = false;
  inside(s).teleportLocked = true;
  inside(s).exitLocked = true;
  inside(s).reducedMenu = true;
  inside(s).Flags[999] = true;
  inside(s).Variables[0] = -2;
  inside(s).Variables[99] = 300;
  const base::Bytes before = inside(s).saved;

  auto made = s.MarshalSave();
  ASSERT_TRUE(made.has_value()) << made.error().Message();
  const base::Bytes& b = *made;
  ASSERT_EQ(b.size(), 8112u);
  EXPECT_EQ(inside(s).saved, before);  // the play's own image is left alone
  EXPECT_EQ(base::U16(b, 961), 2);
  EXPECT_EQ(base::U16(b, 963), 2);
  EXPECT_EQ(b[965], 9);
  EXPECT_EQ(b[966], 8);
  EXPECT_EQ(b[967], 96);
  EXPECT_EQ(b[968], 4);
  EXPECT_EQ(base::U16(b, 981), 65535);
  EXPECT_EQ(base::Bytes(b.begin() + 1045, b.begin() + 1053), base::ToBytes(std::string("ABCDE\0\0\0", 8)));
  EXPECT_EQ(base::Bytes(b.begin() + 1036, b.begin() + 1044), base::ToBytes(std::string("(OFF)\0\0\0", 8)));
  EXPECT_EQ(b[983], 1);
  EXPECT_EQ(b[998], 7);
  // The loaded ids 0, 1, 2, 3 lie at 1055 to 1058. Writing the party 2, 1 replaces only the first
  // two, which is why 1057 still holds the loaded 2.
  EXPECT_EQ(b[1054], 2);
  EXPECT_EQ(b[1055], 2);
  EXPECT_EQ(b[1056], 1);
  EXPECT_EQ(b[1057], 2);  // empty places keep their old bytes
  EXPECT_EQ(b[1059], 0x77);
  EXPECT_EQ(base::U32(b, 1060), 123456u);
  EXPECT_EQ(b[1070], 1);
  EXPECT_EQ(b[1086], 1);
  EXPECT_EQ(b[1071], 1);
  EXPECT_EQ(b[1605], 1);
  EXPECT_EQ(b[2160 + 10], 1);
  EXPECT_EQ(b[2160 + 11], 1);
  EXPECT_EQ(b[2160 + 12], 0);
  EXPECT_EQ(b[2160 + 999], 1);
  EXPECT_EQ(base::S16(b, 3160), -2);
  // Variable 99 is the last one: 3160 + 2 * 99 = 3358, directly before the revision at 3360.
  EXPECT_EQ(base::S16(b, 3160 + 198), 300);
  EXPECT_EQ(base::U16(b, 3360), 0x0304);

  // Live records: slot 3 with an offset entry, slot 130 at byte 5952 without one.
  EXPECT_EQ(base::U16(b, 3362 + 6), static_cast<std::uint16_t>(p.map.Events[0].Offset));
  // Slot 3's entry takes bytes 3368 and 3369, since 3362 + 2 * 3 = 3368; the other 248 bytes must
  // keep the 255 fill.
  for (int i = 3362; i < 3612; i++) {
    if (i != 3368 && i != 3369) {
      ASSERT_EQ(b[i], 255) << i;
    }
  }
  // A record begins with the event's X and Y, so slot 3's X is at 3612 + 54 = 3666.
  EXPECT_EQ(b[3612 + 18 * 3], 4);
  EXPECT_EQ(b[5952], 6);
  EXPECT_EQ(b[5953], 7);
  // Byte 17 is the last of the 18, so this shows the record was copied to its very end.
  EXPECT_EQ(b[5952 + 17], 0x5A);
  EXPECT_EQ(b[5952 + recPage], 1);

  // A second save from the same play must take the new song; five letters leave three zero bytes.
  s.Music = "FIELD";
  made = s.MarshalSave();
  EXPECT_EQ(base::Bytes(made->begin() + 1036, made->begin() + 1044),
            base::ToBytes(std::string("FIELD\0\0\0", 8)));
}

// Spoils one thing at a time in a play that could otherwise be saved, and tells by the message
// which check refused it.
TEST(MarshalSave, Refusals) {
  KelmoMap map;
  map.events = {KelmoEvent{.slot = 0, .x = 1, .y = 1}};
  // Large enough that a tile past 159 is still on the map.
  KelmoMap big;
  big.size = 200;
  // Event 7 has fewer than the 18 bytes a record needs, which passes every check in MarshalSave
  // itself and fails only in saveMapState.
  KelmoMap shortEvent;
  shortEvent.extraEventData = base::Bytes(10, 0);
  shortEvent.index[7] = 2;  // 8 bytes from its offset to the end of the data

  // The first four cases fail the check on the place and the image, the last two the later check
  // on the player. Dropping a single byte of the image is enough for it to count as missing.
  struct Case {
    const char* name;
    std::function<void(Play&)> change;
    std::string want;
  } cases[] = {
      {"a script runs", [](Play& p) { scenarioProbe::busy(*p.s); }, "cannot save the current field state"},
      {"no image", [](Play& p) { inside(*p.s).saved.pop_back(); }, "cannot save the current field state"},
      {"map 1000", [](Play& p) { p.s->Map = 1000; }, "cannot save the current field state"},
      {"outside the map",
       [](Play& p) {
         // Column 20 is well under the limit of 159, so the refusal comes from the map's own size.
         p.s->Tile = Point{20, 0};
       },
       "cannot save the current field state"},
      {"no facing", [](Play& p) { p.s->Facing = Still; }, "invalid player state"},
      {"six members", [](Play& p) { p.s->Party = {0, 1, 2, 3, 4, 5}; }, "invalid player state"},
  };
  for (const auto& c : cases) {
    // A new play for each case, so that one change cannot hide behind the one before.
    Play p = enterPlay(saveOn(4, 5, 5), map, ground());
    c.change(p);
    EXPECT_EQ(marshalError(*p.s), c.want) << c.name;
  }

  // A tile past 159 could never be entered again, even on a map that large.
  Play wide = enterPlay(saveOn(4, 150, 5), big, ground());
  // The map is 200 wide, so hasTile accepts column 170 and only the limit of 159 can refuse it.
  wide.s->Tile = Point{170, 5};
  EXPECT_EQ(marshalError(*wide.s), "cannot save the current field state");

  // Saving writes the field's own records and keeps them.
  Play p = enterPlay(saveOn(4, 5, 5), map, ground());
  // The map places this event at X 1; the 9 exists only in the field's live record, so finding it
  // in the image proves which of the two was written.
  inside(*p.s).record(0)[recX] = 9;
  auto kept = p.s->MarshalSave();
  ASSERT_TRUE(kept.has_value()) << kept.error().Message();
  EXPECT_EQ((*kept)[savedEvents + recX], 9);
  EXPECT_EQ(inside(*p.s).record(0)[recX], 9);
  // Nothing is saved before a map is entered.
  base::MemoryView saves;
  // This scenario has a valid image but no map yet, so there is no terrain to check the tile
  // against.
  saves.Add("SAVE1.DAT", saveOn(4, 5, 5).Bytes());
  auto unentered = LoadScenario(saves, "SAVE1.DAT");
  ASSERT_TRUE(unentered.has_value());
  EXPECT_EQ(marshalError(**unentered), "cannot save the current field state");

  Play cut = enterPlay(saveOn(4, 5, 5), shortEvent, ground());
  EXPECT_EQ(marshalError(*cut.s), "invalid event 7 in map 4");
}

// The revision in the save decides whether its event records belong to the map. With the same
// number they are restored and written back; with another the map's own records replace them and
// unused slots are cleared.
TEST(MarshalSave, SavedRecordsStayOnlyOnTheirOwnMap) {
  KelmoMap map;
  map.revision = 9;
  map.events = {KelmoEvent{.slot = 1, .x = 1, .y = 1, .pages = {KelmoPage{.sprite = 1}}}};
  for (bool sameRevision : {true, false}) {
    testkit::KelmoSave save = saveOn(4, 5, 5);
    save.place.raw[3360] = sameRevision ? 9 : 8;
    // saveOn fills both revision bytes with 0xEE; the high one must be 0 for the pair to read as 9
    // or 8.
    save.place.raw[3361] = 0;
    save.place.raw[3612 + 18 * 200] = 0x66;  // a slot the map has no event in
    save.place.raw[3612 + 18 * 1 + recPage] = 1;
    Play p = enterPlay(save, map, ground());
    auto b = p.s->MarshalSave();
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ((*b)[3612 + 18 * 200], sameRevision ? 0x66 : 0);
    // The saved record has X 0 and the map's event has X 1, so this one byte tells which of them
    // the field used.
    EXPECT_EQ((*b)[3612 + 18 * 1], sameRevision ? 0 : 1);  // the restored record's X, or the map's own
  }
}

// Starts a new game, plays it for a while, saves it to a real folder and loads it into a second
// scenario, which must then match the first in place, party, counters and event records.
TEST(MarshalSave, RoundTrip) {
  testkit::KelmoPlayerFile file;
  file.place.map = 5;
  file.place.x = 3;
  file.place.y = 3;
  file.place.facing = 6;
  file.place.music = "TOWN";
  file.place.party = {0, 2};
  file.place.money = 50;
  KelmoMap map;
  map.revision = 77;
  map.events = {KelmoEvent{.slot = 4, .x = 8, .y = 8, .pages = {KelmoPage{.sprite = 1, .movement = 1}}},
                KelmoEvent{.slot = 140, .x = 2, .y = 9, .pages = {KelmoPage{.sprite = 1}}}};
  testkit::KelmoWork work;
  work.Add("DAT_RPG/PLAYER.DAT", file.Bytes()).AddMap(5, map).AddProperties(0, ground());
  auto view = work.View();
  auto s = std::move(LoadNewScenario(view)).value();
  s->SetAssets(view);
  std::uint32_t seed = 7;
  // A small generator with a fixed start makes every run alike. It holds seed by reference, so
  // seed must outlive the updates of s; dropping the low 16 bits and taking the remainder gives 0
  // to n - 1.
  s->SetRand([&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  });
  Map m = *LoadMap(*view, 5);
  auto walk = std::move(s->EnterMap(m)).value();
  // A hundred updates in each direction; the loop after them lets a step in progress finish, so
  // the save is made from a player at rest.
  for (int f = 0; f < 200; f++) {
    ASSERT_TRUE(s->UpdateField(FieldInput{.Direction = f < 100 ? South : East}).has_value());
  }
  while (walk->Stepping()) ASSERT_TRUE(s->UpdateField(FieldInput{}).has_value());
  inside(*s).Flags[17] = true;
  inside(*s).Variables[3] = -9;
  // Slot 140 has no offset entry, so its erased state can come back only through the record's page
  // byte.
  inside(*s).eraseActor(140);

  testkit::TempDir dir;
  auto bytes = s->MarshalSave();
  ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
  ASSERT_TRUE(WriteSave(dir.Path("saves"), "SAVE1.DAT", *bytes).ok());
  auto loaded = LoadScenario(*base::NewDirView(dir.Path("saves")), "SAVE1.DAT");
  ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
  Scenario& t = **loaded;
  // The second scenario gets the same assets and map but no random source of its own, as it is
  // entered and compared without being updated.
  t.SetAssets(view);
  auto back = t.EnterMap(m);
  ASSERT_TRUE(back.has_value()) << back.error().Message();
  // Compares the whole Location part in one go, so a difference in any member its equality looks
  // at is caught.
  EXPECT_EQ(static_cast<const Location&>(t), static_cast<const Location&>(*s));
  EXPECT_EQ((*back)->Tile(), walk->Tile());
  EXPECT_EQ(t.Music, "TOWN");
  EXPECT_EQ(t.Party, s->Party);
  EXPECT_EQ(t.Money, 50u);
  EXPECT_EQ(inside(t).steps, inside(*s).steps);
  EXPECT_TRUE(inside(t).Flags[17]);
  EXPECT_EQ(inside(t).Variables[3], -9);
  // One slot with an offset entry and one beyond the table; for both, all 18 bytes the image
  // stores must return.
  for (int slot : {4, 140}) {
    auto a = inside(*s).record(slot), b = inside(t).record(slot);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 18, b.begin())) << slot;
  }
  EXPECT_EQ(inside(t).record(140)[recPage], pageErased);
  // Equal bytes are not enough: the new field must also find event 4 standing at the tile and
  // level its record gives.
  EXPECT_EQ(inside(t).field->occupant(inside(t).record(4)[recLevel] ? 1 : 0,
                                      Point{inside(t).record(4)[recX], inside(t).record(4)[recY]}),
            4);
}

// Loading a save and writing it again must not drift its bytes: only the bytes some rule writes may change.
TEST(MarshalSave, LoadedAndWrittenAgainKeepsTheImage) {
  KelmoMap map;
  map.revision = 0x0102;
  map.events = {KelmoEvent{.slot = 2, .x = 3, .y = 3, .pages = {KelmoPage{.sprite = 1}}},
                KelmoEvent{.slot = 140, .x = 8, .y = 9, .pages = {KelmoPage{.sprite = 1}}}};
  testkit::KelmoWork work;
  work.AddMap(4, map).AddProperties(map.tileset, ground());
  auto view = work.View();
  auto terrain = LoadMap(*view, 4);
  ASSERT_TRUE(terrain.has_value());

  // The seed is fixed and the standard defines this generator's sequence, so a failing byte number
  // can be reproduced anywhere.
  std::mt19937 random(20261216);
  base::Bytes image(saveBytes);
  for (auto& b : image) b = static_cast<std::uint8_t>(random());
  // The place has to be valid, or loading, entering or MarshalSave could refuse the image before a
  // byte is compared.
  base::PutU16(image, savedMap, 4);
  image[savedX] = 5;
  image[savedY] = 6;
  image[savedFacing] = 6;
  // Song names without a NUL, so that cutting them leaves nothing to clear.
  for (int at : {savedMusic, savedWalkMusic}) {
    std::fill_n(image.begin() + at, songNameBytes, static_cast<std::uint8_t>('S'));
  }
  // With another revision the records would be cleared on saving, and the random bytes in unused
  // slots could not be compared.
  base::PutU16(image, savedRevision, map.revision);  // the saved records are this map's

  // True for bytes inside the record of an event on the map: slot 2 covers 3648 to 3665 and slot
  // 140 covers 6132 to 6149.
  auto liveRecord = [&](int i) {
    for (const MapEvent& e : terrain->Events) {
      const int at = savedEvents + savedEventSize * e.Slot;
      if (i >= at && i < at + savedEventSize) return true;
    }
    return false;
  };
  // Switches stored as 0 or 1, the map's copy of its number, the offset table and the map's live records.
  auto rewritten = [&](int i, bool entered) {
    // Bytes outside this list must come out as they went in, even those MarshalSave writes anew,
    // such as steps, money and variables. Adding a rule that changes a byte means adding the byte
    // here.
    return i == savedPlayerHidden || i == savedEncountersOff || i == savedExitLock ||
           i == savedTeleportLock || i == savedReducedMenu || i == savedMapCopy || i == savedMapCopy + 1 ||
           (i >= savedFlags && i < savedFlags + flagCount) || (i >= savedOffsets && i < savedEvents) ||
           liveRecord(i) || (entered && i == savedLevel);  // entering takes the level from the ground
  };
  // Worn pieces, conditions and spells the work's item and spell lists need not know: without assets
  // nothing recomputes them, and reading them must not either.
  testkit::KelmoRecord worn;
  worn.level = 40;
  worn.conditions = {1, 0, 1, 0, 0, 1};
  worn.hp = 0;
  worn.maxHP = 812;
  worn.equip = {12, 200, 255, 7, 31};
  worn.spells[0] = 3;
  worn.spells[29] = 250;
  testkit::KelmoRecord fallen = worn;
  fallen.alive = false;
  fallen.equip = {255, 255, 4, 4, 255};
  fallen.stats = {1000, 0, 65535, 3};  // over the limit a recompute would cut them to

  // The party's records, the carried items and the vehicles' places lie in the image as they came; each
  // case leaves them to a different room.
  struct variant {
    const char* name;
    std::vector<std::uint8_t> party;  // count, then ids
    bool placed;                      // the vehicle bytes below replace the random ones
    std::uint8_t vehicle;
    int ship, airship;                                 // the map each is parked on
    std::map<int, testkit::KelmoRecord> records = {};  // replace the random member records
    std::vector<std::uint8_t> order = {};              // the party rearranged before writing
  };
  // The party has none, two, three, four or five members, and all three vehicle states occur. The
  // play is on map 4, so a vehicle on map 4 is parked here and one on map 9 is elsewhere.
  const variant variants[] = {
      {"random vehicle bytes with three members", {3, 0, 7, 11}, false, 0, 0, 0},
      {"sailing on this map without a party", {0}, true, sailing, 4, 9},
      {"aboard the airship here with a full party", {5, 11, 4, 0, 9, 2}, true, aboard, 4, 4},
      {"equipped members, one fallen, both vehicles parked here on foot",
       {4, 6, 1, 8, 3},
       true,
       onFoot,
       4,
       4,
       {{1, worn}, {8, fallen}, {3, worn}}},
      {"a full party rearranged", {5, 2, 10, 5, 0, 7}, true, onFoot, 9, 4, {{10, worn}}, {7, 0, 2, 10, 5}},
      {"the last of three to the front", {3, 5, 0, 11}, false, 0, 0, 0, {{11, fallen}}, {11, 5, 0}},
      {"a party of two swapped, riding the ship elsewhere", {2, 4, 11}, true, sailing, 9, 9, {}, {11, 4}},
  };
  base::MemoryView players;
  players.Add(playerFile, testkit::KelmoPlayerFile{}.Bytes());
  for (const variant& v : variants) {
    SCOPED_TRACE(v.name);
    base::Bytes im = image;
    // The vector carries its count in front, so it is copied as it stands: 3, 0, 7, 11 fills bytes
    // 1054 to 1057.
    std::copy(v.party.begin(), v.party.end(), im.begin() + savedParty);
    for (const auto& [member, r] : v.records) {
      base::Bytes bytes = r.Bytes();
      // Records are found by member id, not by place in the party: member 8 starts at byte 640
      // wherever it walks.
      std::copy(bytes.begin(), bytes.end(), im.begin() + memberRecordSize * member);
    }
    if (v.placed) {
      im[savedVehicle] = v.vehicle;
      base::PutU16(im, savedShip, static_cast<std::uint32_t>(v.ship));
      im[savedShip + 2] = 8;
      im[savedShip + 3] = 9;
      base::PutU16(im, savedAirship, static_cast<std::uint32_t>(v.airship));
      im[savedAirship + 2] = 5;
      im[savedAirship + 3] = 6;
    }
    base::MemoryView saves;
    saves.Add("SAVE1.DAT", im);
    // Both ways are needed, as entering builds a field and takes the level from the ground, while
    // a map merely held leaves the level byte alone.
    for (bool enter : {false, true}) {
      SCOPED_TRACE(enter ? "after entering the map" : "at once");
      auto s = LoadScenario(saves, "SAVE1.DAT");
      ASSERT_TRUE(s.has_value()) << s.error().Message();
      // MarshalSave refuses a scenario without terrain, so the play that does not enter must still
      // be given the map.
      if (enter) {
        ASSERT_TRUE((*s)->EnterMap(*terrain).has_value());
      } else {
        // Kept as a transfer keeps the map it leaves, never entered.
        scenarioProbe::holdMap(**s, *terrain);
      }
      Scenario& play = **s;
      // What the menus and the field read of the party and the vehicles changes nothing.
      auto party = play.LoadParty(players);
      ASSERT_TRUE(party.has_value()) << party.error().Message();
      ASSERT_EQ(party->size(), v.party.size() - 1);
      for (int i = 0; i < static_cast<int>(party->size()); i++) {
        // Party place i leads to id v.party[i + 1], as the count comes first. In the first case
        // place 1 is member 7, whose fourth piece is at 560 + 40 + 3 = 603.
        EXPECT_EQ(play.PartyMemberDetails(i).Equipment[3],
                  im[memberRecordSize * v.party[i + 1] + recordEquip + 3]);
        // The result is dropped here and in the calls below; what counts is that the comparison
        // further down finds no trace of them.
        play.EquipmentChange(i, 0, noItem, {});
      }
      play.hasItem(12);
      play.PlayerActor();
      // The figures and parked vehicles are drawn only on an entered field: drawing builds one.
      if (enter) play.Actors({});
      base::Bytes want = im;
      if (!v.order.empty()) {
        // As the member menu rearranges it: the member records stay where they are.
        play.Party = v.order;
        // Only the count and the ids are expected to change; want otherwise stays equal to the
        // loaded image.
        want[savedParty] = static_cast<std::uint8_t>(v.order.size());
        std::copy(v.order.begin(), v.order.end(), want.begin() + savedParty + 1);
        ASSERT_TRUE(play.LoadParty(players).has_value());
      }
      auto made = play.MarshalSave();
      ASSERT_TRUE(made.has_value()) << made.error().Message();
      const base::Bytes& b = *made;
      ASSERT_EQ(b.size(), want.size());
      // Stops at the first differing byte and names it, which leads straight to the field in the
      // layout.
      for (int i = 0; i < saveBytes; i++) {
        if (!rewritten(i, enter)) {
          ASSERT_EQ(b[i], want[i]) << "byte " << i;
        }
      }
      // These 34 bytes lie between the reduced-menu switch and the inventory and have no name in
      // the layout, so they must pass through untouched.
      EXPECT_TRUE(std::equal(b.begin() + 1606, b.begin() + 1640, im.begin() + 1606));
      EXPECT_EQ(base::U16(b, savedMapCopy), 4);
      // The loaded byte is random, so a value such as 200 must come back as 1, and only 0 stays 0.
      EXPECT_EQ(b[savedTeleportLock], im[savedTeleportLock] != 0 ? 1 : 0);
    }
  }
}

TEST(WriteSave, LengthAndNames) {
  testkit::TempDir dir;
  // One byte short: the length check must refuse it before a file appears.
  base::Status st = WriteSave(dir.path(), "SAVE1.DAT", base::Bytes(8111));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), "invalid save length 8111");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("SAVE1.DAT")));
  // The explicit length 3 keeps the NUL inside the last name; without it the string would end
  // after the first letter.
  for (std::string name : std::vector<std::string>{"sub/x", "", ".", "..", std::string("a\0b", 3)}) {
    // The length is right here, so only the name can be the reason for the refusal.
    base::Status bad = WriteSave(dir.path(), name, base::Bytes(8112));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().Message(), "invalid file name " + base::Quote(name));
  }
  // Spells out the full message once, since the loop above builds its expected text with the same
  // quoting helper.
  EXPECT_EQ(WriteSave(dir.path(), "sub/x", base::Bytes(8112)).error().Message(),
            "invalid file name \"sub/x\"");
  // ReplaceFile takes any length, unlike WriteSave, and has to create both folder levels first.
  ASSERT_TRUE(ReplaceFile(dir.Path("a/b"), "SAVE2.DAT", base::ToBytes("hello")).ok());
  EXPECT_EQ(testkit::ReadFile(dir.Path("a/b/SAVE2.DAT")), base::ToBytes("hello"));
}

// Fails one step of a write.
class FailingOps : public base::FileOps {
 public:
  // The step must be one of the five words compared below; any other word makes nothing fail.
  explicit FailingOps(std::string step) : step_(std::move(step)) {}
  base::Result<std::pair<int, std::string>> CreateTemp(const std::string& dir, const std::string& prefix,
                                                       unsigned mode) override {
    if (step_ == "create") return fail();
    return base::FileOps::CreateTemp(dir, prefix, mode);
  }
  base::Status Write(int fd, base::ByteView data) override {
    if (step_ == "write") return fail();
    return base::FileOps::Write(fd, data);
  }
  base::Status Sync(int fd) override {
    if (step_ == "flush") return fail();
    return base::FileOps::Sync(fd);
  }
  base::Status Close(int fd) override {
    // Closes the descriptor before reporting the failure, so the injected error does not leak it.
    base::Status real = base::FileOps::Close(fd);
    if (step_ == "close") return fail();
    return real;
  }
  base::Status Rename(const std::string& from, const std::string& to) override {
    // Fails without renaming, which leaves the finished temporary behind for the code under test
    // to remove.
    if (step_ == "rename") return fail();
    return base::FileOps::Rename(from, to);
  }

 private:
  base::Error fail() const { return base::Error::New("injected " + step_ + " failure"); }
  std::string step_;
};

// Breaks the write at each of its five steps in turn; after each one the old content must still be
// there and the folder must hold nothing else.
TEST(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporary) {
  // Each failure names the save, never its temporary.
  const std::pair<const char*, const char*> steps[] = {
      {"create", "open"}, {"write", "write"}, {"flush", "sync"}, {"close", "close"}, {"rename", "rename"}};
  // The first word picks the step to break, the second is the operation the message must name: a
  // failed flush is reported as sync.
  for (const auto& [step, op] : steps) {
    SCOPED_TRACE(step);
    testkit::TempDir dir;
    testkit::WriteFile(dir.path(), "SAVE3.DAT", "old");
    FailingOps ops(step);
    // Declared after ops, so it is destroyed first and the replaced operations are back before ops
    // goes away.
    base::ScopedFileOps scoped(&ops);
    base::Status st = WriteSave(dir.path(), "SAVE3.DAT", base::Bytes(8112, 1));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().Message(),
              std::string(op) + " " + dir.Path("SAVE3.DAT") + ": injected " + step + " failure");
    EXPECT_EQ(testkit::ReadFile(dir.Path("SAVE3.DAT")), base::ToBytes("old"));
    // The count includes names that begin with a dot, so a forgotten temporary would make it 2.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      (void)e;
      files++;
    }
    EXPECT_EQ(files, 1);
  }
  // The same write without an injected failure must succeed, which shows that the errors above
  // came from the broken steps alone.
  testkit::TempDir dir;
  ASSERT_TRUE(WriteSave(dir.path(), "SAVE3.DAT", base::Bytes(8112, 1)).ok());
  EXPECT_EQ(testkit::ReadFile(dir.Path("SAVE3.DAT")), base::Bytes(8112, 1));
  // The finished file must be readable and writable by its owner and closed to everyone else.
  EXPECT_EQ((std::filesystem::status(dir.Path("SAVE3.DAT")).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A save is written where the file system has no locks, and the leftover of a killed save goes at the
// next one.
TEST(WriteSave, WritesWithoutLocksAndSweepsKilledSaves) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), ".save-123", "left by a killed save");
  ASSERT_TRUE(WriteSave(dir.path(), "SAVE1.DAT", base::Bytes(8112, 1)).ok());
  EXPECT_FALSE(std::filesystem::exists(dir.Path(".save-123")));
  // Each answer is one error code with which a file system may turn down a lock; the save must
  // succeed with all of them.
  for (const testkit::LockAnswer& answer : testkit::NoLockAnswers()) {
    SCOPED_TRACE(answer.name);
    testkit::NoLocksOps ops(answer.code);
    base::ScopedFileOps scoped(&ops);
    base::Status st = WriteSave(dir.path(), "SAVE2.DAT", base::Bytes(8112, 2));
    ASSERT_TRUE(st.ok()) << st.error().Message();
    EXPECT_EQ(testkit::ReadFile(dir.Path("SAVE2.DAT")), base::Bytes(8112, 2));
    // Makes sure a lock was really asked for; otherwise the round would pass without testing
    // anything.
    EXPECT_GE(ops.locks, 1);
    // Removes the file so that the next round cannot pass by reading this round's bytes.
    std::filesystem::remove(dir.Path("SAVE2.DAT"));
  }
}

}  // namespace
}  // namespace kelmo

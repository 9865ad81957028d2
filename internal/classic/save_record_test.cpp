/*
 * Checks the save record at two levels. The SaveRecord tests decode a record built by hand and
 * compare fields, messages and the re-encoded bytes, so that an error made alike in encoder and
 * decoder cannot hide. The GameSaves tests drive a game's task against a store in memory, covering
 * the round trip, store errors, a game without a store and states that must not be saved.
 */
#include "internal/classic/save_record.h"

#include <gtest/gtest.h>

#include <functional>

#include <map>

#include "internal/classic/game.h"
#include "internal/classic/logic_task.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/classic_work.h"
#include "internal/testkit/testkit.h"

namespace classic {
namespace {

// Keeps the files in a map that tests may fill or inspect directly, and fails on demand once an
// error is put in readError or writeError.
class memoryStore final : public Saves {
 public:
  base::Result<base::Bytes> ReadSave(std::string_view name) override {
    ++reads;
    if (!readError.ok()) return readError;
    auto it = files.find(std::string(name));
    // Wraps ErrNotExist with the file's name, so a test can check both the kind of error and its
    // full message.
    if (it == files.end()) return base::PathError("open", name, base::ErrNotExist);
    return it->second;
  }
  base::Status WriteSave(std::string_view name, base::ByteView bytes) override {
    // Counted before the error check, so a count of zero proves that the store was not even asked.
    ++writes;
    if (!writeError.ok()) return writeError;
    files[std::string(name)] = base::Bytes(bytes.begin(), bytes.end());
    return base::Ok();
  }

  std::map<std::string, base::Bytes> files;
  base::Error readError, writeError;
  int reads = 0, writes = 0;
};

// Supplies what a record does not carry, namely names and growth. The third and fourth growth
// values are the 4 HP and 2 MP a level that the maximums test relies on.
State workState() {
  testkit::ClassicWork work;
  work.members[0].growth = {3, 3, 4, 2, 3};
  auto fresh = newState(*work.View());
  EXPECT_TRUE(fresh.has_value());
  return fresh->state;
}

// A record written field by field from the layout that the works' own program reads.
base::Bytes sampleRecord() {
  // Values differ by member so that a shifted entry shows. Member 1, for example, gets level 11,
  // poison, HP 101, MP -1, experience 1000 and gear 1, 128, 128, 128, 21.
  testkit::LE r;
  for (int n = 0; n < 8; ++n)
    r.U8(static_cast<std::uint32_t>(10 + n))
        .U8(n == 1 ? Poisoned : 0)
        .S16(100 + n)
        .S16(-n)
        .U32(1000u * n)
        .U8(static_cast<std::uint32_t>(n))
        .U8(128)
        .U8(128)
        .U8(128)
        .U8(static_cast<std::uint32_t>(20 + n));
  // Bytes 120 to 131: screen 300, cell 67 for (7, 3), gold, song and the four party places.
  r.U16(300).U8(7 + 20 * 3).U32(static_cast<std::uint32_t>(-25)).U8(4).U8(1).U8(3).U8(255).U8(255);
  // Little-endian 0x8001 puts 0x01 in byte 132 and 0x80 in byte 133. Flags count from the highest
  // bit of each byte, so these are flags 7 and 8, on either side of a byte boundary.
  r.Fill(25, 0).PutU16At(132, 0x8001);
  // Two items are stocked and the other 48 places hold 128, the empty mark; the counts follow in a
  // block of their own.
  for (int i = 0; i < 50; ++i) r.U8(i < 2 ? static_cast<std::uint32_t>(40 + i) : 128);
  for (int i = 0; i < 50; ++i) r.U8(i < 2 ? 9 : 0);
  // Boat, airship and return place take three bytes each. Cell 239 is the last on a screen, cell
  // 21 is (1, 1), and 1023 is the highest screen number accepted for the player.
  r.U16(512).U8(239).U16(513).U8(0).U16(1023).U8(21);
  r.U8(2).U8(3).U8(4).U8(5);
  return r;
}

// The literal 270 pins the size independently of SaveSize. Member 1 is the one looked at because
// its status, MP and experience are all different from zero.
TEST(SaveRecord, ReadsTheWorksLayout) {
  base::Bytes record = sampleRecord();
  ASSERT_EQ(record.size(), 270u);
  State s = workState();
  auto cell = decodeSave(record, s);
  ASSERT_TRUE(cell.has_value()) << cell.error().Message();
  EXPECT_EQ(*cell, (std::pair{7, 3}));
  const Member& m1 = s.Members[1];
  EXPECT_EQ(m1.Level(), 11);
  EXPECT_EQ(m1.Status(), Poisoned);
  EXPECT_EQ(m1.HP(), 101);
  EXPECT_EQ(m1.MP(), -1);
  EXPECT_EQ(m1.Exp(), 1000);
  EXPECT_EQ(m1.bytes[memberGear], 1);
  EXPECT_EQ(m1.bytes[memberGear + 4], 21);
  EXPECT_EQ(m1.Name(), "ARIN");  // names are not saved
  EXPECT_EQ(s.Screen, 300);
  EXPECT_EQ(s.Gold, -25);
  EXPECT_EQ(s.Song, 4);
  EXPECT_EQ(s.Party, (std::array<std::uint8_t, 4>{1, 3, 255, 255}));
  EXPECT_TRUE(s.flag(7));
  EXPECT_TRUE(s.flag(8));
  EXPECT_FALSE(s.flag(6));
  EXPECT_EQ(s.Items[1], 41);
  EXPECT_EQ(s.Counts[1], 9);
  EXPECT_EQ(s.Items[2], noItem);
  EXPECT_EQ((Place{s.Boat.Screen, s.Boat.X, s.Boat.Y}), (Place{512, 19, 11}));
  EXPECT_EQ((Place{s.Airship.Screen, s.Airship.X, s.Airship.Y}), (Place{513, 0, 0}));
  EXPECT_EQ(s.Return, (Place{1023, 1, 1}));
  EXPECT_EQ(s.Vehicle, OnAirship);
  EXPECT_EQ(s.Tone, 3);
  EXPECT_EQ(s.ReturnTone, 4);
  EXPECT_EQ(s.ReturnSong, 5);

  // Encoding gives back the same bytes.
  EXPECT_EQ(encodeSave(s, 7, 3), record);
}

// HP 16 must stay as saved although the maximum becomes 70: loading neither heals nor takes the
// maximum from the record.
TEST(SaveRecord, RecomputesTheMaximumsFromTheLevel) {
  base::Bytes record = sampleRecord();
  record[0] = 10;                   // member 0 at level 10
  record[2] = 0x10, record[3] = 0;  // HP 16
  State s = workState();            // member 0 grows by 4 HP and 2 MP a level
  ASSERT_TRUE(decodeSave(record, s).has_value());
  EXPECT_EQ(s.Members[0].HP(), 16);
  EXPECT_EQ(s.Members[0].MaxHP(), 70);
  EXPECT_EQ(s.Members[0].MaxMP(), 20);
}

// Each case spoils one thing in a good record, and the message must show the values as decoded.
// Bytes 0 and 4 make screen 0x0400, which is 1024, the first one refused.
TEST(SaveRecord, RefusesBadRecordsAndKeepsTheState) {
  struct Case {
    const char* what;
    std::function<void(base::Bytes&)> change;
    const char* message;
  } cases[] = {
      {"269 bytes", [](auto& r) { r.pop_back(); }, "invalid save length 269, want 270"},
      {"271 bytes", [](auto& r) { r.push_back(0); }, "invalid save length 271, want 270"},
      {"cell 240", [](auto& r) { r[122] = 240; }, "invalid screen 300, tile (0, 12) or vehicle 2 in save"},
      {"screen 1024", [](auto& r) { r[120] = 0, r[121] = 4; },
       "invalid screen 1024, tile (7, 3) or vehicle 2 in save"},
      {"vehicle 3", [](auto& r) { r[266] = 3; }, "invalid screen 300, tile (7, 3) or vehicle 3 in save"},
  };
  for (const auto& c : cases) {
    base::Bytes record = sampleRecord();
    c.change(record);
    State s = workState();
    const State before = s;
    auto cell = decodeSave(record, s);
    ASSERT_FALSE(cell.has_value()) << c.what;
    EXPECT_EQ(cell.error().Message(), c.message);
    // Compares the whole state, since the fields before the bad one have already been decoded by
    // the time the record is refused.
    EXPECT_EQ(s, before) << c.what;
  }
  base::Bytes record = sampleRecord();
  // The last valid cell, just below the refused 240, fixes the limit from the other side.
  record[122] = 239;
  State s = workState();
  auto cell = decodeSave(record, s);
  ASSERT_TRUE(cell.has_value());
  EXPECT_EQ(*cell, (std::pair{19, 11}));
}

TEST(SaveRecord, SlotNames) {
  EXPECT_EQ(SaveName(0), "SAVEDATA.1");
  EXPECT_EQ(SaveName(7), "SAVEDATA.8");
}

// Members are set up in the order they are declared, before the constructor's body runs: task
// refers into game, so game must stay above it.
struct savedPlay {
  savedPlay() {
    inside(task).State = workState();
    inside(task).saves = store;
  }
  std::shared_ptr<memoryStore> store = std::make_shared<memoryStore>();
  Game game;
  logicTask& task = engineSide::task(game);
};

// Uses values at the edges: negative gold and experience, a party with gaps, the last of the 200
// flags, the corner cell and slot 7.
TEST(GameSaves, RoundTripThroughTheStore) {
  savedPlay play;
  logicTask& g = play.task;
  inside(g).State.Gold = -3;
  inside(g).State.Screen = 700;
  inside(g).State.Party = {2, 0, noMember, noMember};
  inside(g).State.Items[0] = 5, inside(g).State.Counts[0] = 12;
  inside(g).State.setFlag(199, true);
  inside(g).State.Vehicle = OnBoat;
  inside(g).State.Members[2].setWord(memberHP, 3);
  inside(g).State.Members[2].bytes[memberStatus] = Paralyzed;
  inside(g).State.Members[2].setExp(-40);
  inside(g).field.objects[0].x = 19, inside(g).field.objects[0].y = 11;
  const State saved = inside(g).State;

  ASSERT_TRUE(g.writeSave(7).ok());
  ASSERT_EQ(play.store->files.count("SAVEDATA.8"), 1u);
  EXPECT_EQ(play.store->files["SAVEDATA.8"].size(), 270u);

  // Fresh values replace the saved ones, so whatever matches afterwards came from the store. The
  // whole states compare equal only because the saved maximums already agreed with the levels they
  // are recomputed from.
  inside(g).State = workState();
  // Direction and step are not in the record; a load must leave the player facing south and
  // standing still.
  inside(g).field.objects[0].x = 1, inside(g).field.objects[0].dir = West,
  inside(g).field.objects[0].step = 2;
  ASSERT_TRUE(g.readSave(7).ok());
  EXPECT_EQ(inside(g).State, saved);
  EXPECT_EQ(inside(g).field.objects[0].x, 19);
  EXPECT_EQ(inside(g).field.objects[0].y, 11);
  EXPECT_EQ(inside(g).field.objects[0].dir, South);
  EXPECT_EQ(inside(g).field.objects[0].step, 0);
}

// Covers a missing file, a store that refuses to write and a stored record of the wrong length.
// The player's changed x shows that the last failure did not place him anew.
TEST(GameSaves, StoreErrorsComeBackUnchanged) {
  savedPlay play;
  logicTask& g = play.task;
  auto missing = g.readSave(0);
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));
  EXPECT_EQ(missing.error().Message(), "open SAVEDATA.1: file does not exist");

  play.store->writeError = base::Error::New("no folder for saves");
  EXPECT_EQ(g.writeSave(0).error().Message(), "no folder for saves");

  play.store->files["SAVEDATA.2"] = base::Bytes(100);
  const State before = inside(g).State;
  inside(g).field.objects[0].x = 4;
  EXPECT_EQ(g.readSave(1).error().Message(), "invalid save length 100, want 270");
  EXPECT_EQ(inside(g).State, before);
  EXPECT_EQ(inside(g).field.objects[0].x, 4);
}

// Without a store, saving is refused as a permission error, while loading looks the same as an
// empty slot.
TEST(GameSaves, NoStore) {
  Game game;
  logicTask& g = engineSide::task(game);
  inside(g).State = workState();
  EXPECT_TRUE(base::Is(g.writeSave(0).error(), errPermission));
  EXPECT_EQ(g.writeSave(0).error().Message(), "permission denied");
  EXPECT_TRUE(base::Is(g.readSave(0).error(), base::ErrNotExist));
}

// The wrapping cells would pass the decoder: (3, 13) is 263, stored as 7, and (20, 2) is 60, read
// back as (0, 3). So the cell has to be checked before it is encoded.
TEST(GameSaves, NeverWritesASaveThatCannotBeLoaded) {
  struct Case {
    std::function<void(logicTask&)> change;
    const char* message;
  } cases[] = {
      {[](logicTask& g) { inside(g).State.Screen = 1024; },
       "invalid screen 1024, tile (3, 2) or vehicle 0 in save"},
      {[](logicTask& g) { inside(g).field.objects[0].y = 12; },
       "invalid screen 0, tile (3, 12) or vehicle 0 in save"},
      {[](logicTask& g) { inside(g).State.Vehicle = 3; },
       "invalid screen 0, tile (3, 2) or vehicle 3 in save"},
      // Cells whose byte would wrap to another, valid cell.
      {[](logicTask& g) { inside(g).field.objects[0].y = 13; },
       "invalid screen 0, tile (3, 13) or vehicle 0 in save"},
      {[](logicTask& g) { inside(g).field.objects[0].x = 20; },
       "invalid screen 0, tile (20, 2) or vehicle 0 in save"},
      {[](logicTask& g) { inside(g).field.objects[0].x = removed; },
       "invalid screen 0, tile (-1, 2) or vehicle 0 in save"},
      {[](logicTask& g) { inside(g).field.objects[0].y = -1; },
       "invalid screen 0, tile (3, -1) or vehicle 0 in save"},
  };
  for (const auto& c : cases) {
    // A new play for each case keeps one change from reaching the next and starts the count of
    // writes at zero.
    savedPlay play;
    inside(play.task).field.objects[0].x = 3, inside(play.task).field.objects[0].y = 2;
    c.change(play.task);
    auto status = play.task.writeSave(0);
    ASSERT_FALSE(status.ok()) << c.message;
    EXPECT_EQ(status.error().Message(), c.message);
    EXPECT_EQ(play.store->writes, 0);
  }
}

}  // namespace
}  // namespace classic

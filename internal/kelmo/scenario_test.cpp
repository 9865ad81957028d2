/*
 * Checks how a Scenario is made from a player file or a save image, and how the program found in
 * the work changes its behaviour. The tests build their files in memory, load them through
 * LoadNewScenario or LoadScenario, and compare the public fields; inside() gives them the private
 * state and the kept save image. The first groups cover new games and saves, with the inputs they
 * refuse. The later ones cover member records, random draws, and the quirks that detectBuild picks
 * from a fingerprint of "RPG.EXE".
 */
#include "internal/kelmo/scenario.h"

#include <gtest/gtest.h>

#include "internal/base/fold.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/testkit/counting_view.h"
#include "internal/testkit/kelmo_party.h"
#include "internal/testkit/testkit.h"

namespace kelmo {
namespace {

using testkit::KelmoPlayerFile;
using testkit::KelmoSave;

// The view holds the player file alone, so a test that also needs "RPG.EXE" builds its own view.
std::shared_ptr<base::MemoryView> workWith(const base::Bytes& players) {
  auto view = std::make_shared<base::MemoryView>();
  view->Add("DAT_RPG/PLAYER.DAT", players);
  return view;
}

// Returns null after recording a failure, because gtest's ASSERT macros cannot be used in a
// function that returns a value. Callers therefore need ASSERT_TRUE on the result before they use
// it.
std::unique_ptr<Scenario> newGame(const KelmoPlayerFile& file) {
  auto s = LoadNewScenario(workWith(file.Bytes()));
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  return s.has_value() ? std::move(s).value() : nullptr;
}

// The view of saves is local and gone on return, so the scenario must not depend on it after
// loading. Null on failure, as in newGame.
std::unique_ptr<Scenario> loadSave(const base::Bytes& image, const std::string& name = "SAVE1.DAT") {
  base::MemoryView saves;
  saves.Add(name, image);
  auto s = LoadScenario(saves, name);
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  return s.has_value() ? std::move(s).value() : nullptr;
}

TEST(NewGame, ImageIsBuiltFromTheDefinitionsAndTheStartingBlock) {
  // Every byte distinct enough that a misplaced copy shows.
  base::Bytes file(playerFileBytes);
  // Seven is odd, so i * 7 takes 256 different byte values before it repeats; i / 251 then shifts
  // the next round. Byte 0 is 0 and byte 256 is 1792 + 1, stored as 1, so a copy that is off by
  // 256 shows too.
  for (size_t i = 0; i < file.size(); i++) file[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  file[startBlock + 94] = 3;  // a party of three keeps the later bytes as plain carried data
  file[startBlock + 8] = 6;   // east
  auto made = LoadNewScenario(workWith(file));
  ASSERT_TRUE(made.has_value()) << made.error().Message();
  const Scenario& s = **made;

  // The expected image is twelve member records of 80 bytes, then 680 bytes of the starting block
  // at 960 to 1639, then zeros up to saveBytes.
  base::Bytes want(saveBytes, 0);
  for (int n = 0; n < 12; n++) {
    for (int i = 0; i < 80; i++) want[80 * n + i] = file[200 * n + i];
    // Bytes 24 to 31 of the file's record appear a second time at 32 to 39 of the saved one. This
    // has to follow the loop above, which fills the same place with the file's bytes 32 to 39.
    for (int i = 0; i < 8; i++) want[80 * n + 32 + i] = file[200 * n + 24 + i];
  }
  for (int i = 0; i < 680; i++) want[960 + i] = file[2400 + i];
  // The map number is taken from offset 643 of the block, low byte first, and replaces what the
  // plain copy put at 961 and 962. It is the same pair that s.Map is checked against below, at
  // 2400 + 643 = 3043.
  want[961] = file[2400 + 643];
  want[962] = file[2400 + 644];
  ASSERT_EQ(inside(s).saved.size(), want.size());
  // ASSERT stops at the first wrong byte, so one shifted copy does not print thousands of
  // failures.
  for (int i = 0; i < saveBytes; i++) ASSERT_EQ(inside(s).saved[i], want[i]) << "image byte " << i;

  EXPECT_EQ(s.Map, file[3043] | file[3044] << 8);
  EXPECT_EQ(s.Tile, (Point{file[2405], file[2406]}));
  EXPECT_EQ(s.Facing, East);
  EXPECT_EQ(s.Money, base::U32(file, 2500));
  EXPECT_EQ(s.Party, (std::vector<std::uint8_t>{file[2495], file[2496], file[2497]}));
  EXPECT_EQ(inside(s).level, file[2407]);
  // A new game has no live map in its image; a loaded save expects true here.
  EXPECT_FALSE(inside(s).savedMapLive);
}

TEST(NewGame, StartingFields) {
  KelmoPlayerFile file;
  file.place.map = 0xFFFF;
  file.place.x = 12;
  file.place.y = 34;
  file.place.level = 0;
  // A new game accepts facing 0 as Still, while LoadScenario refuses the same value.
  file.place.facing = 0;
  // Trailing spaces are dropped from the song name.
  file.place.music = "BGM01  ";
  // The explicit length keeps the NUL and the XY after it, which a plain literal would lose; the
  // name must end at the NUL.
  file.place.walkMusic = std::string("FIELD\0XY", 8);
  file.place.party = {4, 3, 2, 1, 0};
  // The count is larger than the five party places, and the test expects just those five ids.
  file.place.partyCount = 7;
  file.place.money = 123456;
  file.place.hidden = true;
  file.place.palette = 5;
  file.place.encountersOff = true;
  file.place.exitLock = true;
  file.place.teleportLock = true;
  file.place.reducedMenu = true;
  file.place.steps = 77;
  // Marks the last 34 bytes of the copied block, which ends at 1640, to show that they reach the
  // same image offsets. The values are the low byte of the offset: 1606 is stored as 70.
  for (int i = 1606; i < 1640; i++) file.place.raw[i] = static_cast<std::uint8_t>(i);
  auto s = newGame(file);
  ASSERT_TRUE(s);

  EXPECT_EQ(s->Map, 65535);
  EXPECT_EQ(s->Tile, (Point{12, 34}));
  EXPECT_EQ(s->Facing, Still);
  EXPECT_EQ(s->Music, "BGM01");
  EXPECT_EQ(inside(*s).walkMusic, "FIELD");
  EXPECT_EQ(s->Party, (std::vector<std::uint8_t>{4, 3, 2, 1, 0}));
  EXPECT_EQ(s->Money, 123456u);
  EXPECT_FALSE(inside(*s).PlayerVisible);
  EXPECT_EQ(s->Palette, 5);
  EXPECT_FALSE(inside(*s).Encounters);
  EXPECT_TRUE(inside(*s).exitLocked);
  EXPECT_TRUE(inside(*s).teleportLocked);
  EXPECT_TRUE(s->ReducedMenu());
  EXPECT_EQ(inside(*s).level, levelRaised);
  EXPECT_EQ(inside(*s).steps, 77);
  EXPECT_EQ(s->Effect, -1);
  EXPECT_EQ(s->Picture, -1);
  EXPECT_EQ(s->Brightness, 1.0);
  for (int i = 1606; i < 1640; i++) EXPECT_EQ(inside(*s).saved[i], static_cast<std::uint8_t>(i)) << i;
  EXPECT_EQ(s->TracedEvent(), std::make_pair(EventTrace{0, 0, false}, false));
}

TEST(NewGame, FacingCodes) {
  struct Case {
    std::uint8_t code;
    // The codes 2, 4, 6 and 8 are directions; zero, an odd code and the largest byte fall back to
    // Still.
    Direction want;
  } cases[] = {{2, South}, {4, West}, {6, East}, {8, North}, {0, Still}, {5, Still}, {255, Still}};
  for (auto c : cases) {
    KelmoPlayerFile file;
    file.place.facing = c.code;
    auto s = newGame(file);
    ASSERT_TRUE(s);
    // The cast prints the code as a number, since a std::uint8_t would be streamed as a character.
    EXPECT_EQ(s->Facing, c.want) << int(c.code);
  }
}

TEST(PlayerFile, RefusesOtherSizesAndPassesReadErrorsOn) {
  // One byte short of the accepted 3080, one byte over, and empty.
  for (size_t size : {3079u, 3081u, 0u}) {
    auto s = LoadNewScenario(workWith(base::Bytes(size)));
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().Message(),
              "DAT_RPG/PLAYER.DAT: unsupported player file size " + std::to_string(size));
  }
  auto missing = LoadNewScenario(std::make_shared<base::MemoryView>());
  ASSERT_FALSE(missing.has_value());
  // The read error must keep its identity, so that a caller can tell a missing file from a bad
  // one.
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));
}

TEST(PlayerFile, MemberNames) {
  KelmoPlayerFile file;
  file.members[0].name = "ABCDEFGHIJKLMNOP";  // all sixteen bytes, no NUL
  file.members[1].name = std::string("Al\0ce", 5);
  file.members[11].name = "Zed";
  base::Bytes data = file.Bytes();
  EXPECT_EQ(memberName(data, 0), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(memberName(data, 1), "Al");
  EXPECT_EQ(memberName(data, 11), "Zed");
  // An index outside the twelve members, on either side, gives an empty name and no read.
  EXPECT_EQ(memberName(data, 12), "");
  EXPECT_EQ(memberName(data, -1), "");
}

TEST(LoadScenario, RefusesWrongSizeAndFacing) {
  struct Case {
    base::Bytes image;
    std::string want;
  };
  // The size is right in these two images, so it is the facing check that refuses them.
  KelmoSave bad;
  bad.place.facing = 0;
  KelmoSave odd;
  odd.place.facing = 5;
  Case cases[] = {
      {base::Bytes(8111), "SAVE1.DAT: unsupported save size 8111"},
      {base::Bytes(8113), "SAVE1.DAT: unsupported save size 8113"},
      {base::Bytes(), "SAVE1.DAT: unsupported save size 0"},
      {bad.Bytes(), "SAVE1.DAT: unsupported facing 0"},
      {odd.Bytes(), "SAVE1.DAT: unsupported facing 5"},
  };
  for (const auto& c : cases) {
    base::MemoryView saves;
    saves.Add("SAVE1.DAT", c.image);
    auto s = LoadScenario(saves, "SAVE1.DAT");
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().Message(), c.want);
  }
  // A slot file of another size is refused from its size, without reading it.
  auto inner = std::make_shared<base::MemoryView>();
  inner->Add("SAVE1.DAT", base::Bytes(8113));
  testkit::CountingView counted(inner);
  auto big = LoadScenario(counted, "SAVE1.DAT");
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error().Message(), "SAVE1.DAT: unsupported save size 8113");
  EXPECT_TRUE(counted.reads.empty());

  base::MemoryView empty;
  auto missing = LoadScenario(empty, "SAVE2.DAT");
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));
}

TEST(LoadScenario, ReadsTheImageAndKeepsItWhole) {
  KelmoSave save;
  save.place.map = 0xFFFF;
  save.place.x = 200;
  save.place.y = 7;
  save.place.level = 96;
  save.place.facing = 4;
  save.place.music = "(OFF)";
  save.place.walkMusic = "WALK";
  save.place.party = {1, 0, 2, 3, 4};
  // As with the new game, a count above five yields the five ids.
  save.place.partyCount = 9;
  save.place.money = 0xFFFFFFFF;
  save.place.steps = 65535;
  save.place.hidden = true;
  save.place.encountersOff = true;
  // Any non-zero byte counts as a set flag, so 1, 2 and 255 all read as true. Index 999 tries the
  // far end of the array, and flag 3 below must stay off.
  save.flags = {{0, 1}, {1, 2}, {2, 255}, {999, 1}};
  // The extremes of a signed 16-bit value show that the sign survives, and index 99 tries the far
  // end.
  save.variables = {{0, -5}, {99, 32767}, {50, -32768}};
  // Scatters marks over the rest of the image, so the comparison of the whole image below also
  // covers bytes that no field here reads.
  for (int i = 3612; i < 8112; i += 13) save.place.raw[i] = static_cast<std::uint8_t>(i);
  base::Bytes image = save.Bytes();
  auto s = loadSave(image);
  ASSERT_TRUE(s);

  EXPECT_EQ(inside(*s).saved, image);
  EXPECT_TRUE(inside(*s).savedMapLive);
  EXPECT_EQ(s->Map, 65535);
  EXPECT_EQ(s->Tile, (Point{200, 7}));
  EXPECT_EQ(s->Facing, West);
  EXPECT_EQ(inside(*s).level, levelStairs);
  EXPECT_EQ(s->Music, "(OFF)");
  EXPECT_EQ(inside(*s).walkMusic, "WALK");
  EXPECT_EQ(s->Party, (std::vector<std::uint8_t>{1, 0, 2, 3, 4}));
  EXPECT_EQ(s->Money, 0xFFFFFFFFu);
  EXPECT_EQ(inside(*s).steps, 65535);
  EXPECT_FALSE(inside(*s).PlayerVisible);
  EXPECT_FALSE(inside(*s).Encounters);
  EXPECT_TRUE(inside(*s).Flags[0] && inside(*s).Flags[1] && inside(*s).Flags[2] && inside(*s).Flags[999]);
  EXPECT_FALSE(inside(*s).Flags[3]);
  EXPECT_EQ(inside(*s).Variables[0], -5);
  EXPECT_EQ(inside(*s).Variables[99], 32767);
  EXPECT_EQ(inside(*s).Variables[50], -32768);
  EXPECT_EQ(inside(*s).Variables[1], 0);
}

TEST(MemberRecords, CheckedAccessAndPoisonNote) {
  KelmoSave save;
  save.members[3].conditions[0] = 1;
  save.members[3].hp = 321;
  save.place.party = {0, 200, 3};  // an id past the twelve members is skipped, never read
  save.place.raw[980] = 0;
  auto s = loadSave(save.Bytes());
  ASSERT_TRUE(s);
  // 321 does not fit in one byte (1 × 256 + 65), so both bytes of the number are tested.
  EXPECT_EQ(base::U16(inside(*s).memberRecord(3), recordHP), 321);
  EXPECT_TRUE(inside(*s).memberRecord(12).empty());
  EXPECT_TRUE(inside(*s).memberRecord(-1).empty());
  EXPECT_TRUE(inside(*s).memberRecord(200).empty());

  s->SetAssets(std::make_shared<base::MemoryView>());
  // SetAssets works the note out again from the party. Member 3 is poisoned, which gives 1; after
  // the record is changed through the span, the second call gives 0.
  EXPECT_EQ(inside(*s).saved[savedPoisonWalk], 1);
  inside(*s).memberRecord(3)[recordPoison] = 0;
  s->SetAssets(std::make_shared<base::MemoryView>());
  EXPECT_EQ(inside(*s).saved[savedPoisonWalk], 0);

  // A scenario made from a location has no image. Both refresh calls must then do nothing, above
  // all not create one.
  auto none = NewScenario(Location{});
  EXPECT_FALSE(inside(*none).hasSave());
  EXPECT_TRUE(inside(*none).memberRecord(0).empty());
  inside(*none).refreshPoison();
  inside(*none).restoreFieldState();
  EXPECT_TRUE(inside(*none).saved.empty());
}

TEST(Random, UsesRollWhenSet) {
  auto s = NewScenario(Location{});
  testkit::ScriptedRand draws({4, 0});
  s->SetRand(draws.AsRand());
  EXPECT_EQ(inside(*s).random(40), 4);
  EXPECT_EQ(inside(*s).random(1), 0);
  // random(1) can only give 0 but still takes a draw; skipping it would shift the draws that
  // follow.
  EXPECT_EQ(draws.used(), 2u);
}

// Texts whose SHA-256 starts with each known fingerprint (found by scripts/kelmo_fingerprints).
constexpr const char* kEarlyA = "fingerprint 00000000d6bbfd72";  // e314779c
constexpr const char* kEarlyB = "fingerprint 0000000038e8bc7e";  // bafd8795
constexpr const char* kLater = "fingerprint 000000004d9a41cc";   // 68a1156a
constexpr const char* kListed = "fingerprint 000000009f627e28";  // cb0eff61

// Resolves names ignoring letter case, the way the player's work view does.
class FoldingView final : public base::FileView {
 public:
  explicit FoldingView(std::shared_ptr<base::MemoryView> inner) : inner_(std::move(inner)) {}
  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    auto direct = inner_->ReadFile(name);
    // Only a missing file leads to the search; a hit or another error is returned as it came.
    if (direct.has_value() || !base::Is(direct.error(), base::ErrNotExist)) return direct;
    auto entries = inner_->ReadDir(".");
    if (!entries.has_value()) return direct;
    for (const auto& e : *entries) {
      if (base::EqualFold(e.name, name)) return inner_->ReadFile(e.name);
    }
    // With no match the caller gets the first error, still ErrNotExist for the name it asked for.
    return direct;
  }
  // Stat passes the name on as it is, so case is ignored for ReadFile alone.
  base::Result<base::FileInfo> Stat(std::string_view name) const override { return inner_->Stat(name); }
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    return inner_->ReadDir(name);
  }

 private:
  std::shared_ptr<base::MemoryView> inner_;
};

// Ties the sample texts to their fingerprints, the first eight hex digits of the digest. If this
// fails, the detection cases below fail because of their texts, not because of detectBuild.
TEST(RuntimeBuilds, Fingerprints) {
  EXPECT_EQ(fingerprint(base::AsBytes("")), "e3b0c442");
  EXPECT_EQ(fingerprint(base::AsBytes(kEarlyA)), "e314779c");
  EXPECT_EQ(fingerprint(base::AsBytes(kEarlyB)), "bafd8795");
  EXPECT_EQ(fingerprint(base::AsBytes(kLater)), "68a1156a");
  EXPECT_EQ(fingerprint(base::AsBytes(kListed)), "cb0eff61");
}

TEST(RuntimeBuilds, DetectedFromTheWorkAndAppliedWithTheSettings) {
  buildQuirks none;
  buildQuirks early{.ignoresEquipment = true, .waitsFullStep = true, .keepsPoisonNote = true};
  buildQuirks later{.keepsFacing = true, .clearsBothLevels = true, .learnsListedSlot = true};
  buildQuirks listed{.learnsListedSlot = true};
  struct Case {
    const char* name;  // nullptr: no "RPG.EXE"
    std::string exe;
    bool folding;
    buildQuirks want;
  } cases[] = {
      {"RPG.EXE", kEarlyA, false, early},
      {"RPG.EXE", kEarlyB, false, early},
      {"RPG.EXE", kLater, false, later},
      {"RPG.EXE", kListed, false, listed},
      {"RPG.EXE", "", false, none},
      {"RPG.EXE", "some other program", false, none},
      {nullptr, "", false, none},
      {"rpg.exe", kEarlyA, false, none},  // the engine asks for "RPG.EXE" only
      {"rpg.exe", kEarlyA, true, early},  // found through a case-insensitive view
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe + (c.name ? std::string(" as ") + c.name : " missing"));
    auto mem = std::make_shared<base::MemoryView>();
    if (c.name) mem->Add(c.name, c.exe);
    // The branches have different pointer types, so one is converted to base::ViewPtr to give the
    // expression a common type.
    base::ViewPtr view = c.folding ? base::ViewPtr(std::make_shared<FoldingView>(mem)) : mem;
    EXPECT_EQ(detectBuild(view.get()), c.want);

    auto s = NewScenario(Location{});
    s->SetAssets(view);
    EXPECT_EQ(inside(*s).quirks, c.want);
    // For an early build ignoresEquipment is true after detection, stays true with
    // ReproduceItemBug on, turns false with default settings, and is true again after the next
    // SetAssets. Settings therefore have to be applied after the assets, and they touch no other
    // quirk.
    s->Apply(Settings{.ReproduceItemBug = true});
    EXPECT_EQ(inside(*s).quirks, c.want);
    s->Apply(Settings{});
    buildQuirks played = c.want;
    played.ignoresEquipment = false;
    EXPECT_EQ(inside(*s).quirks, played);
    s->SetAssets(view);
    EXPECT_EQ(inside(*s).quirks, c.want);
  }
  EXPECT_EQ(detectBuild(nullptr), none);
}

TEST(RuntimeBuilds, PoisonNoteKeptByTheEarlyBuilds) {
  KelmoSave save;
  save.members[0].conditions[0] = 1;
  save.place.raw[980] = 0;
  for (const char* exe : {kEarlyA, kLater}) {
    // Each program gets a fresh scenario, because SetAssets may write the note into the image.
    auto s = loadSave(save.Bytes());
    ASSERT_TRUE(s);
    auto work = std::make_shared<base::MemoryView>();
    work->Add("RPG.EXE", exe);
    s->SetAssets(work);
    // An early build keeps the saved 0 although member 0 is poisoned; the later one works it out
    // as 1. Comparing pointers is enough here, as exe is a copy of one of the two constants.
    EXPECT_EQ(inside(*s).saved[savedPoisonWalk], exe == kEarlyA ? 0 : 1) << exe;
  }
}

}  // namespace
}  // namespace kelmo

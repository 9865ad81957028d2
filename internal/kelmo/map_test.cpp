/*
 * Tests map decoding, file loading, script bounds and page choice against maps built in memory.
 * KelmoMap turns a description into file bytes, which each test decodes as they are or damages by
 * a byte or two to land on either side of a limit. Failures are compared by their full message, so
 * rewording an error in the decoder means changing the tables here. The page tests run the lookup
 * with messages and the one without side by side, and require both to agree.
 */
#include "internal/kelmo/map.h"

#include <gtest/gtest.h>

#include "internal/kelmo/scenario.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"

namespace kelmo {
namespace {

using testkit::KelmoCommand;
using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;

// Success becomes the empty string, so one table can hold failing and passing inputs alike.
std::string decodeError(base::Bytes bytes) {
  auto m = decodeMap(std::move(bytes));
  return m.has_value() ? "" : m.error().Message();
}

// Most inputs sit right at a limit, such as 43 header bytes where 44 are needed, so a comparison
// that is off by one shows up. The order matters too: the zero-size map is only 44 bytes long, yet
// must be reported for its size and not for its missing sections.
TEST(MapFile, DecodeErrorsFromTheSmallestMapThatCausesThem) {
  KelmoMap one;
  one.size = 1;
  base::Bytes whole = one.Bytes();  // 2948 + 1 bytes, no events

  base::Bytes header(whole.begin(), whole.begin() + 44);
  base::Bytes zero = header;
  zero[0] = 0;
  // Without event data the file ends with the index table, so dropping one byte leaves a section
  // short instead of causing a length mismatch.
  base::Bytes cut(whole.begin(), whole.end() - 1);
  base::Bytes longer = whole;
  longer.push_back(0);

  KelmoMap badOffset;
  badOffset.size = 1;
  badOffset.extraEventData = base::Bytes(10, 0);
  badOffset.index[3] = 9;  // one byte short of the event's X and Y
  KelmoMap lastOffset = badOffset;
  // Offset 8 uses bytes 8 and 9, the last two of the ten, and must decode.
  lastOffset.index[3] = 8;

  struct Case {
    base::Bytes bytes{};
    std::string want{};
  } cases[] = {
      {base::Bytes(10), "map header requires 44 bytes, got 10"},
      {base::Bytes(43), "map header requires 44 bytes, got 43"},
      {zero, "map has zero tiles per row"},
      {header, "map sections require 2949 bytes, got 44"},
      {cut, "map sections require 2949 bytes, got 2948"},
      {longer, "event data has 1 bytes, header specifies 0"},
      {badOffset.Bytes(), "event 3 has an invalid offset 9"},
      {lastOffset.Bytes(), ""},
      {whole, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeError(c.bytes), c.want);
}

// 160 * 160 tiles are 25600 bytes, and the other sections add 2948, which gives 28548.
TEST(MapFile, LargestMapsNeedTheirTilesAndEmptyEventData) {
  KelmoMap big;
  big.size = 160;
  base::Bytes bytes = big.Bytes();
  ASSERT_EQ(bytes.size(), 28548u);
  EXPECT_EQ(decodeError(bytes), "");
  base::Bytes claim = bytes;
  // This is the low byte of the declared event length: 44 header bytes, 25600 tiles, 2400 region
  // bytes and the 2-byte revision come before it.
  claim[2446 + 25600] = 1;
  EXPECT_EQ(decodeError(claim), "event data has 0 bytes, header specifies 1");
  bytes.pop_back();
  EXPECT_EQ(decodeError(bytes), "map sections require 28548 bytes, got 28547");
}

TEST(MapFile, LoadNamesTheFileAndRefusesNumbersFirst) {
  testkit::KelmoWork work;
  work.Add("DAT_MAP/MAP007.DAT", base::Bytes(10));
  KelmoMap ok;
  ok.size = 3;
  work.AddMap(12, ok);
  auto view = work.View();

  // None of these numbers has a file, so getting the number error and not a missing-file error
  // shows that the range is checked before the read.
  for (int id : {1000, -1, 5000}) {
    auto m = LoadMap(*view, id);
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error().Message(), "invalid map number " + std::to_string(id));
  }
  auto seven = LoadMap(*view, 7);
  ASSERT_FALSE(seven.has_value());
  EXPECT_EQ(seven.error().Message(), "DAT_MAP/MAP007.DAT: map header requires 44 bytes, got 10");
  auto missing = LoadMap(*view, 8);
  ASSERT_FALSE(missing.has_value());
  // A read error must come through unchanged, so callers can still recognise ErrNotExist; only
  // decode errors get the file name put in front.
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));
  EXPECT_EQ(missing.error().Message(), view->ReadFile("DAT_MAP/MAP008.DAT").error().Message());
  auto twelve = LoadMap(*view, 12);
  ASSERT_TRUE(twelve.has_value()) << twelve.error().Message();
  EXPECT_EQ(twelve->Size, 3);
}

TEST(MapFile, Fields) {
  KelmoMap src;
  src.size = 4;
  src.outside = 77;
  // The two bytes differ, as they do in revision 513 (0x0201), so reading them in the wrong order
  // would fail the test.
  src.tileset = 0x1234;
  src.characters = {1, 2, 300, 65535};
  src.encounterRate = 9;
  src.battleMusic = "BTL1  ";
  src.wraps = true;
  src.revision = 513;
  // Each tile holds 100 plus its index, so a wrong row or column shows in the value read back.
  for (int i = 0; i < 16; i++) src.tiles.push_back(static_cast<std::uint8_t>(100 + i));
  src.regions = base::Bytes(2400, 0);
  // Marking the first and last region byte catches a view that starts or ends one byte off.
  src.regions[0] = 5;
  src.regions[2399] = 6;
  // Slot 249 is the last index entry, and x 200 lies outside this 4-tile map: decoding keeps event
  // positions as stored, without a range check.
  src.events = {KelmoEvent{.slot = 4, .x = 2, .y = 3}, KelmoEvent{.slot = 249, .x = 200, .y = 1}};
  auto m = decodeMap(src.Bytes());
  ASSERT_TRUE(m.has_value()) << m.error().Message();

  EXPECT_EQ(m->Size, 4);
  EXPECT_EQ(m->Outside, 77);
  EXPECT_EQ(m->Tileset, 0x1234);
  EXPECT_EQ(m->Characters, (std::array<std::uint16_t, 4>{1, 2, 300, 65535}));
  EXPECT_EQ(m->EncounterRate, 9);
  EXPECT_EQ(m->BattleMusic, "BTL1");
  EXPECT_TRUE(m->Wraps);
  EXPECT_EQ(m->Revision, 513);
  EXPECT_EQ(m->Tiles.size(), 16u);
  EXPECT_EQ(m->ObjectData.size(), 2400u);
  EXPECT_EQ(m->ObjectData[0], 5);
  EXPECT_EQ(m->ObjectData[2399], 6);
  ASSERT_EQ(m->Events.size(), 2u);
  EXPECT_EQ(m->Events[0].Slot, 4);
  EXPECT_EQ(m->Events[0].Position, (Point{2, 3}));
  EXPECT_EQ(m->Events[1].Slot, 249);
  EXPECT_EQ(m->Events[1].Position, (Point{200, 1}));

  // Tile (1, 2) is index 1 + 2 * 4 = 9 and so holds 109; positions past any of the four sides give
  // the outside tile, 77.
  struct At {
    Point p;
    int tile;
  } at[] = {{{0, 0}, 100}, {{3, 0}, 103}, {{1, 2}, 109}, {{3, 3}, 115},
            {{-1, 0}, 77}, {{4, 0}, 77},  {{0, 4}, 77},  {{0, -1}, 77}};
  for (auto a : at) EXPECT_EQ(m->tileAt(a.p), a.tile) << FormatPoint(a.p);
  EXPECT_EQ(m->wrap(Point{-1, 4}), (Point{3, 0}));
  EXPECT_EQ(m->wrap(Point{-9, -4}), (Point{3, 0}));
  EXPECT_EQ(m->wrap(Point{9, 2}), (Point{1, 2}));

  // The map outlives the buffer it was decoded from, and copies share it.
  Map copy = *m;
  // Assigning over m drops its hold on the first buffer, so from here the copy alone keeps those
  // bytes alive.
  m = decodeMap(KelmoMap{}.Bytes());
  EXPECT_EQ(copy.tileAt(Point{1, 2}), 109);
  EXPECT_FALSE(copy.sameMap(*m));
  EXPECT_TRUE(copy.sameMap(Map(copy)));
}

TEST(MapFile, TileProperties) {
  testkit::KelmoWork work;
  work.Add("DAT_MCP/MCP002.DAT", base::Bytes(1023));
  work.Add("DAT_MCP/MCP003.DAT", base::Bytes(1024, 7));
  auto view = work.View();
  auto bad = loadTileProperties(view.get(), 2);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Message(), "DAT_MCP/MCP002.DAT: invalid tile properties length 1023");
  auto missing = loadTileProperties(view.get(), 4);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));
  EXPECT_EQ(*loadTileProperties(view.get(), 3), base::Bytes(1024, 7));
  // Tile set 3 has a file full of 7s, so the zeros can only come from the missing view.
  EXPECT_EQ(*loadTileProperties(nullptr, 3), base::Bytes(1024, 0));
}

// A map whose event data is given byte for byte, with one event in slot 2 at offset 0.
Map rawEvents(const base::Bytes& data) {
  KelmoMap src;
  src.size = 1;
  src.extraEventData = data;
  src.index[2] = 0;
  auto m = decodeMap(src.Bytes());
  EXPECT_TRUE(m.has_value()) << m.error().Message();
  // The copy shares ownership of the file bytes, so its views stay valid after the local result is
  // gone.
  return *m;
}

// A 98-byte block whose page 0 script starts at offset, followed by more bytes.
base::Bytes blockWithPage0(std::uint16_t offset, base::Bytes after) {
  base::Bytes data(98, 0);
  // Page 0's header starts at 22 and keeps its script offset at bytes 17 and 18, low byte first.
  // The other headers stay zero, which gives page 1 the offset 0 that the table expects to be
  // refused.
  data[22 + 17] = static_cast<std::uint8_t>(offset);
  data[22 + 18] = static_cast<std::uint8_t>(offset >> 8);
  data.insert(data.end(), after.begin(), after.end());
  return data;
}

// Offsets count from the start of the event data, and the length word sits just before the script.
// With offset 100 the length is at 98 and 99: a length of 3 needs 103 bytes in all, so five bytes
// after the block are enough and four are not.
TEST(MapFile, PageScriptBounds) {
  struct Case {
    base::Bytes data;
    int page;
    std::string want;  // error, or "" with wantScript
    base::Bytes wantScript;
  } cases[] = {
      // The length of a script at 98 is the block's last two bytes.
      {blockWithPage0(97, {}), 0, "event 2: invalid page 0 offset 97", {}},
      {blockWithPage0(98, {}), 0, "", {}},
      {blockWithPage0(100, {3, 0, 0xA, 0xB, 0xC}), 0, "", {0xA, 0xB, 0xC}},
      {blockWithPage0(100, {3, 0, 0xA, 0xB}), 0, "event 2: truncated page 0 program", {}},
      {blockWithPage0(101, {0, 0, 0}), 0, "", {}},  // at the very end, length 0
      {blockWithPage0(102, {0, 0, 0}), 0, "event 2: invalid page 0 offset 102", {}},
      {blockWithPage0(98, {}), 1, "event 2: invalid page 1 offset 0", {}},
      {base::Bytes(97, 0), 0, "event 2: truncated pages", {}},
  };
  for (const auto& c : cases) {
    Map m = rawEvents(c.data);
    ASSERT_EQ(m.Events.size(), 1u);
    auto p = m.pageAt(m.Events[0], c.page);
    // The field's lookup, which makes no message, fails and finds where this one does.
    auto found = m.findPageAt(m.Events[0], c.page);
    EXPECT_EQ(found.has_value(), p.has_value()) << c.want;
    if (found && p) {
      EXPECT_EQ(found->index, p->index);
      // Equal pointers show that both lookups return a view of the same map bytes, not just equal
      // contents.
      EXPECT_EQ(found->script.data(), p->script.data());
      EXPECT_EQ(found->script.size(), p->script.size());
    }
    if (!c.want.empty()) {
      ASSERT_FALSE(p.has_value()) << c.want;
      EXPECT_EQ(p.error().Message(), c.want);
      continue;
    }
    ASSERT_TRUE(p.has_value()) << p.error().Message();
    EXPECT_EQ(p->index, c.page);
    EXPECT_EQ(base::Bytes(p->script.begin(), p->script.end()), c.wantScript);
  }
  Map m = rawEvents(blockWithPage0(98, {}));
  // Only pages 0 to 3 exist; asking for page 4 succeeds with the empty page and is not an error.
  EXPECT_EQ(m.pageAt(m.Events[0], 4)->index, -1);
}

// The scenario state each page-choice case runs against.
struct PageState {
  // Members 0 and 1 are the default party, which the table relies on: an item worn by member 1
  // counts, one worn by member 3 does not.
  std::vector<std::uint8_t> party{0, 1};
  std::uint32_t money = 0;
  std::vector<int> flags{};
  std::vector<std::pair<std::uint8_t, std::uint8_t>> inventory{};
  std::map<int, std::uint8_t> worn{};  // member → item in its weapon slot
  bool quirk = false;
  base::Bytes itemFile{};  // "DAT_RPG/ITEM.DAT" when not empty
};

// Returns the index of the page that a one-event map shows in the given state, or -1 for none. The
// state goes through a save file and LoadScenario, except for flags and the quirk, which are set
// on the loaded scenario.
int choose(const std::vector<KelmoPage>& pages, const PageState& st) {
  KelmoMap src;
  src.size = 2;
  src.events = {KelmoEvent{.slot = 0, .pages = pages}};
  auto m = decodeMap(src.Bytes());
  EXPECT_TRUE(m.has_value());
  testkit::KelmoSave save;
  save.place.party = st.party;
  save.place.money = st.money;
  save.inventory = st.inventory;
  for (auto [member, item] : st.worn) save.members[member].equip[0] = item;
  base::MemoryView saves{};
  saves.Add("SAVE1.DAT", save.Bytes());
  auto s = LoadScenario(saves, "SAVE1.DAT");
  EXPECT_TRUE(s.has_value());
  auto work = std::make_shared<base::MemoryView>();
  // The file is added only when the case supplies one, so a case can also test an item file that
  // is absent.
  if (!st.itemFile.empty()) work->Add("DAT_RPG/ITEM.DAT", st.itemFile);
  (*s)->SetAssets(work);
  for (int f : st.flags) inside(*(*s)).Flags[f] = true;
  inside(*(*s)).quirks.ignoresEquipment = st.quirk;
  auto p = m->page(m->Events[0], **s);
  EXPECT_TRUE(p.has_value());
  // The lookup without messages must pick the same page, so each case in the table covers both.
  auto found = m->findPage(m->Events[0], **s);
  EXPECT_TRUE(found.has_value());
  if (found) {
    EXPECT_EQ(found->index, p->index);
  }
  return p->index;
}

TEST(PageChoice, Table) {
  KelmoPage plain;
  // Condition 7 is not one that page choice knows, so this page can fill a place without being
  // chosen.
  KelmoPage never{.condition = 7};
  auto flag = [](int f) { return KelmoPage{.condition = 1, .flag = static_cast<std::uint16_t>(f)}; };
  auto item = [](int i) { return KelmoPage{.condition = 2, .item = static_cast<std::uint8_t>(i)}; };
  auto member = [](int m) { return KelmoPage{.condition = 3, .member = static_cast<std::uint16_t>(m)}; };
  KelmoPage rich{.condition = 4, .money = 1000};

  base::Bytes items(10240, 0xFF);
  base::Bytes itemsWithZero = items;
  // The index works out to 4000 - 2416 + 42 = 1626. It is the only byte in which the two item
  // files differ, so it alone must change the result.
  itemsWithZero[200 * 20 - 2416 + 42] = 0;  // what the quirky test reads for item 20

  // A page's place in the list is its index, and higher ones are tested first: with flag 5 set,
  // pages 1 and 2 both hold and 2 is wanted. Cases that want -1 put never at page 0, because a
  // plain page there would hold whenever the others fail.
  struct Case {
    const char* name;
    std::vector<KelmoPage> pages{};
    PageState state;
    int want;
  } cases[] = {
      {"all plain show page 0", {plain, plain, plain, plain}, {}, 0},
      {"a flag page above wins", {plain, flag(5), flag(5), never}, {.flags = {5}}, 2},
      {"flag off", {plain, flag(5)}, {}, 0},
      {"flag 1000 never holds", {never, flag(1000)}, {.flags = {999}}, -1},
      {"no page holds", {never}, {}, -1},
      {"item held", {never, item(5)}, {.inventory = {{5, 1}}}, 1},
      {"item held, quantity 0", {never, item(5)}, {.inventory = {{5, 0}}}, -1},
      {"item worn in the party", {never, item(5)}, {.worn = {{1, 5}}}, 1},
      {"item worn outside the party", {never, item(5)}, {.worn = {{3, 5}}}, -1},
      {"worn item, quirk: member record 5 wears no item 0",
       {never, item(5)},
       {.worn = {{1, 5}}, .quirk = true},
       -1},
      {"quirk: member record 5 wears item 0", {never, item(5)}, {.worn = {{5, 0}}, .quirk = true}, 1},
      {"held item, quirk", {never, item(5)}, {.inventory = {{5, 3}}, .quirk = true}, 1},
      {"item 255", {never, item(255)}, {}, -1},
      {"item 255, quirk", {never, item(255)}, {.quirk = true}, 1},
      {"item 20, quirk, no item file", {never, item(20)}, {.quirk = true}, -1},
      {"item 20, quirk, no zero byte", {never, item(20)}, {.quirk = true, .itemFile = items}, -1},
      {"item 20, quirk, a zero byte", {never, item(20)}, {.quirk = true, .itemFile = itemsWithZero}, 1},
      {"item 20 without the quirk ignores the file", {never, item(20)}, {.itemFile = itemsWithZero}, -1},
      {"member in party", {never, member(1)}, {}, 1},
      {"member not in party", {never, member(4)}, {}, -1},
      {"member 257 is not member 1", {never, member(257)}, {}, -1},
      {"money short", {never, rich}, {.money = 999}, -1},
      {"money enough", {never, rich}, {.money = 1000}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(choose(c.pages, c.state), c.want) << c.name;
}

}  // namespace
}  // namespace kelmo

/*
 * Checks the event file reader and the choice of page against files and events built by the test
 * kit. The parser tests give it a well-formed table, then tables damaged at chosen places, and
 * compare offsets or the exact message. One test goes through the numbered file of a whole work,
 * including a file cut short and one not there. The page tests skip the parser and hand the
 * headers straight to selectPage with a small state.
 */
#include "internal/classic/level.h"

#include <gtest/gtest.h>

#include <functional>

#include "internal/testkit/classic_work.h"
#include "internal/testkit/testkit.h"

namespace classic {
namespace {

// The fixed name is what the expected messages below begin with.
base::Result<level> parse(const base::Bytes& bytes) { return parseLevel(bytes, "IVENT00.DAT"); }

// A page record without script: the mark and eight header bytes.
testkit::LE& bare(testkit::LE& out, std::uint8_t fill = 0) { return out.U16(0xFFFF).Fill(8, fill); }

// The two bytes after the terminator are no error and give no event.
TEST(LoadLevel, AnEmptyTable) {
  auto lv = parse(base::Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34});
  ASSERT_TRUE(lv.has_value()) << lv.error().Message();
  EXPECT_TRUE(lv->events.empty());
}

// A page takes ten bytes and its script: scripts of 3, 0, 1 and 3 bytes put the pages at 0, 13, 23
// and 34 and the event's end at 47.
TEST(LoadLevel, FindsPagesAndEvents) {
  auto first = testkit::ClassicEvent::At(0x0123, 4, 2, 7, 1, 3);
  first.pages[0].script = {'m', 1, 2};
  first.pages[2].script = {0x41};
  // Header bytes may hold FF FF; the page only ends at a mark after them.
  first.pages[3].header = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // A single FF between other bytes is script, not a mark, so the page runs on past it.
  first.pages[3].script = {0x00, 0xFF, 0x00};
  auto second = testkit::ClassicEvent::At(5, 0, 0);
  auto lv = parse(testkit::EncodeEvents({first, second}));
  ASSERT_TRUE(lv.has_value()) << lv.error().Message();
  ASSERT_EQ(lv->events.size(), 2u);
  const event& e = lv->events[0];
  EXPECT_EQ(e.pages, (std::array<std::size_t, 4>{0, 13, 23, 34}));
  EXPECT_EQ(e.end, 47u);
  EXPECT_EQ(lv->events[1].pages[0], 47u);
  EXPECT_EQ(lv->screen(0), 0x0123);
  EXPECT_EQ(lv->screen(1), 5);
  // The screen is stored low byte first, and the cell after it is 4 + 2 * 20 = 44.
  EXPECT_EQ(lv->header(0, 0), (pageHeader{0x23, 0x01, 44, 0, 0, 7, 1, 3}));
  EXPECT_EQ(lv->header(0, 3), (pageHeader{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(lv->headers(0)[2], lv->header(0, 2));

  eventRecord rec = lv->record(0);
  EXPECT_EQ(rec.pages, e.pages);
  ASSERT_EQ(rec.bytes.size(), 49u);  // the event and the mark that follows it
  EXPECT_EQ(rec.bytes[47], 0xFF);
  EXPECT_EQ(rec.bytes[48], 0xFF);
  // The last script byte of page 0, just before the mark of page 1 at 13.
  EXPECT_EQ(rec.bytes[12], 2);
  EXPECT_EQ(rec.headers(), lv->headers(0));

  // The offsets start from 0 again although the event lies at 47 in the file. Its 42 bytes are
  // four pages of ten and the first mark of the terminator.
  eventRecord last = lv->record(1);
  EXPECT_EQ(last.pages, (std::array<std::size_t, 4>{0, 10, 20, 30}));
  EXPECT_EQ(last.bytes.size(), 42u);
}

TEST(LoadLevel, FormatErrors) {
  // Fills the headers with 1 so that no FF among them can be taken for a mark.
  auto pages = [](int n) {
    testkit::LE out;
    for (int p = 0; p < n; ++p) bare(out, 1);
    return out;
  };
  // The offsets in the messages are hexadecimal and name where the faulty page starts: 001e is 30,
  // the fourth page of the first event, and 0028 is 40, the start of a second one.
  struct Case {
    const char* what;
    base::Bytes bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "IVENT00.DAT: missing event table terminator"},
      {"three bytes", {0xFF, 0xFF, 0xFF}, "IVENT00.DAT: missing event table terminator"},
      {"no mark", {0xFF, 0xFE, 0xFF, 0xFF}, "IVENT00.DAT: invalid record at 0000"},
      {"only the end of page after the last event", pages(4).U16(0xFFFF),
       "IVENT00.DAT: missing event table terminator"},
      {"a page without its end", pages(4), "IVENT00.DAT: missing end of page at 001e"},
      {"a page cut in its header", pages(3).U16(0xFFFF).Fill(7, 1), "IVENT00.DAT: truncated page at 001e"},
      {"a short first page", {0xFF, 0xFF, 1, 2, 3}, "IVENT00.DAT: truncated page at 0000"},
      {"a second event cut short", pages(4).U16(0xFFFF).U16(0x1234).U16(0),
       "IVENT00.DAT: truncated page at 0028"},
  };
  for (const auto& c : cases) {
    auto lv = parse(c.bytes);
    ASSERT_FALSE(lv.has_value()) << c.what;
    EXPECT_EQ(lv.error().Message(), c.message) << c.what;
  }
}

TEST(LoadLevel, ReadsTheNumberedFile) {
  testkit::ClassicWork work;
  work.events[7] = {testkit::ClassicEvent::At(100, 1, 1)};
  auto view = work.View();
  auto lv = loadLevel(*view, 7);
  ASSERT_TRUE(lv.has_value()) << lv.error().Message();
  ASSERT_EQ(lv->events.size(), 1u);
  EXPECT_EQ(lv->screen(0), 100);

  auto files = work.Files();
  // Drops one byte of the terminator, which leaves three where four are needed.
  files["IVENT07.DAT"].pop_back();
  lv = loadLevel(*testkit::ClassicFilesView(files), 7);
  ASSERT_FALSE(lv.has_value());
  EXPECT_EQ(lv.error().Message(), "IVENT07.DAT: missing event table terminator");

  // A file that is not there keeps its own error kind, so callers can tell it from a damaged one.
  files.erase("IVENT07.DAT");
  lv = loadLevel(*testkit::ClassicFilesView(files), 7);
  ASSERT_FALSE(lv.has_value());
  EXPECT_TRUE(base::Is(lv.error(), base::ErrNotExist));
}

TEST(SelectPage, Conditions) {
  // The stock is filled with noItem because an id of 0 would count as an item held.
  auto state = [](std::array<std::uint8_t, 4> party, int gold) {
    State s;
    s.Items.fill(noItem);
    s.Party = party;
    s.Gold = gold;
    return s;
  };
  using Change = std::function<void(State&)>;
  struct Case {
    const char* what;
    testkit::ClassicEvent event;
    // Changes the common state before the page is chosen; null leaves it as it is.
    Change change;
    int page;
  } cases[] = {
      {"no conditions", testkit::ClassicEvent(), nullptr, 0},
      {"item and flag, neither", testkit::ClassicEvent().ItemCondition(2, 5).FlagCondition(2, 10), nullptr,
       0},
      {"item and flag, only the item", testkit::ClassicEvent().ItemCondition(2, 5).FlagCondition(2, 10),
       [](State& s) { s.Items[0] = 5; }, 0},
      {"item and flag, both", testkit::ClassicEvent().ItemCondition(2, 5).FlagCondition(2, 10),
       [](State& s) { s.Items[0] = 5, s.setFlag(10, true); }, 2},
      {"item worn by a party member", testkit::ClassicEvent().ItemCondition(2, 5).FlagCondition(2, 10),
       [](State& s) { s.Members[1].bytes[memberGear + 1] = 5, s.setFlag(10, true); }, 2},
      {"item worn outside the party", testkit::ClassicEvent().ItemCondition(2, 5).FlagCondition(2, 10),
       [](State& s) { s.Members[6].bytes[memberGear + 1] = 5, s.setFlag(10, true); }, 0},
      {"page 1 when page 2 fails", testkit::ClassicEvent().FlagCondition(1, 3).FlagCondition(2, 4),
       [](State& s) { s.setFlag(3, true); }, 1},
      {"the highest page in force wins", testkit::ClassicEvent().FlagCondition(1, 3).FlagCondition(3, 4),
       [](State& s) { s.setFlag(3, true), s.setFlag(4, true); }, 3},
      {"party all present", testkit::ClassicEvent().PartyCondition(1, 0b011), nullptr, 1},
      {"party one missing", testkit::ClassicEvent().PartyCondition(1, 0b1011), nullptr, 0},
      {"gold 0 always holds", testkit::ClassicEvent().GoldCondition(3, 0), nullptr, 3},
      {"negative gold holds on debt", testkit::ClassicEvent().GoldCondition(3, -5),
       [](State& s) { s.Gold = -1; }, 3},
      {"gold 500 below", testkit::ClassicEvent().GoldCondition(1, 500), [](State& s) { s.Gold = 499; }, 0},
      {"gold 500 reached", testkit::ClassicEvent().GoldCondition(1, 500), [](State& s) { s.Gold = 500; }, 1},
      {"gold 10000 is no condition", testkit::ClassicEvent().GoldCondition(1, 10'000),
       [](State& s) { s.Gold = maxGold; }, 0},
      {"flag 200 is no condition", testkit::ClassicEvent().FlagCondition(1, 200), nullptr, 0},
  };
  for (const auto& c : cases) {
    // The common start is members 0 and 1 without gold. The party mask 0b011 therefore holds, and
    // 0b1011 fails for want of member 3.
    State s = state({0, 1, noMember, noMember}, 0);
    if (c.change) c.change(s);
    // Taken straight from the built event, so a failure here points at selectPage and not at the
    // parser.
    std::array<pageHeader, pageCount> headers;
    for (int p = 0; p < 4; ++p)
      headers[static_cast<size_t>(p)] = c.event.pages[static_cast<size_t>(p)].header;
    EXPECT_EQ(selectPage(headers, s), c.page) << c.what;
  }
}

}  // namespace
}  // namespace classic

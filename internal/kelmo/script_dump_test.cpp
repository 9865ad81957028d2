/*
 * Checks the dump against exact strings, so a change of wording, spacing or offset in the dump
 * shows up here. The helpers build small works in memory, run WriteEventScripts on their view and
 * collect what reaches the sink. The tests go from a whole listing to the choice of map files, the
 * error texts, failing sinks and name files that cannot be read.
 */
#include "internal/kelmo/script_dump.h"

#include <gtest/gtest.h>

#include "internal/testkit/dump_names.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"

namespace kelmo {
namespace {

using testkit::KelmoCommand;
using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoScript;
using testkit::KelmoWork;
using testkit::ShiftJIS;

// Encodes the text as a script holds it, which decides the offsets expected below: こんにちは takes 10
// bytes in Shift_JIS, not the 15 of UTF-8.
base::Bytes textOperands(std::string_view utf8) { return base::ToBytes(ShiftJIS(utf8)); }

// Keeps status and text side by side, because a failed dump may still have written something.
struct Dump {
  base::Status status;
  std::string text;
};

Dump dump(const base::FileView& data, int mapID) {
  Dump d;
  d.status = WriteEventScripts(
      [&](base::ByteView b) {
        // Appends, since the buffer may hand over a long dump in several pieces.
        d.text.append(base::AsChars(b));
        return base::Ok();
      },
      data, mapID);
  return d;
}

// An empty string stands for success, so a case that wrongly succeeds fails its comparison instead
// of reading an error that is not there.
std::string dumpError(const base::FileView& data, int mapID) {
  Dump d = dump(data, mapID);
  return d.status.ok() ? "" : d.status.error().Message();
}

// Names only some entries of each list; their indices, such as item 5, spell 3 and group 2, are
// the operands the tests use.
KelmoWork namedWork() {
  std::vector<std::string> items(6);
  items[0] = ShiftJIS("やくそう");
  items[5] = ShiftJIS("どくけし");
  std::vector<std::string> magic(4);
  magic[3] = ShiftJIS("ヒール");
  std::vector<std::string> groups(3);
  groups[2] = ShiftJIS("スライム");
  testkit::KelmoPlayerFile players;
  players.members[0].name = ShiftJIS("アレン");
  players.members[1].name = ShiftJIS("リナ");
  KelmoWork work;
  work.Add("DAT_RPG/ITEM.DAT", testkit::KelmoItemFile(items))
      .Add("DAT_RPG/MAGIC.DAT", testkit::KelmoMagicFile(magic))
      .Add("DAT_RPG/ENEMY.DAT", testkit::KelmoEnemyFile(groups))
      .Add("DAT_RPG/PLAYER.DAT", players.Bytes());
  return work;
}

// One event on a map whose page runs script; the pages before it hold a condition.
KelmoWork oneScript(base::Bytes script, int slot = 0, int page = 0, int mapID = 1) {
  KelmoEvent event{slot, 1, 1, {}, {KelmoPage{}, KelmoPage{}, KelmoPage{}, KelmoPage{}}};
  // The dump skips later pages whose condition is 0, so pages 1 up to the wanted one get condition
  // 1. Page 0 needs none.
  for (int p = 1; p <= page; p++) event.pages[static_cast<size_t>(p)].condition = 1;
  event.pages[static_cast<size_t>(page)].script = std::move(script);
  KelmoMap map;
  map.events = {event};
  KelmoWork work;
  work.AddMap(mapID, map);
  return work;
}

// Covers in one listing the name lookups, indentation, skipped pages, unknown values and map
// order. The unknown cases matter as much as the known ones: they must keep their raw bytes in the
// text.
TEST(SecondGenerationDump, WritesAWorkLineByLine) {
  KelmoWork work = namedWork();

  // The last argument of KelmoCommand is the branch group, which shows up as two spaces for each
  // level. The money operands 10 27 00 00 are read low byte first: 2710h, or 10000.
  base::Bytes greeting = KelmoScript({
      KelmoCommand(0x01, textOperands("こんにちは")),
      KelmoCommand(0x08),
      KelmoCommand(0x66, {}, 1),
      KelmoCommand(0x14, {0}, 1),
      KelmoCommand(0x67, {}, 1),
      KelmoCommand(0x16, {0x10, 0x27, 0, 0}, 1),
      KelmoCommand(0x68),
      {0, 0xEE},  // the end; the byte after it is never read
  });
  // No zero byte closes this script, so its page is expected to stop after the last command
  // without an end line. Member 12 in the join command stands for someone in the party.
  base::Bytes automatic = KelmoScript({
      KelmoCommand(0x5A, {9, 5, 0, 0, 0}),
      KelmoCommand(0x1C, {12}, 1),
      KelmoCommand(0x73),
  });
  // Eight bytes of name, padded with spaces, and a ninth that is zero; any other ninth byte would
  // add the raw operands to the line.
  base::Bytes song = textOperands("BGM01   ");
  song.resize(9, 0);
  // The leading dot marks the cancelling option and is not printed. FF FF keeps the battle
  // background, and 255 is the running event itself. Opcode 40h has no name, and 02h comes with
  // three operands instead of two, so both fall back to raw bytes. The option's 7 text bytes put
  // the next record at 3 + 7 = 000Ah.
  base::Bytes gate = KelmoScript({
      KelmoCommand(0x69, textOperands(".やめる")),
      KelmoCommand(0x10, {7, 0, 3, 4}),
      KelmoCommand(0x42, {2, 0xFF, 0xFF}),
      KelmoCommand(0x46, song),
      KelmoCommand(0x4B, {255, 4}),
      KelmoCommand(0x40, {1, 2}),
      KelmoCommand(0x02, {1, 2, 3}),
      {0},
  });

  // Page 2 has condition 0 and must vanish, while page 3 behind it must still be printed, with a
  // header line and no commands.
  KelmoEvent greeter{0, 3, 4, {}, {}};
  greeter.pages = {KelmoPage{.trigger = 0, .script = greeting},
                   KelmoPage{.condition = 1, .flag = 12, .trigger = 4, .script = automatic},
                   KelmoPage{.condition = 0, .script = {0}},
                   KelmoPage{.condition = 4, .money = 500, .trigger = 2}};
  // Trigger 9 lies past the five known triggers, and condition 9 past the known conditions, so the
  // first is expected as a hex byte and the second as the first ten header bytes.
  KelmoEvent door{5, 10, 12, {}, {}};
  door.pages = {KelmoPage{.trigger = 1, .script = gate},
                KelmoPage{.condition = 3,
                          .member = 1,
                          .trigger = 9,
                          .script = KelmoScript({KelmoCommand(0x1A, {0, 3}), {0}})},
                KelmoPage{.condition = 9, .script = KelmoScript({KelmoCommand(0x13, {15}), {0}})},
                KelmoPage{}};
  KelmoMap seven;
  seven.events = {greeter, door};
  // Map 8 is added before map 7, yet the listing must come in ascending order.
  work.AddMap(8, KelmoMap{}).AddMap(7, seven);

  Dump d = dump(*work.View(), -1);
  ASSERT_TRUE(d.status.ok()) << d.status.error().Message();
  EXPECT_EQ(d.text, R"(MAP 007
  EVENT 000  座標 (3, 4)
    PAGE 0  出現条件 なし  イベント開始 決定キーが押された時
      0000  01  文章："こんにちは"
      000D  08  はい/いいえの選択
      0010  66    はいの場合
      0013  14    アイテムを増やす：やくそう(0)
      0017  67    いいえの場合
      001A  16    お金を増やす：10000
      0021  68  選択処理終了
      0024  00  ページ末尾
    PAGE 1  出現条件 スイッチ12番  イベント開始 自動的に始まる
      0000  5A  条件：どくけし(5)を持っている
      0008  1C    仲間を加える：パーティーの誰か
      000C  73  条件分岐終了
    PAGE 3  出現条件 お金(500)  イベント開始 主人公と重なって決定キー
  EVENT 005  座標 (10, 12)
    PAGE 0  出現条件 なし  イベント開始 主人公と触れた時
      0000  69    ○："やめる" (取消)
      000A  10  主人公を場所移動：(MAP=007,X=003,Y=004)
      0011  42  戦闘(ザコ敵)：スライム(2)：背景そのまま
      0017  46  ＢＧＭ変更：BGM01
      0023  4B  このイベントを動かす(単)：下に移動
      0028  40  未解析の命令 40h [引数 01 02]
      002D  02  スイッチをオン [引数 01 02 03]
      0033  00  ページ末尾
    PAGE 1  出現条件 仲間 リナ(1)  イベント開始 未解析 09h
      0000  1A  魔法を覚える：アレン(0)：ヒール(3)
      0005  00  ページ末尾
    PAGE 2  出現条件 未解析 09 00 00 00 00 00 00 00 00 00  イベント開始 決定キーが押された時
      0000  13  1.5秒ウェイト
      0004  00  ページ末尾

MAP 008

)");

  // One map on its own; the same lines.
  Dump only = dump(*work.View(), 8);
  ASSERT_TRUE(only.status.ok());
  EXPECT_EQ(only.text, "MAP 008\n\n");
}

TEST(SecondGenerationDump, ChoosesOnlyMapFilesOfThreeDigits) {
  KelmoWork work;
  work.AddMap(1, KelmoMap{});
  // Each name misses the pattern in one way or another: too few or too many digits, a sign or
  // letters where digits belong, another extension. MAP+12.DAT has the right length, so only the
  // digit check turns it down.
  for (const char* other : {"MAP1.DAT", "MAP0001.DAT", "MAP+12.DAT", "MAP-01.DAT", "MAPXYZ.DAT", "MAP12.DAT",
                            "MAP003.BIN", "NOTES.TXT"}) {
    work.Add(std::string("DAT_MAP/") + other, base::Bytes{1});
  }
  work.Add("DAT_MAP/map001.dat", KelmoMap{}.Bytes());  // the same map in another letter case
  auto view = work.View();
  // A folder that is named like a map file must not count as map 2.
  view->AddDir("DAT_MAP/MAP002.DAT");

  auto maps = scriptMaps(*view);
  ASSERT_TRUE(maps.has_value()) << maps.error().Message();
  EXPECT_EQ(*maps, std::vector<int>{1});
  Dump d = dump(*view, -1);
  EXPECT_TRUE(d.status.ok());
  EXPECT_EQ(d.text, "MAP 001\n\n");

  // Nothing that names a map.
  base::MemoryView none;
  none.Add("DAT_MAP/MAP1.DAT", "x");
  none.AddDir("DAT_MAP/MAP002.DAT");
  // The search for maps fails before the first line is written, hence the empty text.
  Dump empty = dump(none, -1);
  EXPECT_EQ(empty.status.error().Message(), "DAT_MAP: no MAP000.DAT-style map files");
  EXPECT_EQ(empty.text, "");

  // No folder at all: the view's own error.
  base::MemoryView bare;
  EXPECT_TRUE(base::Is(dump(bare, -1).status.error(), base::ErrNotExist));
}

TEST(SecondGenerationDump, ErrorsNameTheMapEventPageAndOffset) {
  // Forty-two bytes make fourteen records of three bytes each: opcode 08h, operand count 0 and
  // group 0. The broken record therefore starts at 2Ah, the offset expected in the message, and
  // its two bytes are fewer than the three a record needs.
  base::Bytes late(0x2A, 0);
  for (size_t at = 0; at < late.size(); at += 3) late[at] = 0x08;  // fourteen commands without operands
  late.push_back(0x13);  // then one cut short after its operand count
  late.push_back(1);

  KelmoMap badOffset;
  badOffset.events = {KelmoEvent{2, 1, 1, {}, {KelmoPage{.offset = 97}}}};

  // Slot 9 starts at the last two bytes of the event data: its position reads, its pages do not.
  KelmoMap shortPages;
  shortPages.events = {KelmoEvent{0, 1, 1, {}, {KelmoPage{}}}};
  shortPages.extraEventData = {7, 8};
  // The map is encoded and decoded once just to learn the size of its event data; the index entry
  // then points two bytes before that end.
  shortPages.index[9] = static_cast<std::uint16_t>(decodeMap(shortPages.Bytes())->EventData.size() - 2);

  // Runs each kind of failure through the whole dump, to fix how much of the place every message
  // names. The first script announces five operand bytes and holds one. The last three cases fail
  // while the map is loaded, so their messages have no "map" prefix from the dump.
  struct Case {
    const char* name;
    KelmoWork work;
    int map;
    std::string want;
  } cases[] = {
      {"truncated", oneScript({0x01, 5, 0, 'a'}), -1,
       "map 001: event 0 page 0: offset 0000h: truncated event command"},
      {"late", oneScript(late, 12, 1, 3), 3,
       "map 003: event 12 page 1: offset 002Ah: truncated event command"},
      {"page offset", KelmoWork{}.AddMap(5, badOffset), 5, "map 005: event 2: invalid page 0 offset 97"},
      {"short pages", KelmoWork{}.AddMap(1, shortPages), 1, "map 001: event 9: truncated pages"},
      {"number", KelmoWork{}, 1000, "invalid map number 1000"},
      {"missing map", KelmoWork{}.AddMap(1, KelmoMap{}), 2, "open DAT_MAP/MAP002.DAT: file does not exist"},
      {"undecodable map", KelmoWork{}.Add("DAT_MAP/MAP004.DAT", base::Bytes(3, 1)), 4,
       "DAT_MAP/MAP004.DAT: map header requires 44 bytes, got 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(dumpError(*c.work.View(), c.map), c.want) << c.name;
}

// A sink that takes the first n writes and fails every later one.
struct FailingSink {
  // The default of 0 makes the very first write fail.
  explicit FailingSink(int n = 0) : accepted(n) {}
  int accepted;
  std::string text;
  base::Error failure = base::Error::New("write out.txt: no space left on device");
  base::Status operator()(base::ByteView b) {
    // The count drops with every call, so once it is used up the sink keeps failing.
    if (accepted-- > 0) {
      text.append(base::AsChars(b));
      return base::Ok();
    }
    return failure;
  }
};

TEST(SecondGenerationDump, SinkFailures) {
  // A short dump reaches the sink only when it is flushed at the end: the error as it is.
  KelmoWork small;
  small.AddMap(1, KelmoMap{});
  FailingSink sink;
  // std::ref lets the dump write to this very object, so that its text and failure can be compared
  // afterwards.
  base::Status st = WriteEventScripts(std::ref(sink), *small.View(), -1);
  EXPECT_EQ(st.error().Message(), "write out.txt: no space left on device");
  EXPECT_TRUE(base::Is(st.error(), sink.failure));

  // Inside an event the buffer fills: the error carries the map number, and the buffer holds every byte
  // until then.
  std::vector<base::Bytes> lines(400, KelmoCommand(0x08));
  KelmoWork large = oneScript(KelmoScript(lines));
  // The first full buffer gets through and the second fails, which leaves exactly 4096 bytes in
  // the sink.
  FailingSink once(1);
  st = WriteEventScripts(std::ref(once), *large.View(), 1);
  EXPECT_EQ(st.error().Message(), "map 001: write out.txt: no space left on device");
  EXPECT_EQ(once.text.size(), 4096u);
  EXPECT_EQ(once.text.substr(0, 8), "MAP 001\n");

  // With room for 1000 writes the dump completes; its start must equal what the failing sink
  // received.
  FailingSink all(1000);
  ASSERT_TRUE(WriteEventScripts(std::ref(all), *large.View(), 1).ok());
  EXPECT_EQ(all.text.substr(0, 4096), once.text);
}

// A name list that cannot be loaded must cost only its own names: its entries turn into bare
// numbers, while the other three lists keep theirs.
TEST(SecondGenerationDump, NameFilesThatCannotBeReadLeaveNumbers) {
  KelmoWork good = namedWork();
  scriptNames names = loadScriptNames(*good.View());
  EXPECT_EQ(names.item(5), "どくけし(5)");
  EXPECT_EQ(names.spell(3), "ヒール(3)");
  EXPECT_EQ(names.member(1), "リナ(1)");
  EXPECT_EQ(names.group(2), "スライム(2)");

  // Item records are 40 bytes long, so item 200 starts at byte 8000. Its bad name empties the
  // whole list, which is why item 5 is expected as a number too.
  base::Bytes badName = good.files["DAT_RPG/ITEM.DAT"];
  badName[40 * 200] = 0x81;  // a lead byte without its trail: item 200 does not decode
  badName[40 * 200 + 1] = 0x20;

  struct Case {
    const char* file;
    base::Bytes bytes;
    std::string item, spell, member, group;
  } cases[] = {
      {"DAT_RPG/ITEM.DAT", {}, "5番", "ヒール(3)", "リナ(1)", "スライム(2)"},
      {"DAT_RPG/ITEM.DAT", base::Bytes(10239, 0), "5番", "ヒール(3)", "リナ(1)", "スライム(2)"},
      {"DAT_RPG/ITEM.DAT", badName, "5番", "ヒール(3)", "リナ(1)", "スライム(2)"},
      {"DAT_RPG/MAGIC.DAT", base::Bytes(20481, 0), "どくけし(5)", "3番", "リナ(1)", "スライム(2)"},
      {"DAT_RPG/PLAYER.DAT", base::Bytes(3079, 0), "どくけし(5)", "ヒール(3)", "1番", "スライム(2)"},
      {"DAT_RPG/ENEMY.DAT", base::Bytes(26111, 0), "どくけし(5)", "ヒール(3)", "リナ(1)", "2番"},
  };
  for (const Case& c : cases) {
    KelmoWork work = namedWork();
    // An entry without bytes stands for a file that does not exist, not for an empty one.
    if (c.bytes.empty()) {
      work.files.erase(c.file);
    } else {
      work.files[c.file] = c.bytes;
    }
    scriptNames n = loadScriptNames(*work.View());
    EXPECT_EQ(n.item(5), c.item) << c.file << " " << c.bytes.size();
    EXPECT_EQ(n.spell(3), c.spell) << c.file;
    EXPECT_EQ(n.member(1), c.member) << c.file;
    EXPECT_EQ(n.group(2), c.group) << c.file;
  }
}

}  // namespace
}  // namespace kelmo

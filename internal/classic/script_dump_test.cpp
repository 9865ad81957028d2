/*
 * Builds small works in memory, dumps their event scripts and compares the text with exact
 * expected lines; other tests call the wording helpers directly on hand-made bytes. The byte
 * helpers assemble scripts, namedWork supplies the names, and dump collects whatever reaches the
 * sink next to the returned status. Expected texts quote the names in namedWork, so a change there
 * shows up in several tests. The last two tests cover damaged files and a sink that fails.
 */
#include "internal/classic/script_dump.h"

#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "internal/testkit/classic_work.h"
#include "internal/testkit/dump_names.h"

namespace classic {
namespace {

using testkit::ClassicEvent;
using testkit::ShiftJIS;

// Takes ints so that char literals and hex numbers can stand side by side in one list; each is cut
// to its low byte.
base::Bytes bytes(std::initializer_list<int> values) {
  base::Bytes out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

base::Bytes concat(std::initializer_list<base::Bytes> parts) {
  base::Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Builds a whole write command: the code '*', one length byte, then the text. The length counts
// Shift JIS bytes, not characters, and must fit in a byte. The greeting of seven wide characters
// and a newline is 2 + 15 = 17 bytes, which is why the next command stands at 0011.
base::Bytes text(std::string_view utf8) {
  std::string sjis = ShiftJIS(utf8);
  base::Bytes out{'*', static_cast<std::uint8_t>(sjis.size())};
  out.insert(out.end(), sjis.begin(), sjis.end());
  return out;
}

struct Dump {
  base::Status status;
  std::string text;
};

// The sink itself never fails here, so an error in status comes from the dump, and text then holds
// what was written before it.
Dump dump(const base::FileView& data, int mapID) {
  Dump d;
  d.status = WriteEventScripts(
      [&](base::ByteView b) {
        d.text.append(base::AsChars(b));
        return base::Ok();
      },
      data, mapID);
  return d;
}

// A work with event files for the given banks only.
std::map<std::string, base::Bytes> workFiles(const testkit::ClassicWork& work, std::set<int> banks) {
  std::map<std::string, base::Bytes> files = work.Files();
  // Drops only event banks; the name tables stay, because the dump fails without them.
  for (int b = 0; b < 16; b++) {
    if (!banks.count(b)) files.erase(fmt::format("IVENT{:02d}.DAT", b));
  }
  return files;
}

testkit::ClassicWork namedWork() {
  testkit::ClassicWork work;
  work.members[0].name = ShiftJIS("アレス");
  // The white space around this name and two later ones must vanish in the expected texts, which
  // checks the trimming.
  work.members[2].name = ShiftJIS("\u3000ミナ ");
  work.items[3].name = ShiftJIS("やくそう");
  work.items[5].name = ShiftJIS(" どくけし");
  std::vector<testkit::ClassicEnemy> enemies(10);
  // Places 5 to 7 lie in enemy group 1, so the expected line for that group names the first and
  // third of them and skips the one whose number is 0.
  enemies[5] = {ShiftJIS("スライム"), 10};
  enemies[6] = {ShiftJIS("まぼろし"), 0};  // an empty place in the group
  enemies[7] = {ShiftJIS("ゴースト "), 5};
  work.enemies = enemies;
  return work;
}

TEST(FirstGenerationDump, WritesAWorkLineByLine) {
  testkit::ClassicWork work = namedWork();

  ClassicEvent greeter = ClassicEvent::At(0, 5, 7, 12);
  // Each '?' indents what follows by one level, and ':' is printed back at the level of its
  // question. Amounts are little-endian with the top bit as direction: 0x64, 0x80 is a loss of
  // 100. The move to screen 300 checks the map split: in rows of 32 screens that is row 9, column
  // 12, so with 8 by 8 screens per map and four maps side by side it is map 5, screen 1 * 8 + 4 =
  // 12. Cell 21 is 1 * 20 + 1, hence (1, 1).
  greeter.pages[0].script = concat({
      text("ようこそ\u3000村へ\n"),
      bytes({'?'}),
      bytes({'i', 3, 0}),
      bytes({':'}),
      bytes({'g', 0x64, 0x80}),
      bytes({'?'}),
      bytes({'y', 1}),
      bytes({':'}),
      bytes({'j', 0x2C, 0x01, 21}),
      bytes({0xA0, 1, 2}),
  });
  // The party condition is a bit set: 0b101 asks for members 0 and 2. Page 2 is left as it came
  // and does not appear in the expected text.
  greeter.ItemCondition(1, 5).PartyCondition(1, 0b101);
  // Header byte 5 is the figure, byte 6 the movement and byte 7 the start bits; the wording equals
  // scriptTrigger(1 + 8 * 2).
  greeter.pages[1].header[5] = 64;
  greeter.pages[1].header[6] = 1;
  greeter.pages[1].header[7] = 2;
  // The shop has four item operands, and 200 and 128 both read as no item. For 'w' and 'v' the
  // digits 0 to 3 turn and 4 to 7 move, each in the order up, right, down, left, so '8' has no
  // wording.
  greeter.pages[1].script = concat({bytes({'s', 3, 200, 0, 128}), bytes({'w', '6'}), bytes({'v', '8'})});
  // The amount is signed, so -1 must print as a real condition. The page has no commands and shows
  // the line for an empty script.
  greeter.GoldCondition(3, -1);
  greeter.pages[3].header[5] = 99;
  greeter.pages[3].header[7] = 3;
  work.events[0] = {greeter};

  // Screen 88 is row 2, column 24 in rows of 32, so map 3, screen 2 * 8 + 0 = 16.
  ClassicEvent keeper = ClassicEvent::At(88, 19, 11, 100, 7);
  // For 'b', numbers below 100 are songs, and from 100 on they are sound effects less 90: 100
  // gives effect 10. The inn price ignores the top bit: 0x8710 prints as 0x0710 = 1808.
  keeper.pages[0].script = concat({
      bytes({'b', 99}),
      bytes({'b', 100}),
      bytes({'e', '7'}),
      bytes({'c', 9, 0}),
      bytes({'f', 5, 0x80}),
      bytes({'n', 0x10, 0x87}),
      bytes({'h', 0x10, 0x80}),
      bytes({'x', 1, 0}),
      bytes({'d'}),
      bytes({'q'}),
  });
  work.events[3] = {keeper};

  auto view = testkit::ClassicFilesView(workFiles(work, {0, 3}));
  Dump d = dump(*view, -1);
  ASSERT_TRUE(d.status.ok()) << d.status.error().Message();
  EXPECT_EQ(d.text, R"(MAP 00
  EVENT 000  MAP 00 SCREEN 00 (画面 0) 座標 (5, 7)
    PAGE 0  条件 なし  起動 話す・調べるを実行したとき  表示 人物 12
      0000  *   文章を書く "ようこそ　村へ\n"
      0011  ?   はい／いいえの選択(「はい」の場合は次の行から)
      0012  i     アイテムが増える 道具 3(やくそう)
      0015  :   ‥‥＜いいえ＞の場合‥‥
      0016  g     お金が減る 100
      0019  ?     はい／いいえの選択(「はい」の場合は次の行から)
      001A  y       敵と遭遇する 敵の組 1(スライム、ゴースト)
      001C  :     ‥‥＜いいえ＞の場合‥‥
      001D  j       場所を移動する MAP 05 SCREEN 12 (画面 300) 座標 (1, 1)
      0021  A0      未解析の命令 A0h [引数 01 02]
    PAGE 1  条件 道具 5(どくけし) を所持 かつ 仲間 0(アレス)、仲間 2(ミナ) が同行  起動 自動的に処理を開始する  移動 ランダム  表示 地形の部品 64
      0000  s   お店の処理を実行 道具 3(やくそう)、道具なし、道具 0()、道具なし
      0005  w   主人公キャラ下に移動
      0007  v   未解析の命令 76h [引数 38]
    PAGE 3  条件 所持金が -1 以上  起動 自動的に処理を開始する・主人公キャラと接触したとき  表示 なし
      (命令なし)

MAP 03
  EVENT 000  MAP 03 SCREEN 16 (画面 88) 座標 (19, 11)
    PAGE 0  条件 なし  起動 話す・調べるを実行したとき  移動 未解析 7  表示 未解析の画像 100
      0000  b   ＢＧＭを変更する 99番
      0002  b   効果音を鳴らす 10番
      0004  e   画面を揺らす
      0006  c   主人公キャラを加える 仲間 9
      0009  f   ゲーム進行スイッチオフ 5番
      000C  n   宿屋の処理を実行 宿泊費用 1808
      000F  h   主人公キャラのＨＰ－ 16
      0012  x   経験値が増える 1
      0015  d   主人公キャラを毒化
      0016  q   ゲームを終了する

)");

  // One bank on its own; a bank without a file is an error only when asked for.
  Dump three = dump(*view, 3);
  ASSERT_TRUE(three.status.ok());
  // The search stops at the bank's heading, because no line of bank 0 mentions map 3.
  EXPECT_EQ(three.text, d.text.substr(d.text.find("MAP 03")));
  Dump five = dump(*view, 5);
  EXPECT_EQ(five.status.error().Message(), "open IVENT05.DAT: file does not exist");
}

// Covers the edges of the operand ranges. Effect 255 prints as 255 - 90 = 165, 0x7FFF is the
// largest gain since the top bit means loss, and cell 255 is 12 * 20 + 15, hence (15, 12). Groups
// 0 and 31 get brackets even with no name inside, while 40 gets none.
TEST(FirstGenerationDump, CommandWordings) {
  testkit::ClassicWork work = namedWork();
  auto view = work.View();
  scriptNames names{view.get(), work.PlayerFile(), work.Files()["ITEM.DAT"]};
  struct Case {
    base::Bytes command;
    std::string want;
  } cases[] = {
      {bytes({'b', 255}), "効果音を鳴らす 165番"},
      {bytes({'c', 2, 0x80}), "主人公キャラをはずす 仲間 2(ミナ)"},
      {bytes({'c', 8, 0}), "主人公キャラを加える 仲間 8"},
      {bytes({'e', '0'}), "画面をフラッシュ"},
      {bytes({'e', '9'}), "イベントを一時消去"},
      {bytes({'e', 'A'}), "未解析の命令 65h [引数 41]"},
      {bytes({'f', 5, 0}), "ゲーム進行スイッチオン 5番"},
      {bytes({'g', 0xFF, 0x7F}), "お金が増える 32767"},
      {bytes({'i', 200, 0}), "アイテムが増える 道具なし"},
      {bytes({'i', 5, 0x80}), "アイテムが減る 道具 5(どくけし)"},
      {bytes({'m', 7, 0x80}), "主人公キャラのＭＰ－ 7"},
      {bytes({'p'}), "主人公キャラを麻痺"},
      {bytes({'t', 0xFF, 0xFF, 255}), "テレポートの場所を設定 MAP 1023 SCREEN 63 (画面 65535) 座標 (15, 12)"},
      {bytes({'v', '0'}), "イベント上を向く"},
      {bytes({'v', '5'}), "イベント右に移動"},
      {bytes({'w', '3'}), "主人公キャラ左を向く"},
      {bytes({'w', '/'}), "未解析の命令 77h [引数 2F]"},
      {bytes({'x', 1, 0x80}), "経験値が減る 1"},
      {bytes({'y', 0}), "敵と遭遇する 敵の組 0()"},
      {bytes({'y', 31}), "敵と遭遇する 敵の組 31()"},
      {bytes({'y', 40}), "敵と遭遇する 敵の組 40"},
      {bytes({'a', 1, 2}), "未解析の命令 61h [引数 01 02]"},
      {bytes({'*', 0}), "文章を書く \"\""},
      {bytes({'*', 3, 'a', 0, 'b'}), "文章を書く \"a\""},
      {bytes({'*', 2, 0x81, 0x20}), "文章を書く \"\""},  // does not decode
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names.command(c.command[0], base::ByteView(c.command).subspan(1)), c.want);
  }

  // Without a readable "ENEMY.DAT" a group is its number alone.
  scriptNames noEnemies = names;
  // A view that holds no files. The copy keeps its player and item tables, and since enemyFile is
  // unset it looks for the enemies through this view and fails.
  base::MemoryView empty;
  noEnemies.data = &empty;
  EXPECT_EQ(noEnemies.command('y', bytes({1})), "敵と遭遇する 敵の組 1");
}

// Each question indents what follows it; a made-up script may nest thousands deep.
TEST(FirstGenerationDump, DeepQuestionsIndentEveryLevel) {
  testkit::ClassicWork work = namedWork();
  auto view = work.View();
  scriptNames names{view.get(), work.PlayerFile(), work.Files()["ITEM.DAT"]};
  for (size_t depth : {size_t{0}, size_t{1}, size_t{511}, size_t{512}, size_t{513}, size_t{1500}}) {
    SCOPED_TRACE(depth);
    // Every '?' is one byte, so the final 'q' sits at offset depth: at 1500 its line starts with
    // 05DC and is padded by 3000 spaces.
    base::Bytes commands(depth, '?');
    commands.push_back('q');
    std::string text;
    base::ByteSink sink = [&](base::ByteView b) {
      text.append(b.begin(), b.end());
      return base::Ok();
    };
    base::BufferedSink out(sink);
    ASSERT_TRUE(names.writeCommands(out, commands).ok());
    // The sink sees the buffered lines for certain only after the flush, so it has to come before
    // the text is looked at.
    ASSERT_TRUE(out.Flush().ok());
    const std::string pad(2 * depth, ' ');
    const std::string last = fmt::format("      {:04X}  q   {}ゲームを終了する\n", depth, pad);
    // Keeps the subtraction in the next check from wrapping when the output is too short.
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
  }
}

TEST(FirstGenerationDump, HeadingWordings) {
  EXPECT_EQ(scriptTrigger(0), "話す・調べるを実行したとき");
  // The low three bits are the movement and the bits from 8 up say how the event starts: 8 for
  // contact, 16 for automatic, 24 for both. Movement 0 is left out of the wording.
  EXPECT_EQ(scriptTrigger(1 + 8 * 2), "自動的に処理を開始する  移動 ランダム");
  EXPECT_EQ(scriptTrigger(8 * 3), "自動的に処理を開始する・主人公キャラと接触したとき");
  EXPECT_EQ(scriptTrigger(8 + 6), "主人公キャラと接触したとき  移動 未解析 6");
  // 9 + 8 = 17 is the same value as 1 + 8 * 2, so both must read alike.
  EXPECT_EQ(scriptTrigger((9 + 8 * 1) % 256),
            "自動的に処理を開始する  移動 ランダム");  // movement spills into the start bits
  // Figures up to 63 are people and 64 to 98 terrain parts; the first test covers 99, which shows
  // nothing, and 100, the first unknown one.
  EXPECT_EQ(scriptFigure(63), "人物 63");
  EXPECT_EQ(scriptFigure(98), "地形の部品 98");
  EXPECT_EQ(scriptFigure(255), "未解析の画像 255");

  testkit::ClassicWork work = namedWork();
  work.members[7].name = "";
  // No view is needed, since conditions draw only on the player and item tables.
  scriptNames names{nullptr, work.PlayerFile(), work.Files()["ITEM.DAT"]};
  struct Case {
    // In order: item, party bits, flag, then the gold amount, low byte first. The values 0x80, 0,
    // 200 and 0x2710 = 10000 each mean no condition, so a row can test one part alone; 0x270F is
    // 9999, the highest amount that still counts.
    pageHeader header;
    std::string want;
  } cases[] = {
      {{0x80, 0, 200, 0x10, 0x27}, ""},
      {{0xFF, 0, 255, 0xFF, 0x7F}, ""},
      {{0, 0, 200, 0x10, 0x27}, "道具 0() を所持"},
      {{0x80, 0x80, 200, 0x10, 0x27}, "仲間 7() が同行"},
      {{0x80, 0, 199, 0x10, 0x27}, "フラグ 199 が ON"},
      {{0x80, 0, 200, 0x0F, 0x27}, "所持金が 9999 以上"},
      {{0x80, 0, 200, 0x00, 0x80}, "所持金が -32768 以上"},
      {{3, 1, 0, 0, 0},
       "道具 3(やくそう) を所持 かつ 仲間 0(アレス) が同行 かつ フラグ 0 が ON かつ 所持金が 0 以上"},
  };
  for (const Case& c : cases) EXPECT_EQ(names.condition(c.header), c.want);
}

TEST(FirstGenerationDump, Quoting) {
  EXPECT_EQ(quoteText("a\u3000\u00a0b"), "\"a\u3000\u00a0b\"");
  EXPECT_EQ(quoteText("\"\\\n\t\x7f\x01"), R"("\"\\\n\t\x7f\x01")");
  // A line separator, a zero width space, a private use character and a tag character are all
  // invisible or undefined on screen, so they must come out as escapes, with eight digits beyond
  // U+FFFF.
  EXPECT_EQ(quoteText("\u2028\u200b\ue000\U000e0001"), R"("\u2028\u200b\ue000\U000e0001")");
  // A single quote needs no escape between double quotes; quoteCode has it the other way round.
  EXPECT_EQ(quoteText("'\ufffd"), "\"'\ufffd\"");

  struct Case {
    std::uint8_t code;
    std::string want;
  } cases[] = {
      {'s', "'s'"},          {'\'', R"('\'')"},     {'"', "'\"'"},       {'\\', R"('\\')"},
      {0x07, R"('\a')"},     {0x1B, R"('\x1b')"},   {0x7F, R"('\x7f')"}, {0x85, R"('\u0085')"},
      {0xA0, R"('\u00a0')"}, {0xAD, R"('\u00ad')"}, {0xE9, "'\u00e9'"},  {' ', "' '"},
  };
  // The cast makes a failure print the number instead of a raw character.
  for (const Case& c : cases) EXPECT_EQ(quoteCode(c.code), c.want) << int(c.code);
}

TEST(FirstGenerationDump, Errors) {
  testkit::ClassicWork work = namedWork();
  ClassicEvent filler = ClassicEvent::At(0, 0, 0);
  // Seven plain events come first so that the broken one is event 7 in the message.
  std::vector<ClassicEvent> events(7, filler);
  ClassicEvent shortShop = filler;
  // Gives page 2 a condition; the first test shows that a page 2 left as it came is not dumped.
  shortShop.FlagCondition(2, 1);
  // Eighteen one-byte commands put the shop command at offset 0012h.
  shortShop.pages[2].script = base::Bytes(0x12, 'd');
  shortShop.pages[2].script.push_back('s');
  shortShop.pages[2].script.push_back(1);  // three bytes short of the five
  events.push_back(shortShop);
  work.events[3] = events;

  std::map<std::string, base::Bytes> files = work.Files();
  auto longPlayers = files;
  longPlayers["PLAYER.DAT"].push_back(0);
  auto noItems = files;
  noItems.erase("ITEM.DAT");
  auto badBank = files;
  badBank["IVENT02.DAT"] = bytes({0xFF, 0xFF, 0, 0});

  struct Case {
    const char* name;
    std::map<std::string, base::Bytes> files;
    int map;
    std::string want;
    bool beforeReading = false;
  } cases[] = {
      // No file read (the view is empty), no line written.
      {"bank 16", {}, 16, "map 16 is outside 0..15", true},
      {"bank -2", {}, -2, "map -2 is outside 0..15", true},
      {"player file", longPlayers, -1, "PLAYER.DAT: invalid length 471, want 470", true},
      {"item file", noItems, 3, "open ITEM.DAT: file does not exist", true},
      {"command", files, 3, "map 03: event 7: page 2: offset 0012h: command 's' needs 5 bytes, 2 remain"},
      {"event file", badBank, -1, "IVENT02.DAT: truncated page at 0000"},
  };
  for (const Case& c : cases) {
    Dump d = dump(*testkit::ClassicFilesView(c.files), c.map);
    EXPECT_EQ(d.status.ok() ? "" : d.status.error().Message(), c.want) << c.name;
    // Only these cases promise empty output; the others fail midway and may leave earlier lines in
    // the sink.
    if (c.beforeReading) {
      EXPECT_EQ(d.text, "") << c.name;
    }
  }

  // A page that ends one byte into a shop command.
  scriptNames names{nullptr, work.PlayerFile(), files["ITEM.DAT"]};
  std::string sink;
  scriptBuffer out([&](base::ByteView b) {
    sink.append(base::AsChars(b));
    return base::Ok();
  });
  // Called directly, writeCommands names just the offset; the map, event and page in front of it
  // are added by its callers.
  EXPECT_EQ(names.writeCommands(out, bytes({'d', 's'})).error().Message(),
            "offset 0001h: command 's' needs 5 bytes, 1 remain");
  EXPECT_EQ(names.writeCommands(out, bytes({'*'})).error().Message(),
            "offset 0000h: command '*' needs 2 bytes, 1 remain");
}

TEST(FirstGenerationDump, AFailedWriteIsReportedByTheFlush) {
  testkit::ClassicWork work = namedWork();
  ClassicEvent talker = ClassicEvent::At(0, 1, 1);
  for (int i = 0; i < 200; i++) talker.pages[0].script.push_back('d');
  work.events[0] = {talker};  // some 8 KB of lines

  const base::Error full = base::Error::New("write dump.txt: no space left on device");
  int writes = 0;
  auto failing = [&](base::ByteView) -> base::Status {
    writes++;
    return full;
  };

  // The dump goes on after the failed write, so a later broken bank still ends it with its own error.
  auto broken = work.Files();
  broken["IVENT01.DAT"] = bytes({0xFF, 0xFF, 0, 0});
  base::Status st = WriteEventScripts(failing, *testkit::ClassicFilesView(broken), -1);
  // The broken bank's own error wins over the earlier write error.
  EXPECT_EQ(st.error().Message(), "IVENT01.DAT: truncated page at 0000");
  // One call in all: after the first failure the sink is not tried again, however many lines
  // follow.
  EXPECT_EQ(writes, 1);

  writes = 0;
  st = WriteEventScripts(failing, *work.View(), -1);
  // With no broken bank, the write error itself must come out, with nothing put in front of its
  // message.
  EXPECT_TRUE(base::Is(st.error(), full));
  EXPECT_EQ(st.error().Message(), full.Message());
  EXPECT_EQ(writes, 1);
}

}  // namespace
}  // namespace classic

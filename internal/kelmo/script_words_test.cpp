/*
 * Pins the Japanese wording of script commands, conditions, page headings and triggers, each given
 * as raw bytes. The case tables share the names from someNames(), which are mostly blank, so both
 * the named form and the bare number come up. Input without a wording of its own is expected to
 * keep its raw bytes in hex, so that nothing in a script gets lost silently. Numbers wider than a
 * byte are little-endian.
 */
#include "internal/kelmo/script_words.h"

#include <gtest/gtest.h>

#include "internal/base/strings.h"
#include "internal/testkit/dump_names.h"

namespace kelmo {
namespace {

using testkit::ShiftJIS;

// Command texts are Shift_JIS bytes while the literals here are UTF-8, so they have to be encoded
// before they can serve as operands.
base::Bytes sjis(std::string_view utf8) { return base::ToBytes(ShiftJIS(utf8)); }

// Entries not set here stay empty strings, and named() answers those with the number, as for item
// 7 or spell 4. The lists keep their full lengths, so an empty entry and an index past the end can
// be told apart: 255 against 256 for items, 11 against 12 for members.
scriptNames someNames() {
  scriptNames n;
  n.items = std::vector<std::string>(256);
  // Id 0 is an ordinary entry: a zero operand has to give this name, not the number form.
  n.items[0] = "やくそう";
  // A full-width space in front and an ASCII one behind; both have to go before the id is
  // appended.
  n.items[5] = "\u3000どくけし ";
  // Not an empty string, but nothing is left of it after trimming, so item 6 has to read as a
  // number.
  n.items[6] = " \u3000\t";
  n.magic = std::vector<std::string>(256);
  n.magic[3] = "ヒール";
  n.members = std::vector<std::string>(12);
  n.members[0] = "アレン";
  n.members[1] = "リナ";
  n.groups = std::vector<std::string>(256);
  n.groups[2] = "スライム";
  return n;
}

TEST(SecondGenerationWords, CommandWordings) {
  base::Bytes song = base::ToBytes("TOWN");
  // The operand is a nine-byte field, the name padded with zeros.
  song.resize(9, 0);
  base::Bytes songMarked = song;
  // The last byte lies behind the name. When it is set, the wording has to add the raw operands,
  // since the name alone would hide it.
  songMarked[8] = 1;
  // The name ends at the first zero, so the X behind it must not appear, and the space before that
  // zero is trimmed. 0x82 0xA0 is not valid UTF-8 and is expected as hex escapes.
  base::Bytes sjisSong = {0x82, 0xA0, 'A', ' ', 0, 'X', 0, 0, 0};

  // Worked values: 0x0A 0x01 is 10 + 1 * 256 = 266, and 0x10 0x27 is 16 + 39 * 256 = 10000. A wait
  // of 15 reads 1.5 seconds because its unit is a tenth. Four 0xFF bytes have to read 4294967295,
  // so amounts are unsigned.
  struct Case {
    std::uint8_t opcode;
    // A count other than the command's own gives just its name and the raw bytes, as for 02h with
    // three. An empty list is still such a mismatch for 46h, but the right count for 6Eh, which
    // therefore gets no tail.
    base::Bytes operands;
    std::string want;
  } cases[] = {
      // Texts, quoted.
      {0x01, sjis("あ\n\u3000い\"\\"), R"(文章："あ\n\u3000い\"\\")"},
      {0x01, {0x81, 0x20}, "文章：\"\ufffd \""},  // the decoder's replacement character stays
      {0x01, {}, R"(文章："")"},
      {0x65, sjis("続き"), "    ：\"続き\""},
      {0x69, sjis("はい"), "○：\"はい\""},
      {0x69, sjis(".やめる"), "○：\"やめる\" (取消)"},
      {0x69, {'.'}, "○：\"\" (取消)"},
      // Switches, variables, marks.
      {0x02, {0x0A, 0x01}, "スイッチ266番をオンにする"},
      {0x03, {1, 0}, "スイッチ1番をオフにする"},
      {0x04, {3, 200}, "変数3番に200を代入"},
      {0x05, {3, 1}, "変数3番を1増やす"},
      {0x06, {3, 1}, "変数3番を1減らす"},
      {0x07, {1, 9}, "変数1番に乱数(0-9)を代入"},
      {0x0A, {255}, "このイベントを一時消去"},
      {0x0A, {4}, "イベント4を一時消去"},
      {0x0C, {2}, "マーク2番を設定"},
      {0x0D, {2}, "マーク2番に戻る"},
      // Places and waits.
      {0x11, {0x2C, 0x01, 5, 6}, "船を場所移動：(MAP=300,X=005,Y=006)"},
      {0x12, {0x10, 0x27, 200, 0}, "飛空船を場所移動：(MAP=10000,X=200,Y=000)"},
      {0x13, {5}, "0.5秒ウェイト"},
      {0x13, {15}, "1.5秒ウェイト"},
      {0x2D, {1, 0, 2, 3}, "テレポート場所追加：(MAP=001,X=002,Y=003)"},
      {0x30, {1, 0, 2, 3}, "洞窟脱出の場所設定：(MAP=001,X=002,Y=003)"},
      {0x2E, {1, 0}, "テレポート場所削除：(MAP=001)"},
      {0x2F, {0}, "テレポートを禁止する"},
      {0x31, {1}, "洞窟脱出を許可する"},
      {0x3B, {2}, "並び替えを許可する"},
      // Items, money, members.
      {0x14, {5}, "アイテムを増やす：どくけし(5)"},
      {0x15, {6}, "アイテムを減らす：6番"},  // a name of blanks only
      {0x15, {7}, "アイテムを減らす：7番"},
      {0x16, {0x10, 0x27, 0, 0}, "お金を増やす：10000"},
      {0x17, {0xFF, 0xFF, 0xFF, 0xFF}, "お金を減らす：4294967295"},
      {0x18, {1, 0}, "装備をつける：リナ(1)：やくそう(0)"},
      {0x19, {0, 4}, "装備を外す：アレン(0)：装飾品"},
      {0x19, {0, 5}, "装備を外す：アレン(0)：装備欄5"},
      {0x1A, {0, 3}, "魔法を覚える：アレン(0)：ヒール(3)"},
      {0x1B, {12, 4}, "魔法を忘れる：12番：4番"},
      {0x1C, {12}, "仲間を加える：パーティーの誰か"},
      {0x1D, {1}, "仲間を外す：リナ(1)"},
      {0x2C, {13}, "全回復する：パーティー全員"},
      {0x26, {11}, "毒状態にする：11番"},
      {0x1E, {13, 0x10, 0x27, 0, 0}, "経験値を増やす：パーティー全員：10000"},
      {0x1F, {0, 0xFF, 0xFF, 0xFF, 0xFF}, "経験値を減らす：アレン(0)：4294967295"},
      {0x20, {0, 5}, "レベルを上げる：アレン(0)：5"},
      {0x23, {1, 0xE8, 0x03}, "ＨＰを減らす：リナ(1)：1000"},
      {0x24, {255, 1, 0}, "ＭＰを増やす：255番：1"},
      {0x70, {0}, "○：やくそう(0)"},
      // Screen.
      {0x34, {30}, "画面を黒にフェードアウト(30)"},
      {0x39, {2}, "画面を白からフェードイン(2)"},
      {0x36, {8, 3}, "画面をモノクロにする(3)"},
      {0x36, {11, 3}, "画面を夜の色にする(3)"},
      {0x36, {12, 0}, "画面を色12にする(0)"},
      {0x3A, {0x34, 0x12}, "一枚絵4660番を表示する"},
      // Inn, battles, sound.
      {0x3F, {100, 0}, "宿屋の処理：料金100"},
      {0x43, {2, 3, 0}, "戦闘(通常)：スライム(2)：背景3番"},
      {0x44, {9, 0xFF, 0xFF}, "戦闘(負けても良い)：9番：背景そのまま"},
      {0x46, song, "ＢＧＭ変更：TOWN"},
      {0x46, songMarked, "ＢＧＭ変更：TOWN [引数 54 4F 57 4E 00 00 00 00 01]"},
      {0x46, sjisSong, R"(ＢＧＭ変更：\x82\xa0A)"},  // raw bytes that are not UTF-8 stay readable
      {0x48, {3}, "効果音3番"},
      // Figures and motions.
      {0x4A, {0}, "主人公を動かす(単)：動かない"},
      {0x4A, {2}, "主人公を動かす(単)：向き固定解除"},
      {0x4A, {3}, "主人公を動かす(単)：下を向く"},
      {0x4A, {5}, "主人公を動かす(単)：下に高速移動"},
      {0x4A, {14}, "主人公を動かす(単)：上に高速移動"},
      {0x4A, {15}, "主人公を動かす(単)：右に回転"},
      {0x4A, {17}, "主人公を動かす(単)：右に高速回転"},
      {0x4A, {18}, "主人公を動かす(単)：未解析の動作12h"},
      {0x4B, {255, 7}, "このイベントを動かす(単)：左に移動"},
      {0x4B, {255, 10}, "このイベントを動かす(単)：右に移動"},
      {0x55, {6}, "主人公の動作指定：左を向く"},
      {0x56, {4, 0, 1}, "イベント4の動作指定：向き固定"},
      {0x56, {4, 1, 1}, "イベント4の動作指定：向き固定 [引数 04 01 01]"},
      {0x57, {4}, "指定した動作を4クロック実行"},
      {0x4C, {1, 2, 0, 7}, "主人公の絵を変更：リナ(1)：セット2の7番"},
      {0x4E, {1, 0, 4}, "飛空船の絵を変更：セット1の4番"},
      {0x50, {3, 0, 10, 11}, "イベント3を瞬間移動：(X=010,Y=011)"},
      {0x50, {255, 1, 0, 0}, "このイベントを瞬間移動：(X=000,Y=000) [引数 FF 01 00 00]"},
      {0x51, {1, 2}, "イベント1と2を交換"},
      {0x51, {255, 2}, "このイベントとイベント2を交換"},
      {0x51, {1, 255}, "イベント1とこのイベントを交換"},
      // The name alone.
      {0x08, {}, "はい/いいえの選択"},
      {0x4F, {}, "指定した動作を1/2クロック実行"},
      {0x62, {}, "終了(MS-DOSに戻る)"},
      {0x6E, {}, "選択処理終了"},
      // No name, and operand counts other than the table's.
      {0x40, {1, 2}, "未解析の命令 40h [引数 01 02]"},
      {0xFF, {}, "未解析の命令 FFh [引数 ]"},
      {0x02, {1, 2, 3}, "スイッチをオン [引数 01 02 03]"},
      {0x08, {1}, "はい/いいえの選択 [引数 01]"},
      {0x46, {}, "ＢＧＭ変更 [引数 ]"},
      {0x5A, {1, 2}, "条件 [引数 01 02]"},
  };
  const scriptNames names = someNames();
  for (const Case& c : cases) {
    // On a mismatch the opcode and operands are printed in hex, which identifies the failing row.
    EXPECT_EQ(scriptCommandText(c.opcode, c.operands, names), c.want)
        << std::hex << int(c.opcode) << " " << base::HexBytes(c.operands);
  }
}

TEST(SecondGenerationWords, Conditions) {
  struct Case {
    // The kind comes first, then its arguments, padded with zeros. In kinds 7 and 8 one byte holds
    // both axis and comparison: 0 is X equal, 2 is X at most, 4 is Y at least and 5 is Y at most,
    // while 6 is out of range and falls back to the raw bytes.
    std::array<std::uint8_t, 5> operands;
    std::string want;
  } cases[] = {
      {{0, 0x0A, 0, 0, 0}, "スイッチ10番がオン"},
      {{1, 0xE7, 0x03, 0, 0}, "スイッチ999番がオフ"},
      {{2, 3, 4, 0, 0}, "変数3番が4"},
      {{3, 3, 4, 0, 0}, "変数3番が4以上"},
      {{4, 3, 4, 0, 0}, "変数3番が4以下"},
      {{5, 3, 0, 0, 0}, "主人公が上を向いている"},
      {{6, 255, 9, 0, 0}, "このイベントが未解析の方向09hを向いている"},
      {{7, 0, 20, 0, 0}, "主人公のＸ座標が20"},
      {{7, 4, 20, 0, 0}, "主人公のＹ座標が20以上"},
      {{7, 6, 0, 0, 0}, "未解析の条件 [引数 07 06 00 00 00]"},
      {{8, 2, 2, 9, 0}, "イベント2のＸ座標が9以下"},
      {{8, 2, 5, 9, 0}, "イベント2のＹ座標が9以下"},
      {{8, 2, 6, 9, 0}, "未解析の条件 [引数 08 02 06 09 00]"},
      {{9, 5, 0, 0, 0}, "どくけし(5)を持っている"},
      {{10, 0x40, 0x42, 0x0F, 0}, "所持金が1000000以上"},
      {{10, 0xFF, 0xFF, 0xFF, 0xFF}, "所持金が4294967295以上"},
      {{11, 12, 5, 0, 0}, "パーティーの誰かがどくけし(5)を装備している"},
      {{11, 0, 0, 1, 0}, "アレン(0)が256番を装備している"},
      {{12, 0, 3, 0, 0}, "アレン(0)がヒール(3)を使える"},
      {{13, 3, 0, 0, 0}, "パーティーが3人"},
      {{14, 1, 0, 0, 0}, "リナ(1)がパーティーにいる"},
      {{15, 1, 10, 0, 0}, "リナ(1)のレベルが10以上"},
      {{16, 13, 0, 1, 0}, "パーティー全員のＨＰが256以上"},
      {{17, 0, 0, 0, 0}, "アレン(0)のＨＰが満タン"},
      {{18, 0, 5, 0, 0}, "アレン(0)のＭＰが5以上"},
      {{19, 13, 0, 0, 0}, "パーティー全員のＭＰが満タン"},
      {{20, 1, 0, 0, 0}, "リナ(1)が毒に侵されている"},
      {{21, 1, 0, 0, 0}, "リナ(1)が麻痺している"},
      {{22, 1, 0, 0, 0}, "リナ(1)が気絶している"},
      {{23, 0, 0, 0, 0}, "お店で何か買った"},
      {{24, 0, 0, 0, 0}, "未解析の条件 [引数 18 00 00 00 00]"},
      {{255, 1, 2, 3, 4}, "未解析の条件 [引数 FF 01 02 03 04]"},
  };
  const scriptNames names = someNames();
  for (const Case& c : cases) {
    // Goes through command 5Ah instead of calling scriptCondition() directly, so the prefix and
    // the hand-over of all five bytes are covered too.
    EXPECT_EQ(scriptCommandText(0x5A, c.operands, names), "条件：" + c.want) << base::HexBytes(c.operands);
  }
}

TEST(SecondGenerationWords, PageHeadings) {
  // Pads to the full 19 bytes, so a row lists only the bytes that matter to it.
  auto header = [](std::vector<std::uint8_t> head) {
    head.resize(19, 0);
    return head;
  };
  struct Case {
    // Each kind reads its own offset: the item is byte 3, the member bytes 4 and 5, so 0 1 there
    // is 256, and the money bytes 6 to 9. An unknown kind shows ten bytes, which is why the final
    // 10 of its row is absent from the wording.
    base::Bytes header;
    std::string want;
  } cases[] = {
      {header({0}), "なし"},
      {header({1, 0xE8, 0x03}), "スイッチ1000番"},
      {header({2, 0, 0, 5}), "アイテム どくけし(5)"},
      {header({2, 0, 0, 200}), "アイテム 200番"},
      {header({3, 0, 0, 0, 1, 0}), "仲間 リナ(1)"},
      {header({3, 0, 0, 0, 0, 1}), "仲間 256番"},
      {header({4, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), "お金(4294967295)"},
      {header({5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "未解析 05 01 02 03 04 05 06 07 08 09"},
  };
  const scriptNames names = someNames();
  for (const Case& c : cases)
    EXPECT_EQ(scriptPageCondition(c.header, names), c.want) << base::HexBytes(c.header);

  EXPECT_EQ(scriptTrigger(3), "主人公と重なった瞬間");
  EXPECT_EQ(scriptTrigger(4), "自動的に始まる");
  // 5 is the first code after the named ones and has to keep its value in hex.
  EXPECT_EQ(scriptTrigger(5), "未解析 05h");
  EXPECT_EQ(scriptTrigger(0xAB), "未解析 ABh");
}

TEST(SecondGenerationWords, NamesAreTrimmedOfUnicodeSpaces) {
  const scriptNames names = someNames();
  EXPECT_EQ(named(names.items, 5), "どくけし(5)");
  EXPECT_EQ(named(names.items, -1), "-1番");
  // One past the last entry, where an unchecked index would read outside the list.
  EXPECT_EQ(named(names.items, 256), "256番");
  EXPECT_EQ(named({}, 0), "0番");
}

}  // namespace
}  // namespace kelmo

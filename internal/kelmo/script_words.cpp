#include "internal/kelmo/script_words.h"

#include <fmt/format.h>

#include "internal/base/quote.h"
#include "internal/base/utf8.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

constexpr std::array<scriptCommand, 256> buildCommands() {
  std::array<scriptCommand, 256> t{};
  t[0x01] = {"文章", textOperands};
  t[0x02] = {"スイッチをオン", 2};
  t[0x03] = {"スイッチをオフ", 2};
  t[0x04] = {"変数の値をセット", 2};
  t[0x05] = {"変数の値を増やす", 2};
  t[0x06] = {"変数の値を減らす", 2};
  t[0x07] = {"変数に乱数を代入", 2};
  t[0x08] = {"はい/いいえの選択", 0};
  t[0x09] = {"任意の文字列の選択", 0};
  t[0x0A] = {"イベントを一時消去", 1};
  t[0x0B] = {"イベント処理を中断", 0};
  t[0x0C] = {"マークを設定", 1};
  t[0x0D] = {"マークに戻る", 1};
  t[0x0E] = {"キー入力を待つ", 0};
  t[0x10] = {"主人公を場所移動", 4};
  t[0x11] = {"船を場所移動", 4};
  t[0x12] = {"飛空船を場所移動", 4};
  t[0x13] = {"ウェイト", 1};
  t[0x14] = {"アイテムを増やす", 1};
  t[0x15] = {"アイテムを減らす", 1};
  t[0x16] = {"お金を増やす", 4};
  t[0x17] = {"お金を減らす", 4};
  t[0x18] = {"装備をつける", 2};
  t[0x19] = {"装備を外す", 2};
  t[0x1A] = {"魔法を覚える", 2};
  t[0x1B] = {"魔法を忘れる", 2};
  t[0x1C] = {"仲間を加える", 1};
  t[0x1D] = {"仲間を外す", 1};
  t[0x1E] = {"経験値を増やす", 5};
  t[0x1F] = {"経験値を減らす", 5};
  t[0x20] = {"レベルを上げる", 2};
  t[0x21] = {"レベルを下げる", 2};
  t[0x22] = {"ＨＰを増やす", 3};
  t[0x23] = {"ＨＰを減らす", 3};
  t[0x24] = {"ＭＰを増やす", 3};
  t[0x25] = {"ＭＰを減らす", 3};
  t[0x26] = {"毒状態にする", 1};
  t[0x27] = {"毒状態を治す", 1};
  t[0x28] = {"麻痺状態にする", 1};
  t[0x29] = {"麻痺状態を治す", 1};
  t[0x2A] = {"気絶状態にする", 1};
  t[0x2B] = {"気絶状態を治す", 1};
  t[0x2C] = {"全回復する", 1};
  t[0x2D] = {"テレポート場所追加", 4};
  t[0x2E] = {"テレポート場所削除", 2};
  t[0x2F] = {"テレポートの許可・禁止", 1};
  t[0x30] = {"洞窟脱出の場所設定", 4};
  t[0x31] = {"洞窟脱出の許可・禁止", 1};
  t[0x32] = {"画面をフラッシュ", 0};
  t[0x33] = {"画面を揺らす", 0};
  t[0x34] = {"画面を黒にフェードアウト", 1};
  t[0x35] = {"画面を黒からフェードイン", 1};
  t[0x36] = {"画面の色を変更", 2};
  t[0x37] = {"画面を通常に戻す", 1};
  t[0x38] = {"画面を白にフェードアウト", 1};
  t[0x39] = {"画面を白からフェードイン", 1};
  t[0x3A] = {"一枚絵を表示する", 2};
  t[0x3B] = {"並び替えの許可・禁止", 1};
  t[0x3C] = {"お店の処理(通常)", 0};
  t[0x3D] = {"お店の処理(買う)", 0};
  t[0x3E] = {"お店の処理(売る)", 0};
  t[0x3F] = {"宿屋の処理", 2};
  t[0x42] = {"戦闘(ザコ敵)", 3};
  t[0x43] = {"戦闘(通常)", 3};
  t[0x44] = {"戦闘(負けても良い)", 3};
  t[0x46] = {"ＢＧＭ変更", 9};
  t[0x47] = {"ＢＧＭを元に戻す", 0};
  t[0x48] = {"効果音", 1};
  t[0x4A] = {"主人公を動かす(単)", 1};
  t[0x4B] = {"イベントを動かす(単)", 2};
  t[0x4C] = {"主人公の絵を変更", 4};
  t[0x4D] = {"船の絵を変更", 3};
  t[0x4E] = {"飛空船の絵を変更", 3};
  t[0x4F] = {"指定した動作を1/2クロック実行", 0};
  t[0x50] = {"イベントを瞬間移動", 4};
  t[0x51] = {"イベントを交換する", 2};
  t[0x52] = {"主人公を透明状態にする", 0};
  t[0x53] = {"主人公の透明状態をやめる", 0};
  t[0x55] = {"主人公の動作指定", 1};
  t[0x56] = {"イベントの動作指定", 3};
  t[0x57] = {"指定した動作を実行", 1};
  t[0x58] = {"指定した動作を1/4クロック実行", 0};
  t[0x59] = {"指定した動作を解除", 0};
  t[0x5A] = {"条件", 5};
  t[0x61] = {"終了(タイトルに戻る)", 0};
  t[0x62] = {"終了(MS-DOSに戻る)", 0};
  t[0x63] = {"分岐の区切り", 0};
  t[0x65] = {"文章の続き", textOperands};
  t[0x66] = {"はいの場合", 0};
  t[0x67] = {"いいえの場合", 0};
  t[0x68] = {"選択処理終了", 0};
  t[0x69] = {"選択肢", textOperands};
  t[0x6A] = {"選択肢1の場合", 0};
  t[0x6B] = {"選択肢2の場合", 0};
  t[0x6C] = {"選択肢3の場合", 0};
  t[0x6D] = {"選択肢4の場合", 0};
  t[0x6E] = {"選択処理終了", 0};
  t[0x6F] = {"条件分岐終了", 0};
  t[0x70] = {"店の品", 1};
  t[0x71] = {"勝った場合", 0};
  t[0x72] = {"負けた場合", 0};
  t[0x73] = {"条件分岐終了", 0};
  return t;
}

constexpr std::array<std::string_view, 5> triggerWords = {"決定キーが押された時", "主人公と触れた時",
                                                          "主人公と重なって決定キー", "主人公と重なった瞬間",
                                                          "自動的に始まる"};
constexpr std::array<std::string_view, 3> moverWords = {"主人公", "船", "飛空船"};
constexpr std::array<std::string_view, 3> comparisonWords = {"", "以上", "以下"};
constexpr std::array<std::string_view, 4> facingWords = {"下", "左", "右", "上"};
constexpr std::array<std::string_view, 3> fixedMotionWords = {"動かない", "向き固定", "向き固定解除"};
constexpr std::array<std::string_view, 3> motionKindWords = {"を向く", "に移動", "に高速移動"};
constexpr std::array<std::string_view, 3> turnWords = {"右に回転", "左に回転", "右に高速回転"};

bool isSpace(char32_t r) {
  switch (r) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

std::string_view permission(long b) { return b != 0 ? "許可" : "禁止"; }

// The operands read as a text: the bytes before the first NUL, from Shift_JIS.
std::string operandText(base::ByteView operands) { return textField(operands); }

// Bytes that are not UTF-8 as \xNN (as in a quoted text); everything else as it is.
std::string escapeInvalidUTF8(std::string_view s) {
  std::string out;
  base::ForEachRune(s, [&](char32_t r, size_t at, size_t size) {
    if (r == base::RuneError && size == 1) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(s[at]));
    } else {
      out.append(s.substr(at, size));
    }
  });
  return out;
}

std::string withRaw(std::string_view wording, base::ByteView operands) {
  return fmt::format("{} [引数 {}]", wording, hexBytes(operands));
}

}  // namespace

const std::array<scriptCommand, 256> scriptCommands = buildCommands();
const std::array<std::string_view, 5> scriptEquipment = {"武器", "鎧", "盾", "兜", "装飾品"};
const std::array<std::string_view, 12> scriptColors = {"明るく",     "暗く",       "赤色に",     "黄色に",
                                                       "緑色に",     "水色に",     "青色に",     "紫色に",
                                                       "モノクロに", "セピア色に", "ピンク色に", "夜の色に"};

std::string hexBytes(base::ByteView bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i++) {
    if (i > 0) out += ' ';
    out += fmt::format("{:02X}", bytes[i]);
  }
  return out;
}

std::string_view trimSpace(std::string_view s) {
  size_t begin = 0, end = 0;
  bool found = false;
  base::ForEachRune(s, [&](char32_t r, size_t at, size_t size) {
    if (isSpace(r)) return;
    if (!found) begin = at;
    found = true;
    end = at + size;
  });
  return s.substr(begin, end - begin);
}

std::string named(const std::vector<std::string>& list, long n) {
  if (n >= 0 && static_cast<unsigned long>(n) < list.size()) {
    std::string_view name = trimSpace(list[static_cast<size_t>(n)]);
    if (!name.empty()) return fmt::format("{}({})", name, n);
  }
  return fmt::format("{}番", n);
}

std::string scriptNames::item(long n) const { return named(items, n); }
std::string scriptNames::spell(long n) const { return named(magic, n); }
std::string scriptNames::member(long n) const { return named(members, n); }
std::string scriptNames::group(long n) const { return named(groups, n); }

std::string scriptNames::person(long n) const {
  if (n == 12) return "パーティーの誰か";
  if (n == 13) return "パーティー全員";
  return member(n);
}

std::string scriptActor(long n) { return n == 255 ? "このイベント" : fmt::format("イベント{}", n); }

std::string scriptFacing(long code) {
  if (code >= 0 && code < 4) return std::string(facingWords[static_cast<size_t>(code)]);
  return fmt::format("未解析の方向{:02X}h", code);
}

std::string scriptMotion(long code) {
  if (code >= 0 && code <= 2) return std::string(fixedMotionWords[static_cast<size_t>(code)]);
  if (code >= 3 && code <= 14) {
    return fmt::format("{}{}", facingWords[static_cast<size_t>(code / 3 - 1)],
                       motionKindWords[static_cast<size_t>(code % 3)]);
  }
  if (code >= 15 && code <= 17) return std::string(turnWords[static_cast<size_t>(code - 15)]);
  return fmt::format("未解析の動作{:02X}h", code);
}

std::string scriptCoordinate(long kind, long value) {
  return fmt::format("の{}座標が{}{}", kind < 3 ? "Ｘ" : "Ｙ", value,
                     comparisonWords[static_cast<size_t>(kind % 3)]);
}

std::string scriptCondition(base::ByteView operands, const scriptNames& names) {
  auto c = [&](size_t k) -> long { return k < operands.size() ? operands[k] : 0; };
  auto w = [&](size_t k) -> long { return c(k) | (c(k + 1) << 8); };
  auto unknown = [&] { return withRaw("未解析の条件", operands); };
  switch (c(0)) {
    case 0:
    case 1:
      return fmt::format("スイッチ{}番が{}", w(1), c(0) == 0 ? "オン" : "オフ");
    case 2:
    case 3:
    case 4:
      return fmt::format("変数{}番が{}{}", c(1), c(2), comparisonWords[static_cast<size_t>(c(0) - 2)]);
    case 5:
      return fmt::format("主人公が{}を向いている", scriptFacing(c(1)));
    case 6:
      return fmt::format("{}が{}を向いている", scriptActor(c(1)), scriptFacing(c(2)));
    case 7:
      if (c(1) > 5) return unknown();
      return "主人公" + scriptCoordinate(c(1), c(2));
    case 8:
      if (c(2) > 5) return unknown();
      return scriptActor(c(1)) + scriptCoordinate(c(2), c(3));
    case 9:
      return names.item(c(1)) + "を持っている";
    case 10:
      return fmt::format("所持金が{}以上",
                         static_cast<unsigned long>(w(1)) | (static_cast<unsigned long>(w(3)) << 16));
    case 11:
      return fmt::format("{}が{}を装備している", names.person(c(1)), names.item(w(2)));
    case 12:
      return fmt::format("{}が{}を使える", names.person(c(1)), names.spell(w(2)));
    case 13:
      return fmt::format("パーティーが{}人", c(1));
    case 14:
      return names.person(c(1)) + "がパーティーにいる";
    case 15:
      return fmt::format("{}のレベルが{}以上", names.person(c(1)), w(2));
    case 16:
      return fmt::format("{}のＨＰが{}以上", names.person(c(1)), w(2));
    case 17:
      return names.person(c(1)) + "のＨＰが満タン";
    case 18:
      return fmt::format("{}のＭＰが{}以上", names.person(c(1)), w(2));
    case 19:
      return names.person(c(1)) + "のＭＰが満タン";
    case 20:
      return names.person(c(1)) + "が毒に侵されている";
    case 21:
      return names.person(c(1)) + "が麻痺している";
    case 22:
      return names.person(c(1)) + "が気絶している";
    case 23:
      return "お店で何か買った";
    default:
      return unknown();
  }
}

std::string scriptPageCondition(base::ByteView header, const scriptNames& names) {
  switch (header[0]) {
    case 0:
      return "なし";
    case 1:
      return fmt::format("スイッチ{}番", base::U16(header, 1));
    case 2:
      return "アイテム " + names.item(header[3]);
    case 3:
      return "仲間 " + names.member(base::U16(header, 4));
    case 4:
      return fmt::format("お金({})", base::U32(header, 6));
    default:
      return "未解析 " + hexBytes(header.first(10));
  }
}

std::string scriptTrigger(std::uint8_t trigger) {
  if (trigger < triggerWords.size()) return std::string(triggerWords[trigger]);
  return fmt::format("未解析 {:02X}h", trigger);
}

std::string scriptCommandText(std::uint8_t opcode, base::ByteView operands, const scriptNames& names) {
  const scriptCommand& command = scriptCommands[opcode];
  if (command.name.empty()) return fmt::format("未解析の命令 {:02X}h [引数 {}]", opcode, hexBytes(operands));
  if (command.length != textOperands && static_cast<size_t>(command.length) != operands.size()) {
    return withRaw(command.name, operands);
  }
  const std::string_view name = command.name;
  auto b = [&](size_t k) -> long { return k < operands.size() ? operands[k] : 0; };
  auto w = [&](size_t k) -> long { return b(k) | (b(k + 1) << 8); };
  auto d = [&](size_t k) -> unsigned long {
    return static_cast<unsigned long>(w(k)) | (static_cast<unsigned long>(w(k + 2)) << 16);
  };
  switch (opcode) {
    case 0x01:
      return "文章：" + base::Quote(operandText(operands));
    case 0x02:
      return fmt::format("スイッチ{}番をオンにする", w(0));
    case 0x03:
      return fmt::format("スイッチ{}番をオフにする", w(0));
    case 0x04:
      return fmt::format("変数{}番に{}を代入", b(0), b(1));
    case 0x05:
      return fmt::format("変数{}番を{}増やす", b(0), b(1));
    case 0x06:
      return fmt::format("変数{}番を{}減らす", b(0), b(1));
    case 0x07:
      return fmt::format("変数{}番に乱数(0-{})を代入", b(0), b(1));
    case 0x0A:
      return scriptActor(b(0)) + "を一時消去";
    case 0x0C:
      return fmt::format("マーク{}番を設定", b(0));
    case 0x0D:
      return fmt::format("マーク{}番に戻る", b(0));
    case 0x10:
    case 0x11:
    case 0x12:
      return fmt::format("{}を場所移動：(MAP={:03d},X={:03d},Y={:03d})", moverWords[opcode - 0x10u], w(0),
                         b(2), b(3));
    case 0x13:
      return fmt::format("{}.{}秒ウェイト", b(0) / 10, b(0) % 10);
    case 0x14:
    case 0x15:
      return fmt::format("{}：{}", name, names.item(b(0)));
    case 0x16:
    case 0x17:
      return fmt::format("{}：{}", name, d(0));
    case 0x18:
      return fmt::format("{}：{}：{}", name, names.member(b(0)), names.item(b(1)));
    case 0x19: {
      std::string slot =
          b(1) <= 4 ? std::string(scriptEquipment[static_cast<size_t>(b(1))]) : fmt::format("装備欄{}", b(1));
      return fmt::format("{}：{}：{}", name, names.member(b(0)), slot);
    }
    case 0x1A:
    case 0x1B:
      return fmt::format("{}：{}：{}", name, names.member(b(0)), names.spell(b(1)));
    case 0x1C:
    case 0x1D:
    case 0x26:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2A:
    case 0x2B:
    case 0x2C:
      return fmt::format("{}：{}", name, names.person(b(0)));
    case 0x1E:
    case 0x1F:
      return fmt::format("{}：{}：{}", name, names.person(b(0)), d(1));
    case 0x20:
    case 0x21:
      return fmt::format("{}：{}：{}", name, names.person(b(0)), b(1));
    case 0x22:
    case 0x23:
    case 0x24:
    case 0x25:
      return fmt::format("{}：{}：{}", name, names.person(b(0)), w(1));
    case 0x2D:
    case 0x30:
      return fmt::format("{}：(MAP={:03d},X={:03d},Y={:03d})", name, w(0), b(2), b(3));
    case 0x2E:
      return fmt::format("{}：(MAP={:03d})", name, w(0));
    case 0x2F:
      return fmt::format("テレポートを{}する", permission(b(0)));
    case 0x31:
      return fmt::format("洞窟脱出を{}する", permission(b(0)));
    case 0x34:
    case 0x35:
    case 0x37:
    case 0x38:
    case 0x39:
      return fmt::format("{}({})", name, b(0));
    case 0x36: {
      std::string colour =
          b(0) <= 11 ? std::string(scriptColors[static_cast<size_t>(b(0))]) : fmt::format("色{}に", b(0));
      return fmt::format("画面を{}する({})", colour, b(1));
    }
    case 0x3A:
      return fmt::format("一枚絵{}番を表示する", w(0));
    case 0x3B:
      return fmt::format("並び替えを{}する", permission(b(0)));
    case 0x3F:
      return fmt::format("宿屋の処理：料金{}", w(0));
    case 0x42:
    case 0x43:
    case 0x44: {
      std::string background = w(1) == 0xFFFF ? std::string("背景そのまま") : fmt::format("背景{}番", w(1));
      return fmt::format("{}：{}：{}", name, names.group(b(0)), background);
    }
    case 0x46: {
      // The song name is a file name, not a text: its bytes stay as they are, but bytes that are not
      // UTF-8 are escaped so that the dump stays UTF-8.
      std::string wording = "ＢＧＭ変更：" + escapeInvalidUTF8(fixedString(operands.first(8)));
      return b(8) != 0 ? withRaw(wording, operands) : wording;
    }
    case 0x48:
      return fmt::format("効果音{}番", b(0));
    case 0x4A:
      return "主人公を動かす(単)：" + scriptMotion(b(0));
    case 0x4B:
      return scriptActor(b(0)) + "を動かす(単)：" + scriptMotion(b(1));
    case 0x4C:
      return fmt::format("主人公の絵を変更：{}：セット{}の{}番", names.member(b(0)), w(1), b(3));
    case 0x4D:
    case 0x4E:
      return fmt::format("{}：セット{}の{}番", name, w(0), b(2));
    case 0x50: {
      std::string wording = fmt::format("{}を瞬間移動：(X={:03d},Y={:03d})", scriptActor(b(0)), b(2), b(3));
      return b(1) != 0 ? withRaw(wording, operands) : wording;
    }
    case 0x51:
      if (b(0) != 255 && b(1) != 255) return fmt::format("イベント{}と{}を交換", b(0), b(1));
      return scriptActor(b(0)) + "と" + scriptActor(b(1)) + "を交換";
    case 0x55:
      return "主人公の動作指定：" + scriptMotion(b(0));
    case 0x56: {
      std::string wording = scriptActor(b(0)) + "の動作指定：" + scriptMotion(b(2));
      return b(1) != 0 ? withRaw(wording, operands) : wording;
    }
    case 0x57:
      return fmt::format("指定した動作を{}クロック実行", b(0));
    case 0x5A:
      return "条件：" + scriptCondition(operands, names);
    case 0x65:
      return "    ：" + base::Quote(operandText(operands));
    case 0x69: {
      std::string text = operandText(operands);
      if (!text.empty() && text[0] == '.')
        return "○：" + base::Quote(std::string_view(text).substr(1)) + " (取消)";
      return "○：" + base::Quote(text);
    }
    case 0x70:
      return "○：" + names.item(b(0));
    default:
      return std::string(name);
  }
}

}  // namespace kelmo

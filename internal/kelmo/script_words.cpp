/*
 * Words commands, page conditions and triggers in Japanese for the dump. scriptCommandText finds
 * an opcode in the scriptCommands table, checks the operand count and then fills in the sentence
 * for that opcode, with scriptCondition, scriptMotion and the scriptNames lookups supplying the
 * parts. A value without a wording is printed as a number or in hex instead of failing. The
 * functions keep no state between calls, so they can be used in any order.
 */
#include "internal/kelmo/script_words.h"

#include <fmt/format.h>

#include "internal/base/quote.h"
#include "internal/base/strings.h"
#include "internal/base/utf8.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

constexpr std::array<std::string_view, 5> triggerWords = {"決定キーが押された時", "主人公と触れた時",
                                                          "主人公と重なって決定キー", "主人公と重なった瞬間",
                                                          "自動的に始まる"};
// In the order of the opcodes 10h to 12h, because scriptCommandText indexes it by the distance
// from movePlayer.
constexpr std::array<std::string_view, 3> moverWords = {"主人公", "船", "飛空船"};
// Index 0 means equality and adds no word; 1 is "at least" and 2 "at most".
constexpr std::array<std::string_view, 3> comparisonWords = {"", "以上", "以下"};
// Shared by the facing codes and the motion codes 3 to 14, so its order must suit both.
constexpr std::array<std::string_view, 4> facingWords = {"下", "左", "右", "上"};
constexpr std::array<std::string_view, 3> fixedMotionWords = {"動かない", "向き固定", "向き固定解除"};
// Turning, walking and fast walking repeat in this order for each direction.
constexpr std::array<std::string_view, 3> motionKindWords = {"を向く", "に移動", "に高速移動"};
constexpr std::array<std::string_view, 3> turnWords = {"右に回転", "左に回転", "右に高速回転"};

std::string_view permission(long b) { return b != 0 ? "許可" : "禁止"; }

// The operands read as a text: the bytes before the first NUL, from Shift_JIS.
std::string operandText(base::ByteView operands) { return textField(operands); }

// Bytes that are not UTF-8 as \xNN (as in a quoted text); everything else as it is.
std::string escapeInvalidUTF8(std::string_view s) {
  std::string out;
  base::ForEachRune(s, [&](char32_t r, size_t at, size_t size) {
    // Only a byte that does not decode has size 1 here; a U+FFFD that is really in the text takes
    // three bytes and is copied.
    if (r == base::RuneError && size == 1) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(s[at]));
    } else {
      out.append(s.substr(at, size));
    }
  });
  return out;
}

// Puts the operands in hex behind the wording where it does not cover them, as in "スイッチをオン [引数 01
// 02 03]".
std::string withRaw(std::string_view wording, base::ByteView operands) {
  return fmt::format("{} [引数 {}]", wording, base::HexBytes(operands));
}

}  // namespace

// Indexed by the second operand of the unequip command.
const std::array<std::string_view, 5> scriptEquipment = {"武器", "鎧", "盾", "兜", "装飾品"};
// Indexed by the first operand of the tint command; each entry is worded to fit before する.
const std::array<std::string_view, 12> scriptColors = {"明るく",     "暗く",       "赤色に",     "黄色に",
                                                       "緑色に",     "水色に",     "青色に",     "紫色に",
                                                       "モノクロに", "セピア色に", "ピンク色に", "夜の色に"};

// Gives the name with its number, "どくけし(5)", or the number alone, "5番", when the list is too
// short, as it is after a failed load, or the name is blank.
std::string named(const std::vector<std::string>& list, long n) {
  if (n >= 0 && static_cast<unsigned long>(n) < list.size()) {
    // Trimming comes before the test for emptiness, so a name of spaces alone counts as none.
    std::string_view name = base::TrimSpace(list[static_cast<size_t>(n)]);
    if (!name.empty()) return fmt::format("{}({})", name, n);
  }
  return fmt::format("{}番", n);
}

std::string scriptNames::item(long n) const { return named(items, n); }
std::string scriptNames::spell(long n) const { return named(magic, n); }
std::string scriptNames::member(long n) const { return named(members, n); }
std::string scriptNames::group(long n) const { return named(groups, n); }

// The member list ends at 11, so 12 and 13 are free for "someone in the party" and "the whole
// party". Commands that can mean either use this; those aimed at one member use member.
std::string scriptNames::person(long n) const {
  if (n == 12) return "パーティーの誰か";
  if (n == 13) return "パーティー全員";
  return member(n);
}

// 255 is the event whose script is running, not an event of that number.
std::string scriptActor(long n) { return n == 255 ? "このイベント" : fmt::format("イベント{}", n); }

std::string scriptFacing(long code) {
  if (code >= 0 && code < 4) return std::string(facingWords[static_cast<size_t>(code)]);
  return fmt::format("未解析の方向{:02X}h", code);
}

std::string scriptMotion(long code) {
  if (code >= 0 && code <= 2) return std::string(fixedMotionWords[static_cast<size_t>(code)]);
  // Four directions with three kinds each. Code 4 gives 4 / 3 - 1 = 0 and 4 % 3 = 1, so 下に移動; code
  // 14 gives 3 and 2, so 上に高速移動.
  if (code >= 3 && code <= 14) {
    return fmt::format("{}{}", facingWords[static_cast<size_t>(code / 3 - 1)],
                       motionKindWords[static_cast<size_t>(code % 3)]);
  }
  if (code >= 15 && code <= 17) return std::string(turnWords[static_cast<size_t>(code - 15)]);
  return fmt::format("未解析の動作{:02X}h", code);
}

// Kinds 0 to 2 compare X and 3 to 5 compare Y, each with equal, at least and at most. Kind 4 with
// value 7 gives "のＹ座標が7以上". Callers rule out kinds above 5, which would otherwise pass as Y.
std::string scriptCoordinate(long kind, long value) {
  return fmt::format("の{}座標が{}{}", kind < 3 ? "Ｘ" : "Ｙ", value,
                     comparisonWords[static_cast<size_t>(kind % 3)]);
}

std::string scriptCondition(base::ByteView operands, const scriptNames& names) {
  // Operands that are missing read as 0, so a short condition is still worded without reading past
  // its end. The first byte is the kind, and its fields follow from byte 1.
  auto c = [&](size_t k) -> long { return k < operands.size() ? operands[k] : 0; };
  // Two bytes, low one first: 01 02 gives 0201h, or 513.
  auto w = [&](size_t k) -> long { return c(k) | (c(k + 1) << 8); };
  auto unknown = [&] { return withRaw("未解析の条件", operands); };
  switch (c(0)) {
    case 0:
    case 1:
      return fmt::format("スイッチ{}番が{}", w(1), c(0) == 0 ? "オン" : "オフ");
    case 2:
    case 3:
    case 4:
      // Kinds 2, 3 and 4 become 0, 1 and 2, the order of comparisonWords.
      return fmt::format("変数{}番が{}{}", c(1), c(2), comparisonWords[static_cast<size_t>(c(0) - 2)]);
    case 5:
      return fmt::format("主人公が{}を向いている", scriptFacing(c(1)));
    case 6:
      return fmt::format("{}が{}を向いている", scriptActor(c(1)), scriptFacing(c(2)));
    case 7:
      // A kind above 5 names no axis and comparison, so the operands are shown raw.
      if (c(1) > 5) return unknown();
      return "主人公" + scriptCoordinate(c(1), c(2));
    case 8:
      if (c(2) > 5) return unknown();
      return scriptActor(c(1)) + scriptCoordinate(c(2), c(3));
    case 9:
      return names.item(c(1)) + "を持っている";
    case 10:
      // Both halves are made unsigned before the shift, as a high half of 8000h or more would
      // overflow a signed long of 32 bits.
      return fmt::format("所持金が{}以上",
                         static_cast<unsigned long>(w(1)) | (static_cast<unsigned long>(w(3)) << 16));
    case 11:
      // The item number takes two bytes here, whereas the condition for holding an item uses one.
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

// Each condition has its own place in the header: switch at byte 1, item at 3, member at 4, money
// at 6. An unknown one prints bytes 0 to 9, the condition byte and all of these fields. The header
// must therefore hold at least ten bytes.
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
      return "未解析 " + base::HexBytes(header.first(10));
  }
}

std::string scriptTrigger(std::uint8_t trigger) {
  if (trigger < triggerWords.size()) return std::string(triggerWords[trigger]);
  return fmt::format("未解析 {:02X}h", trigger);
}

std::string scriptCommandText(std::uint8_t op, base::ByteView operands, const scriptNames& names) {
  // The table has 256 entries, one for each value of a byte, so no opcode can fall outside it.
  const scriptCommand& command = scriptCommands[op];
  if (command.name.empty())
    return fmt::format("未解析の命令 {:02X}h [引数 {}]", op, base::HexBytes(operands));
  // With an unexpected number of operands the fields below could not be trusted to lie where they
  // are read, so the bytes are shown raw. Texts are excluded first, because their length of -1 is
  // a marker and not a count.
  if (command.length != textOperands && static_cast<size_t>(command.length) != operands.size()) {
    return withRaw(command.name, operands);
  }
  const std::string_view name = command.name;
  auto b = [&](size_t k) -> long { return k < operands.size() ? operands[k] : 0; };
  auto w = [&](size_t k) -> long { return b(k) | (b(k + 1) << 8); };
  // Four bytes, low one first: 10 27 00 00 gives 10000.
  auto d = [&](size_t k) -> unsigned long {
    return static_cast<unsigned long>(w(k)) | (static_cast<unsigned long>(w(k + 2)) << 16);
  };
  switch (static_cast<opcode>(op)) {
    case opcode::text:
      return "文章：" + base::Quote(operandText(operands));
    case opcode::flagOn:
      return fmt::format("スイッチ{}番をオンにする", w(0));
    case opcode::flagOff:
      return fmt::format("スイッチ{}番をオフにする", w(0));
    case opcode::setVariable:
      return fmt::format("変数{}番に{}を代入", b(0), b(1));
    case opcode::addVariable:
      return fmt::format("変数{}番を{}増やす", b(0), b(1));
    case opcode::subtractVariable:
      return fmt::format("変数{}番を{}減らす", b(0), b(1));
    case opcode::randomVariable:
      return fmt::format("変数{}番に乱数(0-{})を代入", b(0), b(1));
    case opcode::eraseEvent:
      return scriptActor(b(0)) + "を一時消去";
    case opcode::setMark:
      return fmt::format("マーク{}番を設定", b(0));
    case opcode::goToMark:
      return fmt::format("マーク{}番に戻る", b(0));
    case opcode::movePlayer:
    case opcode::moveShip:
    case opcode::moveAirship:
      // The map number is two bytes wide, so X and Y follow at bytes 2 and 3.
      return fmt::format("{}を場所移動：(MAP={:03d},X={:03d},Y={:03d})",
                         moverWords[op - code(opcode::movePlayer)], w(0), b(2), b(3));
    // The operand counts tenths of a second: 15 becomes 1.5.
    case opcode::pause:
      return fmt::format("{}.{}秒ウェイト", b(0) / 10, b(0) % 10);
    case opcode::addItem:
    case opcode::removeItem:
      return fmt::format("{}：{}", name, names.item(b(0)));
    case opcode::addMoney:
    case opcode::removeMoney:
      return fmt::format("{}：{}", name, d(0));
    case opcode::equip:
      // Uses member and not person, so 12 would be printed here as a plain number.
      return fmt::format("{}：{}：{}", name, names.member(b(0)), names.item(b(1)));
    case opcode::unequip: {
      // Slots past the five known ones are printed by number, which also keeps the index inside
      // the array.
      std::string slot =
          b(1) <= 4 ? std::string(scriptEquipment[static_cast<size_t>(b(1))]) : fmt::format("装備欄{}", b(1));
      return fmt::format("{}：{}：{}", name, names.member(b(0)), slot);
    }
    case opcode::learnSpell:
    case opcode::forgetSpell:
      return fmt::format("{}：{}：{}", name, names.member(b(0)), names.spell(b(1)));
    case opcode::join:
    case opcode::leave:
    case opcode::poison:
    case opcode::curePoison:
    case opcode::paralyse:
    case opcode::cureParalysis:
    case opcode::knockOut:
    case opcode::revive:
    case opcode::recover:
      return fmt::format("{}：{}", name, names.person(b(0)));
    case opcode::addExperience:
    case opcode::removeExperience:
      // Experience takes four bytes after the person; levels below take one, and HP and MP two.
      return fmt::format("{}：{}：{}", name, names.person(b(0)), d(1));
    case opcode::levelUp:
    case opcode::levelDown:
      return fmt::format("{}：{}：{}", name, names.person(b(0)), b(1));
    case opcode::addHP:
    case opcode::removeHP:
    case opcode::addMP:
    case opcode::removeMP:
      return fmt::format("{}：{}：{}", name, names.person(b(0)), w(1));
    case opcode::addTeleport:
    case opcode::setCaveExit:
      return fmt::format("{}：(MAP={:03d},X={:03d},Y={:03d})", name, w(0), b(2), b(3));
    case opcode::removeTeleport:
      return fmt::format("{}：(MAP={:03d})", name, w(0));
    case opcode::allowTeleport:
      return fmt::format("テレポートを{}する", permission(b(0)));
    case opcode::allowCaveExit:
      return fmt::format("洞窟脱出を{}する", permission(b(0)));
    case opcode::fadeOutBlack:
    case opcode::fadeInBlack:
    case opcode::untint:
    case opcode::fadeOutWhite:
    case opcode::fadeInWhite:
      return fmt::format("{}({})", name, b(0));
    case opcode::tint: {
      std::string colour =
          b(0) <= 11 ? std::string(scriptColors[static_cast<size_t>(b(0))]) : fmt::format("色{}に", b(0));
      return fmt::format("画面を{}する({})", colour, b(1));
    }
    case opcode::showPicture:
      return fmt::format("一枚絵{}番を表示する", w(0));
    case opcode::allowReorder:
      return fmt::format("並び替えを{}する", permission(b(0)));
    case opcode::inn:
      return fmt::format("宿屋の処理：料金{}", w(0));
    case opcode::weakBattle:
    case opcode::battle:
    case opcode::losableBattle: {
      // FFFFh means that the battle keeps the current background.
      std::string background = w(1) == 0xFFFF ? std::string("背景そのまま") : fmt::format("背景{}番", w(1));
      return fmt::format("{}：{}：{}", name, names.group(b(0)), background);
    }
    // Unlike the helper b, first does not fill up missing bytes: it relies on the length check
    // above to have let at least eight operands through.
    case opcode::changeSong: {
      // The song name is a file name, not a text: its bytes stay as they are, but bytes that are not
      // UTF-8 are escaped so that the dump stays UTF-8.
      std::string wording = "ＢＧＭ変更：" + escapeInvalidUTF8(fixedString(operands.first(8)));
      // The ninth byte has no wording of its own, so a value other than 0 brings in the raw
      // operands.
      return b(8) != 0 ? withRaw(wording, operands) : wording;
    }
    case opcode::soundEffect:
      return fmt::format("効果音{}番", b(0));
    case opcode::movePlayerOnce:
      return "主人公を動かす(単)：" + scriptMotion(b(0));
    case opcode::moveEventOnce:
      return scriptActor(b(0)) + "を動かす(単)：" + scriptMotion(b(1));
    case opcode::memberLook:
      return fmt::format("主人公の絵を変更：{}：セット{}の{}番", names.member(b(0)), w(1), b(3));
    case opcode::shipLook:
    case opcode::airshipLook:
      return fmt::format("{}：セット{}の{}番", name, w(0), b(2));
    case opcode::placeEvent: {
      std::string wording = fmt::format("{}を瞬間移動：(X={:03d},Y={:03d})", scriptActor(b(0)), b(2), b(3));
      // Byte 1 is not part of the sentence; when it is set, the raw operands keep it visible.
      return b(1) != 0 ? withRaw(wording, operands) : wording;
    }
    case opcode::swapEvents:
      // Two numbered events share one イベント; when either is 255 each side is worded separately, so
      // that the running event is named as such.
      if (b(0) != 255 && b(1) != 255) return fmt::format("イベント{}と{}を交換", b(0), b(1));
      return scriptActor(b(0)) + "と" + scriptActor(b(1)) + "を交換";
    case opcode::playerMotion:
      return "主人公の動作指定：" + scriptMotion(b(0));
    case opcode::eventMotion: {
      std::string wording = scriptActor(b(0)) + "の動作指定：" + scriptMotion(b(2));
      // As with placeEvent, the byte that the sentence leaves out is shown raw unless it is 0.
      return b(1) != 0 ? withRaw(wording, operands) : wording;
    }
    case opcode::runMotions:
      return fmt::format("指定した動作を{}クロック実行", b(0));
    case opcode::condition:
      return "条件：" + scriptCondition(operands, names);
    case opcode::moreText:
      // Spaces take the place of the word 文章, marking the line as a continuation of the text
      // before it.
      return "    ：" + base::Quote(operandText(operands));
    case opcode::option: {
      std::string text = operandText(operands);
      // The dot marks the option chosen on cancel and is cut from the quoted text: ".やめる" becomes
      // "やめる" with (取消) behind it. Only the first dot goes.
      if (!text.empty() && text[0] == '.')
        return "○：" + base::Quote(std::string_view(text).substr(1)) + " (取消)";
      return "○：" + base::Quote(text);
    }
    case opcode::stockItem:
      return "○：" + names.item(b(0));
    default:
      // Commands without a case of their own, such as yesNo or the branch marks, are printed by
      // their table name alone.
      return std::string(name);
  }
}

}  // namespace kelmo

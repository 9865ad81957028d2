/*
 * Writes the event scripts of one map or of all maps as readable text. WriteEventScripts loads the
 * name files, then goes through maps and events; writeEvent prints an event's pages with their
 * conditions, and writeCommands cuts a page into commands and has each one worded. The wording
 * follows the operand kind in the shared command table, and names come from the records held in
 * scriptNames. Text goes through one scriptBuffer, whose write errors come out at the final flush,
 * while a command that does not fit its page ends the dump with an error.
 */
#include "internal/classic/script_dump.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "internal/base/quote.h"
#include "internal/base/strings.h"
#include "internal/base/utf8.h"
#include "internal/classic/enemies.h"
#include "internal/classic/game.h"
#include "internal/classic/script_commands.h"
#include "internal/classic/script_length.h"
#include "internal/classic/state.h"
#include "internal/classic/work_files.h"

namespace classic {

namespace {

constexpr int itemFileBytes = itemCount * itemBytes;
constexpr int lastBank = MapCount - 1;

// Indexed by the low three bits of a page's flags. Entry 0 is empty because scriptTrigger leaves
// the movement out when they are 0.
constexpr std::array<std::string_view, 8> movementWords = {
    "",         "ランダム", "横方向に往復する", "縦方向に往復する", "主人公に近寄る", "主人公から逃げる",
    "未解析 6", "未解析 7"};
constexpr std::array<std::string_view, 10> effectWords = {
    "画面をフラッシュ",     "画面を明るくする", "画面を暗くする", "画面を赤くする", "画面を青くする",
    "画面をモノクロにする", "画面を通常に戻す", "画面を揺らす",   "１秒待つ",       "イベントを一時消去"};
constexpr std::array<std::string_view, 4> directionWords = {"上", "右", "下", "左"};

std::string rawForm(std::uint8_t code, base::ByteView operands) {
  return fmt::format("未解析の命令 {:02X}h [引数 {}]", code, base::HexBytes(operands));
}

// "      OOOO  CC  " and the indent of a command's line, written in place: a dump has a line for every
// command of a work, and formatting each whole cost a string more per command.
void writeLineHead(scriptBuffer& out, size_t at, std::uint8_t code, int level) {
  static constexpr char hex[] = "0123456789ABCDEF";
  // Large enough for the longest head: 6 spaces, up to 16 digits, 2 spaces, 2 characters for the
  // code and 2 more spaces make 28.
  std::array<char, 64> text;
  size_t n = 0;
  for (; n < 6; n++) text[n] = ' ';
  std::array<char, 16> digits;
  size_t count = 0;
  // Collects hex digits from the lowest up, at least four, and the next loop writes them
  // backwards: 1A3h gives 3, A, 1, 0 and prints as 01A3.
  for (size_t rest = at; rest != 0 || count < 4; rest >>= 4) digits[count++] = hex[rest & 15];
  while (count > 0) text[n++] = digits[--count];
  text[n++] = ' ';
  text[n++] = ' ';
  // A printable code is padded with a space to the width of the two hex digits, so the columns
  // stay aligned.
  if (code >= 0x20 && code <= 0x7E) {
    text[n++] = static_cast<char>(code);
    text[n++] = ' ';
  } else {
    text[n++] = hex[code >> 4];
    text[n++] = hex[code & 15];
  }
  text[n++] = ' ';
  text[n++] = ' ';
  (void)out.Write(std::string_view(text.data(), n));
  // A made-up script may nest its questions thousands deep.
  static const std::string spaces(1024, ' ');
  // Two spaces a level, written in pieces of at most 1024: level 600 needs 1200, written as 1024
  // and then 176.
  for (size_t rest = 2 * static_cast<size_t>(level); rest > 0;) {
    const size_t part = std::min(rest, spaces.size());
    (void)out.Write(std::string_view(spaces).substr(0, part));
    rest -= part;
  }
}

}  // namespace

std::string quoteText(std::string_view text) { return base::Quote(text, base::IsGraphic); }

std::string quoteCode(std::uint8_t code) { return base::QuoteRune(code); }

// The name stands in the first nameBytes of a record. The min keeps first() within a record
// shorter than that.
std::string recordName(base::ByteView record) {
  return std::string(base::TrimSpace(decodeText(record.first(std::min<size_t>(record.size(), nameBytes)))));
}

// The cell counts row by row, so 5 + ScreenColumns * 3 is printed as (5, 3).
std::string scriptPlace(int screen, int cell) {
  return fmt::format("MAP {:02d} SCREEN {:02d} (画面 {}) 座標 ({}, {})", bankOf(screen), screenInMap(screen),
                     screen, cell % ScreenColumns, cell / ScreenColumns);
}

// Bits 16 and 8 are independent triggers, and with neither set the event waits to be talked to or
// examined. The low three bits choose the movement: 26 = 16 + 8 + 2 names both triggers and
// movement 2. Flags must not be negative, since the remainder is used as an index.
std::string scriptTrigger(int flags) {
  std::vector<std::string_view> kinds;
  if (flags & 16) kinds.push_back("自動的に処理を開始する");
  if (flags & 8) kinds.push_back("主人公キャラと接触したとき");
  if (kinds.empty()) kinds.push_back("話す・調べるを実行したとき");
  std::string out = fmt::format("{}", fmt::join(kinds, "・"));
  if (flags % 8 != 0) out += fmt::format("  移動 {}", movementWords[static_cast<size_t>(flags % 8)]);
  return out;
}

std::string scriptFigure(int figure) {
  if (figure < 64) return fmt::format("人物 {}", figure);
  if (figure < 99) return fmt::format("地形の部品 {}", figure);
  if (figure == 99) return "なし";
  return fmt::format("未解析の画像 {}", figure);
}

// An id outside the table is worded as no item, so no record is read for it. For the others, items
// must hold the whole file.
std::string scriptNames::item(int id) const {
  if (id < 0 || id >= itemCount) return "道具なし";
  return fmt::format(
      "道具 {}({})", id,
      recordName(base::ByteView(items).subspan(static_cast<size_t>(id) * itemBytes, itemBytes)));
}

std::string scriptNames::member(int id) const {
  if (id < 0 || id >= memberCount) return fmt::format("仲間 {}", id);
  return fmt::format("仲間 {}({})", id,
                     recordName(base::ByteView(players).subspan(static_cast<size_t>(id) * playerRecordBytes,
                                                                playerRecordBytes)));
}

std::string scriptNames::enemies(int group) const {
  std::string out = fmt::format("敵の組 {}", group);
  // Without a usable group or a source for the file, the group number alone is the answer.
  if (group < 0 || group >= enemyGroups || (data == nullptr && !enemyFile)) return out;
  base::Bytes fresh;
  // Reads the file on each call unless enemyFile is set. Set but empty, it means the file could
  // not be read: the size check below then returns the bare number without trying again.
  if (!enemyFile) {
    auto loaded = read(*data, "ENEMY.DAT", enemyFileBytes);
    if (!loaded) return out;
    fresh = std::move(*loaded);
  }
  const base::Bytes& file = enemyFile ? *enemyFile : fresh;
  if (file.size() != static_cast<size_t>(enemyFileBytes)) return out;
  std::vector<std::string> names;
  for (int i = 0; i < groupSize; i++) {
    // Groups lie one after another, groupSize records each, so slot i of a group is record
    // groupSize * group + i. Slots with 0 hp are left out of the names.
    const enemy e = parseEnemy(
        base::ByteView(file).subspan(static_cast<size_t>((groupSize * group + i) * enemyBytes), enemyBytes));
    if (e.hp != 0) names.emplace_back(base::TrimSpace(e.name));
  }
  return out + fmt::format("({})", fmt::join(names, "、"));
}

// Joins the conditions that are set and returns an empty string when none is, which writeEvent
// takes as a page to skip. Each field has its own way of being unset: the item byte is negative as
// a signed byte, the member bits are 0, the flag is at least flagCount, the money is 10000 or
// more.
std::string scriptNames::condition(const pageHeader& h) const {
  std::vector<std::string> parts;
  if (static_cast<std::int8_t>(h[0]) >= 0) parts.push_back(item(h[0]) + " を所持");
  if (h[1] != 0) {
    std::vector<std::string> members;
    // One bit for each member: 5 names members 0 and 2.
    for (int bit = 0; bit < memberCount; bit++) {
      if (h[1] & (1 << bit)) members.push_back(member(bit));
    }
    parts.push_back(fmt::format("{} が同行", fmt::join(members, "、")));
  }
  if (h[2] < flagCount) parts.push_back(fmt::format("フラグ {} が ON", h[2]));
  if (int money = base::S16(h, 3); money < 10000) parts.push_back(fmt::format("所持金が {} 以上", money));
  return fmt::format("{}", fmt::join(parts, " かつ "));
}

std::string scriptNames::command(std::uint8_t code, base::ByteView operands) const {
  // Operands past the end read as 0, so a short command can be worded without a check in each
  // case.
  auto b = [&](size_t k) -> int { return k < operands.size() ? operands[k] : 0; };
  const int b0 = b(0);
  // Low byte first, with bit 15 as the sign: the bytes 2C 81 make 812Ch, so v is 300 and the other
  // word is chosen, if the command has one.
  const int word = b(0) | (b(1) << 8);
  const int v = word & 0x7FFF;
  const scriptCommand& c = scriptCommandOf(code);
  const std::string_view said = (word & 0x8000) != 0 && !c.otherWord.empty() ? c.otherWord : c.word;
  switch (c.operands) {
    case scriptOperands::none:
      return std::string(c.word);
    case scriptOperands::text:
      return fmt::format("{} {}", c.word,
                         quoteText(decodeText(operands.subspan(std::min<size_t>(1, operands.size())))));
    case scriptOperands::sound:
      // Numbers from 100 up are effects, counted from 10: 100 is printed as 10.
      return b0 < 100 ? fmt::format("{} {}番", c.word, b0) : fmt::format("{} {}番", c.otherWord, b0 - 90);
    case scriptOperands::member:
      return fmt::format("{} {}", said, member(v));
    case scriptOperands::effect:
      if (b0 >= '0' && b0 <= '9') return std::string(effectWords[static_cast<size_t>(b0 - '0')]);
      return rawForm(code, operands);
    case scriptOperands::numbered:
      return fmt::format("{} {}番", said, v);
    case scriptOperands::amount:
      return fmt::format("{} {}", said, v);
    case scriptOperands::item:
      return fmt::format("{} {}", said, item(v));
    // Takes the whole word as the screen, not v, since bit 15 is no sign here.
    case scriptOperands::place:
      return fmt::format("{} {}", c.word, scriptPlace(word, b(2)));
    case scriptOperands::stock: {
      std::vector<std::string> stock;
      for (std::uint8_t id : operands) stock.push_back(item(id));
      return fmt::format("{} {}", c.word, fmt::join(stock, "、"));
    }
    case scriptOperands::way:
      // '0' to '3' turn and '4' to '7' move, in the same order of directions: '5' gives 5 % 4 = 1,
      // a move to the right.
      if (b0 >= '0' && b0 <= '7') {
        return fmt::format("{}{}{}", c.word, directionWords[static_cast<size_t>((b0 - '0') % 4)],
                           b0 <= '3' ? "を向く" : "に移動");
      }
      return rawForm(code, operands);
    case scriptOperands::enemies:
      return fmt::format("{} {}", c.word, enemies(b0));
    case scriptOperands::raw:
      break;
  }
  return rawForm(code, operands);
}

base::Status scriptNames::writeCommands(scriptBuffer& out, base::ByteView commands) const {
  if (commands.empty()) {
    (void)out.Write("      (命令なし)\n");
    return base::Ok();
  }
  int depth = 0;
  size_t at = 0;
  while (at < commands.size()) {
    const std::uint8_t code = commands[at];
    const size_t length = static_cast<size_t>(Length(commands.subspan(at)));
    const size_t remain = commands.size() - at;
    // Checked before the head is written and before subspan, which must not reach past the page.
    if (length > remain) {
      return base::Error::New(fmt::format("offset {:04X}h: command {} needs {} bytes, {} remain", at,
                                          quoteCode(code), length, remain));
    }
    // The "no" branch mark is put on the level of its question, and the max keeps a mark without a
    // question at level 0. Depth itself does not go down again, so commands after a branch stay
    // indented to the end of the page.
    const int level = code == ':' ? std::max(depth - 1, 0) : depth;
    writeLineHead(out, at, code, level);
    (void)out.Write(command(code, commands.subspan(at + 1, length - 1)));
    (void)out.Write("\n");
    at += length;
    if (code == '?') depth++;
  }
  return base::Ok();
}

base::Status scriptNames::writeEvent(scriptBuffer& out, const level& lv, std::size_t index) const {
  const event& ev = lv.events[index];
  const std::array<pageHeader, pageCount> headers = lv.headers(index);
  (void)out.Write(
      fmt::format("  EVENT {:03d}  {}\n", index, scriptPlace(base::U16(headers[0], 0), headers[0][2])));
  for (int page = 0; page < pageCount; page++) {
    const pageHeader& h = headers[static_cast<size_t>(page)];
    // Page 0 is printed without a condition because the first three bytes of its header hold the
    // event's screen and cell, printed above, where later pages hold conditions.
    std::string when = page == 0 ? "なし" : condition(h);
    if (when.empty()) continue;
    (void)out.Write(fmt::format("    PAGE {}  条件 {}  起動 {}  表示 {}\n", page, when,
                                scriptTrigger((h[6] + 8 * h[7]) % 256), scriptFigure(h[5])));
    // The commands begin after the page's header and run to the start of the next page, or to the
    // event's end for the last one.
    const size_t from = ev.pages[static_cast<size_t>(page)] + eventPageSize;
    const size_t to = page + 1 < pageCount ? ev.pages[static_cast<size_t>(page) + 1] : ev.end;
    if (base::Status st = writeCommands(out, base::ByteView(lv.data).subspan(from, to - from)); !st.ok()) {
      return base::Wrap(st.error(), fmt::format("page {}", page));
    }
  }
  return base::Ok();
}

// A mapID of -1 dumps all maps; otherwise it must lie in 0 to lastBank.
base::Status WriteEventScripts(const ScriptSink& output, const base::FileView& data, std::int64_t mapID) {
  if (mapID < -1 || mapID > lastBank) {
    return base::Error::New(fmt::format("map {} is outside 0..{}", mapID, lastBank));
  }
  scriptNames names;
  names.data = &data;
  BASE_ASSIGN_OR_RETURN(names.players, read(data, "PLAYER.DAT", playerBytes));
  BASE_ASSIGN_OR_RETURN(names.items, read(data, "ITEM.DAT", itemFileBytes));
  // Every encounter names its group's enemies.
  auto enemyFile = read(data, "ENEMY.DAT", enemyFileBytes);
  // Unlike players and items, enemies may fail to load. The empty bytes still set enemyFile, so
  // encounters are printed with the group number and the file is not read again for each.
  names.enemyFile = enemyFile ? std::move(*enemyFile) : base::Bytes();
  scriptBuffer out(output);
  const int first = mapID == -1 ? 0 : static_cast<int>(mapID), last = mapID == -1 ? lastBank : first;
  for (int bank = first; bank <= last; bank++) {
    auto lv = loadLevel(data, bank);
    if (!lv) {
      // A map that does not exist is passed over when all are dumped, but is an error when asked
      // for by number. Other load errors end the dump in both cases.
      if (mapID == -1 && base::Is(lv.error(), base::ErrNotExist)) continue;
      return lv.error();
    }
    // A failed line does not end the dump: the buffer keeps the error for the flush.
    (void)out.Write(fmt::format("MAP {:02d}\n", bank));
    for (size_t i = 0; i < lv->events.size(); i++) {
      if (base::Status st = names.writeEvent(out, *lv, i); !st.ok()) {
        return base::Wrap(st.error(), fmt::format("map {:02d}: event {}", bank, i));
      }
    }
    (void)out.Write("\n");
  }
  return out.Flush();
}

}  // namespace classic

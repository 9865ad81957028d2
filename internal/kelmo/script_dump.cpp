/*
 * Turns the event scripts of a work's maps into an indented UTF-8 listing. WriteEventScripts picks
 * the maps, loads the name lists once and walks maps, events, pages and command records, with one
 * buffer handed down through all levels. takeCommand cuts the records and scriptCommandText words
 * them. A truncated command gains its place on the way up: offset, then event and page, then map.
 * The closing Flush is part of the work, as a short listing sits in the buffer until then.
 */
#include "internal/kelmo/script_dump.h"

#include <algorithm>

#include <fmt/format.h>

#include "internal/kelmo/enemies.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/script.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

constexpr int groupCount = (enemyFileBytes - battleEnemyEnd) / battleGroupSize;
constexpr int groupNameBytes = 17;

// A list whose definitions do not load stays empty; a name that does not decode fails the whole item list.
std::vector<std::string> itemNames(const base::FileView& data) {
  auto items = LoadItems(data);
  if (!items) return {};
  std::vector<std::string> names;
  for (Item& item : *items) names.push_back(std::move(item.Name));
  return names;
}

std::vector<std::string> spellNames(const base::FileView& data) {
  auto spells = LoadSpells(data);
  if (!spells) return {};
  std::vector<std::string> names;
  for (FieldSpell& spell : *spells) names.push_back(std::move(spell.Name));
  return names;
}

std::vector<std::string> memberNames(const base::FileView& data) {
  auto players = loadPlayerData(data);
  if (!players) return {};
  std::vector<std::string> names;
  // Numbers 12 and 13 are no members: scriptNames::person words them as someone in the party and
  // the whole party.
  for (int n = 0; n < 12; n++) names.push_back(memberName(*players, n));
  return names;
}

std::vector<std::string> groupNameList(const base::FileView& data) {
  auto bytes = data.ReadFile(enemyFile);
  // The exact size keeps the subspan of every group in the loop inside the file.
  if (!bytes || bytes->size() != enemyFileBytes) return {};
  std::vector<std::string> names;
  for (int g = 0; g < groupCount; g++) {
    names.push_back(
        textField(base::ByteView(*bytes).subspan(battleEnemyEnd + g * battleGroupSize, groupNameBytes)));
  }
  return names;
}

// "MAP" + three decimal digits + ".DAT", letter case ignored; -1 for any other name.
int mapNumber(std::string name) {
  // Folds ASCII letters by hand, so the result does not depend on the locale; the name is a copy,
  // so the caller's stays unchanged.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  // With ten characters, "MAP" at 0 and ".DAT" at 6, just positions 3 to 5 are left for the
  // digits: "map007.dat" gives 7.
  if (name.size() != 10 || name.compare(0, 3, "MAP") != 0 || name.compare(6, 4, ".DAT") != 0) return -1;
  int n = 0;
  for (size_t i = 3; i < 6; i++) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// These records are printed one step deeper than their own group byte says: an option in group 0
// is indented like a command in group 1.
bool opensLevel(std::uint8_t op) {
  return op == code(opcode::moreText) || op == code(opcode::option) || op == code(opcode::stockItem);
}

}  // namespace

base::Result<std::vector<int>> scriptMaps(const base::FileView& data) {
  BASE_ASSIGN_OR_RETURN(auto entries, data.ReadDir("DAT_MAP"));
  std::vector<int> maps;
  for (const base::DirEntry& entry : entries) {
    if (entry.IsDir()) continue;
    if (int n = mapNumber(entry.name); n >= 0) maps.push_back(n);
  }
  // std::unique drops only neighbours, so the sort must come first. Repeats arise where two names
  // differ in letter case alone.
  std::sort(maps.begin(), maps.end());
  maps.erase(std::unique(maps.begin(), maps.end()), maps.end());
  if (maps.empty()) return base::Error::New("DAT_MAP: no MAP000.DAT-style map files");
  return maps;
}

scriptNames loadScriptNames(const base::FileView& data) {
  return scriptNames{itemNames(data), spellNames(data), memberNames(data), groupNameList(data)};
}

base::Status writeScriptCommands(scriptBuffer& out, base::ByteView script, const scriptNames& names) {
  size_t at = 0;
  while (at < script.size()) {
    // The end opcode is a single byte without length or group, so it is handled before
    // takeCommand, which would reject it as truncated at the end of the script. Bytes after it are
    // not read. A script that runs out without it also ends in success, with no end line.
    if (script[at] == 0) return out.Write(fmt::format("      {:04X}  00  ページ末尾\n", at));
    auto command = takeCommand(script.subspan(at));
    if (!command) return base::Wrap(command.error(), fmt::format("offset {:04X}h", at));
    // Reading the group byte is in range here because takeCommand has already checked the three
    // fixed bytes.
    const int depth = script[at + 2] + (opensLevel(command->op) ? 1 : 0);
    BASE_RETURN_IF_ERROR(out.Write(fmt::format("      {:04X}  {:02X}  {}{}\n", at, command->op,
                                               std::string(2 * static_cast<size_t>(depth), ' '),
                                               scriptCommandText(command->op, command->operands, names))));
    // The rest is the tail of the script, so its size gives the next offset: a text of 10 bytes at
    // 0 leads to 3 + 10 = 000Dh.
    at = script.size() - command->rest.size();
  }
  return base::Ok();
}

base::Status writeEventScript(scriptBuffer& out, const Map& map, const MapEvent& event,
                              const scriptNames& names) {
  BASE_ASSIGN_OR_RETURN(base::ByteView headers, map.eventHeaders(event));
  BASE_RETURN_IF_ERROR(out.Write(
      fmt::format("  EVENT {:03d}  座標 ({}, {})\n", event.Slot, event.Position.X, event.Position.Y)));
  for (int page = 0; page < eventPageCount; page++) {
    base::ByteView header = headers.subspan(static_cast<size_t>(eventPageSize) * page, eventPageSize);
    // Page 0 is printed whatever its condition; a later page with condition 0 is skipped, but the
    // pages after it are still looked at.
    if (page > 0 && header[0] == 0) continue;
    BASE_ASSIGN_OR_RETURN(base::ByteView script, map.eventScript(event, page, header));
    BASE_RETURN_IF_ERROR(
        out.Write(fmt::format("    PAGE {}  出現条件 {}  イベント開始 {}\n", page,
                              scriptPageCondition(header, names), scriptTrigger(header[16]))));
    if (base::Status st = writeScriptCommands(out, script, names); !st.ok()) {
      // Sink errors pass through without event and page, as they say nothing about the script.
      if (base::Is(st.error(), errTruncatedCommand)) {
        return base::Wrap(st.error(), fmt::format("event {} page {}", event.Slot, page));
      }
      return st;
    }
  }
  return base::Ok();
}

base::Status WriteEventScripts(const ScriptSink& output, const base::FileView& data, std::int64_t mapID) {
  // A number other than -1 goes straight to LoadMap, without a look at the folder.
  std::vector<std::int64_t> maps{mapID};
  if (mapID == -1) {
    BASE_ASSIGN_OR_RETURN(std::vector<int> found, scriptMaps(data));
    maps.assign(found.begin(), found.end());
  }
  const scriptNames names = loadScriptNames(data);
  scriptBuffer out(output);
  for (std::int64_t n : maps) {
    BASE_ASSIGN_OR_RETURN(Map map, LoadMap(data, n));
    BASE_RETURN_IF_ERROR(out.Write(fmt::format("MAP {:03d}\n", n)));
    for (const MapEvent& event : map.Events) {
      // Errors met inside an event gain the map number here; those of LoadMap and of the lines
      // around the events are returned as they are.
      if (base::Status st = writeEventScript(out, map, event, names); !st.ok()) {
        return base::Wrap(st.error(), fmt::format("map {:03d}", n));
      }
    }
    BASE_RETURN_IF_ERROR(out.Write("\n"));
  }
  return out.Flush();
}

}  // namespace kelmo

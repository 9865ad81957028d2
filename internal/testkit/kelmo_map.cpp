/*
 * Builds map, tile property and event script bytes from structs and gathers them under file names.
 * KelmoCommand makes one record, KelmoScript joins records into a script, and KelmoMap::Bytes
 * places each page's script in the event data. KelmoWork holds the finished bytes by name, a
 * repeated name replacing the earlier file, and passes them on as a memory view or to a directory.
 */
#include "internal/testkit/kelmo_map.h"

#include <cstdio>

#include "internal/testkit/testkit.h"

namespace testkit {

base::Bytes KelmoMap::Bytes() const {
  // Event data: each event's 98-byte block, then its page scripts.
  base::Bytes data;
  // The event data is built first because the index, which precedes it in the file, needs each
  // event's offset. If two events share a slot, the later one takes the index entry.
  std::map<int, std::uint16_t> entries;
  for (const KelmoEvent& e : events) {
    const size_t at = data.size();
    entries[e.slot] = static_cast<std::uint16_t>(at);
    base::Bytes block(98, 0);
    block[0] = e.x;
    block[1] = e.y;
    for (auto [i, v] : e.header) block[i] = v;
    data.insert(data.end(), block.begin(), block.end());
    for (size_t p = 0; p < 4; p++) {
      base::Bytes h(19, 0);
      h[0] = 7;
      std::uint16_t offset = 0;
      if (p < e.pages.size()) {
        const KelmoPage& page = e.pages[p];
        LE b;
        b.U8(page.condition).U16(page.flag).U8(page.item).U16(page.member).U32(page.money).U16(page.sprite);
        b.U8(page.movement).U8(page.turn).U8(page.animation).U8(page.priority).U8(page.trigger);
        h = b.bytes();
        h.resize(19, 0);
        // Every page gets a script (possibly empty) so its offset is valid.
        data.push_back(static_cast<std::uint8_t>(page.script.size()));
        data.push_back(static_cast<std::uint8_t>(page.script.size() >> 8));
        // An explicit offset changes only the page header; the script is still stored here.
        offset = page.offset ? *page.offset : static_cast<std::uint16_t>(data.size());
        data.insert(data.end(), page.script.begin(), page.script.end());
      } else {
        data.push_back(0);
        data.push_back(0);
        offset = static_cast<std::uint16_t>(data.size());
      }
      base::PutU16(h, 17, offset);
      // Starts from the index `at` because the inserts above may have moved the data. Four headers
      // of 19 bytes after the first 22 fill the 98-byte block.
      std::copy(h.begin(), h.end(), data.begin() + at + 22 + 19 * p);
    }
  }
  // Appended before the size is taken below, so the declared length covers it unless overridden.
  data.insert(data.end(), extraEventData.begin(), extraEventData.end());

  LE m;
  m.U8(static_cast<std::uint32_t>(size)).U8(outside).U16(tileset);
  for (auto c : characters) m.U16(c);
  m.U8(encounterRate).Fixed(battleMusic, 8).Fill(18).U8(wraps ? 1 : 0).Fill(4);
  std::vector<std::uint8_t> grid = tiles;
  grid.resize(static_cast<size_t>(size) * size, 0);
  // Tile (3, 2) of a map of size 20 is grid[43].
  for (auto [xy, t] : tileAt) grid[xy.first + xy.second * size] = t;
  m.Raw(base::ByteView(grid));
  base::Bytes r = regions;
  r.resize(2400, 0);
  m.Raw(r).U16(revision).U16(declaredLength ? *declaredLength : static_cast<std::uint32_t>(data.size()));
  for (int slot = 0; slot < 250; slot++) {
    auto raw = index.find(slot);
    auto entry = entries.find(slot);
    // An index override wins over the event's own offset, and a slot with neither gets 65535.
    m.U16(raw != index.end() ? raw->second : entry != entries.end() ? entry->second : 65535);
  }
  m.Raw(data);
  return m;
}

base::Bytes KelmoTileProperties::Bytes() const {
  LE b;
  for (auto a : attributes) b.U8(a);
  for (auto k : encounterKinds) b.U8(k);
  b.Fill(64);
  for (auto g : backgrounds) b.U16(g);
  b.Fill(128);
  return b;
}

base::Bytes KelmoCommand(std::uint8_t op, std::vector<std::uint8_t> operands, std::uint8_t group) {
  // The operand count is a single byte, so a record can describe at most 255 operands. Op 5 with
  // operands 1 and 2 gives 5, 2, 0, 1, 2.
  base::Bytes b{op, static_cast<std::uint8_t>(operands.size()), group};
  b.insert(b.end(), operands.begin(), operands.end());
  return b;
}

base::Bytes KelmoScript(std::vector<base::Bytes> commands) {
  base::Bytes out;
  for (const auto& c : commands) out.insert(out.end(), c.begin(), c.end());
  return out;
}

KelmoWork& KelmoWork::Add(const std::string& name, base::Bytes data) {
  files[name] = std::move(data);
  return *this;
}

KelmoWork& KelmoWork::AddMap(int id, const KelmoMap& map) {
  char name[32];
  std::snprintf(name, sizeof name, "DAT_MAP/MAP%03d.DAT", id);
  return Add(name, map.Bytes());
}

KelmoWork& KelmoWork::AddProperties(int tileset, const KelmoTileProperties& props) {
  char name[32];
  std::snprintf(name, sizeof name, "DAT_MCP/MCP%03d.DAT", tileset);
  return Add(name, props.Bytes());
}

std::shared_ptr<base::MemoryView> KelmoWork::View() const {
  auto view = std::make_shared<base::MemoryView>();
  for (const auto& [name, data] : files) view->Add(name, data);
  return view;
}

void KelmoWork::WriteTo(const std::string& dir) const {
  for (const auto& [name, data] : files) WriteFile(dir, name, data);
}

}  // namespace testkit

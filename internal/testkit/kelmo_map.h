#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"

namespace testkit {

// One page of a second-generation map event.
struct KelmoPage {
  std::uint8_t condition = 0;  // 0 none, 1 flag, 2 item, 3 member, 4 money
  std::uint16_t flag = 0;
  std::uint8_t item = 0;
  std::uint16_t member = 0;
  std::uint32_t money = 0;
  std::uint16_t sprite = 0;
  std::uint8_t movement = 0;
  std::uint8_t turn = 0;
  std::uint8_t animation = 0;
  std::uint8_t priority = 0;
  std::uint8_t trigger = 0;
  base::Bytes script{};                   // placed after the event's block, preceded by its length
  std::optional<std::uint16_t> offset{};  // an explicit script offset instead
};

struct KelmoEvent {
  int slot = 0;
  std::uint8_t x = 0, y = 0;
  // Header bytes 2 to 21 (level, facing, step, ...), zero unless set.
  std::map<int, std::uint8_t> header{};
  std::vector<KelmoPage> pages{};  // up to four; missing pages have condition 7 (never) and no script
};

// "DAT_MAP/MAP%03d.DAT" from fields.
struct KelmoMap {
  int size = 20;
  std::uint8_t outside = 0;
  std::uint16_t tileset = 0;
  std::array<std::uint16_t, 4> characters{};
  std::uint8_t encounterRate = 0;
  std::string battleMusic{};
  bool wraps = false;
  std::vector<std::uint8_t> tiles{};                     // size*size; empty: all tile 0
  std::map<std::pair<int, int>, std::uint8_t> tileAt{};  // single tiles over `tiles`
  base::Bytes regions{};                                 // 2400 bytes; empty: zeros
  std::uint16_t revision = 0;
  std::vector<KelmoEvent> events{};
  // Overrides for malformed files.
  std::map<int, std::uint16_t> index{};  // slot → raw index entry
  std::optional<std::uint16_t> declaredLength{};
  base::Bytes extraEventData{};  // appended to the event data

  base::Bytes Bytes() const;
};

// "DAT_MCP/MCP%03d.DAT": attributes, encounter kinds and battle backgrounds.
struct KelmoTileProperties {
  std::array<std::uint8_t, 256> attributes{};
  std::array<std::uint8_t, 192> encounterKinds{};
  std::array<std::uint16_t, 192> backgrounds{};
  base::Bytes Bytes() const;
};

// One event command record.
base::Bytes KelmoCommand(std::uint8_t op, std::vector<std::uint8_t> operands = {}, std::uint8_t group = 0);
// Several records one after the other.
base::Bytes KelmoScript(std::vector<base::Bytes> commands);

// A second-generation work's files, by name.
struct KelmoWork {
  std::map<std::string, base::Bytes> files{};
  KelmoWork& Add(const std::string& name, base::Bytes data);
  KelmoWork& AddMap(int id, const KelmoMap& map);
  KelmoWork& AddProperties(int tileset, const KelmoTileProperties& props);
  std::shared_ptr<base::MemoryView> View() const;
  void WriteTo(const std::string& dir) const;
};

}  // namespace testkit

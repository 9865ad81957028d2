#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"
#include "internal/kelmo/location.h"

namespace kelmo {

struct Scenario;

// Tile attribute bits.
inline constexpr std::uint8_t attrSouth = 0x01;
inline constexpr std::uint8_t attrWest = 0x02;
inline constexpr std::uint8_t attrEast = 0x04;
inline constexpr std::uint8_t attrNorth = 0x08;
inline constexpr std::uint8_t attrOverlay = 0x10;
inline constexpr std::uint8_t attrLevel = 0x60;
inline constexpr std::uint8_t attrUpper = 0x00;
inline constexpr std::uint8_t attrGround = 0x20;
inline constexpr std::uint8_t attrBridge = 0x40;
inline constexpr std::uint8_t attrStairs = 0x60;
inline constexpr std::uint8_t attrSail = 0x80;

inline constexpr int tilePropertiesBytes = 1024;
inline constexpr int eventSlots = 250;
inline constexpr int eventHeaderBytes = 22;
inline constexpr int eventPageOffset = 22;
inline constexpr int eventPageSize = 19;
inline constexpr int eventPageCount = 4;
inline constexpr int eventBlockBytes = eventPageOffset + eventPageSize * eventPageCount;  // 98

// Page triggers.
inline constexpr std::uint8_t eventConfirm = 0;
inline constexpr std::uint8_t eventConfirmTile = 1;
inline constexpr std::uint8_t eventUnderfoot = 2;
inline constexpr std::uint8_t eventContact = 3;
inline constexpr std::uint8_t eventAuto = 4;

struct MapEvent {
  int Slot = 0;
  Point Position{};
  int Offset = 0;
};

// The page an event uses: index -1 for none.
struct eventPage {
  int index = -1;
  std::uint16_t sprite = 0;
  std::uint8_t movement = 0;
  std::uint8_t turn = 0;
  std::uint8_t animation = 0;
  std::uint8_t priority = 0;
  std::uint8_t trigger = 0;
  base::ByteView script;  // into the map's event data
};

// One decoded map file. Its byte fields view the file's bytes, which every copy of the Map keeps alive;
// the load generation tells maps apart, so "the same map" survives copying and a reload never matches.
struct Map {
  int Size = 0;
  std::uint16_t Tileset = 0;
  std::uint16_t Revision = 0;
  std::array<std::uint16_t, 4> Characters{};
  int EncounterRate = 0;
  std::string BattleMusic;
  base::ByteView Tiles;
  base::ByteView ObjectData;
  base::ByteView EventData;
  std::vector<MapEvent> Events;
  bool Wraps = false;
  std::uint8_t Outside = 0;

  std::uint64_t generation = 0;
  std::shared_ptr<const base::Bytes> bytes;

  bool hasTile(Point p) const { return p.X >= 0 && p.Y >= 0 && p.X < Size && p.Y < Size; }
  std::uint8_t tileAt(Point p) const;
  Point wrap(Point p) const;
  bool sameMap(const Map& other) const { return generation == other.generation; }

  base::Result<base::ByteView> eventHeaders(const MapEvent& event) const;
  base::Result<base::ByteView> eventScript(const MapEvent& event, int page, base::ByteView header) const;
  base::Result<eventPage> pageAt(const MapEvent& event, int i) const;
  // The enemy groups of the encounter region at position whose conditions hold.
  std::vector<std::uint8_t> encounterGroups(Point position, const Scenario& scenario) const;
  // The page whose condition holds now, tested from page 3 down.
  base::Result<eventPage> page(const MapEvent& event, const Scenario& scenario) const;
  // page and pageAt without the error's words, nullopt where they fail: the field asks for every event's
  // page every frame, and a damaged event would make its message anew each time.
  std::optional<eventPage> findPage(const MapEvent& event, const Scenario& scenario) const;
  std::optional<eventPage> findPageAt(const MapEvent& event, int i) const;

 private:
  enum class pageFault : std::uint8_t { none, offset, program };
  std::optional<base::ByteView> findHeaders(const MapEvent& event) const;
  pageFault findScript(const MapEvent& event, base::ByteView header, base::ByteView& script) const;
  static eventPage pageFrom(base::ByteView header, int i, base::ByteView script);
  // The page whose condition holds, or -1.
  static int holdingPage(base::ByteView headers, const Scenario& scenario);
};

base::Result<Map> decodeMap(base::Bytes bytes);
base::Result<Map> LoadMap(const base::FileView& files, std::int64_t id);
// The 1024-byte property table of a tile set; zeros without a view.
base::Result<base::Bytes> loadTileProperties(const base::FileView* files, int tileset);

// Whether a step from a tile of attribute from in direction d into a tile of attribute to is open.
bool edgeOpen(std::uint8_t from, std::uint8_t to, Direction d);

}  // namespace kelmo

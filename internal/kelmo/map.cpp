/*
 * Decodes a map file into a Map and chooses which page of a map event applies. decodeMap checks
 * the section lengths before slicing, then keeps tiles, regions and event data as views into one
 * shared buffer. An event starts as just a slot, a position and an offset; its page headers and
 * scripts are bounds-checked when a lookup asks for them. The lookups come in pairs over the same
 * checks: eventHeaders, pageAt and page explain a failure in a message, while findHeaders,
 * findPageAt and findPage return nullopt.
 */
#include "internal/kelmo/map.h"

#include <atomic>

#include <fmt/format.h>

#include "internal/kelmo/scenario.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

constexpr int mapHeaderBytes = 44;
constexpr int regionBytes = 2400;
constexpr int indexEntries = 250;
constexpr int noEvent = 65535;

// Shared by all decodes and atomic, so maps decoded on different threads still get distinct
// numbers.
std::atomic<std::uint64_t> generations{0};

}  // namespace

std::uint8_t Map::tileAt(Point p) const {
  if (!hasTile(p)) return Outside;
  return Tiles[static_cast<size_t>(p.X) + static_cast<size_t>(p.Y) * Size];
}

// Wraps is not consulted here, so the caller decides whether a position should wrap.
Point Map::wrap(Point p) const {
  if (Size <= 0) return p;
  auto mod = [this](int v) {
    // The remainder takes the sign of v, so a negative one is moved up by Size: with Size 4, -9
    // gives -1 and then 3.
    int r = v % Size;
    return r < 0 ? r + Size : r;
  };
  return {mod(p.X), mod(p.Y)};
}

base::Result<Map> decodeMap(base::Bytes data) {
  const int length = static_cast<int>(data.size());
  if (length < mapHeaderBytes) {
    return base::Error::New(fmt::format("map header requires {} bytes, got {}", mapHeaderBytes, length));
  }
  const int size = data[0];
  if (size == 0) return base::Error::New("map has zero tiles per row");
  const int tiles = size * size;
  const int sections = mapHeaderBytes + tiles + regionBytes + 4 + 2 * indexEntries;
  // Must come before the reads at revision and index, which rely on these sections being present.
  if (length < sections) {
    return base::Error::New(fmt::format("map sections require {} bytes, got {}", sections, length));
  }
  const int regions = mapHeaderBytes + tiles;
  const int revision = regions + regionBytes;
  const int declared = base::U16(data, revision + 2);
  const int index = revision + 4;
  const int actual = length - sections;
  // Spare bytes are refused as well as missing ones, so from here on declared is also the size of
  // EventData.
  if (actual != declared) {
    return base::Error::New(fmt::format("event data has {} bytes, header specifies {}", actual, declared));
  }

  Map m;
  // The views below must point into the buffer the map will own, so data is moved there first;
  // moving the shared_ptr later leaves the bytes where they are.
  auto owned = std::make_shared<const base::Bytes>(std::move(data));
  base::ByteView b(*owned);
  for (int slot = 0; slot < indexEntries; slot++) {
    int entry = base::U16(b, index + 2 * slot);
    if (entry == noEvent) continue;
    // Only the two position bytes have to fit here: with 10 bytes of event data, offset 8 passes
    // and 9 fails. The full 98-byte block is checked in findHeaders.
    if (entry + 2 > declared) {
      return base::Error::New(fmt::format("event {} has an invalid offset {}", slot, entry));
    }
    m.Events.push_back(MapEvent{slot, Point{b[sections + entry], b[sections + entry + 1]}, entry});
  }
  m.Size = size;
  m.Outside = b[1];
  m.Tileset = base::U16(b, 2);
  for (int i = 0; i < 4; i++) m.Characters[i] = base::U16(b, 4 + 2 * i);
  m.EncounterRate = b[12];
  m.BattleMusic = fixedString(b.subspan(13, 8));
  m.Wraps = b[39] != 0;
  m.Tiles = b.subspan(mapHeaderBytes, static_cast<size_t>(tiles));
  m.ObjectData = b.subspan(static_cast<size_t>(regions), regionBytes);
  m.Revision = base::U16(b, revision);
  m.EventData = b.subspan(static_cast<size_t>(sections));
  m.bytes = std::move(owned);
  // Counting starts at 1, so a default Map, whose generation is 0, doesn't match a decoded one.
  m.generation = ++generations;
  return m;
}

base::Result<Map> LoadMap(const base::FileView& files, std::int64_t id) {
  if (id < 0 || id > 999) return base::Error::New(fmt::format("invalid map number {}", id));
  std::string name = fmt::format("DAT_MAP/MAP{:03d}.DAT", id);
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files.ReadFile(name));
  auto m = decodeMap(std::move(data));
  if (!m.has_value()) return base::Wrap(m.error(), name);
  return m;
}

base::Result<base::Bytes> loadTileProperties(const base::FileView* files, int tileset) {
  if (files == nullptr) return base::Bytes(tilePropertiesBytes, 0);
  std::string name = fmt::format("DAT_MCP/MCP{:03d}.DAT", tileset);
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files->ReadFile(name));
  if (data.size() != tilePropertiesBytes) {
    return base::Error::New(fmt::format("{}: invalid tile properties length {}", name, data.size()));
  }
  return data;
}

bool edgeOpen(std::uint8_t from, std::uint8_t to, Direction d) {
  switch (d) {
    case North:
      // Both tiles share the edge and either can close it: going north, the north bit of from and
      // the south bit of to must both be clear.
      return (from & attrNorth) == 0 && (to & attrSouth) == 0;
    case East:
      return (from & attrEast) == 0 && (to & attrWest) == 0;
    case South:
      return (from & attrSouth) == 0 && (to & attrNorth) == 0;
    case West:
      return (from & attrWest) == 0 && (to & attrEast) == 0;
    default:
      return true;
  }
}

base::Result<base::ByteView> Map::eventHeaders(const MapEvent& event) const {
  auto headers = findHeaders(event);
  if (!headers) return base::Error::New(fmt::format("event {}: truncated pages", event.Slot));
  return *headers;
}

std::optional<base::ByteView> Map::findHeaders(const MapEvent& event) const {
  const long o = event.Offset;
  if (o < 0 || o + eventBlockBytes > static_cast<long>(EventData.size())) return std::nullopt;
  return EventData.subspan(static_cast<size_t>(o) + eventPageOffset, eventPageSize * eventPageCount);
}

base::Result<base::ByteView> Map::eventScript(const MapEvent& event, int page, base::ByteView header) const {
  base::ByteView script;
  switch (findScript(event, header, script)) {
    case pageFault::none:
      return script;
    case pageFault::offset:
      return base::Error::New(
          fmt::format("event {}: invalid page {} offset {}", event.Slot, page, base::U16(header, 17)));
    default:
      return base::Error::New(fmt::format("event {}: truncated page {} program", event.Slot, page));
  }
}

Map::pageFault Map::findScript(const MapEvent& event, base::ByteView header, base::ByteView& script) const {
  const long p = base::U16(header, 17);
  // p counts from the start of the event data, not from the event's block, and the two bytes
  // before it hold the script's length. For an event at offset 0, p runs from 98 up to the data's
  // size, where only length 0 fits.
  if (p < static_cast<long>(event.Offset) + eventBlockBytes || p > static_cast<long>(EventData.size())) {
    return pageFault::offset;
  }
  const long len = base::U16(EventData, static_cast<size_t>(p - 2));
  if (p + len > static_cast<long>(EventData.size())) return pageFault::program;
  script = EventData.subspan(static_cast<size_t>(p), static_cast<size_t>(len));
  return pageFault::none;
}

base::Result<eventPage> Map::pageAt(const MapEvent& event, int i) const {
  BASE_ASSIGN_OR_RETURN(base::ByteView headers, eventHeaders(event));
  // A page number out of range is no error and yields the empty page with index -1, but truncated
  // headers fail first.
  if (i < 0 || i >= eventPageCount) return eventPage{};
  base::ByteView h = headers.subspan(static_cast<size_t>(eventPageSize) * i, eventPageSize);
  BASE_ASSIGN_OR_RETURN(base::ByteView script, eventScript(event, i, h));
  return pageFrom(h, i, script);
}

std::optional<eventPage> Map::findPageAt(const MapEvent& event, int i) const {
  auto headers = findHeaders(event);
  if (!headers) return std::nullopt;
  if (i < 0 || i >= eventPageCount) return eventPage{};
  base::ByteView h = headers->subspan(static_cast<size_t>(eventPageSize) * i, eventPageSize);
  base::ByteView script;
  if (findScript(event, h, script) != pageFault::none) return std::nullopt;
  return pageFrom(h, i, script);
}

eventPage Map::pageFrom(base::ByteView h, int i, base::ByteView script) {
  eventPage p;
  p.index = i;
  p.sprite = base::U16(h, 10);
  p.movement = h[12];
  p.turn = h[13];
  p.animation = h[14];
  p.priority = h[15];
  p.trigger = h[16];
  p.script = script;
  return p;
}

base::Result<eventPage> Map::page(const MapEvent& event, const Scenario& scenario) const {
  BASE_ASSIGN_OR_RETURN(base::ByteView headers, eventHeaders(event));
  // Conditions are tested on the headers alone, so a bad script offset matters only on the page
  // that is chosen.
  const int i = holdingPage(headers, scenario);
  if (i >= 0) return pageAt(event, i);
  return eventPage{};
}

// Callers must tell two results apart: nullopt means damaged data, a page with index -1 means that
// no condition holds.
std::optional<eventPage> Map::findPage(const MapEvent& event, const Scenario& scenario) const {
  auto headers = findHeaders(event);
  if (!headers) return std::nullopt;
  const int i = holdingPage(*headers, scenario);
  if (i >= 0) return findPageAt(event, i);
  return eventPage{};
}

int Map::holdingPage(base::ByteView headers, const Scenario& scenario) {
  for (int i = eventPageCount - 1; i >= 0; i--) {
    base::ByteView h = headers.subspan(static_cast<size_t>(eventPageSize) * i, eventPageSize);
    bool holds = false;
    switch (h[0]) {
      case 0:
        // An unconditional page counts only as page 0, so zeroed headers higher up don't hide the
        // pages below them.
        holds = i == 0;
        break;
      case 1: {
        int flag = base::U16(h, 1);
        holds = scenario.flag(flag);
        break;
      }
      case 2:
        holds = scenario.hasItem(h[3]);
        break;
      case 3: {
        int member = base::U16(h, 4);
        holds = member < 256 &&
                std::find(scenario.Party.begin(), scenario.Party.end(), member) != scenario.Party.end();
        break;
      }
      case 4:
        holds = scenario.Money >= base::U32(h, 6);
        break;
      // An unknown condition code doesn't hold, and the search goes on to the page below.
      default:
        break;
    }
    if (holds) return i;
  }
  return -1;
}

}  // namespace kelmo

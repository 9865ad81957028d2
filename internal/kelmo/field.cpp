/*
 * Keeps the live events of the current map and the player's place among them. fieldActors holds
 * one record per event slot and a grid for each of two levels that says which slot stands on a
 * tile; Scenario builds it on entering a map and then selects pages, moves actors and answers what
 * blocks a tile. Records and grid must change together: an actor is vacated at its old tile before
 * its coordinates change and occupied again by refreshActors.
 */
#include "internal/kelmo/field.h"

#include <cstring>

#include <fmt/format.h>

#include "internal/kelmo/save_image.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/vehicles.h"
#include "internal/kelmo/walk.h"

namespace kelmo {

// -1 marks a free cell. The sizes are read through map, since terrain has been moved from by then.
fieldActors::fieldActors(std::shared_ptr<const Map> terrain, base::Bytes properties, bool clearsBothLevels)
    : map(std::move(terrain)), props(std::move(properties)), clearsBothLevels(clearsBothLevels) {
  const size_t cells = static_cast<size_t>(map->Size) * map->Size;
  grid[0].assign(cells, -1);
  grid[1].assign(cells, -1);
}

std::uint8_t fieldActors::attribute(Point p) const {
  if (!map->Wraps && !map->hasTile(p)) return attrSouth | attrWest | attrEast | attrNorth;
  return props[map->tileAt(p)];
}

// add() copies without checks, so this must hold first. Offset is tested for a negative value
// before the cast, which would turn it into a huge number.
bool fieldActors::fits(const MapEvent& e) const {
  return e.Slot >= 0 && e.Slot < eventSlots && e.Offset >= 0 &&
         static_cast<size_t>(e.Offset) + liveRecordBytes <= map->EventData.size();
}

// Leaves the grid alone; the event takes its cell in restore() or refreshActors(). An event placed
// off the map keeps the level byte of its data.
void fieldActors::add(const MapEvent& e, std::uint8_t delay) {
  liveRecord& r = records[e.Slot];
  std::memcpy(r.data(), map->EventData.data() + e.Offset, liveRecordBytes);
  if (map->hasTile(e.Position)) {
    r[recLevel] = (props[map->tileAt(e.Position)] & attrGround) != 0 ? levelGround : levelRaised;
  }
  r[recDelay] = delay;
  present[e.Slot] = true;
  events[e.Slot] = e;
}

void fieldActors::restore(base::ByteView saved) {
  for (int slot = 0; slot < eventSlots; slot++) {
    if (!present[slot]) continue;
    liveRecord& r = records[slot];
    std::memcpy(r.data(), saved.data() + savedEventSize * slot, savedEventSize);
    // Restored pages take their cells here because refreshActors() skips a slot whose page has not
    // changed. Page 0 and erased actors hold no cell.
    if (r[recPage] != 0 && r[recPage] != pageErased) occupy(slot, Point{r[recX], r[recY]});
  }
}

void fieldActors::store(std::span<std::uint8_t> offsets, std::span<std::uint8_t> saved) const {
  for (int slot = 0; slot < eventSlots; slot++) {
    if (!present[slot]) continue;
    // The offset table has room for 125 slots, two bytes each, so slot 124 fills bytes 248 and
    // 249. Higher slots store only their record.
    if (slot < 125) base::PutU16(offsets, 2 * slot, static_cast<std::uint32_t>(events[slot].Offset));
    std::memcpy(saved.data() + savedEventSize * slot, records[slot].data(), savedEventSize);
  }
}

void fieldActors::releaseCommands() {
  for (int s = 0; s < eventSlots; s++) {
    if (!present[s]) continue;
    records[s][recCommand] = 0;
    records[s][recLock] = 0;
  }
}

void fieldActors::occupy(int slot, Point p) {
  if (!map->hasTile(p)) return;
  grid[records[slot][recLevel] != 0 ? 1 : 0][index(p)] = static_cast<std::int16_t>(slot);
}

// Looks through both grids instead of relying on recLevel, and frees a cell only if this slot
// still holds it. Unless clearsBothLevels is set, it stops at the first match.
void fieldActors::vacate(int slot, Point p) {
  if (!map->hasTile(p)) return;
  for (int level : {1, 0}) {
    auto& entry = grid[level][index(p)];
    if (entry != slot) continue;
    entry = -1;
    if (!clearsBothLevels) return;
  }
}

namespace {

Point recordTile(std::span<const std::uint8_t> r) { return {r[recX], r[recY]}; }

}  // namespace

base::Result<const Walk*> Scenario::EnterMap(kelmo::Map terrain) {
  return EnterMap(std::make_shared<kelmo::Map>(std::move(terrain)));
}

// Position and facing are checked before anything is replaced. Entering the same map again keeps
// the existing field and its records.
base::Result<const Walk*> Scenario::EnterMap(std::shared_ptr<const kelmo::Map> map) {
  if (Tile.X < 0 || Tile.X > 159 || Tile.Y < 0 || Tile.Y > 159) {
    return base::Error::New(
        fmt::format("saved player position {} is outside map {}", FormatPoint(Tile), Map));
  }
  if (Facing < North || Facing > West) {
    return base::Error::New(fmt::format("invalid initial facing {}", static_cast<int>(Facing)));
  }
  if (terrain && terrain->sameMap(*map)) {
    BASE_RETURN_IF_ERROR(ensureField());
  } else {
    BASE_RETURN_IF_ERROR(buildField(std::move(map)));
  }
  // Needed after ensureField() too, which moves the walk only when the tile differs and would miss
  // a changed facing.
  placePlayer();
  return walk.get();
}

const Walk* Scenario::CurrentWalk() const { return walk.get(); }

base::Status Scenario::ensureField() {
  if (field) {
    // A transfer within the map changes only Tile, and the walk catches up here. During a step the
    // two may differ, so it is left alone.
    if (walk && !walk->Stepping() && walk->Tile() != Tile) placePlayer();
    return base::Ok();
  }
  if (!terrain) return base::Error::New("no map entered");
  return buildField(terrain);
}

// The properties are loaded first, so a failure leaves the old field in place. hasMapState() reads
// the new field, and pages are chosen last, over the restored records.
base::Status Scenario::buildField(std::shared_ptr<const kelmo::Map> map) {
  BASE_ASSIGN_OR_RETURN(base::Bytes properties, loadTileProperties(assets.get(), map->Tileset));
  auto f = std::make_unique<fieldActors>(map, std::move(properties), quirks.clearsBothLevels);
  for (const MapEvent& e : map->Events) {
    if (f->fits(e)) f->add(e, static_cast<std::uint8_t>(random(40) + 10));
  }
  terrain = std::move(map);
  field = std::move(f);
  if (hasMapState()) restoreRecords();
  walk = std::make_unique<Walk>(*terrain, field->properties(), this);
  placePlayer();
  refreshActors();
  return base::Ok();
}

// Saved records are used only if the map's revision matches, as slots are matched by number alone.
bool Scenario::hasMapState() const {
  return savedMapLive && hasSave() && field && field->terrain().Revision == base::U16(saved, savedRevision);
}

void Scenario::restoreRecords() {
  if (!field || !hasSave()) return;
  field->restore(base::ByteView(saved).subspan(savedEvents));
}

void Scenario::placePlayer() {
  if (!walk) return;
  walk->place(Tile, Facing);
  updateLevel(Tile);
}

// A bridge tile leaves the level as it was, so the player stays above or below according to the
// side they came from.
void Scenario::updateLevel(Point position) {
  if (!field || !field->terrain().hasTile(position)) return;
  std::uint8_t bits = field->properties()[field->terrain().tileAt(position)] & attrLevel;
  if (bits != attrBridge) level = bits;
}

std::span<std::uint8_t> Scenario::record(int slot) {
  if (!field) return {};
  return field->record(slot);
}

std::span<const std::uint8_t> Scenario::record(int slot) const {
  return const_cast<Scenario*>(this)->record(slot);
}

// The page whose conditions hold now, while shownPage() gives the one the record displays; recPage
// stores index + 1, with 0 for none.
std::optional<eventPage> Scenario::actorPage(int slot) const {
  if (record(slot).empty()) return std::nullopt;
  auto p = field->terrain().findPage(field->event(slot), *this);
  if (!p || p->index < 0) return std::nullopt;
  return *p;
}

std::optional<eventPage> Scenario::shownPage(int slot) const {
  auto r = record(slot);
  if (r.empty() || r[recPage] == 0 || r[recPage] == pageErased) return std::nullopt;
  auto p = field->terrain().findPageAt(field->event(slot), r[recPage] - 1);
  if (!p || p->index < 0) return std::nullopt;
  return *p;
}

void Scenario::refreshActors() {
  if (!field) return;
  for (int slot = 0; slot < eventSlots; slot++) {
    auto r = field->record(slot);
    // An erased actor is not brought back by its conditions, only by something that resets
    // recPage, as placeActor() does.
    if (r.empty() || r[recPage] == pageErased) continue;
    auto page = actorPage(slot);
    int selected = page ? page->index + 1 : 0;
    if (selected == r[recPage]) continue;
    // Facing 0 asks for the new page's default below. An actor coming from page 0 keeps its
    // facing, so placing or swapping does not turn it.
    if (r[recPage] != 0) r[recFacing] = 0;
    r[recPage] = static_cast<std::uint8_t>(selected);
    r[recRedraw] = 2;
    field->vacate(slot, recordTile(r));
    if (!page) {
      r[recActive] = 0;
      continue;
    }
    field->occupy(slot, recordTile(r));
    if (page->sprite == 0) {
      r[recAnimate] = 2;
    } else if (page->movement != 0 || r[recStep] != 0) {
      r[recAnimate] = 0;
    } else {
      r[recAnimate] = page->animation == 1 ? 2 : 1;
    }
    if (r[recStep] == 32 || r[recFacing] == 0) {
      std::memset(r.data() + recSlide, 0, 4);
      r[recStep] = 0;
    }
    if (r[recStep] == 0 && r[recFacing] == 0) {
      static constexpr std::uint8_t codes[] = {8, 6, 2, 4};
      // Bits 3 and 4 of the sprite choose the facing: sprite 8 gives index 1 and code 6.
      r[recFacing] = codes[(page->sprite >> 3) & 3];
    }
    r[recActive] = 1;
  }
}

void Scenario::eraseActor(int slot) {
  auto r = record(slot);
  if (r.empty()) return;
  field->vacate(slot, Point{r[recX], r[recY]});
  r[recPage] = pageErased;
  r[recActive] = 0;
}

// Unlike eraseActor(), page 0 lets the next refreshActors() select a page again.
void Scenario::withdrawActor(int slot) {
  auto r = record(slot);
  if (r.empty()) return;
  field->vacate(slot, Point{r[recX], r[recY]});
  r[recPage] = 0;
}

void Scenario::placeActor(int slot, Point destination) {
  auto r = record(slot);
  if (r.empty() || !field->terrain().hasTile(destination)) return;
  // Must come before the coordinates change, since the cell to free is found from the old ones.
  withdrawActor(slot);
  int there = field->occupant(1, destination);
  if (there >= 0) withdrawActor(there);
  r[recX] = static_cast<std::uint8_t>(destination.X);
  r[recY] = static_cast<std::uint8_t>(destination.Y);
  std::memset(r.data() + recSlide, 0, 4);
  r[recStep] = 0;
  r[recPage] = 0;
  refreshActors();
}

void Scenario::swapActors(int first, int second) {
  auto a = record(first);
  auto b = record(second);
  if (a.empty() || b.empty()) return;
  withdrawActor(first);
  withdrawActor(second);
  std::swap(a[recX], b[recX]);
  std::swap(a[recY], b[recY]);
  for (auto r : {a, b}) {
    std::memset(r.data() + recSlide, 0, 4);
    r[recStep] = 0;
    r[recPage] = 0;
  }
  refreshActors();
}

// Ground and stairs look in grid 1, and so does a bridge unless the player is raised; a raised
// player on a bridge looks in grid 0. Only a page of priority 0 blocks.
bool Scenario::blockingActor(Point position) const {
  if (!field) return false;
  std::uint8_t bits = field->attribute(position) & attrLevel;
  bool ground = bits == attrGround || bits == attrStairs || (bits == attrBridge && level != levelRaised);
  int slot = field->occupant(ground ? 1 : 0, position);
  if (slot < 0) return false;
  auto page = actorPage(slot);
  return page && page->priority == 0;
}

// First comes the actor on the player's own level, then the one on the other; stairs take the
// first from grid 1 at either level. A ship on the tile hides both.
std::pair<int, int> Scenario::actorsAt(Point position) const {
  if (!field || !field->terrain().hasTile(position)) return {-1, -1};
  bool stairs = (field->attribute(position) & attrLevel) == attrStairs;
  int first = field->occupant(stairs || level != levelRaised ? 1 : 0, position);
  int second = field->occupant(level == levelRaised ? 1 : 0, position);
  if (yard->shipAt(Map, position)) return {-1, -1};
  return {first, second};
}

bool Scenario::Blocks(Point position) {
  if (!ensureField().ok()) return false;
  if (!field->terrain().hasTile(position)) return false;
  return blockingActor(position);
}

}  // namespace kelmo

/*
 * Keeps the teleport list inside the save bytes and turns its records into destinations. A count
 * byte says how many 16-byte records are in use, packed from the front with one per map, so
 * setting a place overwrites or appends and removing one closes the gap. Arriving sets position
 * and music, then drops the loaded field and walk, so the map has to be entered again.
 */
#include "internal/kelmo/travel.h"

#include <algorithm>

#include <fmt/format.h>

#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/text.h"
#include "internal/kelmo/vehicles.h"
#include "internal/kelmo/walk.h"

namespace kelmo {

FieldDestination decodeFieldDestination(base::ByteView b) {
  FieldDestination d;
  d.Location.Map = base::U16(b, 0);
  d.Location.Tile = Point{b[2], b[3]};
  d.Location.Facing = South;
  d.Music = fixedString(b.subspan(4, songNameBytes));
  return d;
}

// Names come from a table of 16 bytes per map: map 5 starts at byte 80 and needs 96 bytes in the
// file. With the file missing or too short, or the name empty, it is listed as MAP005.
std::vector<FieldDestination> Scenario::TeleportDestinations(const base::FileView& files) const {
  std::vector<FieldDestination> list;
  if (!hasSave() || saved[savedTeleportCount] == 0) return list;
  auto names = files.ReadFile("DAT_RPG/MAPNAME.DAT");
  // The count byte can hold up to 255, so it is capped at the list's 30 records.
  const int count = std::min<int>(saved[savedTeleportCount], maxTeleportPoints);
  for (int i = 0; i < count; i++) {
    base::ByteView entry =
        base::ByteView(saved).subspan(savedTeleportList + teleportRecordBytes * i, teleportRecordBytes);
    FieldDestination d = decodeFieldDestination(entry);
    const size_t at = 16 * static_cast<size_t>(d.Location.Map);
    if (names.has_value() && names->size() >= at + 16)
      d.Name = textField(base::ByteView(*names).subspan(at, 16));
    if (d.Name.empty()) d.Name = fmt::format("MAP{:03d}", d.Location.Map);
    list.push_back(std::move(d));
  }
  return list;
}

// Without a save there is no vehicle to check, and only the lock decides.
bool Scenario::CanTeleport() const {
  if (teleportLocked) return false;
  return !hasSave() || yard->riding() == onFoot;
}

std::pair<FieldDestination, bool> Scenario::ExitDestination() const {
  if (!hasSave() || exitLocked || yard->riding() != onFoot) return {FieldDestination{}, false};
  return {decodeFieldDestination(base::ByteView(saved).subspan(savedExitLocation, 12)), true};
}

void Scenario::resetMapEvents() {
  machine->leaveMap();
  field.reset();
  walk.reset();
  contactKind = 0;
  savedMapLive = false;
}

// Resets the events even when the destination is the current map, unlike a script's transfer.
void Scenario::Arrive(const FieldDestination& destination) {
  Map = destination.Location.Map;
  Tile = destination.Location.Tile;
  Facing = destination.Location.Facing;
  Music = destination.Music;
  resetMapEvents();
}

// Takes the song from the current Music, not from the place. A place shorter than four bytes
// leaves the remaining position bytes as they were.
void Scenario::recordFieldDestination(int entry, base::ByteView place) {
  std::uint8_t* e = saved.data() + entry;
  // Clears the old song first, so a shorter name keeps no tail of it.
  std::fill(e + 4, e + 12, 0);
  std::copy(place.begin(), place.begin() + std::min<size_t>(place.size(), 4), e);
  std::copy(Music.begin(), Music.begin() + std::min<size_t>(Music.size(), songNameBytes), e + 4);
}

namespace {

// Missing bytes count as zero, so an empty place matches map 0.
bool sameMapBytes(const std::uint8_t* entry, base::ByteView place) {
  const std::uint8_t lo = !place.empty() ? place[0] : 0, hi = place.size() > 1 ? place[1] : 0;
  return entry[0] == lo && entry[1] == hi;
}

}  // namespace

void Scenario::setTeleportDestination(base::ByteView place) {
  if (!hasSave()) return;
  const int count = std::min<int>(saved[savedTeleportCount], maxTeleportPoints);
  for (int i = 0; i < count; i++) {
    const int entry = savedTeleportList + teleportRecordBytes * i;
    if (sameMapBytes(saved.data() + entry, place)) {
      recordFieldDestination(entry, place);
      return;
    }
  }
  // A full list ignores a new map, though a listed one can still be updated above.
  if (count >= maxTeleportPoints) return;
  const int entry = savedTeleportList + teleportRecordBytes * count;
  std::fill(saved.begin() + entry, saved.begin() + entry + teleportRecordBytes, 0);
  recordFieldDestination(entry, place);
  saved[savedTeleportCount] = static_cast<std::uint8_t>(count + 1);
}

void Scenario::removeTeleportDestination(base::ByteView place) {
  if (!hasSave()) return;
  const int count = std::min<int>(saved[savedTeleportCount], maxTeleportPoints);
  for (int i = 0; i < count; i++) {
    const int entry = savedTeleportList + teleportRecordBytes * i;
    if (!sameMapBytes(saved.data() + entry, place)) continue;
    const int end = savedTeleportList + teleportRecordBytes * count;
    // With three records, removing the second moves the third down 16 bytes, zeroes the third slot
    // and stores a count of 2. The forward copy may overlap because it writes below where it
    // reads.
    std::copy(saved.begin() + entry + teleportRecordBytes, saved.begin() + end, saved.begin() + entry);
    std::fill(saved.begin() + end - teleportRecordBytes, saved.begin() + end, 0);
    saved[savedTeleportCount] = static_cast<std::uint8_t>(count - 1);
    return;
  }
}

}  // namespace kelmo

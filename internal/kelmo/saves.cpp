/*
 * Turns a running scenario into a save image and stores it on disk. MarshalSave refuses states
 * that could not be resumed, lays the live values over a copy of the loaded image and lets
 * saveMapState add the event records, so bytes nobody writes pass through unchanged. WriteSave
 * then checks the length before ReplaceFile touches the folder.
 */
#include "internal/kelmo/saves.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "internal/base/files.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/scenario.h"

namespace kelmo {

namespace {

const base::Error errCannotSave = base::Error::New("cannot save the current field state");

// Cuts a long name to eight bytes and fills a short one with zeros, so nothing of the former song
// remains; a full eight-byte name has no terminator.
void putSong(base::Bytes& image, int at, const std::string& song) {
  for (int i = 0; i < songNameBytes; i++) {
    image[at + i] = static_cast<size_t>(i) < song.size() ? static_cast<std::uint8_t>(song[i]) : 0;
  }
}

}  // namespace

base::Result<base::Bytes> Scenario::MarshalSave() {
  // A place the save could not be resumed from is refused: EnterMap takes no tile past 159.
  if (!hasSave() || !terrain || Map < 0 || Map > 999 || !terrain->hasTile(Tile) || Tile.X > 159 ||
      Tile.Y > 159 || Busy()) {
    return errCannotSave;
  }
  // The image has five id places; a sixth id would spill into the money.
  if (Facing < North || Facing > West || Party.size() > maxParty) {
    return base::Error::New("invalid player state");
  }
  base::Bytes copy = saved;
  base::PutU16(copy, savedMap, static_cast<std::uint32_t>(Map));
  base::PutU16(copy, savedMapCopy, static_cast<std::uint32_t>(Map));
  copy[savedX] = static_cast<std::uint8_t>(Tile.X);
  copy[savedY] = static_cast<std::uint8_t>(Tile.Y);
  copy[savedLevel] = level;
  copy[kelmo::savedFacing] = directionCode(Facing);
  // Two bytes hold the count: 70000 becomes 65535 instead of wrapping to 4464.
  base::PutU16(copy, savedSteps, static_cast<std::uint32_t>(std::clamp(steps, 0, 65535)));
  putSong(copy, savedWalkMusic, walkMusic);
  copy[savedPlayerHidden] = PlayerVisible ? 0 : 1;
  copy[savedPalette] = Palette;
  putSong(copy, savedMusic, Music.empty() ? std::string("(OFF)") : Music);
  copy[savedParty] = static_cast<std::uint8_t>(Party.size());
  std::copy(Party.begin(), Party.end(), copy.begin() + savedParty + 1);
  base::PutU32(copy, savedMoney, Money);
  copy[savedEncountersOff] = Encounters ? 0 : 1;
  copy[savedTeleportLock] = teleportLocked ? 1 : 0;
  copy[savedExitLock] = exitLocked ? 1 : 0;
  copy[savedReducedMenu] = reducedMenu ? 1 : 0;
  for (int i = 0; i < flagCount; i++) copy[savedFlags + i] = Flags[i] ? 1 : 0;
  for (int i = 0; i < variableCount; i++) {
    base::PutU16(copy, savedVariables + 2 * i, static_cast<std::uint16_t>(Variables[i]));
  }
  BASE_RETURN_IF_ERROR(saveMapState(copy));
  return copy;
}

// Checks every event before writing, as each needs 18 whole bytes inside the map's event data.
base::Status Scenario::saveMapState(base::Bytes& bytes) {
  for (const MapEvent& e : terrain->Events) {
    if (e.Slot < 0 || e.Slot >= eventSlots || e.Offset < 0 ||
        static_cast<size_t>(e.Offset) + savedEventSize > terrain->EventData.size()) {
      return base::Error::New(fmt::format("invalid event {} in map {}", e.Slot, Map));
    }
  }
  BASE_RETURN_IF_ERROR(ensureField());
  base::PutU16(bytes, savedRevision, field->terrain().Revision);
  // Leftover records of another map would otherwise survive in slots this map does not use.
  if (!hasMapState()) std::fill(bytes.begin() + savedEvents, bytes.end(), 0);
  // 255 in both bytes marks a slot without an entry; store then fills in the live ones, so this
  // must come first.
  std::fill(bytes.begin() + savedOffsets, bytes.begin() + savedEvents, 255);
  std::span<std::uint8_t> image(bytes);
  field->store(image.subspan(savedOffsets, savedEvents - savedOffsets), image.subspan(savedEvents));
  return base::Ok();
}

base::Status WriteSave(const std::string& folder, const std::string& name, base::ByteView bytes) {
  if (bytes.size() != saveBytes) return base::Error::New(fmt::format("invalid save length {}", bytes.size()));
  return ReplaceFile(folder, name, bytes);
}

base::Status ReplaceFile(const std::string& folder, const std::string& name, base::ByteView bytes) {
  return base::ReplaceFile(folder, name, bytes, "save");
}

}  // namespace kelmo

/*
 * Builds a running play from one of two sources: member definitions, from which initialSave
 * composes a first save image, or the bytes of a save file. Both loaders copy place, music, money
 * and party out of the image, then move it into saved, where restoreFieldState reads further field
 * state. SetAssets supplies the work's files and sets the build quirks, which Apply may then
 * narrow. Item, spell and member records are decoded from those files on first request and kept
 * while the same view stays set.
 */
#include "internal/kelmo/scenario.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "internal/kelmo/battle.h"
#include "internal/kelmo/dialogue.h"
#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/inventory.h"
#include "internal/kelmo/party.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/screen_effects.h"
#include "internal/kelmo/text.h"
#include "internal/kelmo/vehicles.h"
#include "internal/kelmo/walk.h"

namespace kelmo {

namespace {

std::string songField(base::ByteView image, int at) {
  return fixedString(image.subspan(static_cast<size_t>(at), songNameBytes));
}

// The byte at savedParty is the count and the ids follow it. A count above maxParty is cut to
// maxParty; zero gives an empty party.
std::vector<std::uint8_t> partyField(base::ByteView image) {
  int count = std::min<int>(image[savedParty], maxParty);
  auto ids = image.subspan(savedParty + 1, static_cast<size_t>(count));
  return std::vector<std::uint8_t>(ids.begin(), ids.end());
}

}  // namespace

// Members are initialised in declaration order, so saved and Party must stay declared ahead of
// carried, yard and roster. saved is still empty here; the loaders fill it later.
Scenario::Scenario(Location at)
    : Location(at),
      machine(std::make_unique<eventMachine>()),
      talk(std::make_unique<dialogue>()),
      effects(std::make_unique<screenEffects>()),
      flight(std::make_unique<airshipFlight>()),
      clock(std::make_unique<fieldClock>()),
      carried(std::make_unique<carriedItems>(saved)),
      yard(std::make_unique<vehicleYard>(saved)),
      roster(std::make_unique<partyRoster>(saved, Party)) {}

// Defined here because the header only forward-declares the rooms, and unique_ptr needs their
// complete types to delete them.
Scenario::~Scenario() = default;

// The constructor is private and make_unique is no friend, hence the plain new.
std::unique_ptr<Scenario> NewScenario(Location at) { return std::unique_ptr<Scenario>(new Scenario(at)); }

// definitions must reach past the last member's record and the start block, as no length is
// checked here. The strides differ: member 2 is read at 2 * definitionSize and written at 2 *
// memberRecordSize.
base::Bytes initialSave(base::ByteView definitions) {
  base::Bytes image(saveBytes, 0);
  for (int n = 0; n < memberCount; n++) {
    const std::uint8_t* def = definitions.data() + definitionSize * n;
    std::uint8_t* record = image.data() + memberRecordSize * n;
    std::memcpy(record, def, memberRecordSize);
    // The starting stats are both the base and the equipped stats.
    std::memcpy(record + recordStats, def + recordBaseStats, 8);
  }
  std::memcpy(image.data() + savedVehicleLift, definitions.data() + startBlock, startBlockSize);
  // Both bytes are needed, since the map number is read back as 16 bits.
  image[savedMap] = image[savedStartMap];
  image[savedMap + 1] = image[savedStartMap + 1];
  return image;
}

base::Result<std::unique_ptr<Scenario>> LoadNewScenario(base::ViewPtr files) {
  if (!files) return base::Error::New("no work files");
  BASE_ASSIGN_OR_RETURN(base::Bytes definitions, loadPlayerData(*files));
  base::Bytes image = initialSave(definitions);
  Location start;
  start.Map = base::U16(image, savedMap);
  start.Tile = Point{image[savedX], image[savedY]};
  start.Facing = directionFromCode(image[savedFacing]);
  auto s = NewScenario(start);
  // saved is still empty at this point, so this call skips the stat recomputation.
  s->SetAssets(files);
  s->Music = songField(image, savedMusic);
  s->Money = base::U32(image, savedMoney);
  s->Party = partyField(image);
  // The move must follow the last read of image and precede restoreFieldState, which does nothing
  // until saved has its full size.
  s->saved = std::move(image);
  s->restoreFieldState();
  return s;
}

base::Result<std::unique_ptr<Scenario>> LoadScenario(const base::FileView& files, const std::string& name) {
  // Every listing of the slots loads each save: a file of another size is refused unread.
  if (auto info = files.Stat(name); info && info->IsRegular() && info->size != saveBytes)
    return base::Error::New(fmt::format("{}: unsupported save size {}", name, info->size));
  BASE_ASSIGN_OR_RETURN(base::Bytes image, files.ReadFile(name));
  // The test above lets a failed Stat or an irregular file through, so the bytes read are measured
  // too; the fixed offsets below rely on this length.
  if (image.size() != saveBytes) {
    return base::Error::New(fmt::format("{}: unsupported save size {}", name, image.size()));
  }
  Direction facing = directionFromCode(image[savedFacing]);
  if (facing == Still) {
    return base::Error::New(fmt::format("{}: unsupported facing {}", name, image[savedFacing]));
  }
  auto s = NewScenario(Location{base::U16(image, savedMap), Point{image[savedX], image[savedY]}, facing});
  s->Music = songField(image, savedMusic);
  s->Money = base::U32(image, savedMoney);
  s->Party = partyField(image);
  s->saved = std::move(image);
  s->savedMapLive = true;
  s->restoreFieldState();
  for (int i = 0; i < flagCount; i++) s->Flags[i] = s->saved[savedFlags + i] != 0;
  for (int i = 0; i < variableCount; i++) {
    // Stored as two bytes each, so variable 3 lies at savedVariables + 6; the cast restores the
    // sign, 0xFFFE becoming -2.
    s->Variables[i] = static_cast<std::int16_t>(base::U16(s->saved, savedVariables + 2 * i));
  }
  return s;
}

void Scenario::restoreFieldState() {
  if (!hasSave()) return;
  // Stored inverted, like savedEncountersOff: a zero byte means a visible player and active
  // encounters.
  PlayerVisible = saved[savedPlayerHidden] == 0;
  Palette = saved[savedPalette];
  Encounters = saved[savedEncountersOff] == 0;
  teleportLocked = saved[savedTeleportLock] != 0;
  exitLocked = saved[savedExitLock] != 0;
  reducedMenu = saved[savedReducedMenu] != 0;
  level = saved[savedLevel];
  steps = base::U16(saved, savedSteps);
  walkMusic = songField(saved, savedWalkMusic);
}

// Replaces quirks as a whole, so an earlier Apply is lost and has to be repeated. The view is
// stored first because the record getters read it from assets.
void Scenario::SetAssets(base::ViewPtr files) {
  assets = std::move(files);
  quirks = detectBuild(assets.get());
  if (hasSave() && assets) {
    // Without readable definitions the records stay as saved.
    if (auto player = playerRecords(); player.has_value()) {
      if (auto items = itemRecords(); items.has_value()) roster->recompute(**player, *items);
    }
  }
  if (!quirks.keepsPoisonNote) roster->refreshPoison();
}

// One recordsOf stands for all three caches, so they are dropped together; each getter calls this
// before looking at its own.
void Scenario::forgetOtherRecords() {
  // The view is held, so that a new one cannot take its address.
  if (recordsOf == assets) return;
  recordsOf = assets;
  decodedItems.reset();
  decodedSpells.reset();
  decodedPlayer.reset();
}

base::Result<std::shared_ptr<const std::vector<Item>>> Scenario::sharedItemRecords() {
  if (!assets) return base::Error::New("item definitions unavailable");
  forgetOtherRecords();
  // A failed decoding is kept as well, and the same error comes back until another view is set.
  if (!decodedItems) decodedItems = shareDecoded(LoadItems(*assets));
  return *decodedItems;
}

base::Result<std::shared_ptr<const std::vector<FieldSpell>>> Scenario::sharedSpellRecords() {
  if (!assets) return base::Error::New("spell definitions unavailable");
  forgetOtherRecords();
  if (!decodedSpells) decodedSpells = shareDecoded(loadSpells(*assets));
  return *decodedSpells;
}

base::Result<std::shared_ptr<const base::Bytes>> Scenario::playerRecords() {
  if (!assets) return base::Error::New("party definitions unavailable");
  forgetOtherRecords();
  if (!decodedPlayer) decodedPlayer = shareDecoded(loadPlayerData(*assets));
  return *decodedPlayer;
}

// The span does not own the items: decodedItems keeps them alive, so it should not be held across
// a change of assets.
base::Result<std::span<const Item>> Scenario::itemRecords() {
  BASE_ASSIGN_OR_RETURN(std::shared_ptr<const std::vector<Item>> items, sharedItemRecords());
  return std::span<const Item>(*items);
}

base::Result<std::span<const FieldSpell>> Scenario::spellRecords() {
  BASE_ASSIGN_OR_RETURN(std::shared_ptr<const std::vector<FieldSpell>> spells, sharedSpellRecords());
  return std::span<const FieldSpell>(*spells);
}

// This can only clear the quirk. With ReproduceItemBug on, whatever detectBuild found stays, and
// turning it on again after a clear takes a new SetAssets first.
void Scenario::Apply(const Settings& settings) {
  if (!settings.ReproduceItemBug) quirks.ignoresEquipment = false;
}

bool Scenario::Busy() const { return machine->running(); }

bool Scenario::InnBalanceVisible() const { return machine->InnBalanceVisible(); }

std::pair<EventTrace, bool> Scenario::TracedEvent() const { return machine->Traced(); }

}  // namespace kelmo

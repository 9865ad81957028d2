// Any bytes as one file of a second-generation work: the first byte picks the file, the second how its
// bytes are laid out (bit 0: taken as they are, else padded or cut to the file's own length, so that short
// inputs reach past the length checks), the rest are the file. The other files of the work are plain.
// Whole pictures take milliseconds to decode, so the planar decoder mostly sees small pictures whose size
// the layout byte gives, and the atlases are padded only when that byte is 0.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "internal/base/file_view.h"
#include "internal/kelmo/enemies.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/map.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/pictures.h"
#include "internal/kelmo/save_image.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/script_dump.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/wording.h"

namespace {

struct workFile {
  const char* name;
  size_t size;
};

// Indexed by the first input byte.
constexpr workFile files[] = {
    {"DAT_RPG/TITLE.DAT", kelmo::screenBytes},
    {"EBD_PCT/PCT000.EBD", kelmo::screenBytes},
    {"EBD_BKG/BKG000.EBD", 48 + 4 * 640 * 128 / 8},
    {"ECD_MCP/MCP000.ECD", kelmo::tileAtlasBytes},
    {"ECD_CHR/CHR000.ECD", kelmo::characterAtlasBytes},
    {"EGD_ENS/ENS000.EGD", 50 + 5 * 80 * 96 / 8},
    {kelmo::playerFile, kelmo::playerFileBytes},
    {"SAVE1.DAT", kelmo::saveBytes},
    {kelmo::wordFile, 1938},
    {kelmo::itemFile, kelmo::itemFileBytes},
    {kelmo::spellFile, kelmo::spellFileBytes},
    {kelmo::enemyFile, kelmo::enemyFileBytes},
    {"DAT_RPG/MAPNAME.DAT", 16 * 256},
    {"DAT_MAP/MAP000.DAT", 0},
    {"DAT_MCP/MCP000.DAT", 1024},
};
constexpr size_t fileCount = sizeof(files) / sizeof(files[0]);

base::Bytes plainSave() {
  base::Bytes save(kelmo::saveBytes, 0);
  save[kelmo::savedFacing] = 2;
  save[kelmo::savedParty] = 1;
  for (int i = 0; i < 16; i++) save[kelmo::savedInventory + 2 * i] = 255;
  // Places visited on maps 0 to 3, whose names the place-name file gives.
  save[kelmo::savedTeleportCount] = 4;
  for (int i = 0; i < 4; i++) save[kelmo::savedTeleportList + 16 * i] = static_cast<std::uint8_t>(i);
  return save;
}

void readPictures(const base::FileView& work, int layout, base::ByteView bytes) {
  if ((layout & 1) == 0) (void)kelmo::decodePlanar(bytes, 8 * (1 + (layout >> 1) % 8), 1 + (layout >> 4));
  auto title = kelmo::LoadTitle(work);
  (void)kelmo::LoadEventPicture(work, 0);
  (void)kelmo::LoadBattleBackground(work, 0);
  (void)kelmo::LoadTileAtlas(work, 0);
  const std::vector<base::Color> grey(16, base::Color{128, 128, 128});
  (void)kelmo::LoadCharacterAtlas(work, 0, title ? title->palette : grey);
  kelmo::Enemy enemy;
  (void)kelmo::LoadEnemyGraphic(work, enemy, title ? title->palette : grey);
}

// Each file's own readers; the dump's name lists, which read the same files again, on one input in two.
void readNames(const base::FileView& work, const std::string& name, int layout, std::uint8_t group) {
  const kelmo::MenuWords menu = kelmo::LoadMenuWords(&work);
  if (name == kelmo::wordFile) {
    (void)kelmo::LoadBattleWords(work);
    (void)kelmo::LoadShopWords(&work);
    (void)kelmo::LoadConditionWords(work);
  } else if (name == kelmo::itemFile) {
    static const std::vector<kelmo::FieldSpell> noSpells(kelmo::spellCount);
    auto items = kelmo::LoadItems(work);
    // Empty records all read alike; the rest of the 256 are worth their time.
    for (size_t i = 0; items && i < items->size(); i++) {
      const kelmo::Item& item = (*items)[i];
      if (item.kind != 0 || !item.Name.empty()) (void)item.Effect(noSpells, menu);
    }
  } else if (name == kelmo::spellFile) {
    auto spells = kelmo::LoadSpells(work);
    for (size_t i = 0; spells && i < spells->size(); i++) {
      if (!(*spells)[i].Name.empty()) (void)(*spells)[i].Effect(menu);
    }
  } else {
    auto enemies = kelmo::LoadEnemyGroup(work, group);
    if (enemies && enemies->empty()) __builtin_trap();
  }
  if ((layout & 2) != 0) (void)kelmo::loadScriptNames(work);
}

void readParty(const std::shared_ptr<base::MemoryView>& work) {
  auto players = kelmo::loadPlayerData(*work);
  if (!players) return;
  if (players->size() != static_cast<size_t>(kelmo::playerFileBytes)) __builtin_trap();
  for (int n = -1; n <= 12; n++) {
    (void)kelmo::memberName(*players, n);
    if (kelmo::memberDefinition(*players, n).size() != (n >= 0 && n < 12 ? kelmo::definitionSize : 0u))
      __builtin_trap();
  }
  auto s = kelmo::LoadNewScenario(work);
  if (s) (void)(*s)->LoadParty(*work);
}

void readSave(const std::shared_ptr<base::MemoryView>& work) {
  auto s = kelmo::LoadScenario(*work, "SAVE1.DAT");
  if (!s) return;
  (void)(*s)->LoadParty(*work);
  (void)(*s)->TeleportDestinations(*work);
}

void readMap(const base::FileView& work) {
  std::string text;
  base::ByteSink sink = [&text](base::ByteView b) {
    text.append(b.begin(), b.end());
    return base::Status();
  };
  (void)kelmo::WriteEventScripts(sink, work, -1);
  (void)kelmo::loadTileProperties(&work, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int reader = data[0] % fileCount;
  const workFile& file = files[reader];
  base::Bytes bytes(data + 2, data + size);
  const bool picture = reader <= 5;
  const bool padded = (data[1] & 1) == 0 && file.size != 0 && (!picture || reader == 5 || data[1] == 0);
  if (padded) bytes.resize(file.size, 0);

  auto work = std::make_shared<base::MemoryView>();
  // The place names are read through a save that has visited places.
  if (reader == 12) work->Add("SAVE1.DAT", plainSave());
  work->Add(file.name, picture ? bytes : std::move(bytes));

  if (picture)
    readPictures(*work, data[1], bytes);
  else if (reader == 6)
    readParty(work);
  else if (reader == 7 || reader == 12)
    readSave(work);
  else if (reader <= 11)
    readNames(*work, file.name, data[1], static_cast<std::uint8_t>(size > 2 ? data[2] : 0));
  else
    readMap(*work);
  return 0;
}

// Any bytes as files of a first-generation work. The first byte picks the reader: 0 takes the rest as an
// event file, a save record and a sprite sheet at once; any other value picks one work file, which the
// second byte lays out (bit 0: taken as it is, else padded or cut to the file's own length, so that short
// inputs reach past the length checks) beside plain files of the others.

#include <cstddef>
#include <cstdint>
#include <string>

#include "internal/classic/enemies.h"
#include "internal/classic/level.h"
#include "internal/classic/save_record.h"
#include "internal/classic/script_dump.h"
#include "internal/classic/state.h"
#include "internal/classic/work_files.h"

namespace {

struct workFile {
  const char* name;
  size_t size;
  bool pictures;  // read by the picture readers, else by the script dump and the new game
};

constexpr workFile files[] = {
    {"PALET.DAT", classic::paletteBytes, true},
    {"OPNTITLE.DAT", classic::titleBytes, true},
    {"MAPCHIP.DAT", classic::mapChipBytes, true},
    {"MAPPATN.DAT", classic::patternBytes, true},
    {"MAP00.DAT", classic::mapBytes, true},
    {"IVENT00.DAT", 0, false},
    {"PLAYER.DAT", classic::playerBytes, false},
    {"ITEM.DAT", classic::itemCount* classic::itemBytes, false},
    {"MAGIC.DAT", classic::magicCount* classic::magicBytes, false},
    {"ENEMY.DAT", classic::enemyFileBytes, false},
    {"ENEMYMAP.DAT", classic::encounterBytes, false},
    {"ENEMY00.DAT", classic::planeCount* classic::enemyWidth / 8 * classic::enemyHeight, true},
};
constexpr size_t fileCount = sizeof(files) / sizeof(files[0]);

void readAll(const base::Bytes& bytes) {
  classic::State state;
  state.Items.fill(classic::noItem);
  state.Party = {0, 1, 2, 3};
  if (auto lv = classic::parseLevel(bytes, "IVENT00.DAT")) {
    for (size_t e = 0; e < lv->events.size(); ++e) {
      auto rec = lv->record(e);
      if (rec.headers() != lv->headers(e)) __builtin_trap();
      (void)lv->screen(e);
      if (classic::selectPage(rec.headers(), state) > 3) __builtin_trap();
    }
  }
  if (bytes.size() >= classic::SaveSize) {
    auto cell = classic::decodeSave(base::ByteView(bytes).first(classic::SaveSize), state);
    if (cell && classic::encodeSave(state, cell->first, cell->second) !=
                    base::Bytes(bytes.begin(), bytes.begin() + classic::SaveSize))
      __builtin_trap();
  }
  base::MemoryView view;
  view.Add("CHR00.DAT", bytes);
  (void)classic::LoadSprites(view, "CHR00.DAT", {});
}

// Whole pictures take milliseconds to decode: they are read only when the layout byte is 0, and otherwise
// the planar decoder sees a small picture whose size that byte gives.
void readPictures(const base::FileView& work, const std::string& name, base::Bytes bytes, int layout) {
  auto palette = classic::LoadPalette(work, "PALET.DAT");
  if (!palette) return;
  if (palette->size() != 16) __builtin_trap();
  if (name == "ENEMY00.DAT") {
    auto picture = classic::loadEnemyPicture(work, 0, *palette);
    if (picture && picture->pixels.size() != classic::enemyWidth * classic::enemyHeight) __builtin_trap();
    return;
  }
  if (name == "OPNTITLE.DAT" && layout != 0) {
    const int width = 8 * (1 + (layout >> 1) % 8), height = 1 + (layout >> 4);
    bytes.resize(static_cast<size_t>(4 * (width / 8) * height));
    (void)classic::planar(bytes, width, height, *palette);
    return;
  }
  if (name == "OPNTITLE.DAT") (void)classic::LoadTitle(work);
  auto map = classic::LoadMap(work, 0);
  if (layout != 0 || name == "PALET.DAT" || name == "OPNTITLE.DAT") return;
  auto tiles = classic::LoadTiles(work, *palette);
  if (tiles && map) (void)tiles->Render(*map, static_cast<int>(bytes.size() % 64));
}

void readScripts(const base::FileView& work, int group) {
  // The dump's text is not checked: keeping it would cost more than writing it.
  base::ByteSink sink = [](base::ByteView) { return base::Status(); };
  (void)classic::WriteEventScripts(sink, work, -1);
  (void)classic::newState(work);
  (void)classic::loadEnemies(work, group);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] == 0) {
    readAll(base::Bytes(data + 1, data + size));
    return 0;
  }
  if (size < 2) return 0;
  const workFile& file = files[(data[0] - 1) % fileCount];
  base::Bytes bytes(data + 2, data + size);
  if ((data[1] & 1) == 0 && file.size != 0 && (!file.pictures || data[1] == 0)) bytes.resize(file.size, 0);
  // Only the plain files that the chosen readers open: large ones cost more to make than to read.
  const std::string name = file.name;
  const bool tiles = name == "MAPCHIP.DAT" || name == "MAPPATN.DAT" || name == "MAP00.DAT";
  auto needed = [&](const workFile& other) {
    if (other.pictures != file.pictures) return false;
    const std::string n = other.name;
    if (!file.pictures || n == "PALET.DAT") return true;
    if (n == "MAP00.DAT") return tiles;
    return tiles && data[1] == 0 && (n == "MAPCHIP.DAT" || n == "MAPPATN.DAT");
  };
  base::MemoryView work;
  for (const workFile& other : files) {
    // A plain event file holds no events: its end mark alone.
    if (needed(other))
      work.Add(other.name, other.size != 0 ? base::Bytes(other.size, 0) : base::Bytes(4, 0xFF));
  }
  work.Add(file.name, bytes);
  if (file.pictures)
    readPictures(work, file.name, std::move(bytes), data[1]);
  else
    readScripts(work, data[1] >> 1);
  return 0;
}

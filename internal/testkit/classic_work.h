#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/image.h"

namespace testkit {

// Builders of first-generation work files from their fields. Text fields take Shift_JIS bytes.

struct ClassicMember {
  std::string name = "HERO";
  std::uint8_t level = 1;
  // Attack, quickness, HP and defence, MP, luck.
  std::array<std::uint8_t, 5> growth{5, 5, 5, 5, 5};
  std::uint8_t figure = 0;
  std::array<std::uint8_t, 32> spells{};
};

struct ClassicItem {
  std::string name;
  std::int16_t price = 0;
  std::uint8_t kind = 0;
  std::int16_t value = 0;
  std::uint16_t wearers = 0;
};

struct ClassicSpell {
  std::string name;
  std::uint8_t cost = 0;
  std::int16_t power = 0;
};

// One enemy of "ENEMY.DAT".
struct ClassicEnemy {
  std::string name;
  std::int16_t hp = 0;
  std::uint8_t picture = 0;
  std::int16_t attack = 0;
  std::int16_t defence = 0;
  std::int16_t quickness = 0;
  std::int16_t exp = 0;
  std::int16_t gold = 0;
  std::array<std::uint8_t, 4> resists{};  // spell n at byte n / 8, bit 0x80 >> (n % 8)
  std::array<std::uint8_t, 5> actions{};  // choice n likewise
  std::uint8_t flags = 0;
};

// "ENEMY.DAT": enemy i of the list is record i (group i / 5); the others are zero.
base::Bytes ClassicEnemyFile(const std::vector<ClassicEnemy>& enemies);

struct ClassicVehicle {
  std::uint16_t screen = 0;
  std::uint8_t cell = 0;  // x + 20 * y
  std::uint8_t figure = 0;
  std::uint8_t song = 0;
};

// A page record: eight header bytes and the script (which may not hold FF FF).
struct ClassicPage {
  std::array<std::uint8_t, 8> header{};
  base::Bytes script;
};

// Four pages; pages 1 to 3 start without conditions (item 128, party 0, flag 200, gold 10000).
struct ClassicEvent {
  std::array<ClassicPage, 4> pages;

  ClassicEvent();
  // An event on a world screen at cell (x, y), with page 0's figure, movement and start bytes.
  static ClassicEvent At(int screen, int x, int y, std::uint8_t figure = 0, std::uint8_t movement = 0,
                         std::uint8_t start = 0);
  // Conditions of page 1 to 3; other conditions of the page stay as they are.
  ClassicEvent& ItemCondition(int page, std::uint8_t item);
  ClassicEvent& PartyCondition(int page, std::uint8_t mask);
  ClassicEvent& FlagCondition(int page, std::uint8_t flag);
  ClassicEvent& GoldCondition(int page, std::int16_t gold);
};

// The event file bytes, with the end mark.
base::Bytes EncodeEvents(const std::vector<ClassicEvent>& events);

// A four-plane picture of an image of colour indices 0 to 15; the width is a multiple of 8.
base::Bytes EncodePlanar(const base::PalettedImage& image);

// A palette file from 16 colours of components 0 to 15.
base::Bytes EncodePalette(const std::array<std::array<std::uint8_t, 3>, 16>& colours);

// A sprite sheet of n 32x32 sprites, sprite i a square of colour i % 15 + 1 on colour 0.
base::Bytes SpriteSheet(int n);

// A whole first-generation work that loads and starts: every field has a default.
struct ClassicWork {
  std::array<ClassicMember, 8> members;
  std::uint16_t startScreen = 0;
  std::uint8_t startCell = 0;  // x + 20 * y
  std::int16_t gold = 0;
  std::uint8_t song = 1;
  std::array<std::uint8_t, 4> party{0, 255, 255, 255};
  ClassicVehicle boat;
  ClassicVehicle airship;
  std::uint8_t battleSong = 2;
  std::uint8_t worldLimit = 0;

  std::array<ClassicItem, 128> items;
  std::array<ClassicSpell, 32> magic;
  std::array<std::uint8_t, 1024> enemyMap{};  // all 255: no encounters
  std::vector<ClassicEnemy> enemies;          // "ENEMY.DAT"; none: every group empty
  // "ENEMY%02d.DAT" by picture number: 80x96 images of colour indices 0 to 15.
  std::map<int, base::PalettedImage> enemyPictures;

  std::array<std::array<std::uint8_t, 3>, 16> palette{};  // "PALET.DAT"; a grey ramp
  std::array<std::array<std::uint8_t, 3>, 16> battlePalette{};
  std::array<std::array<std::uint8_t, 3>, 16> titlePalette{};
  base::Bytes title;  // "OPNTITLE.DAT", 128,000 bytes

  base::Bytes chips;  // "MAPCHIP.DAT", 65,536 bytes
  std::array<std::array<std::uint16_t, 4>, 237> patterns{};
  std::array<std::uint8_t, 32> walkable{};
  std::array<std::uint8_t, 32> blocked{};

  std::vector<base::Bytes> maps;                     // 16 banks of 15,360 bytes
  std::array<std::vector<ClassicEvent>, 16> events;  // one event file per bank

  // Sprite sheets and any other file, by name: "CHR00.DAT" (8 sprites), "CHR-A.DAT" and "CHR-B.DAT".
  std::map<std::string, base::Bytes> extra;

  ClassicWork();

  // Tile number of cell (x, y) of a world screen.
  void SetTile(int screen, int x, int y, std::uint8_t tile);

  base::Bytes PlayerFile() const;
  std::map<std::string, base::Bytes> Files() const;
  std::shared_ptr<base::MemoryView> View() const;
  void WriteTo(const std::string& dir) const;
};

std::shared_ptr<base::MemoryView> ClassicFilesView(const std::map<std::string, base::Bytes>& files);
void WriteClassicFiles(const std::string& dir, const std::map<std::string, base::Bytes>& files);

}  // namespace testkit

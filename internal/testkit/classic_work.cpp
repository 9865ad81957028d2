/*
 * Turns a game work described by plain fields into the bytes of its data files, in memory or on
 * disk. A ClassicWork starts out with defaults and the caller changes what a test needs; View and
 * WriteTo then both go through Files, which collects the encoders' output by file name. The record
 * encoders append fields one after another, so the order and widths of the chained calls are the
 * file layout. Nothing is cached, so a change made after Files returns needs another call.
 */
#include "internal/testkit/classic_work.h"

#include <stdexcept>

#include "internal/testkit/testkit.h"

namespace testkit {

namespace {

// Gold is stored low byte first: 0x10 + 0x27 * 256 = 10000.
constexpr std::uint8_t noCondition[8] = {0x80, 0, 200, 0x10, 0x27, 0, 0, 0};

std::string twoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

// Page 0 keeps a zero header, because its bytes hold the event's placement, which At fills in.
ClassicEvent::ClassicEvent() {
  for (int p = 1; p < 4; ++p) std::copy_n(noCondition, 8, pages[static_cast<size_t>(p)].header.begin());
}

ClassicEvent ClassicEvent::At(int screen, int x, int y, std::uint8_t figure, std::uint8_t movement,
                              std::uint8_t start) {
  ClassicEvent e;
  auto& h = e.pages[0].header;
  base::PutU16(h, 0, static_cast<std::uint32_t>(screen));
  // The cell packs into one byte: (3, 4) gives 3 + 20 * 4 = 83, and the last cell of a 20x12
  // screen gives 239.
  h[2] = static_cast<std::uint8_t>(x + 20 * y);
  h[5] = figure;
  h[6] = movement;
  h[7] = start;
  return e;
}

// Page 0 passes the bounds check too, but there this byte is part of the screen number; a page
// above 3 throws.
ClassicEvent& ClassicEvent::ItemCondition(int page, std::uint8_t item) {
  pages.at(static_cast<size_t>(page)).header[0] = item;
  return *this;
}
ClassicEvent& ClassicEvent::PartyCondition(int page, std::uint8_t mask) {
  pages.at(static_cast<size_t>(page)).header[1] = mask;
  return *this;
}
ClassicEvent& ClassicEvent::FlagCondition(int page, std::uint8_t flag) {
  pages.at(static_cast<size_t>(page)).header[2] = flag;
  return *this;
}
ClassicEvent& ClassicEvent::GoldCondition(int page, std::int16_t gold) {
  auto& h = pages.at(static_cast<size_t>(page)).header;
  base::PutU16(h, 3, static_cast<std::uint16_t>(gold));
  return *this;
}

// Each page is written even when its script is empty, so an event takes at least 4 * 10 bytes. An
// empty list gives the end mark alone.
base::Bytes EncodeEvents(const std::vector<ClassicEvent>& events) {
  LE out;
  for (const auto& e : events)
    for (const auto& page : e.pages) out.U16(0xFFFF).Raw(page.header).Raw(page.script);
  out.U32(0xFFFFFFFF);
  return out;
}

base::Bytes EncodePlanar(const base::PalettedImage& image) {
  if (image.width % 8 != 0) throw std::invalid_argument("planar width must be a multiple of 8");
  const size_t rowBytes = static_cast<size_t>(image.width / 8);
  const size_t planeSize = rowBytes * static_cast<size_t>(image.height);
  base::Bytes out(planeSize * 4);
  for (int p = 0; p < 4; ++p)
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.At(x, y) & (1 << p))
          out[planeSize * static_cast<size_t>(p) + rowBytes * static_cast<size_t>(y) +
              static_cast<size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return out;
}

base::Bytes ClassicEnemyFile(const std::vector<ClassicEnemy>& enemies) {
  base::Bytes out(6400, 0);
  // The file has room for 160 records of 40 bytes; enemies past that are dropped.
  for (size_t i = 0; i < enemies.size() && i < 160; i++) {
    const ClassicEnemy& e = enemies[i];
    LE record;
    // These widths must add up to 40 (17 + 1 + 8 + 4 + 4 + 5 + 1), or a record would run into the
    // next one.
    record.Fixed(e.name, 17).U8(e.picture).S16(e.hp).S16(e.attack).S16(e.defence).S16(e.quickness);
    record.S16(e.exp).S16(e.gold).Raw(e.resists).Raw(e.actions).U8(e.flags);
    std::copy(record.bytes().begin(), record.bytes().end(),
              out.begin() + static_cast<std::ptrdiff_t>(40 * i));
  }
  return out;
}

base::Bytes EncodePalette(const std::array<std::array<std::uint8_t, 3>, 16>& colours) {
  LE out;
  for (const auto& c : colours) out.U8(c[0]).U8(c[1]).U8(c[2]);
  return out;
}

base::Bytes SpriteSheet(int n) {
  base::Bytes out;
  for (int i = 0; i < n; ++i) {
    base::PalettedImage sprite(32, 32);
    // Colours run from 1 to 15 and then repeat, so sprite 15 has colour 1 again and no square
    // vanishes into the background.
    for (int y = 8; y < 24; ++y)
      for (int x = 8; x < 24; ++x) sprite.Set(x, y, static_cast<std::uint8_t>(i % 15 + 1));
    auto bytes = EncodePlanar(sprite);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

ClassicWork::ClassicWork() {
  const char* names[8] = {"HERO", "ARIN", "BOLT", "CERA", "DUKE", "ELLA", "FINN", "GALE"};
  for (size_t i = 0; i < members.size(); ++i) {
    members[i].name = names[i];
    members[i].figure = static_cast<std::uint8_t>(i);
  }
  enemyMap.fill(255);
  for (std::uint8_t i = 0; i < 16; ++i) {
    palette[i] = {i, i, i};
    battlePalette[i] = {i, 0, 0};
    titlePalette[i] = {0, 0, i};
  }
  title.assign(128000, 0);
  chips.assign(65536, 0);
  maps.assign(16, base::Bytes(15360, 0));
  extra["CHR-A.DAT"] = SpriteSheet(64);
  extra["CHR-B.DAT"] = SpriteSheet(64);
  for (int f = 0; f < 8; ++f) extra["CHR" + twoDigits(f) + ".DAT"] = SpriteSheet(8);
}

// The world is 32 screens wide and split into banks of 8x8 screens, four banks to a row. Screen 45
// is column 13, row 1, hence bank 1, index 13, and its cells start at 13 * 240 = 3120. Keep x
// below 20 and y below 12, or the tile lands in another row or screen.
void ClassicWork::SetTile(int screen, int x, int y, std::uint8_t tile) {
  int sx = screen % 32, sy = screen / 32;
  int bank = sx / 8 + 4 * (sy / 8), index = sx % 8 + 8 * (sy % 8);
  maps.at(static_cast<size_t>(bank)).at(static_cast<size_t>(index * 240 + x + 20 * y)) = tile;
}

base::Bytes ClassicWork::PlayerFile() const {
  LE out;
  for (const auto& m : members) out.Fixed(m.name, 17).U8(m.level).Raw(m.growth).U8(m.figure).Raw(m.spells);
  out.U16(startScreen).U8(startCell).S16(gold).U8(song).Raw(party);
  out.U16(boat.screen).U8(boat.cell).U8(boat.figure);
  // The vehicles' songs are not written with their places but in the file's last two bytes.
  out.U16(airship.screen).U8(airship.cell).U8(airship.figure);
  out.U8(battleSong).U8(worldLimit).U8(boat.song).U8(airship.song);
  return out;
}

std::map<std::string, base::Bytes> ClassicWork::Files() const {
  // Starting from extra means that a generated file replaces an extra one of the same name.
  std::map<std::string, base::Bytes> files = extra;
  files["PLAYER.DAT"] = PlayerFile();
  LE item;
  for (const auto& i : items)
    item.Fixed(i.name, 17).S16(i.price).U8(i.kind).S16(i.value).U16(i.wearers).U16(0);
  files["ITEM.DAT"] = item;
  LE magicFile;
  for (const auto& s : magic) magicFile.Fixed(s.name, 17).U8(s.cost).S16(s.power);
  files["MAGIC.DAT"] = magicFile;
  files["ENEMYMAP.DAT"] = base::Bytes(enemyMap.begin(), enemyMap.end());
  files["ENEMY.DAT"] = ClassicEnemyFile(enemies);
  for (const auto& [number, image] : enemyPictures)
    files["ENEMY" + twoDigits(number) + ".DAT"] = EncodePlanar(image);
  files["PALET.DAT"] = EncodePalette(palette);
  files["PALET2.DAT"] = EncodePalette(battlePalette);
  files["OPNTITLE.RGB"] = EncodePalette(titlePalette);
  files["OPNTITLE.DAT"] = title;
  files["MAPCHIP.DAT"] = chips;
  LE patn;
  for (const auto& p : patterns) patn.U16(p[0]).U16(p[1]).U16(p[2]).U16(p[3]);
  // The 237 patterns take 1896 bytes, so the fill of 152 puts walkable at offset 2048.
  patn.Fill(152).Raw(walkable).Raw(blocked).Fill(256);
  files["MAPPATN.DAT"] = patn;
  for (size_t b = 0; b < maps.size(); ++b) {
    files["MAP" + twoDigits(static_cast<int>(b)) + ".DAT"] = maps[b];
    // Maps and events share the bank number, so maps must not grow past the 16 event lists. A bank
    // without events still gets a file.
    files["IVENT" + twoDigits(static_cast<int>(b)) + ".DAT"] = EncodeEvents(events[b]);
  }
  return files;
}

std::shared_ptr<base::MemoryView> ClassicWork::View() const { return ClassicFilesView(Files()); }

void ClassicWork::WriteTo(const std::string& dir) const { WriteClassicFiles(dir, Files()); }

std::shared_ptr<base::MemoryView> ClassicFilesView(const std::map<std::string, base::Bytes>& files) {
  auto view = std::make_shared<base::MemoryView>();
  for (const auto& [name, bytes] : files) view->Add(name, bytes);
  return view;
}

void WriteClassicFiles(const std::string& dir, const std::map<std::string, base::Bytes>& files) {
  for (const auto& [name, bytes] : files) WriteFile(dir, name, bytes);
}

}  // namespace testkit

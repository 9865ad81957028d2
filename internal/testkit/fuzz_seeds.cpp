// Writes the seed inputs of the fuzz targets that read work files, archives and fonts, each a valid file
// of its kind laid out as the target takes it:
//   fuzz_seeds REPOSITORY
// The archive targets' seeds are the real archives of internal/lzh/testdata and their members' packed
// data.
// Files that a target pads to their own length are written without their trailing zeros, so the seeds
// stay small.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/files.h"
#include "internal/classic/save_record.h"
#include "internal/classic/state.h"
#include "internal/lzh/headers.h"

#include "internal/testkit/classic_play.h"
#include "internal/testkit/classic_work.h"
#include "internal/testkit/dump_names.h"
#include "internal/testkit/kelmo_battle.h"
#include "internal/testkit/kelmo_fuzz_work.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"
#include "internal/testkit/kelmo_pictures.h"
#include "internal/testkit/lzh_writer.h"
#include "internal/testkit/testkit.h"
#include "internal/testkit/zip_writer.h"

namespace {

using testkit::KelmoCommand;

base::Bytes trimmed(base::Bytes b) {
  while (!b.empty() && b.back() == 0) b.pop_back();
  return b;
}

// The target's two leading bytes, then the file.
base::Bytes input(int reader, int layout, const base::Bytes& file) {
  base::Bytes out{static_cast<std::uint8_t>(reader), static_cast<std::uint8_t>(layout)};
  const base::Bytes body = (layout & 1) != 0 ? file : trimmed(file);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

class seedFolder {
 public:
  // Clears the folder first unless it keeps seeds written by hand.
  seedFolder(const std::string& root, const std::string& rel, bool keep = false) : dir_(root + "/" + rel) {
    if (!keep) std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void Add(const std::string& name, const base::Bytes& bytes) const {
    testkit::WriteFile(dir_, name, base::ByteView(bytes));
  }

 private:
  std::string dir_;
};

testkit::KelmoPalette ramp() {
  testkit::KelmoPalette p{};
  for (int i = 0; i < 16; i++) p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(15 - i), 7};
  return p;
}

testkit::KelmoMap scriptedMap() {
  testkit::KelmoMap m;
  m.size = 6;
  m.tiles.assign(36, 1);
  const std::vector<base::Bytes> scripts = {
      testkit::KelmoScript({KelmoCommand(0x01, {'H', 'i'}), KelmoCommand(0x08, {}, 1),
                            KelmoCommand(0x66, {}, 1), KelmoCommand(0x16, {5, 0, 0, 0})}),
      testkit::KelmoScript({KelmoCommand(0x09), KelmoCommand(0x69, {'A'}), KelmoCommand(0x6A),
                            KelmoCommand(0x4A, {4}), KelmoCommand(0x6B), KelmoCommand(0x4B, {255, 10})}),
      testkit::KelmoScript({KelmoCommand(0x0C, {1}), KelmoCommand(0x05, {0, 1}),
                            KelmoCommand(0x5A, {4, 0, 3, 0, 0}, 1), KelmoCommand(0x0D, {1}),
                            KelmoCommand(0x6F, {}, 1), KelmoCommand(0x10, {0, 0, 2, 2})}),
      testkit::KelmoScript({KelmoCommand(0x43, {1, 255, 255}, 1), KelmoCommand(0x50, {255, 0, 3, 3}),
                            KelmoCommand(0x51, {1, 2}), KelmoCommand(0x57, {2}), KelmoCommand(0x61)}),
      // The member commands, on the party's first two members, once: each reads the record files.
      testkit::KelmoScript({KelmoCommand(0x1E, {0, 100, 0, 0, 0}), KelmoCommand(0x1F, {1, 5, 0, 0, 0}),
                            KelmoCommand(0x20, {0, 2}), KelmoCommand(0x21, {1, 1}),
                            KelmoCommand(0x22, {0, 5, 0}), KelmoCommand(0x25, {1, 3, 0}),
                            KelmoCommand(0x26, {0}), KelmoCommand(0x28, {1}), KelmoCommand(0x2A, {1}),
                            KelmoCommand(0x2B, {1}), KelmoCommand(0x0A)}),
  };
  for (size_t i = 0; i < scripts.size(); i++) {
    testkit::KelmoEvent e;
    e.slot = static_cast<int>(3 * i);
    e.x = static_cast<std::uint8_t>(i);
    e.y = static_cast<std::uint8_t>(i + 1);
    testkit::KelmoPage page;
    page.sprite = 1;
    // The member commands start by themselves, the others on a press or a step.
    page.trigger = static_cast<std::uint8_t>(i == 4 ? 4 : i % 3);
    page.script = scripts[i];
    e.pages.push_back(page);
    testkit::KelmoPage second = page;
    second.condition = static_cast<std::uint8_t>(1 + i % 4);
    second.flag = 7;
    second.item = 2;
    second.money = 100;
    e.pages.push_back(second);
    m.events.push_back(e);
  }
  return m;
}

void kelmoReaders(const std::string& root) {
  const seedFolder out(root, "internal/kelmo/testdata/fuzz/kelmo_readers_fuzz");
  testkit::KelmoPicture title;
  title.palette = ramp();
  // Colours 0 and 1 only: the other planes stay zero and the trimmed seed small.
  title.pixels.assign(640 * 8, 0);
  for (size_t i = 0; i < title.pixels.size(); i++) title.pixels[i] = static_cast<std::uint8_t>(i / 3 % 2);
  out.Add("title", input(0, 0, title.Bytes()));
  testkit::KelmoPicture background = title;
  background.height = 128;
  out.Add("background", input(2, 0, background.Bytes()));
  testkit::KelmoCells tiles;
  tiles.palette = ramp();
  tiles.cells.resize(4);
  for (int i = 0; i < 4; i++) tiles.cells[i].Fill(i, i, 8, 8, static_cast<std::uint8_t>(i + 1));
  out.Add("tiles", input(3, 0, tiles.Bytes()));
  testkit::KelmoCells sheet = tiles;
  sheet.count = 64;
  out.Add("characters", input(4, 0, sheet.Bytes()));
  out.Add("enemy", input(5, 1, testkit::KelmoEnemyBitmap(80, 96, std::vector<int>(80 * 96, 3))));

  testkit::KelmoPlayerFile players;
  players.members[0].name = "HERO";
  players.members[0].base = {30, 10, 5, 5, 5, 5};
  players.members[1].name = "\x83\x41\x83\x43";
  players.members[1].learnLevels[0] = 2;
  players.members[1].learnSpells[0] = 4;
  players.place.party = {0, 1};
  out.Add("players", input(6, 0, players.Bytes()));

  testkit::KelmoSave save;
  save.members[0].hp = 20;
  save.members[0].maxHP = 30;
  save.place.party = {0};
  save.place.music = "TOWN";
  save.inventory = {{3, 2}, {4, 1}};
  save.flags[5] = 1;
  save.variables[2] = -7;
  out.Add("save", input(7, 0, save.Bytes()));

  out.Add("words", input(8, 1, testkit::KelmoWordFile(1938, {{0, "HP"}, {11, "MP"}, {260, "は倒れた"}})));
  struct testkit::KelmoItemFile items;
  items.items[1] = {.name = "薬草", .kind = 4, .price = 10, .hp = 30};
  items.items[2] = {.name = "剣", .kind = 1, .price = 100, .bonuses = {5, 0, 0, 0}};
  items.items[3] = {.name = "巻物", .kind = 6, .spell = 1};
  out.Add("items", input(9, 0, items.Bytes()));
  testkit::KelmoSpellFile spells;
  spells.spells[1] = {.name = "ヒール", .target = 1, .base = 20, .cost = 3, .message = "癒した"};
  spells.spells[2] = testkit::KelmoSpell{.name = "ファイア", .base = 12, .cost = 4}.With(3);
  out.Add("spells", input(10, 0, spells.Bytes()));
  struct testkit::KelmoEnemyFile enemies;
  enemies.enemies[1] = {.name = "スライム", .hp = 12, .actions = {{0, 0}, {1, 2}}};
  enemies.enemies[2] = {.name = "ゴースト", .hp = 20, .formAt = 5, .form = 1, .large = true};
  enemies.groups[0] = {1, 2, 255, 255, 255};
  out.Add("enemies", input(11, 0, enemies.Bytes()));
  base::Bytes mapNames(16 * 4, 0);
  for (int i = 0; i < 4; i++) mapNames[16 * i] = static_cast<std::uint8_t>('A' + i);
  out.Add("map-names", input(12, 1, mapNames));

  out.Add("map", input(13, 1, scriptedMap().Bytes()));
  testkit::KelmoTileProperties props;
  for (int t = 0; t < 256; t++) props.attributes[t] = static_cast<std::uint8_t>(t % 3 == 0 ? 0x20 : 0x40);
  out.Add("tile-properties", input(14, 0, props.Bytes()));
}

void classicReaders(const std::string& root) {
  const seedFolder out(root, "internal/classic/testdata/fuzz/classic_readers_fuzz");
  testkit::ClassicWork work;
  for (int i = 0; i < 16; i++)
    work.palette[i] = {static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(15 - i)};
  work.members[0].name = "\x83\x41\x83\x8B";
  work.items[1] = {.name = "YAKUSOU", .price = 10, .kind = 1, .value = 30};
  testkit::ClassicEvent talk = testkit::ClassicEvent::At(0, 3, 4, 2, 1);
  talk.pages[0].script = {0x01, 'H', 'I', 0x00};
  talk.ItemCondition(1, 1).FlagCondition(2, 3).GoldCondition(3, 50);
  work.events[0] = {talk, testkit::ClassicEvent::At(1, 0, 0)};
  work.SetTile(0, 1, 1, 5);
  base::PalettedImage foe(80, 96);
  for (int x = 0; x < 80; ++x) foe.Set(x, x % 96, static_cast<std::uint8_t>(x % 16));
  work.enemyPictures[0] = foe;
  const auto files = work.Files();

  base::Bytes all{0};
  const base::Bytes events = files.at("IVENT00.DAT");
  all.insert(all.end(), events.begin(), events.end());
  out.Add("events", all);
  base::Bytes sprites{0};
  const base::Bytes sheet = testkit::SpriteSheet(2);
  sprites.insert(sprites.end(), sheet.begin(), sheet.end());
  out.Add("sprites", sprites);

  // In the target's order of files, from 1.
  const char* const names[] = {"PALET.DAT", "OPNTITLE.DAT", "MAPCHIP.DAT",  "MAPPATN.DAT",
                               "MAP00.DAT", "IVENT00.DAT",  "PLAYER.DAT",   "ITEM.DAT",
                               "MAGIC.DAT", "ENEMY.DAT",    "ENEMYMAP.DAT", "ENEMY00.DAT"};
  for (int i = 0; i < static_cast<int>(std::size(names)); i++) {
    auto it = files.find(names[i]);
    base::Bytes file = it != files.end() ? it->second : base::Bytes();
    if (std::string(names[i]) == "ENEMY.DAT")
      file = testkit::ClassicEnemyFile({{"SLIME", 10}, {"\x83\x53\x81\x5B\x83\x58\x83\x67", 30}});
    if (file.empty()) continue;
    out.Add(names[i], input(1 + i, std::string(names[i]) == "IVENT00.DAT" ? 1 : 0, file));
  }
}

void playerFiles(const std::string& root) {
  const seedFolder out(root, "cmd/kelplay/sources/testdata/fuzz/kelplay_files_fuzz");
  const base::Bytes rpg = {'M', 'Z', 0, 0};
  auto withReader = [](int reader, const base::Bytes& b) {
    base::Bytes in{static_cast<std::uint8_t>(reader)};
    in.insert(in.end(), b.begin(), b.end());
    return in;
  };
  const base::Bytes zip =
      testkit::MakeZip({{.name = "GAME/", .data = {}, .dir = true},
                        {.name = "GAME/RPG.EXE", .data = rpg},
                        {.name = "GAME/\x83\x66\x81\x5B\x83\x5E.DAT", .data = {1, 2, 3}},
                        {.name = "GAME\\DAT_MAP\\MAP000.DAT", .data = {4}, .utf8Flag = true}});
  out.Add("zip", withReader(0, zip));
  out.Add("zip-any", withReader(1, zip));
  out.Add("zip-encrypted",
          withReader(0, testkit::MakeZip({{.name = "RPG.EXE", .data = rpg, .encrypted = true}})));
  out.Add("lzh", withReader(1, testkit::PackLzh({{"RPG.EXE", rpg}, {"DAT_RPG/TITLE.DAT", {1, 2}}}, 1)));
  base::Bytes stub(64, 0x90);
  stub[0] = 'M';
  stub[1] = 'Z';
  const base::Bytes packed = testkit::PackLzh({{"GAME/RPG.EXE", rpg}}, 2);
  stub.insert(stub.end(), packed.begin(), packed.end());
  out.Add("self-extracting", withReader(1, stub));

  base::Bytes rom(4096, 0);
  for (size_t i = 0; i < rom.size(); i++) rom[i] = static_cast<std::uint8_t>(i * 37);
  out.Add("font-rom", input(2, 0, rom));
  // A 2048x2048 one-bit picture: file header, info header, two palette entries, then the rows.
  testkit::LE bmp;
  bmp.Raw("BM").U32(62 + 2048 * 256).U32(0).U32(62);
  bmp.U32(40).U32(2048).U32(2048).U16(1).U16(1).U32(0).U32(2048 * 256).U32(0).U32(0).U32(2).U32(0);
  bmp.U32(0).U32(0xFFFFFF);
  bmp.Fill(512, 0x55);
  out.Add("font-bitmap", input(3, 0, bmp));
  out.Add("work-font-rom", input(4, 0, rom));
  out.Add("work-font-bitmap", input(4, 2 << 1, bmp));
}

// The record file that second-generation play inputs start with: its number from 1 and the file, padded
// to its length by the target; 0 for none.
base::Bytes recordPrefix(int record) {
  if (record == 0) return {0, 0, 0, 0};
  const testkit::KelmoFuzzRecord& file = testkit::KelmoFuzzRecordFiles[record - 1];
  const base::Bytes bytes = trimmed(testkit::KelmoFuzzRecords().at(file.name));
  base::Bytes out{static_cast<std::uint8_t>(record), 0, static_cast<std::uint8_t>(bytes.size()),
                  static_cast<std::uint8_t>(bytes.size() >> 8)};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

constexpr int recordCount = static_cast<int>(std::size(testkit::KelmoFuzzRecordFiles));

// No record file and no save changes, then the choices: whether to use items in the field, the enemy
// group, the rounds; then each record file with a battle of the second group.
void battles(const std::string& root) {
  const seedFolder out(root, "internal/kelmo/testdata/fuzz/kelmo_battle_fuzz");
  auto battle = [](int record, int group) {
    base::Bytes in = recordPrefix(record);
    in.insert(in.end(), {0, 1, static_cast<std::uint8_t>(group)});
    for (int i = 0; i < 64; i++) in.push_back(static_cast<std::uint8_t>(i * 7 + group));
    return in;
  };
  for (int group = 0; group < 4; group++) out.Add("group" + std::to_string(group), battle(0, group));
  for (int record = 1; record <= recordCount; record++)
    out.Add("record" + std::to_string(record), battle(record, 2));
  base::Bytes items = recordPrefix(0);
  items.insert(items.end(), {0, 0, 3, 1, 2, 0, 4, 1, 1, 0, 4, 2, 3, 1, 0, 2});
  for (int i = 0; i < 48; i++) items.push_back(static_cast<std::uint8_t>(i * 13));
  out.Add("field-items", items);
}

// Beside the seeds written by hand: the scripted map of the readers' seeds, walked with each record file.
void fields(const std::string& root) {
  const seedFolder out(root, "internal/kelmo/testdata/fuzz/kelmo_field_fuzz", true);
  const base::Bytes map = scriptedMap().Bytes();
  for (int record = 0; record <= recordCount; record++) {
    base::Bytes in = recordPrefix(record);
    in.push_back(static_cast<std::uint8_t>(map.size()));
    in.push_back(static_cast<std::uint8_t>(map.size() >> 8));
    in.insert(in.end(), map.begin(), map.end());
    testkit::KelmoTileProperties props;
    for (int t = 0; t < 256; t++) props.attributes[t] = static_cast<std::uint8_t>(t % 3 == 0 ? 0x20 : 0x40);
    base::Bytes tiles = props.Bytes();
    tiles.resize(1024, 0);
    in.insert(in.end(), tiles.begin(), tiles.end());
    in.push_back(0);
    for (int frame = 0; frame < 32; frame++)
      in.push_back(static_cast<std::uint8_t>(frame % 5 == 4 ? 8 : 1 + frame % 4));
    out.Add("records" + std::to_string(record), in);
  }
}

// The play target's file choice, layout and file, then the presses: Confirm to start, then presses that
// answer the messages, the question, the shop and the battle, walk and open the menu.
void classicPlay(const std::string& root) {
  const seedFolder out(root, "internal/classic/testdata/fuzz/classic_play_fuzz");
  const auto files = testkit::ClassicPlayWork().Files();
  const std::vector<int> presses = {8,    8, 8,    8,    0x68, 8,    0x0E, 8,    0x10, 8,    0x10, 0x28,
                                    8,    8, 0x48, 8,    0x28, 8,    0x68, 8,    8,    8,    8,    0x10,
                                    0x10, 8, 0x66, 0x64, 8,    0x10, 16,   0x0E, 8,    0x0C, 8,    16,
                                    0x16, 8, 0x10, 0x6D, 0x6E, 0x6F, 0x6C, 8,    8};
  auto seed = [&](int file, int layout, const base::Bytes& bytes, const std::vector<int>& keys) {
    base::Bytes in{static_cast<std::uint8_t>(file), static_cast<std::uint8_t>(layout),
                   static_cast<std::uint8_t>(bytes.size()), static_cast<std::uint8_t>(bytes.size() >> 8)};
    in.insert(in.end(), bytes.begin(), bytes.end());
    for (int k : keys) in.push_back(static_cast<std::uint8_t>(k));
    return in;
  };
  out.Add("plain", seed(0, 0, {}, presses));
  out.Add("plain-comforts", seed(0, 4 | 8, {}, presses));
  // In the target's order of files, from 1; the save is one of a new game, loaded from the title menu.
  const char* const names[] = {"IVENT00.DAT", "MAP00.DAT", "ENEMY.DAT", "ENEMYMAP.DAT",
                               "ITEM.DAT",    "MAGIC.DAT", "PLAYER.DAT"};
  for (int i = 0; i < static_cast<int>(std::size(names)); i++) {
    const bool whole = std::string(names[i]) == "IVENT00.DAT";
    out.Add(names[i],
            seed(1 + i, whole ? 1 : 0, whole ? files.at(names[i]) : trimmed(files.at(names[i])), presses));
  }
  // With no entry event the field is free once the title's Confirm is in: the menu's equipment, and
  // (layout bit 6) an encounter at the first step.
  testkit::ClassicWork quiet = testkit::ClassicPlayWork();
  quiet.events[0].erase(quiet.events[0].begin());
  const base::Bytes quietEvents = quiet.Files().at("IVENT00.DAT");
  auto after = [](std::vector<int> keys) {
    keys.insert(keys.begin(), {0, 8});
    return keys;
  };
  out.Add("equip", seed(1, 1 | 4, quietEvents,
                        after({0,    0x10, 0x60, 6, 6,    8, 0x60, 8, 0x60, 8,    0x60, 8,    0x60, 8,   0x60,
                               0x10, 0x60, 6,    8, 0x60, 8, 0x60, 8, 0x60, 0x10, 0x60, 0x10, 0x60, 0x10})));
  out.Add("encounter",
          seed(1, 1 | 0x40, quietEvents, after({0x65, 0x60, 0x60, 0x60, 8, 0x60, 8, 0x60, 8, 0x60, 8, 0x60,
                                                8,    0x60, 8,    0x60, 8, 0x60, 8, 0x60, 8, 0x60, 8})));
  auto fresh = classic::newState(*testkit::ClassicPlayWork().View());
  if (fresh) {
    std::vector<int> load = {0, 0x06, 8, 8, 8};
    load.insert(load.end(), presses.begin() + 4, presses.end());
    out.Add("SAVEDATA.1", seed(8, 1 | 2 | 8, classic::encodeSave(fresh->state, 3, 4), load));
  }
}

// The player's own readers: the reader's number, then its text (lines where it takes several).
void playerReaders(const std::string& root) {
  const seedFolder out(root, "cmd/kelplay/sources/testdata/fuzz/kelplay_readers_fuzz");
  auto text = [](int reader, std::string_view s) {
    base::Bytes in{static_cast<std::uint8_t>(reader)};
    in.insert(in.end(), s.begin(), s.end());
    return in;
  };
  out.Add("recent",
          text(0, "/home/u/Works/Game One\n  /home/u/works/game one/  \n\nC:\\Works\\RPG.lzh\n/w/a/../b\n"));
  out.Add("path-posix", text(1, "/works//game/./DAT_RPG/../RPG.EXE"));
  out.Add("path-windows", text(1, "C:\\Works\\..\\Game\\.\\RPG.EXE"));
  out.Add("path-share", text(1, "\\\\host\\share\\dir\\..\\x.lzh"));
  out.Add("dropped", text(2, "Work\nmissing\nWork/DAT_RPG/PLAYER.DAT"));
  out.Add("dropped-archive", text(2, "work.lzh"));
  out.Add("folded", text(3, "DAT_RPG/PLAYER.DAT\nDAT_MAP/MAP000.DAT\n\xEF\xBC\xA1.DAT\ndat_rpg/player.dat"));
  out.Add("save", text(4, "savedata.1"));
  out.Add("save-cases", text(4, "SAVEDATA.2"));
  // Slot 2, its letters in alternating case.
  std::string write = {1, 1, 0, 1, 0, 1, 0, 1, 0, 1, '\n'};
  write.append(classic::SaveSize, '\x07');
  out.Add("save-write", text(7, write));
  out.Add("flags", text(5, "--source=/works/game\n-map\n0x1F\n--hash\n-v=false\nrest"));
  out.Add("flags-numbers", text(5, "-map=-1_000\n0o17\n0b101\n017\n-dump-script"));
  base::Bytes usb(1 + 10, 0);
  usb[0] = 6;
  usb[1] = 0x01;
  usb[9] = 0x28;
  usb[10] = 0x05;
  out.Add("pad-usb", usb);
  base::Bytes bluetooth(1 + 78, 0);
  bluetooth[0] = 6;
  bluetooth[1] = 0x31;
  bluetooth[10] = 0x48;
  out.Add("pad-bluetooth", bluetooth);
  base::Bytes name{6};
  for (char c : std::string_view("\\\\?\\HID#{00001124}_VID&0002054C_PID&0CE6"))
    name.insert(name.end(), {static_cast<std::uint8_t>(c), 0});
  out.Add("pad-name", name);
}

// Each archive as it is, and each packed member as the decoders' targets take it: a method byte (static
// only) and the size, then the packed data. Members that pack to the same bytes are written once.
void lzhArchives(const std::string& root) {
  const seedFolder archives(root, "internal/lzh/testdata/fuzz/lzh_archive_fuzz");
  const seedFolder statics(root, "internal/lzh/testdata/fuzz/lzh_static_fuzz");
  const seedFolder dynamics(root, "internal/lzh/testdata/fuzz/lzh_dynamic_fuzz");
  const std::map<std::string, int> staticMethods = {{"-lh4-", 0}, {"-lh5-", 1}, {"-lh6-", 2}, {"-lh7-", 3}};
  std::set<base::Bytes> written;
  std::vector<std::filesystem::path> paths;
  for (const auto& e : std::filesystem::directory_iterator(root + "/internal/lzh/testdata"))
    if (e.path().extension() == ".lzh") paths.push_back(e.path());
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    auto data = base::ReadWholeFile(path.string(), 1 << 16);
    if (!data) continue;
    const std::string stem = path.stem().string();
    archives.Add(stem, *data);
    for (std::uint64_t pos = 0; pos < data->size() && (*data)[pos] != 0;) {
      auto h = lzh::parseHeader(*data, pos);
      if (!h || h->dataOffset + h->packed > data->size()) break;
      pos = h->dataOffset + h->packed;
      if (h->size > 0xFFFF || h->packed == 0) continue;
      // The dynamic target takes the top bit of the size for a late start.
      if (h->method == "-lh1-" && h->size > 0x7FFF) continue;
      const auto packed = base::ByteView(*data).subspan(h->dataOffset, h->packed);
      base::Bytes in;
      auto method = staticMethods.find(h->method);
      if (method != staticMethods.end()) in.push_back(static_cast<std::uint8_t>(method->second));
      in.push_back(static_cast<std::uint8_t>(h->size));
      in.push_back(static_cast<std::uint8_t>(h->size >> 8));
      in.insert(in.end(), packed.begin(), packed.end());
      if (!written.insert(in).second) continue;
      const std::string name = stem + "-" + std::to_string(written.size());
      if (method != staticMethods.end())
        statics.Add(name, in);
      else if (h->method == "-lh1-") {
        dynamics.Add(name, in);
        // The same from the late tree, which this member's first symbols rebuild.
        in[1] |= 0x80;
        dynamics.Add(name + "-late", in);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds REPOSITORY\n");
    return 2;
  }
  kelmoReaders(argv[1]);
  classicReaders(argv[1]);
  playerFiles(argv[1]);
  battles(argv[1]);
  fields(argv[1]);
  lzhArchives(argv[1]);
  classicPlay(argv[1]);
  playerReaders(argv[1]);
  return 0;
}

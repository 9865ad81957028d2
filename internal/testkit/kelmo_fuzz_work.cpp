/*
 * Builds a small fixed set of record files with a matching save, and takes one replacement record
 * file off the front of a fuzz input. plainFiles lays the player, item, spell and save bytes in
 * one buffer, from which KelmoFuzzRecords and KelmoFuzzSave slice their parts, while the enemy
 * file is built through KelmoEnemyFile. TakeKelmoFuzzRecord advances the caller's pointer and
 * count, so the rest of the input can be read from there.
 */
#include "internal/testkit/kelmo_fuzz_work.h"

#include <iterator>

#include "internal/testkit/kelmo_battle.h"

namespace testkit {

namespace {

// The parts lie end to end at 0, 3080, 13320 and 33800, for a total of 41912 bytes.
constexpr size_t playerAt = 0;
constexpr size_t itemAt = playerAt + 3080;
constexpr size_t spellAt = itemAt + 10240;
constexpr size_t saveAt = spellAt + 20480;
constexpr size_t total = saveAt + 8112;

base::Bytes plainFiles() {
  base::Bytes b(total, 0);
  for (int m = 0; m < 2; m++) {
    std::uint8_t* r = &b[saveAt + 80 * m];
    // The offsets follow KelmoRecord::Bytes: level 1, alive, HP and maximum HP 50, attack with
    // equipment 20, then 255 through equipment and spells.
    r[0] = 1;
    r[1] = 1;
    r[16] = r[18] = 50;
    r[32] = 20;
    for (int i = 40; i < 75; i++) r[i] = 255;
    b[playerAt + 200 * m + 100] = 99;
  }
  b[saveAt + 968] = 2;
  b[saveAt + 1054] = 2;
  b[saveAt + 1056] = 1;
  for (int i = 0; i < 256; i++) b[saveAt + 1640 + 2 * i] = 255;
  b[itemAt + 40 * 3 + 17] = 6;
  b[itemAt + 40 * 3 + 25] = 20;
  b[spellAt + 80 * 4] = 'F';
  b[spellAt + 80 * 4 + 17] = 2;
  b[spellAt + 80 * 4 + 20] = 0x80;
  return b;
}

base::Bytes slice(const base::Bytes& b, size_t at, size_t n) {
  return base::Bytes(b.begin() + static_cast<std::ptrdiff_t>(at),
                     b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Drop 3 is the item that plainFiles fills in and form 4 is enemy 4 below, so these ids have to
// change together.
base::Bytes enemies() {
  KelmoEnemyFile file;
  file.enemies[1] = {.name = "A", .hp = 30, .attack = 8, .speed = 5, .dropChance = 50, .drop = 3};
  file.enemies[2] = {.name = "B", .hp = 20, .mp = 20, .attack = 6, .actions = {{1, 4}, {0, 0}, {2, 0}}};
  file.enemies[3] = {.name = "C",
                     .hp = 15,
                     .speed = 20,
                     .escape = 50,
                     .formAt = 10,
                     .form = 4,
                     .actions = {{3, 0}, {4, 0}, {5, 0}, {6, 0}}};
  file.enemies[4] = {.name = "D", .hp = 40, .attack = 12, .actions = {{0, 0}, {5, 0}}, .large = true};
  file.groups[0] = {1, 255, 255, 255, 255};
  file.groups[1] = {2, 3, 255, 255, 255};
  file.groups[2] = {1, 2, 3, 255, 255};
  file.groups[3] = {4, 255, 255, 255, 255};
  return file.Bytes();
}

}  // namespace

std::map<std::string, base::Bytes> KelmoFuzzRecords() {
  const base::Bytes files = plainFiles();
  return {{"DAT_RPG/PLAYER.DAT", slice(files, playerAt, 3080)},
          {"DAT_RPG/ITEM.DAT", slice(files, itemAt, 10240)},
          {"DAT_RPG/MAGIC.DAT", slice(files, spellAt, 20480)},
          {"DAT_RPG/ENEMY.DAT", enemies()}};
}

base::Bytes KelmoFuzzSave() { return slice(plainFiles(), saveAt, 8112); }

std::pair<std::string, base::Bytes> TakeKelmoFuzzRecord(const std::uint8_t*& p, std::size_t& n) {
  // Yields 0 without moving p once the input is used up, so a short or empty input still gives a
  // result.
  auto byte = [&]() -> std::size_t { return n == 0 ? 0 : (n--, *p++); };
  // There are five choices, 0 for none: a byte of 7 gives 2, the item file.
  const std::size_t chosen = byte() % (std::size(KelmoFuzzRecordFiles) + 1);
  const std::size_t layout = byte();
  std::size_t length = byte();
  length |= byte() << 8;
  // Keeps the copy below within the bytes that remain.
  if (length > n) length = n;
  base::Bytes bytes(p, p + length);
  p += length;
  n -= length;
  if (chosen == 0) return {"", std::move(bytes)};
  const KelmoFuzzRecord& file = KelmoFuzzRecordFiles[chosen - 1];
  if ((layout & 1) == 0) bytes.resize(file.size, 0);
  return {file.name, std::move(bytes)};
}

}  // namespace testkit

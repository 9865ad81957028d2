/*
 * Builds the player file and the save image from member records and a shared place.
 * KelmoRecord::Bytes serves both, at the start of each definition and as the first twelve records
 * of the save. putPlace writes the place by image offset into either the whole image or the
 * starting block, and the callers then add the fields that differ. Raw bytes go in last, so they
 * override named fields.
 */
#include "internal/testkit/kelmo_party.h"

#include <algorithm>

#include "internal/testkit/testkit.h"

namespace testkit {

namespace {

// Cuts at n bytes, so a text that fills the field has no NUL after it.
void putText(base::Bytes& b, int at, const std::string& s, size_t n) {
  for (size_t i = 0; i < n; i++) b[at + i] = i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0;
}

// Writes the place into an image-shaped buffer whose byte 0 is image byte `origin`.
void putPlace(base::Bytes& b, int origin, const KelmoPlace& p) {
  // With origin 960, the party count at image byte 1054 lands on byte 94 of the starting block;
  // with origin 0 offsets stay as they are.
  auto at = [&](int image) { return image - origin; };
  b[at(960)] = p.lift;
  base::PutU16(b, at(961), p.map);
  b[at(965)] = p.x;
  b[at(966)] = p.y;
  b[at(967)] = p.level;
  b[at(968)] = p.facing;
  b[at(977)] = p.vehicle;
  base::PutU16(b, at(981), p.steps);
  b[at(983)] = p.hidden ? 1 : 0;
  b[at(998)] = p.palette;
  putText(b, at(1036), p.music, 8);
  putText(b, at(1045), p.walkMusic, 8);
  // An explicit count may differ from the list, since the ids below are written from party alone,
  // up to five.
  b[at(1054)] =
      static_cast<std::uint8_t>(p.partyCount >= 0 ? p.partyCount : static_cast<int>(p.party.size()));
  for (size_t i = 0; i < p.party.size() && i < 5; i++) b[at(1055) + i] = p.party[i];
  // Money is stored as two halves, the low one first: 70000 gives 4464 at 1060 and 1 at 1062.
  base::PutU16(b, at(1060), p.money & 0xFFFF);
  base::PutU16(b, at(1062), p.money >> 16);
  b[at(1070)] = p.encountersOff ? 1 : 0;
  b[at(1071)] = p.exitLock ? 1 : 0;
  b[at(1086)] = p.teleportLock ? 1 : 0;
  b[at(1605)] = p.reducedMenu ? 1 : 0;
  for (auto [offset, value] : p.raw) b[at(offset)] = value;
}

}  // namespace

base::Bytes KelmoRecord::Bytes() const {
  // The fields add up to 80 bytes: 24 up to maximum MP, 16 for base and stats, 35 for equipment
  // and spells, 5 at the end.
  LE r;
  r.U8(level).U8(alive ? 1 : 0);
  for (auto c : conditions) r.U8(c);
  r.U32(xp).U32(nextXP).U16(hp).U16(maxHP).U16(mp).U16(maxMP);
  for (auto v : base) r.U16(v);
  for (auto v : stats) r.U16(v);
  for (auto v : equip) r.U8(v);
  for (auto v : spells) r.U8(v);
  r.U16(sheet).U8(frame).U8(tail[0]).U8(tail[1]);
  return r;
}

base::Bytes KelmoDefinition::Bytes() const {
  LE d;
  // The start record takes bytes 0 to 79 and the name 80 to 95, which puts maxLevel at byte 100.
  d.Raw(start.Bytes()).Fixed(name, 16).Fill(4).U8(maxLevel).U8(0).U8(breakLevel).U8(0);
  d.U8(xpFactor).U8(xpSlope).U8(xpOffset);
  for (auto v : base) d.U16(v);
  for (auto v : growth) d.U16(v);
  for (auto v : learnLevels) d.U8(v);
  for (auto v : learnSpells) d.U8(v);
  d.Fill(9);
  return d;
}

base::Bytes KelmoPlayerFile::Bytes() const {
  base::Bytes out;
  for (const auto& m : members) {
    base::Bytes d = m.Bytes();
    out.insert(out.end(), d.begin(), d.end());
  }
  base::Bytes block(680, 0);
  KelmoPlace p = place;
  // The start map lives in the block's own field; the image's map bytes are filled from it.
  putPlace(block, 960, p);
  base::PutU16(block, 1603 - 960, p.map);
  // Applied again because the start map just written could have covered a raw byte at 1603 or
  // 1604.
  for (auto [offset, value] : p.raw) block[offset - 960] = value;
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

base::Bytes KelmoSave::Bytes() const {
  base::Bytes image(8112, 0);
  for (int n = 0; n < 12; n++) {
    base::Bytes r = members[n].Bytes();
    std::copy(r.begin(), r.end(), image.begin() + 80 * n);
  }
  putPlace(image, 0, place);
  base::PutU16(image, 963, place.map);
  for (int i = 0; i < 256; i++) {
    // Slots past the end of the list get id 255 and quantity 0, and entries after the 256th are
    // left out.
    bool used = static_cast<size_t>(i) < inventory.size();
    image[1640 + 2 * i] = used ? inventory[i].first : 255;
    image[1640 + 2 * i + 1] = used ? inventory[i].second : 0;
  }
  // Flags have 1000 bytes before the variables begin at 3160, so a flag index must stay below
  // 1000.
  for (auto [i, v] : flags) image[2160 + i] = v;
  for (auto [i, v] : variables) base::PutU16(image, 3160 + 2 * i, static_cast<std::uint16_t>(v));
  // Repeats the raw bytes from putPlace so that they also win over the map, inventory, flags and
  // variables written since.
  for (auto [offset, value] : place.raw) image[offset] = value;
  return image;
}

}  // namespace testkit

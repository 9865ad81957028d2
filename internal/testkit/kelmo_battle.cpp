/*
 * Turns plain structs into the fixed-layout bytes of item, spell, enemy, word and bitmap files.
 * The file types start from a full-size zeroed buffer and copy each record to its id times the
 * record size, so unlisted records stay zero and ids must lie in 0 to 255. Text goes through
 * KelmoShiftJIS, which throws on a character it cannot encode.
 */
#include "internal/testkit/kelmo_battle.h"

#include <stdexcept>

#include "internal/base/sjis.h"
#include "internal/base/utf8.h"
#include "internal/testkit/testkit.h"

namespace testkit {

namespace {

// Encodes before fitting to n, so n counts Shift_JIS bytes and not characters.
void putText(LE& out, std::string_view utf8, size_t n) {
  base::Bytes b = KelmoShiftJIS(utf8);
  out.Fixed(base::AsChars(b), n);
}

}  // namespace

base::Bytes KelmoShiftJIS(std::string_view utf8) {
  base::Bytes out;
  base::ForEachRune(utf8, [&](char32_t r, size_t, size_t) {
    auto c = base::EncodeShiftJIS(r);
    if (!c) throw std::invalid_argument("no Shift_JIS form for a character of the text");
    out.insert(out.end(), c->begin(), c->end());
  });
  return out;
}

base::Bytes KelmoItem::Bytes() const {
  LE r;
  putText(r, name, 17);
  r.U8(kind).U32(price).U8(0);
  // Each branch writes 14 bytes after the 23 shared ones, and the last fill brings the record to
  // 40. A change to one branch must keep that total, or the record no longer fits its place in the
  // file.
  if (kind >= 1 && kind <= 5) {
    r.U16(wearers).U8(element);
    for (auto b : bonuses) r.S16(b);
    r.U8(hit).U8(status).U8(statusChance);
  } else if (kind == 6 || kind == 7) {
    r.U8(consumable ? 1 : 0).U8(0).U16(hp).U16(mp).U8(cure).Fill(7);
  } else {
    r.U8(consumable ? 1 : 0).U8(spell).Fill(5).U16(flag).Fill(5);
  }
  r.Fill(3);
  return r;
}

base::Bytes KelmoItemFile::Bytes() const {
  base::Bytes out(256 * 40, 0);
  for (const auto& [id, item] : items) {
    base::Bytes r = item.Bytes();
    std::copy(r.begin(), r.end(), out.begin() + 40 * id);
  }
  return out;
}

KelmoSpell& KelmoSpell::With(int bit) {
  // Bit 10 goes to byte 1 with mask 0x80 >> 2 = 0x20. Bits set earlier stay set, so calls can be
  // chained.
  attributes[bit / 8] = static_cast<std::uint8_t>(attributes[bit / 8] | (0x80 >> (bit % 8)));
  return *this;
}

base::Bytes KelmoSpell::Bytes() const {
  LE r;
  putText(r, name, 17);
  r.U8(target).U16(flag).U8(attributes[0]).U8(attributes[1]).U8(attributes[2]).U16(base);
  r.U8(attack).U8(spirit).U8(spread).U8(hit).U8(cost).U8(flashSwitch).U8(flash[0]).U8(flash[1]).U8(flash[2]);
  r.U8(failure).U8(sound).Fill(5);
  putText(r, message, 32);
  r.Fill(7);
  return r;
}

base::Bytes KelmoSpellFile::Bytes() const {
  base::Bytes out(256 * 80, 0);
  for (const auto& [id, spell] : spells) {
    base::Bytes r = spell.Bytes();
    std::copy(r.begin(), r.end(), out.begin() + 80 * id);
  }
  return out;
}

base::Bytes KelmoEnemy::Bytes() const {
  LE r;
  putText(r, name, 16);
  r.U8(0)
      .U8(graphic)
      .U32(experience)
      .U32(money)
      .U32(hp)
      .U16(mp)
      .U16(attack)
      .U16(defense)
      .U16(spirit)
      .U16(speed);
  for (int i = 0; i < 5; i++) {
    std::uint8_t b = 0;
    // Packs four affinities into a byte, the first in the top two bits: 1, 2, 3, 0 become 0x6C.
    for (int j = 0; j < 4; j++)
      b = static_cast<std::uint8_t>(b | ((affinities[4 * i + j] & 3) << (6 - 2 * j)));
    r.U8(b);
  }
  r.U8(0).U8(escape).U8(dropChance).U8(drop).U32(formAt).U8(form);
  for (size_t i = 0; i < 8; i++) {
    if (i < actions.size()) {
      r.U8(actions[i].first).U8(actions[i].second);
    } else {
      r.U8(255).U8(0);
    }
  }
  r.U8(large ? 1 : 0).Fill(9);
  return r;
}

base::Bytes KelmoEnemyFile::Bytes() const {
  base::Bytes out(20480 + 256 * 22, 0);
  for (int g = 0; g < 256; g++) {
    // A zero here would name enemy 0, so the places start at 255 before the listed groups
    // overwrite theirs.
    for (int i = 0; i < 5; i++) out[20480 + 22 * g + 17 + i] = 255;
  }
  for (const auto& [id, enemy] : enemies) {
    base::Bytes r = enemy.Bytes();
    std::copy(r.begin(), r.end(), out.begin() + 80 * id);
  }
  for (const auto& [g, ids] : groups) {
    for (int i = 0; i < 5; i++) out[20480 + 22 * g + 17 + i] = ids[i];
  }
  return out;
}

base::Bytes KelmoWordFile(size_t length, const std::map<size_t, std::string>& texts) {
  base::Bytes out(length, 0);
  for (const auto& [at, text] : texts) {
    base::Bytes b = KelmoShiftJIS(text);
    // Bytes past length are dropped. Offsets come in ascending order, so where texts overlap the
    // later offset wins.
    for (size_t i = 0; i < b.size() && at + i < length; i++) out[at + i] = b[i];
  }
  return out;
}

base::Bytes KelmoEnemyBitmap(int width, int height, const std::vector<int>& pixels) {
  const size_t plane = static_cast<size_t>(width) * height / 8;
  base::Bytes out(50 + 5 * plane, 0);
  for (size_t i = 0; i < pixels.size() && i < plane * 8; i++) {
    const int c = pixels[i];
    if (c < 0) continue;
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (i % 8));
    // Pixel 10 with colour 5 sets bit 0x20 of byte 1 in the mask and in colour planes 0 and 2.
    // Colour 0 sets the mask alone, which tells it from a transparent pixel.
    out[50 + i / 8] |= bit;
    for (int k = 0; k < 4; k++) {
      if (c & (1 << k)) out[50 + plane * (k + 1) + i / 8] |= bit;
    }
  }
  return out;
}

}  // namespace testkit

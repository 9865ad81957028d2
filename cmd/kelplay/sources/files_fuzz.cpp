// Any bytes as a file the player reads before any engine does. The first byte picks the reader: 0 a ZIP
// archive, 1 any archive (LZH, ZIP or either behind a program stub), 2 a font ROM, 3 a font bitmap, 4
// the work's font search, with bits 1 to 3 of the second byte choosing the font's file name. A font takes
// milliseconds to decode: the bytes are padded to the font's own length, so that short inputs reach past
// the length checks, only when the second byte's other bits are 0, and taken as they are otherwise.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmd/kelplay/sources/archive_sources.h"
#include "cmd/kelplay/text/font.h"
#include "internal/base/file_view.h"

namespace {

void walk(const base::FileView& v, const std::string& dir, int depth) {
  auto entries = v.ReadDir(dir);
  if (!entries || depth > 64) return;
  for (const auto& e : *entries) {
    const std::string name = dir == "." ? e.name : dir + "/" + e.name;
    auto info = v.Stat(name);
    if (e.IsDir()) {
      walk(v, name, depth + 1);
    } else if (info && info->size <= (1 << 20)) {
      // Larger members cost the fuzzer time and reach no other code.
      auto got = v.ReadFile(name);
      if (got && static_cast<std::int64_t>(got->size()) != info->size) __builtin_trap();
    }
  }
}

void readArchive(base::Bytes bytes, bool zipOnly) {
  auto view = zipOnly ? kelplay::openZip(std::move(bytes)) : kelplay::openArchive(std::move(bytes));
  if (!view) return;
  walk(**view, ".", 0);
  (void)kelplay::gameRoot(*view);
}

void drawSome(kelplay::messageFont font) {
  for (char32_t c : {U'A', U'ｱ', U'あ', U'漢', U'㈱', U'\uE000'}) (void)font.glyph(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int reader = data[0] % 5;
  if (reader <= 1) {
    readArchive(base::Bytes(data + 1, data + size), reader == 0);
    return 0;
  }
  base::Bytes bytes(data + 2, data + size);
  const bool asIs = (data[1] & 0xF1) != 0;
  if (reader == 2) {
    if (!asIs) bytes.resize(kelplay::fontROMSize, 0);
    auto table = kelplay::decodeFontROM(bytes);
    if (table && table->size() != kelplay::fontTableSize) __builtin_trap();
    return 0;
  }
  if (reader == 3) {
    if (!asIs && bytes.size() < 62 + kelplay::fontBitmapDataSize)
      bytes.resize(62 + kelplay::fontBitmapDataSize, 0);
    auto table = kelplay::decodeFontBitmap(bytes);
    if (table && table->size() != kelplay::fontTableSize) __builtin_trap();
    return 0;
  }
  static const char* const names[] = {"FONT.ROM", "font.rom", "ANEX86.BMP", "FREECG98.BMP", "Font.Rom"};
  const int named = (data[1] >> 1) % 5;
  if (!asIs) {
    const size_t want = named < 2 ? kelplay::fontROMSize : 62 + kelplay::fontBitmapDataSize;
    if (bytes.size() < want) bytes.resize(want, 0);
  }
  base::MemoryView work;
  work.Add(names[named], std::move(bytes));
  auto font = kelplay::loadGameFont(work);
  if (font && *font) drawSome(std::move(**font));
  return 0;
}

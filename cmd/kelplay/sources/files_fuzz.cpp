// Any bytes as a file the player reads before any engine does. The first byte picks the reader: 0 a ZIP
// archive, 1 any archive (LZH, ZIP or either behind a program stub), 2 a font ROM, 3 a font bitmap, 4
// the work's font search, with bits 1 to 3 of the second byte choosing the font's file name. A font takes
// milliseconds to decode: the bytes are padded to the font's own length, so that short inputs reach past
// the length checks, only when the second byte's other bits are 0, and taken as they are otherwise.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cmd/kelplay/sources/archive_sources.h"
#include "cmd/kelplay/text/font.h"
#include "internal/base/file_view.h"

namespace {

// Larger members cost the fuzzer time (each is made whole before it is read) and reach no other code.
constexpr std::int64_t largestMember = 64 << 10;

// The input at the start of a file of the given length, zeros after it. The buffer is kept between inputs:
// a fresh one of a font's size costs more than decoding it.
struct padding {
  base::Bytes bytes;
  size_t used = 0;

  base::ByteView operator()(base::ByteView input, size_t length) {
    if (bytes.size() != length) {
      bytes.assign(length, 0);
      used = 0;
    }
    const size_t n = std::min(input.size(), length);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(n),
              bytes.begin() + static_cast<std::ptrdiff_t>(std::max(used, n)), 0);
    std::copy(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n), bytes.begin());
    used = n;
    return bytes;
  }
};

void walk(const base::FileView& v, const std::string& dir, int depth) {
  auto entries = v.ReadDir(dir);
  if (!entries || depth > 64) return;
  for (const auto& e : *entries) {
    const std::string name = dir == "." ? e.name : dir + "/" + e.name;
    auto info = v.Stat(name);
    if (e.IsDir()) {
      walk(v, name, depth + 1);
    } else if (info && info->size <= largestMember) {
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Without a zone the C library looks for the local one at every time conversion of every member.
  setenv("TZ", "UTC0", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int reader = data[0] % 5;
  if (reader <= 1) {
    readArchive(base::Bytes(data + 1, data + size), reader == 0);
    return 0;
  }
  const base::ByteView input(data + 2, size - 2);
  const bool asIs = (data[1] & 0xF1) != 0;
  if (reader == 2) {
    static padding rom;
    auto table = kelplay::decodeFontROM(asIs ? input : rom(input, kelplay::fontROMSize));
    if (table && table->size() != kelplay::fontTableSize) __builtin_trap();
    return 0;
  }
  if (reader == 3) {
    static padding bitmap;
    const size_t length = 62 + kelplay::fontBitmapDataSize;
    auto table = kelplay::decodeFontBitmap(asIs || input.size() >= length ? input : bitmap(input, length));
    if (table && table->size() != kelplay::fontTableSize) __builtin_trap();
    return 0;
  }
  static const char* const names[] = {"FONT.ROM", "font.rom", "ANEX86.BMP", "FREECG98.BMP", "Font.Rom"};
  const int named = (data[1] >> 1) % 5;
  base::Bytes bytes(input.begin(), input.end());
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

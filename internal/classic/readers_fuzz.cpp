// Any bytes as an event file, a save record and a sprite sheet of a first-generation work.

#include <cstddef>
#include <cstdint>

#include "internal/classic/level.h"
#include "internal/classic/save_record.h"
#include "internal/classic/work_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  base::Bytes bytes(data, data + size);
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
  if (size >= classic::SaveSize) {
    auto cell = classic::decodeSave(base::ByteView(bytes).first(classic::SaveSize), state);
    if (cell && classic::encodeSave(state, cell->first, cell->second) !=
                    base::Bytes(bytes.begin(), bytes.begin() + classic::SaveSize))
      __builtin_trap();
  }
  base::MemoryView view;
  view.Add("CHR00.DAT", bytes);
  (void)classic::LoadSprites(view, "CHR00.DAT", {});
  return 0;
}

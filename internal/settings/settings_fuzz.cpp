/*
 * Lays arbitrary bytes over the default settings and traps when accepted settings break a promise:
 * volumes and slots in range, three distinct non-zero buttons, and only switch items in the except
 * lists.
 */
#include <cstddef>
#include <cstdint>

#include "internal/settings/decode.h"
#include "internal/settings/settings.h"

// Any file either fails or gives settings within their ranges.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto got = settings::Default().Over(base::ByteView(data, size));
  // A refusal is a valid outcome for any input.
  if (!got) return 0;
  const auto& s = *got;
  const auto& m = s.Mapping;
  bool ok = s.BGMVolume >= 0 && s.BGMVolume <= 100 && s.SEVolume >= 0 && s.SEVolume <= 100;
  ok = ok && s.Extensions.SaveSlots >= settings::OriginalSaveSlots &&
       s.Extensions.SaveSlots <= settings::MaxSaveSlots;
  ok = ok && m.Confirm != 0 && m.Cancel != 0 && m.Menu != 0 && m.Confirm != m.Cancel && m.Confirm != m.Menu &&
       m.Cancel != m.Menu;
  for (const auto& [item, works] : s.Extensions.Except) {
    ok = ok && settings::findSwitch(item) != nullptr;
    // Run only to exercise the name matching with whatever names the file had; the result is
    // dropped.
    for (const auto& w : works) (void)s.ForWork(w);
  }
  if (!ok) __builtin_trap();
  return 0;
}

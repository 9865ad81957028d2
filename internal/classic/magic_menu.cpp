#include "internal/base/bytes.h"
#include "internal/classic/logic_task.h"

namespace classic {

spellRecord logicTask::spell(int number) const {
  const auto& raw = tables.magic[static_cast<std::size_t>(number & (magicCount - 1))];
  return {decodeText(base::ByteView(raw).first(nameBytes)), raw[17], base::S16(raw, 18)};
}

}  // namespace classic

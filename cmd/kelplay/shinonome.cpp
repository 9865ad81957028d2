/*
 * Fills the font's byte table from an included list at compile time.
 */
#include "cmd/kelplay/font.h"

namespace kelplay {

const std::array<std::uint8_t, fontTableSize> shinonome = {{
#include "cmd/kelplay/shinonome_table.inc"
}};

}  // namespace kelplay

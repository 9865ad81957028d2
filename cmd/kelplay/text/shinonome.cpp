/*
 * Defines the shinonome array from table text included inside its braces.
 */
#include "cmd/kelplay/text/font.h"

namespace kelplay {

const std::array<std::uint8_t, fontTableSize> shinonome = {{
#include "cmd/kelplay/text/shinonome_table.inc"
}};

}  // namespace kelplay

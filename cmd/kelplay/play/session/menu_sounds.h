#pragma once

namespace kelplay {

// The sound effects of the second generation's menus: a cursor move, an accepted Confirm and Cancel.
inline constexpr int cursorEffect = 11;
inline constexpr int confirmEffect = 12;
inline constexpr int cancelEffect = 13;

}  // namespace kelplay

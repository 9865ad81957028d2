#pragma once

#include <string_view>

namespace base {

// Equality under Unicode simple case folding; invalid bytes compare as U+FFFD.
bool EqualFold(std::string_view a, std::string_view b);
// The representative of r's simple case-folding class (equal for all members of the class).
char32_t SimpleFoldKey(char32_t r);

}  // namespace base

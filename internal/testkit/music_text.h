#pragma once

#include <string>

namespace testkit {

// MML lines defining tone n as one plain sine: OP1 alone sounds (algorithm 7), at full level with the
// fastest attack, multiple 1, no decay; the other operators are at total level 127.
std::string SineToneMML(int n);

// MML lines defining tone n as a loud tone: algorithm 7 with all four operators at full level.
std::string LoudToneMML(int n);

}  // namespace testkit

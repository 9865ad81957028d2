#include "internal/testkit/music_text.h"

#include <fmt/format.h>

namespace testkit {

// Operator lines: AR DR SR RR SL TL KS ML DT row.
std::string SineToneMML(int n) {
  return fmt::format(
      "SOUND: @{}\n"
      "LFO: 0 0 0 7 0\n"
      "OP1: 31 0 0 15 0 0 0 1 0 0\n"
      "OP3: 31 0 0 15 0 127 0 1 0 0\n"
      "OP2: 31 0 0 15 0 127 0 1 0 0\n"
      "OP4: 31 0 0 15 0 127 0 1 0 0\n",
      n);
}

std::string LoudToneMML(int n) {
  return fmt::format(
      "SOUND: @{}\n"
      "LFO: 0 0 0 7 0\n"
      "OP1: 31 0 0 15 0 0 0 1 0 0\n"
      "OP3: 31 0 0 15 0 0 0 2 0 0\n"
      "OP2: 31 0 0 15 0 0 0 3 0 0\n"
      "OP4: 31 0 0 15 0 0 0 4 0 0\n",
      n);
}

}  // namespace testkit

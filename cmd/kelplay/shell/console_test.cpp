#include "cmd/kelplay/shell/console.h"

#include <gtest/gtest.h>

namespace kelplay {
namespace {

// A console made for the program alone is freed, whoever owns its window; one shared with a shell stays.
TEST(Console, DetachesOnlyAConsoleMadeForTheProgramAlone) {
  constexpr unsigned long self = 4242, host = 99;
  struct detachCase {
    const char* name;
    consoleFacts facts;
    bool detach;
  };
  const detachCase cases[] = {
      {"its own window", {true, true, self, self, 1}, true},
      {"its own window, the count unknown", {true, true, self, self, 0}, true},
      {"a console host's window, alone", {true, true, host, self, 1}, true},
      {"a console host's window, beside a shell", {true, true, host, self, 2}, false},
      {"a console host's window, the count unknown", {true, true, host, self, 0}, false},
      {"a shell's window", {true, true, self + 4, self, 3}, false},
      {"no console window", {false, true, self, self, 1}, false},
      {"an owner that could not be asked", {true, false, self, self, 1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(shouldDetachConsole(c.facts), c.detach) << c.name;
}

}  // namespace
}  // namespace kelplay

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "internal/classic/party_play.h"
#include "internal/classic/scripted_play.h"
#include "internal/testkit/classic_work.h"

namespace classic {
namespace {

std::string shiftJIS(std::string_view text) {
  std::array<std::uint8_t, nameBytes> field{};
  putName(field.data(), text);
  return std::string(reinterpret_cast<const char*>(field.data()));
}

TEST(Spell, ReadsTheRecordOfTheNumbersLowFiveBits) {
  testkit::ClassicWork w;
  w.magic[3] = {.name = shiftJIS("ヒール"), .cost = 4, .power = 30};
  w.magic[27] = {.name = "BLAST", .cost = 200, .power = -300};
  w.magic[31] = {.name = "LAST", .cost = 9, .power = 1};
  auto g = prepared(w.View());
  const logicTask& t = engineSide::task(*g);
  struct {
    int number;
    spellRecord want;
  } cases[] = {
      {3, {"ヒール", 4, 30}},
      {35, {"ヒール", 4, 30}},
      {31, {"LAST", 9, 1}},
      // A spell item's negative value: -5 is 27 in its low five bits.
      {-5, {"BLAST", 200, -300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(t.spell(c.number), c.want);
  }
}

TEST(Spells, AreTheNumbersWhoseLearningLevelTheMemberHasReached) {
  Member m = makeMember({.level = 5});
  auto learn = [&](int n, int level) {
    m.bytes[static_cast<std::size_t>(memberSpells + n)] = std::uint8_t(level);
  };
  for (int n = 0; n < magicCount; ++n) learn(n, 255);
  learn(31, 1);
  learn(0, 5);
  learn(1, 6);
  learn(9, 0);
  learn(4, 4);
  EXPECT_EQ(spells(m), (std::vector<int>{0, 4, 9, 31}));
  m.bytes[memberLevel] = 6;
  EXPECT_EQ(spells(m), (std::vector<int>{0, 1, 4, 9, 31}));
}

}  // namespace
}  // namespace classic

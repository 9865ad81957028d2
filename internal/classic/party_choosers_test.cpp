/*
 * Plays the slot chooser and the reordering with scripted keys, then checks the slots, sounds,
 * window texts and party order that come out. The PickSlot tests call pickSlot directly on a
 * window of their own, while the Reorder tests open the party window first because reorder looks
 * it up. Keys are fed one per update, mostly with an idle "-" between presses.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/classic/party_play.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

// Wraps effect numbers as sounds for comparison. In the cases below 11 is heard for a direction,
// 15 for a confirm and 12 for a cancel.
std::vector<Sound> effects(std::initializer_list<int> numbers) {
  std::vector<Sound> out;
  for (int n : numbers) out.push_back(Sound{EffectSound, n});
  return out;
}

// Members in every slot but 2.
void threeMembers(logicTask& t) {
  for (int i = 0; i < 4; ++i) inside(t).State.Members[static_cast<std::size_t>(i)] = makeMember({.hp = 5});
  // Slot 2 is left empty so that the cursor can stand on a slot that cannot be confirmed.
  inside(t).State.Party = {0, 1, noMember, 3};
}

// Each case checks the returned slot with its confirmed flag, and also the exact sounds. Starting
// on empty slot 2, the first C adds no sound and does not return; D then moves to 3 and the second
// C confirms, which leaves only 11 and 15. A cancel after moving from 1 to 2 returns {2, false},
// even though slot 2 is empty.
TEST(PickSlot, MovesWrapsAndChoosesOnlyAMember) {
  struct {
    std::string name;
    int initial;
    std::vector<std::string_view> keys;
    std::pair<int, bool> want;
    std::vector<Sound> sounds;
  } cases[] = {
      {"up from the first wraps to the last", 0, {"-", "U", "-", "C"}, {3, true}, effects({11, 15})},
      {"down from the last wraps to the first", 3, {"-", "D", "-", "C"}, {0, true}, effects({11, 15})},
      {"right sounds and stays", 1, {"-", "R", "-", "C"}, {1, true}, effects({11, 15})},
      {"an empty slot is passed over", 1, {"-", "D", "-", "D", "-", "C"}, {3, true}, effects({11, 11, 15})},
      {"confirm on an empty slot does nothing",
       2,
       {"-", "C", "-", "D", "-", "C"},
       {3, true},
       effects({11, 15})},
      {"cancel keeps the slot", 1, {"-", "D", "-", "X"}, {2, false}, effects({11, 12})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::pair<int, bool>> got;
    auto g = playing([&](logicTask& t) {
      threeMembers(t);
      got = inside(t).pickSlot(t.openWindow(22, 3, 75, 8), c.initial, 27, 4, nullptr);
    });
    std::vector<Sound> sounds;
    // Sounds are taken after every update, so the list keeps the order in which they were raised.
    for (auto k : c.keys) {
      g->Update(held(k));
      for (const Sound& s : g->TakeSounds()) sounds.push_back(s);
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(sounds, c.sounds);
  }
}

// No key is given, so nothing restarts the blink count and the changes come at an even pace.
TEST(PickSlot, TheCursorBlinksEvery17UpdatesStartingShown) {
  auto g = playing([](logicTask& t) {
    threeMembers(t);
    inside(t).pickSlot(t.openWindow(22, 3, 75, 8), 0, 27, 4, nullptr);
  });
  const logicTask& t = engineSide::task(*g);
  std::vector<int> changes;
  std::optional<bool> before;
  for (int update = 0; update < 80; ++update) {
    ASSERT_TRUE(g->Update(Input{}));
    bool shown = inside(t).windowing.windows.back()->Cursor->Shown;
    if (!before) {
      EXPECT_TRUE(shown);
    }
    if (before && *before != shown) changes.push_back(update);
    before = shown;
  }
  ASSERT_GE(changes.size(), 3u);
  // Only the gaps between changes are compared; the update of the first change is not fixed here.
  for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 17);
}

// The keys move from 0 to 1, press Right, then move back to 0. Right keeps the slot, so show runs
// for 0, 1 and 0 but not a second time for 1.
TEST(PickSlot, ShowsEachNewSlotOnceThenRaisesItsWindow) {
  std::vector<int> shown;
  std::vector<bool> onTop;
  windowPtr chooser;
  auto g = playing([&](logicTask& t) {
    threeMembers(t);
    chooser = t.openWindow(22, 3, 75, 8);
    windowPtr other = t.openWindow(2, 1, 20, 2);
    // Bringing the other window to the top inside the callback makes the raise after show visible:
    // without it the chooser would not be the last window in the list.
    inside(t).pickSlot(chooser, 0, 27, 4, [&](int slot) {
      shown.push_back(slot);
      // A show that puts a window of its own on top.
      t.withdrawWindow(other);
      t.overlayWindow(other);
    });
  });
  const logicTask& t = engineSide::task(*g);
  for (auto k : {"-", "D", "-", "R", "-", "U", "-", "X"}) {
    if (g->Update(held(k))) onTop.push_back(inside(t).windowing.windows.back() == chooser);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(onTop, std::vector<bool>(onTop.size(), true));
}

// Members whose figures tell them apart: member i has figure i + 1.
void members(logicTask& t, std::array<std::uint8_t, partySize> party) {
  // Figures start at 1, so a member's figure never equals its own index and mixing up the two
  // shows in the result.
  for (int i = 0; i < memberCount; ++i)
    inside(t).State.Members[static_cast<std::size_t>(i)] =
        makeMember({.hp = 5, .figure = static_cast<std::uint8_t>(i + 1)});
  inside(t).State.Party = party;
}

// Picks come from slots 3 and 1 of a party with two gaps, so the new order must follow the picks
// and not the slots. Two members mean two picks end the loop.
TEST(Reorder, PutsTheChosenFirstAndEmptySlotsLast) {
  auto g = prepared(fieldWork().View());
  logicTask& t = engineSide::task(*g);
  members(t, {noMember, 4, noMember, 6});
  ASSERT_TRUE(engineSide::start(*g, [](logicTask& t) {
                inside(t).partyWindow();
                inside(t).reorder();
              }).ok());
  // Slot 3 (Up from 0), then slot 1 (Up twice from 3).
  feed(*g, {"-", "U", "-", "C", "-", "U", "-", "U", "-", "C", "-", "-"});
  ASSERT_TRUE(engineSide::finished(*g)) << g->Err().Message();
  EXPECT_EQ(inside(t).State.Party, (std::array<std::uint8_t, partySize>{6, 4, noMember, noMember}));
  const Window& party = *inside(t).windowing.windows.front();
  EXPECT_EQ(textAt(party, 25, 7), "１");
  EXPECT_EQ(textAt(party, 25, 5), "２");
  // The new leader is member 6, whose figure is 7; this shows that the player's figure on the
  // field followed the new order.
  EXPECT_EQ(inside(t).field.objects[0].figure, 7);
}

// Two picks are undone in reverse, each cancel blanking its sign and bringing back the earlier
// prompt. The third cancel finds nothing chosen and ends the reordering with the party as it was.
TEST(Reorder, CancelTakesBackOneChoiceAtATime) {
  auto g = playing([](logicTask& t) {
    members(t, {2, 0, 5, noMember});
    inside(t).partyWindow();
    inside(t).reorder();
  });
  const logicTask& t = engineSide::task(*g);
  // The party window was opened first and is at the front of the list; the caption with the prompt
  // is at the back.
  auto sign = [&](int slot) { return textAt(*inside(t).windowing.windows.front(), 25, 4 + slot); };
  auto prompt = [&] { return textAt(*inside(t).windowing.windows.back(), 52, 2); };
  // Slot 0, then slot 1.
  feed(*g, {"-", "C", "-", "D", "-", "C", "-"});
  EXPECT_EQ(sign(0), "１");
  EXPECT_EQ(sign(1), "２");
  EXPECT_EQ(prompt(), "※３番目の主人公キャラを");
  feed(*g, {"X", "-"});
  EXPECT_EQ(sign(0), "１");
  EXPECT_EQ(sign(1), "　");
  EXPECT_EQ(prompt(), "※２番目の主人公キャラを");
  feed(*g, {"X", "-"});
  EXPECT_EQ(sign(0), "　");
  EXPECT_EQ(prompt(), "※先頭の主人公キャラを");
  feed(*g, {"X", "-"});
  EXPECT_TRUE(engineSide::finished(*g));
  EXPECT_EQ(inside(t).State.Party, (std::array<std::uint8_t, partySize>{2, 0, 5, noMember}));
}

// The second confirm on slot 1 must neither add a pick nor move the sign on to "２". With two
// members, counting it would end the loop with one of them listed twice.
TEST(Reorder, ChoosingASlotTwiceChangesNothing) {
  auto g = playing([](logicTask& t) {
    members(t, {2, 0, noMember, noMember});
    inside(t).partyWindow();
    inside(t).reorder();
  });
  const logicTask& t = engineSide::task(*g);
  feed(*g, {"-", "D", "-", "C", "-", "C", "-"});
  EXPECT_EQ(textAt(*inside(t).windowing.windows.front(), 25, 5), "１");
  EXPECT_EQ(textAt(*inside(t).windowing.windows.front(), 25, 4), std::nullopt);
  EXPECT_EQ(textAt(*inside(t).windowing.windows.back(), 52, 2), "※２番目の主人公キャラを");
}

}  // namespace
}  // namespace classic

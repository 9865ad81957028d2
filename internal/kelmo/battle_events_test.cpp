#include <gtest/gtest.h>

#include "internal/kelmo/battle_fixture.h"
#include "internal/kelmo/battle_probe.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/play_fixture.h"

namespace kelmo {
namespace {

using testkit::KelmoCommand;
using testkit::KelmoScript;

base::Bytes money(int n) { return KelmoCommand(0x16, {static_cast<std::uint8_t>(n), 0, 0, 0}); }

// An event on map 3 whose script asks for a battle with op, then pays 1 on a won branch, 2 on a lost one,
// and 10 after the branches.
struct EventBattle {
  Play p;
  Battle* b = nullptr;  // the scenario's own

  explicit EventBattle(std::uint8_t op) {
    BattleWork w;
    w.save.members[0].conditions[paralysis] = 1;
    testkit::KelmoSave save = saveOn(3, 5, 5);
    save.place.party = {0};
    save.members = w.save.members;
    testkit::KelmoMap map;
    map.battleMusic = "BATTLE";
    map.events = {testkit::KelmoEvent{
        .slot = 2,
        .x = 9,
        .y = 9,
        .pages = {testkit::KelmoPage{
            .sprite = 1,
            .script =
                KelmoScript({KelmoCommand(op, {0, 0xFF, 0xFF}, 2), KelmoCommand(0x71, {}, 2), money(1),
                             KelmoCommand(0x72, {}, 2), money(2), KelmoCommand(0x73, {}, 2), money(10)})}}}};
    testkit::KelmoWork work;
    work.AddMap(3, map).AddProperties(0, testkit::KelmoTileProperties{});
    for (const auto& [name, bytes] : w.Files()) work.Add(name, bytes);
    p = enterPlay(save, work);
    EXPECT_TRUE(p.entered.ok());
    EXPECT_TRUE(inside(*p.s).startEvent(2, eventConfirm));
    EXPECT_TRUE(frame().ok());
    auto request = p.s->ScriptedEncounter(*p.walk);
    EXPECT_TRUE(request);
    if (!request) return;
    auto started = StartBattle(*p.work, *p.s, *request);
    EXPECT_TRUE(started.has_value()) << started.error().Message();
    if (started.has_value()) b = *started;
  }
  base::Status frame() { return p.s->AdvanceWithInput(false, false); }
  // Runs the rest of the script.
  void finish() {
    for (int i = 0; i < 10 && p.s->Busy(); i++) ASSERT_TRUE(frame().ok());
    EXPECT_FALSE(p.s->Busy());
  }
};

TEST(EventBattles, OutcomesReachTheScript) {
  {
    // A lost battle that may go on: the leader keeps 1 HP without paralysis, the lost branch runs.
    EventBattle e(0x44);
    ASSERT_TRUE(e.b);
    EXPECT_TRUE(e.p.s->CanContinueAfterDefeat());
    e.b->Party[0].HP = 0;
    inside(*e.b).checkResult();
    ASSERT_EQ(e.b->Result, BattleLost);
    e.p.s->FinishBattle(*e.b);
    auto r = inside(*e.p.s).memberRecord(0);
    EXPECT_EQ(base::U16(r, recordHP), 1);
    EXPECT_EQ(r[recordAlive], 1);
    EXPECT_EQ(r[recordStone], 0);
    e.finish();
    EXPECT_EQ(e.p.s->Money, 12u);
  }
  {
    // An escape ends the script.
    EventBattle e(0x43);
    ASSERT_TRUE(e.b);
    e.b->Result = BattleEscaped;
    e.p.s->FinishBattle(*e.b);
    e.finish();
    EXPECT_EQ(e.p.s->Money, 0u);
  }
  {
    // A won battle against weak enemies erases the event.
    EventBattle e(0x42);
    ASSERT_TRUE(e.b);
    e.b->Opponents[0].HP = 0;
    ScriptedDraws rolls(*e.b, {{100, 0}});
    inside(*e.b).checkResult();
    ASSERT_EQ(e.b->Result, BattleWon);
    e.p.s->FinishBattle(*e.b);
    EXPECT_EQ(inside(*e.p.s).record(2)[recPage], pageErased);
    e.finish();
    EXPECT_EQ(e.p.s->Money, 11u);
  }
}

}  // namespace
}  // namespace kelmo

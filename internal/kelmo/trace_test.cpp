// Long fixed plays through the scenario's and the battle's services alone, as the player's screens drive
// them: the field, scripts with their choices and shops, battles fought out round by round, and saves
// written and loaded again. Each frame's figures, texts and sounds, each battle turn and each save are
// digested and compared with testdata/traces/: any change of what a play shows fails here, naming the step.
// A fix that changes what a play shows records the traces anew: KELPLAY_RECORD_TRACES=1
// build/dev/internal/kelmo/kelmo_trace_test (see internal/testkit/trace_file.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "internal/base/file_view.h"
#include "internal/kelmo/battle.h"
#include "internal/kelmo/map.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/walk.h"
#include "internal/testkit/kelmo_fuzz_work.h"
#include "internal/testkit/kelmo_party.h"
#include "internal/testkit/testkit.h"
#include "internal/testkit/trace_file.h"

namespace kelmo {
namespace {

using testkit::lcg;

std::int64_t bits(double d) {
  std::int64_t out = 0;
  std::memcpy(&out, &d, sizeof out);
  return out;
}

void addFighters(testkit::Digest& d, const std::vector<Fighter>& side) {
  for (const Fighter& f : side) {
    d.Add(f.Name).Add(f.HP).Add(f.MaxHP).Add(f.MP).Add(f.MaxMP).Add(f.Attack).Add(f.Defense).Add(f.Speed);
    d.Add(f.Spirit).Add(f.Level).Add(f.guarding).Add(f.charge);
    for (std::uint8_t c : f.conditions) d.Add(c);
  }
}

testkit::Digest turnDigest(const BattleTurn& t) {
  testkit::Digest d;
  d.Add(t.Attacker).Add(t.Target).Add(t.Damage).Add(t.Miss).Add(t.Guard).Add(t.Charge).Add(t.Fled);
  d.Add(t.Critical).Add(t.Skipped).Add(t.Item).Add(t.Applied).Add(t.Quiet).Add(t.Blocked).Add(t.Revived);
  d.Add(t.Sobered).Add(t.Woke).Add(t.Actor).Add(t.Enemy).Add(t.Magic ? t.Magic->Name : "-");
  for (int f : t.Freed) d.Add(f);
  for (const BattleImpact& i : t.Impacts) {
    d.Add(i.Index).Add(i.Enemy).Add(i.BeforeHP).Add(i.BeforeMP).Add(i.Damage).Add(i.Miss).Add(i.Healed);
    d.Add(i.Revived).Add(i.Absorbed).Add(i.MindLost).Add(i.Afflicted).Add(i.Already).Add(i.Cured);
    d.Add(i.Woke).Add(i.Former);
    for (std::int64_t v : i.Raised) d.Add(v);
    for (std::int64_t v : i.Lowered) d.Add(v);
  }
  return d;
}

// One play of a work and its trace.
class tracedPlay {
 public:
  // A play on the field enters its map after every load; one that only fights does not.
  tracedPlay(std::shared_ptr<base::MemoryView> files, std::uint32_t seed, bool onField)
      : work(std::move(files)), draws{seed}, field(onField) {}

  // A saved game, or a new one without save, entered on its map.
  bool load(const base::Bytes* save) {
    base::MemoryView saves;
    if (save != nullptr) saves.Add("SAVE1.DAT", *save);
    base::Result<std::unique_ptr<Scenario>> loaded =
        save != nullptr ? LoadScenario(saves, "SAVE1.DAT") : LoadNewScenario(work);
    trace.Step("load", {{"error", testkit::Digest().Add(loaded ? "" : loaded.error().Message()).Value()}});
    if (!loaded) return false;
    s = std::move(*loaded);
    s->SetAssets(work);
    s->SetRand([this](int n) { return draws.below(n); });
    return !field || enter();
  }

  // The frames of a player who walks, talks, answers, shops, fights and now and then saves and loads the
  // save again.
  void play(lcg& keys, int frames) {
    Direction way = Still;
    int walking = 0;
    bool saveDue = false;
    for (int frame = 0; frame < frames && !over; frame++) {
      if (s->Completed || s->ExitRequested) break;
      if (s->CurrentWalk() == nullptr && !enter()) break;
      if (walking-- <= 0) {
        way = static_cast<Direction>(keys.below(5));
        walking = keys.below(20);
      }
      const bool confirm = keys.below(4) == 0;
      if (s->Choice) {
        s->Answer(keys.below(std::max<int>(1, static_cast<int>(s->Options.size()))));
      } else if (s->Shop) {
        if (!s->Shop->Stock.empty() && keys.below(2) == 0) (void)s->BuyItem(s->Shop->Stock.front(), 10);
        s->Shop.reset();
      } else if (auto scripted = s->ScriptedEncounter(*s->CurrentWalk())) {
        fight(*scripted, keys);
      } else if (s->Busy()) {
        if (!s->AdvanceWithInput(confirm, keys.below(3) == 0).ok()) s->Abort();
      } else {
        auto r = s->UpdateField(FieldInput{way, confirm, keys.below(6) == 0});
        if (!r) {
          error = r.error().Message();
        } else if (*r) {
          fight(**r, keys);
        }
        if (!over && s->Busy() && !s->AdvanceWithInput(false, false).ok()) s->Abort();
      }
      if (over) break;
      digest();
      // A save waits for the script to end, as the field menu does.
      saveDue = saveDue || frame % 400 == 399;
      if (saveDue && !s->Busy() && !s->Choice && !s->Shop) {
        saveDue = false;
        roundTrip();
      }
    }
  }

  // A battle against each group from the save, fought out from the player's choices, its outcome taken and
  // the save loaded again.
  void battles(const base::Bytes& save, lcg& keys) {
    for (std::uint8_t group = 0; group < 5; group++) {
      over = false;
      if (!load(&save)) return;
      fight(Encounter{group, 0, ""}, keys);
      if (!over) roundTrip();
    }
  }

  std::string finish(const std::string& path) {
    if (s) saveStep();
    return trace.Check(path);
  }

 private:
  bool enter() {
    auto m = LoadMap(*work, s->Map);
    if (!m) {
      // The works hold one map: a transfer elsewhere comes back to it.
      s->Map = 0;
      m = LoadMap(*work, 0);
    }
    bool entered = m.has_value();
    if (entered) {
      s->Tile = Point{s->Tile.X % std::max(1, m->Size), s->Tile.Y % std::max(1, m->Size)};
      auto w = s->EnterMap(*m);
      entered = w.has_value();
      if (!w) error = w.error().Message();
    } else {
      error = m.error().Message();
    }
    trace.Step("enter", {{"map", testkit::Digest().Add(s->Map).Add(entered).Add(error).Value()}});
    if (!entered) over = true;
    return entered;
  }

  void fight(const Encounter& encounter, lcg& keys) {
    auto started = StartBattle(*work, *s, encounter);
    trace.Step("battle", {{"start", testkit::Digest()
                                        .Add(encounter.Group)
                                        .Add(encounter.Background)
                                        .Add(encounter.Music)
                                        .Add(started ? "" : started.error().Message())
                                        .Value()}});
    if (!started) {
      s->Abort();
      return;
    }
    Battle& b = **started;
    for (int round = 0; round < 30 && b.Result == BattleActive; round++) {
      if (keys.below(8) == 0) {
        const bool fled = b.TryEscape();
        trace.Step("escape", {{"fled", testkit::Digest().Add(fled).Value()}});
        if (fled) break;
        b.BeginPursuit();
      } else {
        std::vector<BattleMove> moves;
        for (size_t i = 0; i < b.Party.size(); i++) {
          BattleMove m;
          m.Target = keys.below(4) - 1;
          m.Guard = keys.below(6) == 0;
          const std::vector<StockItem> stock = b.Items();
          if (!stock.empty() && keys.below(5) == 0) {
            m.UseItem = true;
            m.Item = stock[static_cast<size_t>(keys.below(static_cast<int>(stock.size())))].ID;
          }
          const std::vector<FieldSpell> known = b.Spells(static_cast<int>(i));
          if (!known.empty() && keys.below(3) == 0)
            m.Magic = known[static_cast<size_t>(keys.below(static_cast<int>(known.size())))];
          moves.push_back(std::move(m));
        }
        b.BeginRound(moves);
      }
      for (int turns = 0;; turns++) {
        auto [turn, there] = b.NextTurn();
        if (!there) break;
        ASSERT_LT(turns, 1000) << "a round that never ends";
        testkit::Digest sides;
        addFighters(sides, b.Party);
        addFighters(sides, b.Opponents);
        trace.Step("turn", {{"turn", turnDigest(turn).Value()}, {"sides", sides.Value()}});
      }
    }
    testkit::Digest outcome;
    outcome.Add(b.Result).Add(b.Experience).Add(b.Money).Add(b.Drop).Add(b.DropName());
    for (const BattlePromotion& p : b.Promotions()) outcome.Add(p.Name).Add(p.Level);
    trace.Step("outcome", {{"outcome", outcome.Value()}});
    if (b.Result == BattleLost && !s->CanContinueAfterDefeat()) {
      over = true;
      return;
    }
    s->FinishBattle(b);
  }

  // The save written now, loaded as a new play that goes on in its place.
  void roundTrip() {
    auto bytes = s->MarshalSave();
    saveStep();
    if (!bytes) return;
    const base::Bytes saved = *bytes;
    if (!load(&saved)) over = true;
  }

  void saveStep() {
    auto bytes = s->MarshalSave();
    trace.Step("save", {{"bytes", bytes ? testkit::Digest().Add(base::ByteView(*bytes)).Value()
                                        : testkit::Digest().Add(bytes.error().Message()).Value()}});
  }

  void digest() {
    testkit::Digest shown;
    shown.Add(s->Map).Add(s->Tile.X).Add(s->Tile.Y).Add(s->Facing);
    if (const Walk* w = s->CurrentWalk()) {
      shown.Add(w->Pixels().X).Add(w->Pixels().Y).Add(w->Stepping()).Add(w->Facing());
    }
    for (const Actor& a : s->Actors({})) {
      shown.Add(a.Pixels.X).Add(a.Pixels.Y).Add(a.Sheet).Add(a.Frame).Add(a.Above).Add(a.cover);
      shown.Add(a.EventID).Add(a.Walking);
      for (const Rect& r : s->Parts(a, {})) shown.Add(r.Min.X).Add(r.Min.Y).Add(r.Max.X).Add(r.Max.Y);
    }
    const auto [player, visible] = s->PlayerActor();
    shown.Add(visible).Add(player.Pixels.X).Add(player.Pixels.Y).Add(player.Sheet).Add(player.Frame);
    shown.Add(player.Above).Add(player.cover).Add(player.Walking);
    for (const EventBox& e : s->EventBoxes({})) shown.Add(e.Pixels.X).Add(e.Pixels.Y).Add(e.EventID);
    const Tint tint = s->Tint();
    shown.Add(tint.From).Add(tint.To).Add(tint.Step).Add(s->Palette).Add(bits(s->Brightness)).Add(s->Picture);
    shown.Add(s->ShakeOffset()).Add(s->FlightOffset().X).Add(s->FlightOffset().Y).Add(s->PoisonFlash());
    for (std::uint16_t sheet : s->Sheets()) shown.Add(sheet);
    shown.Add(s->PlayerSprite().Sheet).Add(s->PlayerSprite().Frame);

    testkit::Digest texts;
    for (const std::string& line : s->Message) texts.Add(line);
    texts.Add(s->Choice).Add(s->CancelOption).Add(s->MoneyWindow).Add(s->InnBalanceVisible());
    for (const std::string& option : s->Options) texts.Add(option);
    texts.Add(s->WaitingForDialogueInput()).Add(s->Busy());
    for (const auto& page : s->MessageHistory()) {
      for (const std::string& line : page) texts.Add(line);
    }

    // The player plays a song when its name changes, and takes the effect it was asked for.
    testkit::Digest sounds;
    sounds.Add(s->Music).Add(s->Effect);
    s->Effect = -1;

    testkit::Digest state;
    state.Add(s->Money).Add(s->Completed).Add(s->ExitRequested).Add(s->ReducedMenu()).Add(error);
    for (std::uint8_t m : s->Party) state.Add(m);
    for (const StockItem& i : s->Inventory()) state.Add(i.ID).Add(i.Quantity);
    const auto [event, traced] = s->TracedEvent();
    state.Add(traced).Add(event.Map).Add(event.Slot).Add(event.Running);
    trace.Step("frame", {{"frame", shown.Value()},
                         {"texts", texts.Value()},
                         {"sounds", sounds.Value()},
                         {"state", state.Value()}});
  }

  std::shared_ptr<base::MemoryView> work;
  lcg draws;
  bool field;
  std::unique_ptr<Scenario> s;
  testkit::Trace trace;
  std::string error;
  bool over = false;
};

std::string tracePath(const std::string& name) { return "testdata/traces/" + name + ".txt"; }

struct seedInput {
  std::string name;
  base::Bytes bytes;
};

std::vector<seedInput> seeds(const std::string& target) {
  const std::filesystem::path folder = "testdata/fuzz/" + target;
  std::vector<seedInput> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    out.push_back({entry.path().filename().string(), testkit::ReadFile(entry.path().string())});
  std::sort(out.begin(), out.end(), [](const seedInput& a, const seedInput& b) { return a.name < b.name; });
  return out;
}

// The record files of the fuzz targets with the one an input replaces.
std::shared_ptr<base::MemoryView> records(const std::uint8_t*& p, size_t& n) {
  auto view = std::make_shared<base::MemoryView>();
  for (auto& [name, bytes] : testkit::KelmoFuzzRecords()) view->Add(name, bytes);
  auto [name, bytes] = testkit::TakeKelmoFuzzRecord(p, n);
  if (!name.empty()) view->Add(name, std::move(bytes));
  return view;
}

// A save changed at the offsets an input gives.
base::Bytes changedSave(base::Bytes save, const std::uint8_t*& p, size_t& n, int changes) {
  auto byte = [&]() -> int { return n == 0 ? 0 : (n--, *p++); };
  for (int i = 0; i < changes; i++) {
    int at = byte();
    at |= byte() << 8;
    save[static_cast<size_t>(at) % save.size()] = static_cast<std::uint8_t>(byte());
  }
  return save;
}

// The field fuzz target's seeds, read as the target reads them (a record file, the map and its tile
// properties, a changed save), then played for a while; the first also as a new game of its work.
TEST(Trace, FieldFuzzSeeds) {
  const std::vector<seedInput> inputs = seeds("kelmo_field_fuzz");
  ASSERT_GE(inputs.size(), 4u);
  bool newGame = true;
  for (const seedInput& input : inputs) {
    SCOPED_TRACE(input.name);
    const std::uint8_t* p = input.bytes.data();
    size_t n = input.bytes.size();
    auto byte = [&]() -> int { return n == 0 ? 0 : (n--, *p++); };
    auto work = records(p, n);
    size_t mapLength = static_cast<size_t>(byte());
    mapLength |= static_cast<size_t>(byte()) << 8;
    mapLength = std::min(mapLength, n);
    work->Add("DAT_MAP/MAP000.DAT", base::Bytes(p, p + mapLength));
    p += mapLength;
    n -= mapLength;
    base::Bytes props(1024, 0);
    const size_t got = std::min<size_t>(1024, n);
    std::copy(p, p + got, props.begin());
    p += got;
    n -= got;
    auto map = LoadMap(*work, 0);
    if (!map) continue;
    work->Add(fmt::format("DAT_MCP/MCP{:03d}.DAT", map->Tileset), props);

    base::Bytes plain(saveBytes, 0);
    plain[savedFacing] = 2;
    plain[savedX] = 1;
    plain[savedY] = 1;
    plain[savedParty] = 2;
    plain[savedParty + 2] = 1;
    for (int i = 0; i < 16; i++) plain[savedInventory + 2 * i] = 255;
    base::Bytes save = changedSave(plain, p, n, byte() % 32);
    save[savedMap] = 0;
    save[savedMap + 1] = 0;
    if (save[savedFacing] == 0 || save[savedFacing] % 2 != 0 || save[savedFacing] > 8) save[savedFacing] = 2;

    tracedPlay play(work, 1, true);
    lcg keys{static_cast<std::uint32_t>(input.bytes.size())};
    if (play.load(&save)) play.play(keys, 1500);
    const std::string differs = play.finish(tracePath("field-" + input.name));
    EXPECT_TRUE(differs.empty()) << differs;
    if (newGame) {
      newGame = false;
      // A start place and a party of two in the members' definitions.
      testkit::KelmoPlayerFile players;
      players.members[0].name = "AL";
      players.members[1].name = "BO";
      for (testkit::KelmoDefinition& d : players.members) {
        d.start.hp = d.start.maxHP = 40;
        d.start.mp = d.start.maxMP = 10;
        d.start.base = d.start.stats = {8, 4, 4, 6};
        d.growth = {5, 2, 1, 1, 1, 1};
      }
      players.place.x = players.place.y = 1;
      players.place.party = {0, 1};
      players.place.money = 300;
      work->Add("DAT_RPG/PLAYER.DAT", players.Bytes());
      tracedPlay fresh(work, 2, true);
      lcg more{3};
      if (fresh.load(nullptr)) fresh.play(more, 3000);
      const std::string freshDiffers = fresh.finish(tracePath("new-game"));
      EXPECT_TRUE(freshDiffers.empty()) << freshDiffers;
    }
  }
}

// The battle fuzz target's seeds, read as the target reads them (a record file, a changed save), then a
// battle against each group, the outcome taken and the save loaded again.
TEST(Trace, BattleFuzzSeeds) {
  const std::vector<seedInput> inputs = seeds("kelmo_battle_fuzz");
  ASSERT_GE(inputs.size(), 4u);
  for (const seedInput& input : inputs) {
    SCOPED_TRACE(input.name);
    const std::uint8_t* p = input.bytes.data();
    size_t n = input.bytes.size();
    auto work = records(p, n);
    const int changes = n == 0 ? 0 : (n--, *p++);
    const base::Bytes save = changedSave(testkit::KelmoFuzzSave(), p, n, changes);
    const auto seed = static_cast<std::uint32_t>(testkit::Digest().Add(base::ByteView(input.bytes)).Value());
    tracedPlay play(work, seed, false);
    lcg keys{seed * 3};
    play.battles(save, keys);
    const std::string differs = play.finish(tracePath("battle-" + input.name));
    EXPECT_TRUE(differs.empty()) << differs;
  }
}

}  // namespace
}  // namespace kelmo

// Frames of the second generation's field, updated and drawn: a 160-tile map with 60 walking figures,
// with and without smooth scrolling, at a brightness that takes the filter; a 64-tile map with 200
// figures, covering tiles and a message window, at full brightness; and a battle of five large enemies
// and four members, on a frame of the entry's flash and on a frame of the screen's shake. Beside them the
// first generation's field frame through its host, and the host's turning of a composed frame into pixels.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <ostream>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/battle/battle_view.h"
#include "cmd/kelplay/play/play_works.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/testkit/classic_work.h"
#include "internal/testkit/kelmo_battle.h"

namespace {

using namespace kelplay;

// A game on the field of a work, with a clock the benchmark moves.
struct fieldRig {
  explicit fieldRig(benchmark::State& st, const testkit::KelmoWork& work) {
    auto f = frameSurface::New();
    if (!f) {
      st.SkipWithError(f.error().Message().c_str());
      return;
    }
    frame = std::move(*f);
    g.frame = frame.get();
    g.errors = &discard;
    if (auto opened = g.openView(work.View(), std::make_shared<base::MemoryView>(), -1); !opened) {
      st.SkipWithError(opened.error().Message().c_str());
      return;
    }
    g.play->showMenu();
    if (base::Status started = g.play->update(controls::Confirm, controls::Confirm);
        !started.ok() || !g.play->walk()) {
      st.SkipWithError("the field did not start");
      return;
    }
    ready = true;
  }

  // One update with these buttons and the frame drawn after it.
  void frameWith(controls::Buttons held, controls::Buttons pressed) {
    now += std::chrono::nanoseconds(16'666'666);
    benchmark::DoNotOptimize(g.play->update(held, pressed));
    g.Draw(*frame);
    benchmark::DoNotOptimize(frame->Pixels());
  }

  stillWindow window;
  devices input;
  gamepads pads;
  std::ostream discard{nullptr};
  moment now = moment{} + std::chrono::hours(1);
  std::unique_ptr<frameSurface> frame;
  game g{window, input, pads, [this] { return now; }};  // after frame, so its images go first
  bool ready = false;
};

void fieldFrame(benchmark::State& st, bool smooth) {
  testkit::KelmoMap map;
  map.size = 160;
  map.tiles.assign(160 * 160, 1);
  for (int i = 0; i < 60; i++) {
    const auto at = static_cast<std::uint8_t>(2 + i % 15);
    map.events.push_back(testkit::KelmoEvent{.slot = i,
                                             .x = at,
                                             .y = static_cast<std::uint8_t>(2 + i / 15),
                                             .pages = {testkit::KelmoPage{.movement = 1}}});
  }
  fieldRig r(st, fieldWork(map));
  if (!r.ready) return;
  r.g.play->work().extensions.SmoothScroll = r.g.play->work().extensions.SmoothCharacterWalk = smooth;
  int n = 0;
  for (auto _ : st) {
    const controls::Buttons held = (n++ / 40) % 2 ? controls::Left : controls::Right;
    r.now += std::chrono::nanoseconds(16'666'666);
    benchmark::DoNotOptimize(r.g.play->update(held, {}));
    r.g.play->view().leaveTicks = 9;
    r.g.Draw(*r.frame);
    r.g.play->view().leaveTicks = 0;
    benchmark::DoNotOptimize(r.frame->Pixels());
  }
}

BENCHMARK_CAPTURE(fieldFrame, in_walk_phases, false);
BENCHMARK_CAPTURE(fieldFrame, smooth, true);

// 64×64 tiles in stripes with every fifth column covering, 200 wandering figures that show; with the
// message window the walk waits under it, else the player walks back and forth with smooth scrolling on.
// Also after 100,000 frames of the same play.
void BM_FieldFrameDrawn(benchmark::State& st) {
  const bool message = st.range(0) != 0;
  const int64_t played = st.range(1);
  testkit::KelmoMap map;
  map.size = 64;
  map.tiles.resize(64 * 64);
  for (int i = 0; i < 64 * 64; i++) map.tiles[static_cast<size_t>(i)] = i % 5 == 0 ? 3 : 1 + (i / 64) % 2;
  for (int i = 0; i < 200; i++)
    map.events.push_back(testkit::KelmoEvent{.slot = i + 1,
                                             .x = static_cast<std::uint8_t>(1 + i % 20),
                                             .y = static_cast<std::uint8_t>(7 + i / 20),
                                             .pages = {testkit::KelmoPage{.sprite = 1, .movement = 1}}});
  map.events.push_back(
      testkit::KelmoEvent{.slot = 0,
                          .x = 5,
                          .y = 6,
                          .pages = {testkit::KelmoPage{
                              .trigger = kelmo::eventConfirm,
                              .script = testkit::KelmoScript({testkit::KelmoCommand(0x01, {'A', 'B', 'C'}),
                                                              testkit::KelmoCommand(0x08, {}, 1)})}}});
  testkit::KelmoCells tiles;
  tiles.cells.resize(4);
  for (int t = 1; t < 4; t++)
    tiles.cells[static_cast<size_t>(t)].Fill(0, 0, 32, 32, static_cast<std::uint8_t>(t));
  tiles.cells[3].Fill(8, 8, 16, 16, 0);
  testkit::KelmoWork w = fieldWork(map, tiles);
  testkit::KelmoTileProperties props;
  props.attributes[1] = props.attributes[2] = kelmo::attrGround;
  props.attributes[3] = kelmo::attrGround | kelmo::attrOverlay;
  w.AddProperties(0, props);
  testkit::KelmoCells sheet{.count = 64};
  sheet.cells.resize(64);
  for (auto& cell : sheet.cells) cell.Fill(4, 2, 24, 28, 5);
  w.Add("ECD_CHR/CHR000.ECD", sheet.Bytes());

  fieldRig r(st, w);
  if (!r.ready) return;
  r.g.play->work().extensions.SmoothScroll = r.g.play->work().extensions.SmoothCharacterWalk = true;
  if (message) {
    r.frameWith(controls::Confirm, controls::Confirm);
    if (r.g.play->scenario()->Message.empty()) {
      st.SkipWithError("no message");
      return;
    }
  }
  int n = 0;
  auto next = [&] {
    const controls::Buttons held = message          ? controls::Buttons{}
                                   : (n++ / 40) % 2 ? controls::Left
                                                    : controls::Right;
    r.frameWith(held, {});
  };
  // Half an hour of the same play first: a frame must cost what it cost at the start.
  for (int64_t i = 0; i < played; i++) next();
  for (auto _ : st) next();
}

BENCHMARK(BM_FieldFrameDrawn)->ArgNames({"message", "played"})->Args({1, 0})->Args({0, 0});
// A fixed count of iterations: the long play before them is made once.
BENCHMARK(BM_FieldFrameDrawn)
    ->ArgNames({"message", "played"})
    ->Args({1, 100'000})
    ->Args({0, 100'000})
    ->Iterations(3000);

// The first generation's host on the field of the test kit's work, its party walking right and left, or
// standing, drawn as the loop draws: only a frame that the host does not know to be unchanged.
void BM_ClassicFrameDrawn(benchmark::State& st) {
  const bool walking = st.range(0) != 0;
  auto frame = frameSurface::New();
  if (!frame) {
    st.SkipWithError(frame.error().Message().c_str());
    return;
  }
  auto opened = openClassic(testkit::ClassicWork{}.View(), **frame);
  if (!opened) {
    st.SkipWithError(opened.error().Message().c_str());
    return;
  }
  classicGame& host = **opened;
  host.output = [] { return base::Result<std::shared_ptr<audioContext>>(base::Error::New("no audio")); };
  // Enter on the work's title, then a new game on the game's own title menu.
  const controls::Buttons script[] = {controls::Confirm, {}, controls::Confirm};
  for (controls::Buttons b : script) benchmark::DoNotOptimize(host.update(b, b));
  for (int i = 0; i < 40; i++) benchmark::DoNotOptimize(host.update({}, {}));
  if (!host.play || host.play->InBattle()) {
    st.SkipWithError("the field did not start");
    return;
  }
  int n = 0;
  for (auto _ : st) {
    const controls::Buttons held = !walking         ? controls::Buttons{}
                                   : (n++ / 40) % 2 ? controls::Left
                                                    : controls::Right;
    benchmark::DoNotOptimize(host.update(held, {}));
    if (host.unchanged()) continue;
    (*frame)->Fill(base::Color{0, 0, 0, 255});
    host.draw(**frame);
    benchmark::DoNotOptimize((*frame)->Pixels());
  }
  host.close();
}

BENCHMARK(BM_ClassicFrameDrawn)->ArgName("walking")->Arg(1)->Arg(0);

// A whole screen of composed indices in 17 colours, one of them half covering, and no text.
void BM_ClassicFrameConverted(benchmark::State& st) {
  auto frame = frameSurface::New();
  if (!frame) {
    st.SkipWithError(frame.error().Message().c_str());
    return;
  }
  base::PalettedImage canvas(screenWidth, screenHeight);
  for (int i = 0; i < 16; i++)
    canvas.palette.push_back(base::Color{static_cast<std::uint8_t>(16 * i), 80, 200, 255});
  canvas.palette.push_back(base::Color{0, 0, 0, 128});
  for (size_t i = 0; i < canvas.pixels.size(); i++) canvas.pixels[i] = static_cast<std::uint8_t>(i / 7 % 17);
  composedScreen shown;
  shown.canvas = &canvas;
  messageFont font;
  base::Bytes pixels;
  for (auto _ : st) {
    (*frame)->Fill(base::Color{0, 0, 0, 255});
    benchmark::DoNotOptimize(drawComposed(**frame, shown, font, pixels));
    benchmark::DoNotOptimize((*frame)->Pixels());
  }
}

BENCHMARK(BM_ClassicFrameConverted);

// Five large enemies (a group's most) of many colours with a ragged outline, over the live field; four
// members. The tick is set back before every update, so each frame is the same one.
void BM_BattleFrameDrawn(benchmark::State& st) {
  const bool shake = st.range(0) != 0;
  testkit::KelmoWork w = fieldWork(groundMap());
  testkit::KelmoPlayerFile player;
  player.place.map = 1;
  player.place.x = player.place.y = 5;
  player.place.party = {0, 1, 2, 3};
  const char* names[] = {"Alice", "Bob", "Carol", "Dave"};
  for (size_t i = 0; i < 4; i++) {
    player.members[i].name = names[i];
    player.members[i].base = {500, 90, 50, 50, 50, 50};
  }
  w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
  testkit::KelmoEnemyFile enemies;
  enemies.enemies[1] = testkit::KelmoEnemy{.name = "Dragon", .hp = 900, .large = true};
  enemies.groups[0] = {1, 1, 1, 1, 1};
  w.Add("DAT_RPG/ENEMY.DAT", enemies.Bytes());
  w.Add("DAT_RPG/ITEM.DAT", testkit::KelmoItemFile{}.Bytes());
  w.Add("DAT_RPG/MAGIC.DAT", testkit::KelmoSpellFile{}.Bytes());
  std::vector<int> pixels(160 * 128);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 160; x++)
      pixels[static_cast<size_t>(y * 160 + x)] = (x + y) % 7 == 0 ? -1 : 1 + (x / 8 + y / 8) % 15;
  w.Add("EGD_ENL/ENL000.EGD", testkit::KelmoEnemyBitmap(160, 128, pixels));
  testkit::KelmoPicture backdrop{.width = 640, .height = 128};
  backdrop.pixels.resize(640 * 128);
  for (size_t i = 0; i < backdrop.pixels.size(); i++) backdrop.pixels[i] = static_cast<std::uint8_t>(i % 16);
  for (int i = 0; i < 16; i++) {
    const auto v = static_cast<std::uint8_t>(i);
    backdrop.palette[static_cast<size_t>(i)] = {v, static_cast<std::uint8_t>(15 - v),
                                                static_cast<std::uint8_t>(v / 2)};
  }
  w.Add("EBD_BKG/BKG000.EBD", backdrop.Bytes());

  fieldRig r(st, w);
  if (!r.ready) return;
  if (base::Status started = startBattle(*r.g.play, kelmo::Encounter{0, 0, ""}); !started.ok()) {
    st.SkipWithError(started.error().Message().c_str());
    return;
  }
  battleView& v = *runningBattle(*r.g.play);
  if (v.model->Party.size() != 4 || v.enemies.size() != 5) {
    st.SkipWithError("not five enemies and four members");
    return;
  }
  if (shake) {
    v.phase = battleResolving;
    v.haveTurn = true;
    v.turn = kelmo::BattleTurn{.Attacker = "Dragon",
                               .Target = "Alice",
                               .Actor = 2,
                               .Enemy = true,
                               .Impacts = {kelmo::BattleImpact{.Index = 0, .BeforeHP = 500, .Damage = 12}}};
  }
  // After the update: the entry's first flash tick, or the second tick after the blow, which shakes.
  const int before = shake ? v.impactTick() + 1 : 1;
  for (auto _ : st) {
    v.ticks = before;
    r.frameWith({}, {});
  }
  if (shake ? !v.shaking() : v.phase != battleEntering) st.SkipWithError("not the frame meant");
}

BENCHMARK(BM_BattleFrameDrawn)->ArgName("shake")->Arg(0)->Arg(1);

}  // namespace

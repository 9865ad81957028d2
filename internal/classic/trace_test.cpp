// Long fixed plays through the game's services alone, each update's frame, texts, sounds and state
// digested and compared with testdata/traces/: any change of what a play shows fails here, naming the
// update. Rules that move between the engine's parts must leave every trace as it is. A fix that changes
// what a play shows records the traces anew: KELPLAY_RECORD_TRACES=1 build/dev/internal/classic/
// classic_trace_test (see internal/testkit/trace_file.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/base/file_view.h"
#include "internal/classic/enemies.h"
#include "internal/classic/fake_saves.h"
#include "internal/classic/game.h"
#include "internal/classic/save_record.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/state.h"
#include "internal/testkit/classic_play.h"
#include "internal/testkit/overlay_view.h"
#include "internal/testkit/testkit.h"
#include "internal/testkit/trace_file.h"

namespace classic {
namespace {

using testkit::lcg;

// Plays of one work on one save store, one after the other, and their trace.
class tracedPlay {
 public:
  tracedPlay(base::ViewPtr files, std::shared_ptr<datedSaves> store, std::uint32_t seed, bool withComforts)
      : work(std::move(files)),
        saves(std::move(store)),
        draws(std::make_shared<lcg>(lcg{seed})),
        comforts(withComforts) {}

  // A new play of the work, as the host starts one.
  bool start() {
    auto made = New(work, saves, [draws = draws](int n) { return draws->below(n); });
    trace.Step("start", {{"error", testkit::Digest().Add(made ? "" : made.error().Message()).Value()}});
    if (!made) return false;
    game = std::move(*made);
    composed.reset();
    if (comforts) {
      Game& g = *game;
      g.OverlayMenu(0.75);
      g.SmoothCharacterWalk();
      g.PlaceEventsFirst();
      g.SetSaveSlots(8);
      g.ShowSavePreview();
      g.ComfortShop();
      g.ComfortEquipment();
      g.HealOnLevelUp();
      g.RetryDefeat();
      g.ComfortBattle();
      g.ShowItemHelp();
      g.ShowMagicHelp();
      g.CancelIsNo();
      g.MarkMessageWait();
      g.FaceWalkingDirection();
      g.TurnToPlayer();
      g.KeepHistory();
    }
    return true;
  }

  // One update with in held; false once the play has ended. A play that has ended is started again, on
  // the saves the last one wrote, at the next update.
  bool update(const Input& in) {
    if (!game && !start()) return false;
    const bool running = game->Update(in);
    digest(running);
    if (!running) {
      trace.Step("end", {{"error", testkit::Digest().Add(game->Err().Message()).Value()}});
      game.reset();
    }
    return running;
  }
  // Each key held for a field tick, then let go for one.
  bool press(std::string_view letters, int updates = 3) {
    for (int i = 0; i < updates; i++) {
      if (!update(held(letters))) return false;
    }
    for (int i = 0; i < 3; i++) {
      if (!update(Input{})) return false;
    }
    return true;
  }

  // Presses drawn from source: answers, cancels, walks of some steps, quick text, the history, pauses;
  // now and then a save from the field menu, and after a play has ended, a load from the title menu.
  void wander(lcg& source, int updates) {
    static const char* const ways[] = {"U", "R", "D", "L"};
    const size_t until = trace.size() + static_cast<size_t>(updates);
    int presses = 0;
    while (trace.size() < until) {
      if (!game && !saves->files.empty()) {
        // The title menu's second choice loads, from the slot list's first.
        for (const char* k : {"", "D", "C", "C"}) press(k);
        continue;
      }
      if (++presses % 80 == 0) {
        // The walking field shows no text: answer or cancel what is open, then save in the cursor's slot.
        for (int i = 0; i < 12 && game && !game->VisibleText().empty(); i++) press(i % 3 == 2 ? "C" : "X");
        if (game && game->VisibleText().empty()) {
          for (const char* k : {"X", "U", "C", "C", "C", "X", "X"}) press(k);
        }
        continue;
      }
      const int kind = source.below(16);
      if (kind < 5) {
        press("C", 1 + source.below(3));
      } else if (kind < 7) {
        press("X", 1 + source.below(3));
      } else if (kind < 12) {
        press(ways[source.below(4)], 2 + source.below(24));
      } else if (kind == 12) {
        press("CS", 1 + source.below(6));
      } else if (kind == 13) {
        press("H");
      } else if (kind == 14) {
        press(std::string(ways[source.below(4)]) + "C", 3);
      } else {
        for (int i = source.below(12); i >= 0 && update(Input{});) i--;
      }
    }
  }

  // The saves the play wrote, as the last step.
  std::string finish(const std::string& path) {
    testkit::Digest all;
    for (const auto& [name, bytes] : saves->files) all.Add(name).Add(bytes);
    trace.Step("saves", {{"files", all.Value()}});
    return trace.Check(path);
  }

 private:
  void digest(bool running) {
    // The frame is composed again only when what it is composed of changed, as the host does: composing
    // each update would cost most of the test.
    Composition now = game->Composed();
    if (!composed || !(now == *composed)) {
      game->Compose(frame);
      testkit::Digest d;
      d.Add(base::ByteView(frame.pixels));
      for (const base::Color& c : frame.palette) d.Add(c.r).Add(c.g).Add(c.b).Add(c.a);
      picture = d.Value();
      composed = std::move(now);
    }
    testkit::Digest shown;
    shown.Add(picture).Add(game->Shake());
    for (int y = 0; y < 400; y += 8) shown.Add(game->ScreenLine(y));
    const base::Color ink = game->Ink(), paper = game->Paper();
    shown.Add(ink.r).Add(ink.g).Add(ink.b).Add(paper.r).Add(paper.g).Add(paper.b);
    testkit::Digest texts;
    for (const Text& t : game->VisibleText()) {
      texts.Add(t.Column).Add(t.Line).Add(t.Dy).Add(t.Value).Add(t.Inverse).Add(t.Mark).Add(t.From).Add(t.To);
      if (t.Badge != nullptr) {
        for (std::uint16_t row : *t.Badge) texts.Add(row);
      }
    }
    testkit::Digest sounds;
    for (const Sound& s : game->TakeSounds()) sounds.Add(s.Kind).Add(s.Number);
    testkit::Digest state;
    state.Add(running).Add(game->InBattle()).Add(game->Map()).Add(game->Problem().Message());
    const auto [event, traced] = game->TracedEvent();
    state.Add(traced).Add(event.Map).Add(event.Slot).Add(event.Running);
    for (const rectangle& r : game->EventBoxes()) state.Add(r.x0).Add(r.y0).Add(r.x1).Add(r.y1);
    trace.Step("update", {{"frame", shown.Value()},
                          {"texts", texts.Value()},
                          {"sounds", sounds.Value()},
                          {"state", state.Value()}});
  }

  base::ViewPtr work;
  std::shared_ptr<datedSaves> saves;
  std::shared_ptr<lcg> draws;
  bool comforts;
  std::unique_ptr<Game> game;
  testkit::Trace trace;
  base::PalettedImage frame{640, 400};
  std::optional<Composition> composed;
  std::uint64_t picture = 0;
};

std::string tracePath(const std::string& name) { return "testdata/traces/" + name + ".txt"; }

// The small work that reaches much of the game, from the title on, with and without every comfort; a play
// that ends is started again and may load what the last one saved.
TEST(Trace, PlayWorkFromTheTitle) {
  struct traceCase {
    const char* name;
    bool comforts;
    std::uint32_t seed;
  };
  for (const traceCase& c : {traceCase{"play", false, 11}, traceCase{"play-comforts", true, 12}}) {
    SCOPED_TRACE(c.name);
    tracedPlay p(testkit::ClassicPlayWork().View(), std::make_shared<datedSaves>(), c.seed, c.comforts);
    lcg keys{c.seed * 7};
    p.wander(keys, 1500);
    const std::string differs = p.finish(tracePath(c.name));
    EXPECT_TRUE(differs.empty()) << differs;
  }
}

// The play fuzz target's seeds, read as the target reads them (a work file replaced, a second save, the
// comforts, the presses), each then played on for a while.
TEST(Trace, PlayFuzzSeeds) {
  struct workFile {
    const char* name;
    size_t size;  // 0: any length
  };
  const workFile files[] = {
      {"IVENT00.DAT", 0},
      {"MAP00.DAT", mapBytes},
      {"ENEMY.DAT", enemyFileBytes},
      {"ENEMYMAP.DAT", encounterBytes},
      {"ITEM.DAT", itemCount * itemBytes},
      {"MAGIC.DAT", magicCount * magicBytes},
      {"PLAYER.DAT", playerBytes},
      {"SAVEDATA.1", SaveSize},
  };
  const auto plain = testkit::ClassicPlayWork().View();
  auto fresh = newState(*plain);
  ASSERT_TRUE(fresh.has_value()) << fresh.error().Message();
  const base::Bytes plainSave = encodeSave(fresh->state, 3, 4);
  const std::filesystem::path folder = "testdata/fuzz/classic_play_fuzz";
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    seeds.push_back(entry.path().filename().string());
  std::sort(seeds.begin(), seeds.end());
  ASSERT_GE(seeds.size(), 8u);
  for (const std::string& seedName : seeds) {
    SCOPED_TRACE(seedName);
    const base::Bytes input = testkit::ReadFile((folder / seedName).string());
    size_t at = 0;
    auto byte = [&] { return at < input.size() ? input[at++] : 0; };
    const int chosen = byte() % static_cast<int>(std::size(files) + 1);
    const int layout = byte();
    size_t length = static_cast<size_t>(byte());
    length |= static_cast<size_t>(byte()) << 8;
    length = std::min(length, input.size() - at);
    base::Bytes bytes(input.begin() + static_cast<std::ptrdiff_t>(at),
                      input.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    auto saves = std::make_shared<datedSaves>();
    saves->files[SaveName(0)] = plainSave;
    std::string name = "none";
    if (chosen > 0) {
      const workFile& file = files[chosen - 1];
      if ((layout & 1) == 0 && file.size != 0) bytes.resize(file.size, 0);
      name = file.name;
    }
    if (name == SaveName(0)) saves->files[name] = bytes;
    if ((layout & 2) != 0) saves->files[SaveName(1)] = plainSave;
    auto work = std::make_shared<const testkit::OverlayView>(*plain, name, std::move(bytes));
    tracedPlay p(work, saves, 1, (layout & 4) != 0);
    while (at < input.size()) {
      const int b = byte();
      std::string held;
      if ((b & 4) != 0) held += "URDL"[b & 3];
      if ((b & 8) != 0) held += 'C';
      if ((b & 16) != 0) held += 'X';
      if ((b & 128) != 0) held += 'S';
      p.press(held, 1 + (b >> 5 & 3));
    }
    lcg keys{static_cast<std::uint32_t>(seedName.size()) * 31u + static_cast<std::uint32_t>(seedName[0])};
    p.wander(keys, 120);
    const std::string differs = p.finish(tracePath("seed-" + seedName));
    EXPECT_TRUE(differs.empty()) << differs;
  }
}

}  // namespace
}  // namespace classic

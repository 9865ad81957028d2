// Half an hour of first-generation play through the host, as the loop drives it: nothing the play keeps
// from frame to frame may grow with the frames, and late frames cost what early ones did.
#include <time.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/ground/frame.h"
#include "internal/base/utf8.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/classic_work.h"
#include "internal/testkit/music_text.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

using controls::Buttons;

void add(base::Bytes& script, std::initializer_list<int> bytes) {
  for (int b : bytes) script.push_back(static_cast<std::uint8_t>(b));
}

void say(base::Bytes& script, std::string_view text) {
  script.push_back('*');
  script.push_back(static_cast<std::uint8_t>(text.size()));
  script.insert(script.end(), text.begin(), text.end());
}

constexpr int startX = 5, startY = 5;
constexpr int otherBank = 8;  // the first screen of map bank 1
// Whole periods of every blink and walking figure (34 updates) and of the waiting mark (60).
constexpr int blinkPeriods = 1020;

// A strong party of two facing a talker who asks, gives, sells, lodges and fights, and a step east that
// leads to another map bank, from whose screen the same step leads back.
testkit::ClassicWork tourWork() {
  testkit::ClassicWork w = classic::fieldWork();
  w.startCell = startX + 20 * startY;
  w.gold = 5000;
  w.party = {0, 1, 255, 255};
  for (std::size_t m : {0u, 1u}) {
    w.members[m].level = 20;
    w.members[m].growth = {20, 10, 20, 10, 5};
  }
  w.members[0].spells[0] = 1;
  w.items[1] = {.name = "HERB", .price = 10, .kind = 7, .value = 30};
  w.items[2] = {.name = "SWORD", .price = 100, .kind = 1, .value = 8, .wearers = 0xFFFF};
  w.items[3] = {.name = "SHIELD", .price = 80, .kind = 3, .value = 4, .wearers = 0xFFFF};
  w.magic[1] = {.name = "HEAL", .cost = 2, .power = 20};
  w.enemies = {{.name = "SLIME", .hp = 8, .attack = 1, .exp = 5, .gold = 7}};
  base::PalettedImage foe(80, 96);
  for (int x = 0; x < 80; ++x) foe.Set(x, x % 96, static_cast<std::uint8_t>(1 + x % 15));
  w.enemyPictures[0] = foe;

  base::Bytes talk;
  say(talk, "HELLO");
  add(talk, {'?'});
  add(talk, {'i', 1, 0, 'i', 2, 0, 'b', 3});
  add(talk, {'s', 1, 2, 3, 255});
  add(talk, {'n', 20, 0});
  add(talk, {'y', 0});
  say(talk, "BYE");
  add(talk, {':'});
  say(talk, "NO");
  testkit::ClassicEvent talker = testkit::ClassicEvent::At(0, startX, startY + 1, 2);
  talker.pages[0].script = talk;
  constexpr std::uint8_t touch = 1, invisible = 99;
  testkit::ClassicEvent there = testkit::ClassicEvent::At(0, startX + 4, startY, invisible, 0, touch);
  there.pages[0].script = {'j', otherBank, 0, startX + 20 * startY};
  testkit::ClassicEvent back = testkit::ClassicEvent::At(otherBank, startX + 4, startY, invisible, 0, touch);
  back.pages[0].script = {'j', 0, 0, startX + 20 * startY};
  w.events[0] = {talker, there};
  w.events[1] = {back};

  auto bytes = [](std::string_view text) { return base::Bytes(text.begin(), text.end()); };
  w.extra["SOUND.DAT"] = bytes("SOUND: @12 40\nTONE1: 300 0 1 1\nVOL1: 15 0 1 1\n");
  for (int song : {1, 2, 3, 36})
    w.extra[fmt::format("BGM/BGM{:02}.MML", song)] = bytes(testkit::SineToneMML(0) + "1: @0 v16 o4 a1\n");
  return w;
}

// An output that is never ready, so nothing streams.
struct idleOutput final : audioContext {
  bool Ready() const override { return false; }
  base::Error Err() const override { return {}; }
  std::unique_ptr<audioPlayer> NewPlayer(music::Synth&, std::size_t) override { return nullptr; }
};

// Of the whole process: the test's thread and the play's logic task.
double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Under wine the frames go between the two threads through wine's server, whose CPU time follows the load
// of the whole machine rather than the play: an early stretch beside another test costs half what a late
// one alone does.
bool underWine() {
#ifdef _WIN32
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
std::size_t heapBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
std::size_t heapBytes() { return 0; }
#endif

// What the host and the play keep from frame to frame, as sizes, held to what a phase of the warm tour kept.
// The host's frames hold the texts of the frames it composed last, which depend on which frames were drawn:
// they are held to the texts the play has shown (two frames of the most), and the other host sizes to the
// largest of any phase.
enum heldTo : std::uint8_t { samePhase, anyPhase, shownTexts };
enum keptAt : std::size_t {
  hostTexts,
  hostBadges,
  hostLines,
  hostComposition,
  hostCanvases,
  hostPicture,
  hostFailure,
  songName,
  windows,
  windowTexts,
  messageTexts,
  queuedSounds,
  spriteSheets,
  poseSheets,
  turnLooks,
  figuresWithoutSets,
  turnHolds,
  historyLines,
  visibleTexts,
  eventBoxes,
  heapKilobytes,
  keptCount
};
struct keptSize {
  const char* name;
  heldTo bound = samePhase;
};
constexpr keptSize keptNames[] = {
    {"host frame texts", shownTexts},
    {"host frame badges", shownTexts},
    {"host frame lines", shownTexts},
    {"host composition texts", shownTexts},
    {"host canvas bytes", anyPhase},
    {"host picture bytes", anyPhase},
    {"host failure", anyPhase},
    {"song name"},
    {"windows"},
    {"window texts"},
    {"message window texts"},
    {"queued sounds"},
    {"sprite sheets"},
    {"pose sheet names"},
    {"turn looks"},
    {"figures without sets"},
    {"turn holds"},
    {"history lines"},
    {"visible texts"},
    {"event boxes"},
    {"heap kilobytes besides the canvases"},
};
static_assert(std::size(keptNames) == keptCount);
// Allocations of the same phase differ a little from tour to tour (the capacities of lists, a map's
// buckets).
constexpr std::size_t heapSlackKilobytes = 128;
using keptSizes = std::array<std::size_t, keptCount>;

// Ends a tour at its first failure.
struct tourFailed {};
[[noreturn]] void fail(const std::string& why) {
  ADD_FAILURE() << why;
  throw tourFailed{};
}

// The host over a play of tourWork, updated as the loop updates it. A frame costs a hundred updates to
// compose and draw (more under the sanitizers), so it is drawn as the loop draws it (whenever the host does
// not know it to be unchanged) only while measuring, and otherwise every five seconds.
struct tourRig {
  testkit::TempDir saveDir;
  std::unique_ptr<frameSurface> surface;
  std::unique_ptr<classicGame> host;
  Buttons last{};
  std::uint32_t seed = 1;
  long updates = 0;
  long stretchLeft = 0;  // updates of the measured stretch still to run
  double stretchStart = 0, stretchCpu = 0;
  keptSizes most{};           // the largest sizes of the phase so far
  std::size_t mostShown = 0;  // visible texts, over the whole play
  std::set<char32_t> drawnRunes;
  bool priming = false;

  tourRig() {
    auto s = frameSurface::New();
    EXPECT_TRUE(s.has_value());
    surface = std::move(*s);
    auto h = openClassic(tourWork().View(), *surface);
    EXPECT_TRUE(h.has_value()) << h.error().Message();
    host = std::move(*h);
    host->saves = std::make_shared<classicSaves>(saveDir.path());
    host->output = [] { return base::Result<std::shared_ptr<audioContext>>(std::make_shared<idleOutput>()); };
    host->comforts = {
        .menuOpacity = 0.75,
        .smoothWalk = true,
        .previewSaves = true,
        .shopComfort = true,
        .equipComfort = true,
        .itemHelp = true,
        .magicHelp = true,
        .walkFacing = true,
        .turnToPlayer = true,
        .keepHistory = true,
    };
  }

  void measure(long count) {
    stretchLeft = count;
    stretchCpu = 0;
    stretchStart = cpuSeconds();
  }

  classic::logicTask& task() { return classic::engineSide::task(*host->play); }

  keptSizes kept() {
    keptSizes k{};
    const classicGame& h = *host;
    auto canvas = [](const std::shared_ptr<base::PalettedImage>& c) {
      return c ? c->pixels.size() + c->palette.size() : 0;
    };
    k[hostTexts] = h.next.texts.size() + h.drawn.texts.size();
    k[hostBadges] = h.next.badges.size() + h.drawn.badges.size();
    k[hostLines] = h.next.lines.size() + h.drawn.lines.size();
    k[hostComposition] = h.next.state.Texts.size() + h.drawn.state.Texts.size();
    k[hostCanvases] = canvas(h.next.canvas) + canvas(h.drawn.canvas);
    k[hostPicture] = h.pixels.size();
    k[hostFailure] = h.failure.size();
    k[songName] = h.audio ? h.audio->track.size() : 0;
    auto in = classic::inside(task());
    auto texts = [](const classic::windowPtr& w) { return w ? w->Texts.size() : 0; };
    k[windows] = in.windowing.windows.size();
    for (const classic::windowPtr& w : in.windowing.windows) k[windowTexts] += texts(w);
    k[windowTexts] += texts(in.menus.menuHelpWindow) + texts(in.menus.panel);
    k[messageTexts] = texts(in.windowing.message.window);
    k[queuedSounds] = in.sounds.size();
    k[spriteSheets] = in.field.sprites.size();
    for (const std::string& name : in.field.poseSheets) k[poseSheets] += name.size();
    k[turnLooks] = in.turning.turnLooks.size();
    k[figuresWithoutSets] = in.turning.noFigureSet.size();
    k[turnHolds] = in.turning.held.size();
    for (const auto& page : in.history.state.history) k[historyLines] += page.size();
    k[visibleTexts] = host->play->VisibleText().size();
    k[eventBoxes] = host->play->EventBoxes().size();
    // Whether the two frames share one canvas depends on which frames were drawn.
    const std::size_t canvases =
        canvas(h.next.canvas) + (h.drawn.canvas != h.next.canvas ? canvas(h.drawn.canvas) : 0);
    const std::size_t heap = heapBytes();
    k[heapKilobytes] = heap > canvases ? (heap - canvases) / 1024 : 0;
    return k;
  }

  // Each character the play shows drawn once as it first shows, as a loop drawing every frame would: the
  // font's glyphs are all made while warming up, where later tours draw only now and then.
  void prime() {
    for (const classic::Text& t : host->play->VisibleText())
      base::ForEachRune(t.Value, [&](char32_t r, std::size_t at, std::size_t size) {
        if (drawnRunes.insert(r).second)
          host->font.draw(*surface, std::string_view(t.Value).substr(at, size), 0, 0, {});
      });
  }

  void step(Buttons held) {
    const Buttons pressed = held & ~last;
    last = held;
    if (base::Status st = host->update(held, pressed); !st.ok()) fail(st.error().Message());
    if (!host->play) fail("the play ended: " + host->failure);
    updates++;
    if ((stretchLeft > 0 || updates % (5 * classic::UpdatesPerSecond) == 0) && !host->unchanged()) {
      host->draw(*surface);
      // The font makes a glyph once for each character it draws, whichever frame shows it.
      for (const classic::Text& t : host->drawn.texts)
        base::ForEachRune(t.Value, [&](char32_t r, std::size_t, std::size_t) { drawnRunes.insert(r); });
      if (host->font.glyphs.size() > drawnRunes.size())
        fail(fmt::format("{} glyphs made for {} characters drawn", host->font.glyphs.size(),
                         drawnRunes.size()));
    }
    if (stretchLeft > 0 && --stretchLeft == 0) stretchCpu = cpuSeconds() - stretchStart;
    if (priming) prime();
    const keptSizes k = kept();
    mostShown = std::max(mostShown, k[visibleTexts]);
    for (std::size_t i = 0; i < keptCount; i++)
      if (keptNames[i].bound == shownTexts && k[i] > 2 * mostShown)
        fail(fmt::format("{} {} after {} updates, where the play showed at most {} texts", keptNames[i].name,
                         k[i], updates, mostShown));
    for (std::size_t i = 0; i < keptCount; i++) most[i] = std::max(most[i], k[i]);
  }
  // Held for a tick of the field, then let go as long.
  void press(Buttons b) {
    for (int i = 0; i < 3; i++) step(b);
    for (int i = 0; i < 3; i++) step({});
  }

  std::string shown() const {
    std::string out;
    for (const classic::Text& t : host->play->VisibleText()) out += t.Value;
    return out;
  }
  bool shows(std::string_view what) const { return shown().find(what) != std::string::npos; }

  // Steps with nothing held until done holds.
  void until(std::string_view what, const std::function<bool()>& done, int limit = 3000) {
    for (int n = 0; !done(); n++) {
      if (n >= limit) fail(fmt::format("waiting for {}, showing {}", what, shown()));
      step({});
    }
  }
  void untilShown(std::string_view what) {
    until(what, [&] { return shows(what); });
  }
  // Waits for a text, then presses a key to it.
  void answer(std::string_view what, Buttons key) {
    untilShown(what);
    press(key);
  }
  // Presses keys until done holds.
  void pressUntil(Buttons keys, std::string_view what, const std::function<bool()>& done, int limit = 100) {
    for (int n = 0; !done(); n++) {
      if (n >= limit) fail(fmt::format("pressing for {}, showing {}", what, shown()));
      press(keys);
    }
  }
  // Moves the field menu's cursor to an entry and chooses it.
  void pick(int entry) {
    auto at = [&] {
      for (const classic::windowPtr& w : classic::inside(task()).windowing.windows)
        if (w->Left == 4 && w->Top == 1 && w->Cursor) return w->Cursor->Line - 2;
      return -1;
    };
    pressUntil(controls::Down, "a field menu entry", [&] { return at() == entry; });
    press(controls::Confirm);
  }

  const classic::object& player() { return classic::inside(task()).field.objects[0]; }
  int screen() { return classic::inside(task()).State.Screen; }
  // The field walked on, nothing over it and nothing under way.
  bool onField() {
    auto in = classic::inside(task());
    return !host->play->InBattle() && in.windowing.windows.empty() && !in.showing.blank &&
           in.showing.fade == 0 && in.showing.sliding == nullptr && !task().inFixedWait() &&
           player().step == 0;
  }
  void untilField() {
    until("the field", [&] { return onField(); });
  }
  // Holds a direction until the player stands on the cell.
  void walkTo(Buttons way, int x, int y) {
    for (int n = 0; !(player().x == x && player().y == y && player().step == 0); n++) {
      if (n >= 3000) fail(fmt::format("walking to ({}, {}), at ({}, {})", x, y, player().x, player().y));
      step(way);
    }
    untilField();
  }
  // Holds a direction until the party is on another screen.
  void crossTo(Buttons way, int to) {
    for (int n = 0; screen() != to; n++) {
      if (n >= 3000) fail(fmt::format("crossing to screen {}, on {}", to, screen()));
      step(way);
    }
    untilField();
  }

  // Enter on the title, then a new game on the game's title menu.
  void start() {
    press(controls::Confirm);
    if (!host->play) fail(host->failure);
    classic::inside(task()).randomSource = [this](int n) {
      seed = seed * 1103515245u + 12345u;
      return n <= 0 ? 0 : static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    untilShown("最初から始める");
    press(controls::Confirm);
    until("the field's figures", [&] { return onField() && classic::inside(task()).field.count > 1; });
  }

  void systemMenu() {
    press(controls::Cancel);
    untilShown("システム");
    pick(5);
    untilShown("ゲームを読み込む");
  }
};

// One tour's phases; each ends on the field where the next begins.
struct phase {
  const char* name;
  void (*run)(tourRig&);
};

const phase tour[] = {
    {"saving",
     [](tourRig& r) {
       r.systemMenu();
       r.press(controls::Confirm);
       r.answer("ＤＡＴＡ１", controls::Confirm);
       r.untilShown("終了する");
       r.pressUntil(controls::Cancel, "the field", [&] { return r.onField(); });
       // The preview shows the save's time: the same in every tour, so that every tour shows the same.
       std::filesystem::last_write_time(r.saveDir.Path(classic::SaveName(0)),
                                        std::filesystem::file_time_type(std::chrono::hours(24 * 365 * 50)));
     }},
    {"walking across a screen and back",
     [](tourRig& r) {
       r.walkTo(controls::Up, startX, startY - 1);
       r.crossTo(controls::Right, 1);
       r.crossTo(controls::Left, 0);
       r.walkTo(controls::Left, startX, startY - 1);
       r.walkTo(controls::Down, startX, startY);
     }},
    {"talking, shopping, a night at the inn and a battle",
     [](tourRig& r) {
       r.press(controls::Down);
       r.press(controls::Confirm);
       r.answer("HELLO", controls::Confirm);
       r.answer("いいえ", controls::Confirm);
       r.answer("品物を買う", controls::Confirm);
       r.answer("持っている数", controls::Confirm);
       r.answer("HERBを購入しました", controls::Confirm);
       r.press(controls::Down);
       r.press(controls::Confirm);
       r.answer("SWORDを購入しました", controls::Confirm);
       r.answer("誰が装備しますか", controls::Confirm);
       r.answer("装備はメニューから行えます", controls::Confirm);
       r.pressUntil(controls::Cancel, "the shop",
                    [&] { return r.shows("持物を売る") && !r.shows("持っている数"); });
       r.press(controls::Down);
       r.press(controls::Confirm);
       r.answer("← Page 1 →", controls::Confirm);
       r.answer("よろしいですか", controls::Confirm);
       r.answer("を売りました", controls::Confirm);
       r.pressUntil(controls::Cancel, "the inn", [&] { return r.shows("泊まりますか"); });
       r.press(controls::Confirm);
       r.until("the battle", [&] { return r.host->play->InBattle(); });
       r.pressUntil(controls::Confirm, "the last word", [&] { return r.shows("BYE"); });
       r.press(controls::Confirm);
       r.untilField();
     }},
    {"the message history",
     [](tourRig& r) {
       r.press(controls::History);
       r.answer("直前の会話履歴", controls::Down);
       r.press(controls::Down);
       r.press(controls::Up);
       r.press(controls::Cancel);
       r.untilField();
     }},
    {"the field menu's pages",
     [](tourRig& r) {
       r.press(controls::Cancel);
       r.untilShown("並び替え");
       r.pick(0);
       r.answer("アイテムの選択", controls::Confirm);
       r.answer("捨てる", controls::Confirm);
       r.answer("だれに使いますか", controls::Confirm);
       r.answer("回復した", controls::Confirm);
       r.answer("アイテムの選択", controls::Cancel);
       r.untilShown("並び替え");
       r.pick(1);
       r.answer("だれが使いますか", controls::Confirm);
       r.answer("HEAL", controls::Down);
       r.press(controls::Confirm);
       r.answer("だれに使いますか", controls::Confirm);
       r.untilShown("唱えた");
       r.pressUntil(controls::Confirm, "the casters", [&] { return r.shows("だれが使いますか"); });
       r.press(controls::Cancel);
       r.untilShown("並び替え");
       r.pick(2);
       r.answer("装備をはずす", controls::Confirm);
       r.answer("装備品の選択", controls::Confirm);
       r.answer("武器／", controls::Confirm);
       r.pressUntil(controls::Cancel, "the menu",
                    [&] { return r.shows("並び替え") && !r.shows("装備品の選択"); });
       r.pick(3);
       r.press(controls::Confirm);
       r.untilShown("次のレベルまで");
       r.pick(4);
       r.answer("先頭の主人公キャラを", controls::Down);
       r.press(controls::Confirm);
       r.answer("２番目の主人公キャラを", controls::Up);
       r.press(controls::Confirm);
       r.answer("並び替え", controls::Cancel);
       r.untilField();
     }},
    {"loading",
     [](tourRig& r) {
       r.systemMenu();
       r.press(controls::Down);
       r.press(controls::Confirm);
       r.answer("ＤＡＴＡ１", controls::Confirm);
       r.untilField();
     }},
    {"standing",
     [](tourRig& r) {
       // Then on to the same moment of every blink, so that the tours play alike.
       const long end = r.updates + 60 * classic::UpdatesPerSecond;
       r.until(
           "a minute",
           [&] { return r.updates >= end && classic::inside(r.task()).clock % blinkPeriods == 0; }, 5000);
     }},
    {"to another map bank and back",
     [](tourRig& r) {
       r.crossTo(controls::Right, otherBank);
       r.crossTo(controls::Right, 0);
     }},
};
// The measured stretch begins with the load and runs on into the minute standing.
constexpr std::size_t measuredPhase = 5;
constexpr long measuredUpdates = 1000;
// The first tour loads what later ones find loaded; the second is the one later tours are held to.
constexpr int warmTour = 1;
constexpr int measuredTours = 3;

std::string sizesText(const keptSizes& k) {
  std::string out;
  for (std::size_t i = 0; i < keptCount; i++)
    out += fmt::format("{}{} {}", i ? ", " : "", keptNames[i].name, k[i]);
  return out;
}

// Half an hour of play at 60 updates a second: a fixed tour of a save, the field, a talk with a shop, an inn
// and a battle, the history, the menus, a load, a minute standing and a trip to another map bank, again and
// again. Every phase of a late tour keeps no more than the same phase of an early one, and the same
// thousand updates and draws cost late what they cost early.
TEST(ClassicLongPlay, NothingGrowsAndLateFramesCostWhatEarlyOnesDid) {
  long target = 100000;
  if (const char* n = std::getenv("KELPLAY_LONG_PLAY_UPDATES")) target = std::max(std::atol(n), 1L);
  tourRig rig;
  std::array<keptSizes, std::size(tour)> warm{};
  int tours = 0;
  std::vector<double> early, late;
  classic::State begun;
  long length = 0;
  try {
    rig.start();
    begun = classic::inside(rig.task()).State;
    // A late stretch that a busy machine made dear is measured again over a few more tours: a play that
    // really slowed down stays dear in every one of them.
    auto tooDear = [&] {
      return !early.empty() && !late.empty() &&
             *std::min_element(late.begin(), late.end()) >
                 1.5 * *std::min_element(early.begin(), early.end());
    };
    int again = 0;
    for (int number = 0; rig.updates < target || (!underWine() && tooDear() && again++ < 6); number++) {
      const long tourStart = rig.updates;
      // Late stretches are those of the last tours; every tour but the first is as long as the last.
      const bool isEarly = number >= warmTour && number < warmTour + measuredTours;
      const bool isLate = !isEarly && number > warmTour && rig.updates + measuredTours * length >= target;
      // The same draws in every tour, from the same count of steps to the next encounter.
      rig.seed = 1;
      classic::inside(rig.task()).field.encounter = 0;
      rig.priming = number <= warmTour;
      for (std::size_t p = 0; p < std::size(tour); p++) {
        rig.most = {};
        if (p == measuredPhase && (isEarly || isLate)) rig.measure(measuredUpdates);
        tour[p].run(rig);
        if (number == warmTour) warm[p] = rig.most;
        if (number <= warmTour) continue;
        const keptSizes& was = warm[p];
        for (std::size_t i = 0; i < keptCount; i++) {
          if (keptNames[i].bound == shownTexts) continue;
          std::size_t allowed = was[i] + (i == heapKilobytes ? heapSlackKilobytes : 0);
          if (keptNames[i].bound == anyPhase)
            for (const keptSizes& other : warm) allowed = std::max(allowed, other[i]);
          if (rig.most[i] > allowed)
            fail(fmt::format("tour {} ({} updates), {}: {} grew from {} to {}\nwarm: {}\nnow: {}", number,
                             rig.updates, tour[p].name, keptNames[i].name, allowed, rig.most[i],
                             sizesText(was), sizesText(rig.most)));
        }
      }
      if (rig.stretchLeft > 0) fail("the measured stretch outlasted its tour");
      if (rig.stretchCpu > 0) (isEarly ? early : late).push_back(rig.stretchCpu);
      rig.stretchCpu = 0;
      length = rig.updates - tourStart;
      tours++;
      // Every tour comes back to the state it saved, so that each plays the same.
      if (!(classic::inside(rig.task()).State == begun))
        fail(fmt::format("tour {} did not come back", number));
    }
  } catch (const tourFailed&) {
    rig.host->close();
    return;
  }
  rig.host->close();
  ASSERT_EQ(early.size(), static_cast<std::size_t>(measuredTours));
  ASSERT_GE(late.size(), static_cast<std::size_t>(measuredTours)) << "too few updates for late stretches";
  const double first = *std::min_element(early.begin(), early.end());
  const double last = *std::min_element(late.begin(), late.end());
  std::cout << fmt::format(
      "{} updates in {} tours of {}; the measured stretch's CPU per update: early {:.3f} ms, "
      "late {:.3f} ms\nlargest sizes of each phase of the warm tour:\n",
      rig.updates, tours, length, first * 1000 / measuredUpdates, last * 1000 / measuredUpdates);
  for (std::size_t p = 0; p < std::size(tour); p++)
    std::cout << "  " << tour[p].name << ": " << sizesText(warm[p]) << "\n";
  if (underWine()) {
    std::cout << "under wine the CPU times are the wine server's and are not compared\n";
    return;
  }
  EXPECT_LE(last, 1.5 * first) << "late " << last << " s, early " << first << " s for " << measuredUpdates
                               << " updates";
}

}  // namespace
}  // namespace kelplay

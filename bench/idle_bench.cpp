// Standing still: one update and the loop's frame after it on each screen, the frame drawn only when the
// screens say it changed (on) or drawn and compared with the one on screen every time (off), with the
// loop's wake-ups a second where it sleeps through the updates the screens call still; and the
// present of a changed frame on each path to the window. Run the presents under a display of the kind to
// measure (xvfb-run for a display whose OpenGL is software); the dummy driver has only the software path.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "cmd/kelplay/audio/audio.h"
#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/debug/map_view.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/shown_frame.h"
#include "cmd/kelplay/ground/window.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/field/history_screen.h"
#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/play_works.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/session/start_screen.h"
#include "cmd/kelplay/play/shop/shop_screen.h"
#include "cmd/kelplay/shell/first_run.h"
#include "cmd/kelplay/shell/loop.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/map.h"
#include "internal/kelmo/spells.h"
#include "internal/testkit/classic_work.h"
#include "internal/testkit/kelmo_battle.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"

namespace {

using namespace kelplay;

// The values travel as integer benchmark arguments and are cast back in BM_IdlePass. The order
// matters: the entries from fieldMenuRoot to messageHistory must stay together, since onMenuWork
// tests them as a range.
enum idleScreen {
  titlePicture,
  startMenu,
  fieldOriginal,
  fieldSmooth,
  launcherScreen,
  promptScreen,
  fieldMenuRoot,
  fieldMenuItems,
  fieldMenuMember,
  messageHistory,
  shopStanding,
  battleWaiting,
  inspectionView,
  slotPreviews,
  classicFieldMenu,
};

// True for the four screens that run on menuWork and are opened by button presses in
// idleRig::open. A screen put between the bounds would be sent through both.
constexpr bool onMenuWork(idleScreen s) { return s >= fieldMenuRoot && s <= messageHistory; }

// An output that is never ready: nothing streams.
struct idleOutput final : audioContext {
  bool Ready() const override { return false; }
  base::Error Err() const override { return {}; }
  std::unique_ptr<audioPlayer> NewPlayer(music::Synth&, std::size_t) override { return nullptr; }
};

// Member A with 50 HP at (5, 5) of map 1, saved; a slime in group 0 over a backdrop.
testkit::KelmoSave partySave() {
  testkit::KelmoSave save;
  save.place.map = 1;
  save.place.x = save.place.y = 5;
  save.place.party = {0};
  save.place.raw[3360] = save.place.raw[3361] = 0xEE;
  // HP equals its maximum, so the saved member is at full health.
  save.members[0].hp = save.members[0].maxHP = 50;
  save.members[0].stats = save.members[0].base = {5, 5, 5, 5};
  return save;
}

// Adds the party, item, enemy and spell files and the battle pictures to a work that has only its
// field. The constructor calls it for screens outside the menu work.
void addParty(testkit::KelmoWork& w) {
  testkit::KelmoPlayerFile player;
  player.place.map = 1;
  player.place.x = player.place.y = 5;
  player.members[0].name = "A";
  player.members[0].base = {50, 10, 5, 5, 5, 5};
  w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
  testkit::KelmoItemFile items;
  // Item 1 is the one that the shop screen stocks as StockItem{1, 0}.
  items.items[1] = testkit::KelmoItem{.name = "Herb", .kind = 6, .price = 10, .hp = 10};
  w.Add("DAT_RPG/ITEM.DAT", items.Bytes());
  testkit::KelmoEnemyFile enemies;
  enemies.enemies[1] = testkit::KelmoEnemy{.name = "Slime", .hp = 1};
  // Encounter{0, 0, ""} in the constructor starts the battle with this group; only its first entry
  // is enemy 1, the slime.
  enemies.groups[0] = {1, 255, 255, 255, 255};
  w.Add("DAT_RPG/ENEMY.DAT", enemies.Bytes());
  w.Add("DAT_RPG/MAGIC.DAT", testkit::KelmoSpellFile{}.Bytes());
  testkit::KelmoPicture backdrop{.width = 640, .height = 128};
  backdrop.palette[15] = {15, 15, 15};
  w.Add("EBD_BKG/BKG000.EBD", backdrop.Bytes());
  w.Add("EGD_ENS/ENS000.EGD", testkit::KelmoEnemyBitmap(80, 96, std::vector<int>(80 * 96, 5)));
}

// The first generation's sample field, walkable everywhere.
testkit::ClassicWork classicField() {
  testkit::ClassicWork w;
  w.boat.screen = 1000;
  w.airship.screen = 1001;
  w.walkable[0] = 0x80;
  return w;
}

// The field has a single moving figure, so a standing player still sees changes on it now and
// then. Without an argument the tile cells are empty ones.
testkit::KelmoWork wandererWork(const testkit::KelmoCells& tiles = {}) {
  testkit::KelmoMap map = groundMap();
  map.events = {testkit::KelmoEvent{
      .slot = 3, .x = 9, .y = 5, .pages = {testkit::KelmoPage{.sprite = 1, .movement = 1}}}};
  testkit::KelmoWork w = fieldWork(map, tiles);
  testkit::KelmoCells sheet{.count = 64};
  sheet.cells.resize(64);
  for (auto& cell : sheet.cells) cell.Fill(4, 2, 24, 28, 5);
  w.Add("ECD_CHR/CHR000.ECD", sheet.Bytes());
  return w;
}

// Two members, an item to hold and a spell to know, and a talk in front of the start.
testkit::KelmoWork menuWork() {
  // The event at (5, 6) is what the first Confirm of the history path talks to, from the start at
  // (5, 5).
  testkit::KelmoMap map = groundMap();
  map.events = {testkit::KelmoEvent{
      .slot = 2,
      .x = 5,
      .y = 6,
      .pages = {testkit::KelmoPage{.trigger = kelmo::eventConfirm,
                                   .script = testkit::KelmoScript({testkit::KelmoCommand(0x01, {'A', 'B'}),
                                                                   testkit::KelmoCommand(0x00)})}}}};
  testkit::KelmoWork w = fieldWork(map, colouredTiles());
  testkit::KelmoPlayerFile player;
  player.place.map = 1;
  player.place.x = 5;
  player.place.y = 5;
  player.place.party = {0, 1};
  player.members[0].name = "ALICE";
  // The first member starts with spell 1, the heal defined below; the herb isn't held at the
  // start, so idleRig::open has to buy it.
  player.members[0].start.spells[0] = 1;
  player.members[1].name = "BOB";
  w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
  testkit::KelmoItemFile items;
  items.items[1] = {.name = "herb", .kind = kelmo::itemRecovers, .hp = 30};
  w.Add("DAT_RPG/ITEM.DAT", items.Bytes());
  testkit::KelmoSpellFile spells;
  spells.spells[1] = {.name = "heal", .target = kelmo::targetMember, .base = 20};
  w.Add("DAT_RPG/MAGIC.DAT", spells.Bytes());
  return w;
}

// Brings a game to one idle screen and then runs passes of the loop on it. The constructor sets
// ready only when the screen was reached; the other ways out have already called SkipWithError, so
// a caller need only test ready and return.
struct idleRig {
  idleRig(benchmark::State& st, idleScreen screen) {
    auto f = frameSurface::New();
    if (!f) {
      st.SkipWithError(f.error().Message().c_str());
      return;
    }
    frame = std::move(*f);
    g.frame = frame.get();
    g.errors = &discard;
    // The launcher and the prompt need no work, so they return before openView and are later
    // updated through updateInspection.
    if (screen == launcherScreen) {
      g.launcher = std::make_unique<dropLauncher>(
          "", -1, std::vector<std::string>{"/works/Kelmora", "/works/KelmoraII", "/works/another"});
      ready = true;
      return;
    }
    if (screen == promptScreen) {
      g.recommend = std::make_unique<recommendPrompt>();
      ready = true;
      return;
    }
    if (screen == classicFieldMenu) {
      openClassicMenu(st);
      return;
    }
    // Each switch is on for one screen only. fieldOriginal and fieldSmooth thus share the same
    // work and differ just in the two smooth settings, which makes their results comparable.
    g.extensions.SmoothScroll = g.extensions.SmoothCharacterWalk = screen == fieldSmooth;
    g.extensions.MessageHistory = screen == messageHistory;
    g.extensions.SavePreview = screen == slotPreviews;
    // menuWork brings its own player, item and spell files, while the wanderer's work gets them
    // from addParty.
    testkit::KelmoWork work;
    if (onMenuWork(screen)) {
      work = menuWork();
    } else {
      // The shop's windows take their colours from the tiles' palette.
      work = wandererWork(screen == shopStanding ? colouredTiles() : testkit::KelmoCells{});
      addParty(work);
    }
    auto saves = std::make_shared<base::MemoryView>();
    saves->Add("SAVE1.DAT", partySave().Bytes());
    // The inspection view passes 1 where the others pass -1, and returns below before anything
    // uses g.play.
    if (auto opened = g.openView(work.View(), saves, screen == inspectionView ? 1 : -1); !opened) {
      st.SkipWithError(opened.error().Message().c_str());
      return;
    }
    if (screen == inspectionView) {
      ready = true;
      return;
    }
    if (screen == titlePicture) {
      // A gradient gives the title many colours. The casts keep the low eight bits, so red starts
      // again at x = 256: the pixel at (300, 10) has red 44 and green 10.
      base::RGBAImage picture(screenWidth, screenHeight);
      for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++)
          picture.Set(x, y, base::Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 255});
      auto made = image::FromRGBA(*frame, picture);
      if (!made) {
        st.SkipWithError(made.error().Message().c_str());
        return;
      }
      g.play->drawing().title = std::move(*made);
      g.play->screens().find<startScreen>()->showTitle(noTitleColors);
      ready = true;
      return;
    }
    // The start menu is the common root of the remaining screens: one stops here, the slot page is
    // reached with Down and Confirm, and the others confirm the first entry to get to the field.
    g.play->showMenu();
    if (screen == startMenu) {
      ready = true;
      return;
    }
    if (screen == slotPreviews) {
      (void)g.play->update(controls::Down, controls::Down);
      (void)g.play->update({}, {});
      (void)g.play->update(controls::Confirm, controls::Confirm);
      // The presses return nothing that is checked, so the page itself shows whether they arrived;
      // the empty update between them releases Down before Confirm.
      ready = g.play->screens().find<startScreen>()->page() == startContinue;
      if (!ready) st.SkipWithError("the slot page did not open");
      return;
    }
    // A started play without a walk counts as a failure too, because the steps below work on a
    // running field.
    if (base::Status started = g.play->update(controls::Confirm, controls::Confirm);
        !started.ok() || !g.play->walk()) {
      st.SkipWithError("the field did not start");
      return;
    }
    // A fixed seed gives the same sequence of numbers in each run, so the wanderer doesn't make
    // results differ by chance. The product wraps at 32 bits and the upper half is used: the first
    // call gives 16838, which for a range of 4 returns 2. The max keeps a range of 0 from dividing
    // by zero and returns 0.
    g.play->scenario()->SetRand([n = std::uint32_t{1}](int range) mutable {
      n = n * 1103515245u + 12345u;
      return static_cast<int>((n >> 16) % static_cast<std::uint32_t>(std::max(range, 1)));
    });
    // The shop is shown directly from a view filled here, with no event script run. Its catalog is
    // loaded from the work's own item file.
    if (screen == shopStanding) {
      shopView v;
      auto catalog = kelmo::LoadItems(*g.play->work().data);
      if (!catalog) {
        st.SkipWithError(catalog.error().Message().c_str());
        return;
      }
      v.catalog = std::move(*catalog);
      v.page = shopBuy;
      v.items = {kelmo::StockItem{1, 0}};
      g.play->screens().find<shopScreen>()->show(std::move(v));
    }
    if (screen == battleWaiting) {
      if (base::Status started = startBattle(*g.play, kelmo::Encounter{0, 0, ""}); !started.ok()) {
        st.SkipWithError(started.error().Message().c_str());
        return;
      }
    }
    // Only the menu screens need further presses; for the rest the state is already reached, and
    // the short circuit leaves open uncalled.
    ready = !onMenuWork(screen) || open(st, screen);
  }

  // The first generation's field menu, open on a new game's field.
  void openClassicMenu(benchmark::State& st) {
    if (auto opened = g.openView(classicField().View(), std::make_shared<base::MemoryView>(), -1); !opened) {
      st.SkipWithError(opened.error().Message().c_str());
      return;
    }
    // Replaced before the first update, so that the host gets an output that is never ready when
    // it asks for one.
    g.classic->output = [] {
      return base::Result<std::shared_ptr<audioContext>>(std::make_shared<idleOutput>());
    };
    // Keeps the buttons of the step before, so that a button counts as pressed only when it goes
    // down: Confirm held for three steps is pressed in the first and merely held in the other two.
    controls::Buttons last{};
    auto step = [&](controls::Buttons held) {
      (void)g.classic->update(held, held & ~last);
      last = held;
    };
    // The three empty steps release the button, so a second press of the same one is seen as new.
    auto press = [&](controls::Buttons b) {
      for (int i = 0; i < 3; i++) step(b);
      for (int i = 0; i < 3; i++) step({});
    };
    // Steps without buttons until the text is on screen, for at most 3,000 updates, about 50
    // seconds at 60 a second. The visible pieces are joined first, because a phrase may be split
    // over several of them. If it is already there, no step is made.
    auto until = [&](std::string_view text) {
      for (int i = 0; i < 3000; i++) {
        std::string shown;
        for (const classic::Text& t : g.classic->play->VisibleText()) shown += t.Value;
        if (shown.find(text) != std::string::npos) return true;
        step({});
      }
      return false;
    };
    press(controls::Confirm);
    // The null test has to come first, since until reads play.
    if (!g.classic->play || !until("最初から始める")) {
      st.SkipWithError("no game title menu");
      return;
    }
    // Confirms the new game, gives its opening 200 updates to reach the field, then asks for the
    // menu with Cancel. The text looked for is an entry of that menu, so finding it proves that
    // the menu is open.
    press(controls::Confirm);
    for (int i = 0; i < 200; i++) step({});
    press(controls::Cancel);
    if (!until("並び替え")) {
      st.SkipWithError("no field menu");
      return;
    }
    ready = true;
  }

  // One frame with the buttons pressed, one without.
  void press(controls::Buttons b) {
    // The second update releases the button, so calls can follow each other directly. With no
    // buttons, press simply makes two idle updates.
    benchmark::DoNotOptimize(g.play->update(b, b));
    benchmark::DoNotOptimize(g.play->update({}, {}));
  }
  bool open(benchmark::State& st, idleScreen screen) {
    using namespace controls;
    // A message must have been shown before the history has something to list: talk to the event,
    // wait up to 120 updates for its text to finish, dismiss it, then open the history.
    if (screen == messageHistory) {
      press(Confirm);
      for (int i = 0; i < 60 && !g.play->scenario()->WaitingForDialogueInput(); i++) press({});
      press(Confirm);
      press(History);
    } else {
      // Puts the herb into the bag before the menu opens, so that the item screen has an entry to
      // show.
      if (!g.play->scenario()->BuyItem(1, 0)) {
        st.SkipWithError("no item to hold");
        return false;
      }
      press(Cancel);
      if (screen == fieldMenuItems) press(Confirm);
      // Two steps down and Confirm choose the third entry of the menu; the second Confirm takes
      // the member under the cursor.
      if (screen == fieldMenuMember) {
        press(Down);
        press(Down);
        press(Confirm);
        press(Confirm);
      }
    }
    const screenStack& screens = g.play->screens();
    // Asks the screen object meant, as a press that went elsewhere would otherwise measure the
    // wrong screen. The last branch serves fieldMenuRoot.
    const bool shown = screen == messageHistory    ? screens.find<historyScreen>()->isOpen()
                       : screen == fieldMenuItems  ? screens.find<inventoryScreen>()->isOpen()
                       : screen == fieldMenuMember ? screens.find<memberScreen>()->isOpen()
                                                   : screens.find<fieldMenuScreen>()->isOpen();
    if (!shown) {
      st.SkipWithError("the screen did not open");
      return false;
    }
    return true;
  }

  // One pass of the loop standing still, without the present; true when the frame would be presented.
  bool pass() {
    // The clock moves before the update, because the game reads it through the function given to
    // its constructor.
    now += std::chrono::nanoseconds(16'666'666);
    if (g.play) benchmark::DoNotOptimize(g.play->update({}, {}));
    if (g.classic) benchmark::DoNotOptimize(g.classic->update({}, {}));
    // Serves the screens that have neither a play nor a first-generation game: the launcher, the
    // prompt and the inspection view.
    if (!g.play && !g.classic) benchmark::DoNotOptimize(updateInspection(g.inspection, {}, {}));
    // Skipping needs both: a frame already held as shown, and the game's word that nothing
    // changed. Without the first test, an unchanged game could go undrawn from the start.
    if (shown.Holds() && g.Unchanged()) return false;
    // Counted before Take compares the frame, so a frame drawn but found equal raises drawn and
    // not the presented count.
    drawn++;
    frame->Fill(base::Color{0, 0, 0, 255});
    g.Draw(*frame);
    return shown.Take(*frame);
  }

  stillWindow window;
  devices input;
  gamepads pads;
  std::ostream discard{nullptr};
  moment now = moment{} + std::chrono::hours(1);
  std::unique_ptr<frameSurface> frame;
  // The clock function holds this, so a rig must stay at the address where it was built; copying
  // or moving it would leave the game reading another rig's time.
  game g{window, input, pads, [this] { return now; }};  // after frame, so its images go first
  shownFrame shown;
  std::int64_t drawn = 0;
  bool ready = false;
};

// drawn and presented: the shares of the passes that draw a frame and that would present it.
void BM_IdlePass(benchmark::State& st) {
  idleRig r(st, static_cast<idleScreen>(st.range(0)));
  if (!r.ready) return;
  r.g.drawOnChange = st.range(1) != 0;
  // Past the start: a wanderer's first steps and the first frame.
  for (int i = 0; i < 120; i++) r.pass();
  // Drops the draws of the 120 warm-up passes, so that the shares below cover timed passes only.
  // The wait starts at zero, so the first timed pass counts as a wake-up.
  r.drawn = 0;
  std::int64_t presented = 0, wakes = 0, still = 0;
  for (auto _ : st) {
    presented += r.pass() ? 1 : 0;
    // The loop sleeps through the updates that the screens call still after a pass it woke for.
    if (still > 0) {
      // The pass itself was still run and timed; the sleep is only counted, not performed.
      still--;
    } else {
      wakes++;
      // A wait of 3 means one wake-up in four passes, which is 15 a second at 60 updates a second.
      // At 0 each pass wakes, and maxStillWait bounds the longest sleep.
      still = std::min<std::int64_t>(r.g.StillUpdates(), maxStillWait);
    }
  }
  const auto passes = static_cast<double>(st.iterations());
  // A share from 0 to 1: 30 draws in 120 passes give 0.25.
  st.counters["drawn"] = benchmark::Counter(static_cast<double>(r.drawn) / passes);
  st.counters["presented"] = benchmark::Counter(static_cast<double>(presented) / passes);
  st.counters["wakesPerSecond"] = benchmark::Counter(static_cast<double>(wakes) * updatesPerSecond / passes);
}

// Fifteen screens with drawing on change off and on make 30 runs. A screen added to idleScreen
// must be listed here as well to be measured.
BENCHMARK(BM_IdlePass)
    ->ArgNames({"screen", "drawOnChange"})
    ->ArgsProduct({{titlePicture, startMenu, fieldOriginal, fieldSmooth, launcherScreen, promptScreen,
                    fieldMenuRoot, fieldMenuItems, fieldMenuMember, messageHistory, shopStanding,
                    battleWaiting, inspectionView, slotPreviews, classicFieldMenu},
                   {0, 1}});

// A changed frame presented to a 1280×800 window, on each path; the process's CPU time, since OpenGL in
// software draws on threads of its own.
void BM_Present(benchmark::State& st) {
  const auto path = static_cast<presentPath>(st.range(0));
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    st.SkipWithError(SDL_GetError());
    return;
  }
  {
    // The window and the frames live in this inner block, so after the loop they are destroyed
    // before SDL shuts its video down.
    auto window = gameWindow::New(path);
    auto frame = frameSurface::New();
    auto other = frameSurface::New();
    if (!window || !frame || !other) {
      st.SkipWithError(!window ? window.error().Message().c_str() : "frame surface");
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return;
    }
    SDL_SetWindowSize((*window)->Handle(), 2 * screenWidth, 2 * screenHeight);
    (*window)->Show(**frame);
    SDL_RendererInfo info;
    SDL_GetRendererInfo((*window)->Renderer(), &info);
    // The label names the video driver and the renderer really in use, since they depend on the
    // display the run has.
    st.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + ", " + info.name);
    (*frame)->Fill(base::Color{200, 80, 120, 255});
    (*other)->Fill(base::Color{40, 80, 120, 255});
    // Two frames of different colour alternate, so that each present carries a change. The first
    // one is other, because frame is what Show has just put up.
    int n = 0;
    for (auto _ : st) {
      (*window)->Present(n++ % 2 ? **frame : **other);
      SDL_PumpEvents();
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Process CPU time includes the threads that a software OpenGL starts, which the main thread's
// time would miss. With UseRealTime, the wall clock decides how many iterations are run.
BENCHMARK(BM_Present)
    ->ArgName("framebuffer")
    ->Arg(static_cast<int>(presentPath::renderer))
    ->Arg(static_cast<int>(presentPath::framebuffer))
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

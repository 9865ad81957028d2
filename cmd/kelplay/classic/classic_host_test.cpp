/*
 * Tests the classic host from button presses down to single pixels. The rigs build a work in
 * memory with a real frame surface, and playRig adds sound files and an output that never streams.
 * Some tests reach a game through the title, while others put a scripted logic body in its place
 * to force saves to fail, games to end or pictures to change at known frames. The drawing tests
 * skip the host and call drawComposed directly. Two tests hold the in-place blend to the picture
 * path, and a long one holds skipped frames to full redraws.
 */
#include "cmd/kelplay/classic/classic_host.h"

#include <sstream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/classic/badges.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/classic_work.h"
#include "internal/testkit/music_text.h"

namespace kelplay {
namespace {

using controls::Buttons;

// Members are destroyed in reverse order, so the host goes before the surface that its images were
// made for.
struct hostRig {
  std::unique_ptr<frameSurface> surface;
  std::shared_ptr<base::MemoryView> files;
  std::unique_ptr<classicGame> host;

  // A constructor cannot use the ASSERT macros, which return from the function, so failures are
  // recorded with EXPECT.
  explicit hostRig(const testkit::ClassicWork& work = {}) {
    auto s = frameSurface::New();
    EXPECT_TRUE(s.has_value());
    surface = std::move(*s);
    files = work.View();
    auto h = openClassic(files, *surface);
    EXPECT_TRUE(h.has_value()) << h.error().Message();
    host = std::move(*h);
  }
  // The buttons count as held and as freshly pressed in the same update, as on the first update of
  // a real press.
  void press(Buttons b) { EXPECT_TRUE(host->update(b, b).ok()); }
};

// The vertical cases show rows of eight in 64 screens: Up from 3 gives -5 and wraps to 59, Down
// from 60 gives 68 and wraps to 4. Changing the map also goes back to screen 0, hence the starts
// on screen 9.
TEST(ClassicViewer, WrapsMapsAndScreens) {
  struct Case {
    const char* what;
    int level, screen;
    Buttons press;
    int wantLevel, wantScreen;
  } cases[] = {
      {"Return on map 15", 15, 9, controls::Confirm, 0, 0},
      {"Tab on map 0", 0, 9, controls::Menu, 15, 0},
      {"Left on screen 0", 4, 0, controls::Left, 4, 63},
      {"Right on screen 63", 4, 63, controls::Right, 4, 0},
      {"Up on screen 3", 4, 3, controls::Up, 4, 59},
      {"Down on screen 60", 4, 60, controls::Down, 4, 4},
  };
  for (const Case& c : cases) {
    hostRig rig;
    // The keys mean something else on the title, so the viewer is opened before the position is
    // set.
    rig.press(controls::Menu);
    ASSERT_TRUE(rig.host->viewing) << c.what;
    ASSERT_TRUE(rig.host->show(c.level, c.screen).ok()) << c.what;
    rig.press(c.press);
    EXPECT_EQ(rig.host->level, c.wantLevel) << c.what;
    EXPECT_EQ(rig.host->screen, c.wantScreen) << c.what;
    EXPECT_EQ(rig.host->failure, "") << c.what;
  }
}

TEST(ClassicViewer, TabOnTheTitleOpensMapZeroAndEscapeGoesBack) {
  hostRig rig;
  EXPECT_EQ(std::string(titleHelp), "Enter: start  Tab: maps  ");
  rig.press(controls::Menu);
  EXPECT_TRUE(rig.host->viewing);
  EXPECT_EQ(rig.host->level, 0);
  EXPECT_EQ(rig.host->screen, 0);
  EXPECT_EQ(viewerHelp(rig.host->level, rig.host->screen, rig.host->failure),
            "MAP00 SCREEN 00  arrows: screen  Enter/Tab: map  Esc: title  ");
  rig.press(controls::Cancel);
  EXPECT_FALSE(rig.host->viewing);
  // Cancel has two steps: the first closed the viewer, and only this one, on the title, asks to
  // leave the work.
  EXPECT_TRUE(base::Is(rig.host->update(controls::Cancel, controls::Cancel).error(), errLeaveWork));
}

// From map 2, Confirm tries map 3, whose file is too short. Two attempts show that the first
// failure moved nothing: the second press aims at map 3 again and gives the same message.
TEST(ClassicViewer, BrokenMapKeepsThePictureAndIsTriedAgain) {
  hostRig rig;
  // Added after the opening, which does not read this map; the viewer loads a map when it moves
  // there.
  rig.files->Add("MAP03.DAT", base::Bytes(100));
  rig.press(controls::Menu);
  ASSERT_TRUE(rig.host->show(2, 0).ok());
  SDL_Texture* shown = rig.host->picture->Texture();
  const std::string want = "MAP03.DAT: invalid length 100, want 15360";
  for (int attempt = 0; attempt < 2; attempt++) {
    rig.press(controls::Confirm);
    EXPECT_EQ(rig.host->level, 2);
    // The same texture pointer shows that the picture was kept, not made again with the same look.
    EXPECT_EQ(rig.host->picture->Texture(), shown);
    EXPECT_EQ(viewerHelp(rig.host->level, rig.host->screen, rig.host->failure),
              "MAP02 SCREEN 00  arrows: screen  Enter/Tab: map  Esc: title  " + want);
  }
  // A good move clears the failure.
  rig.press(controls::Right);
  EXPECT_EQ(rig.host->failure, "");
  EXPECT_EQ(rig.host->screen, 1);
}

// Covers the two inputs that are not plain copies of a button: Cancel, which Menu also sets, and
// Dash, which needs both the key and the setting.
TEST(ClassicInput, PacksHeldButtons) {
  struct Case {
    const char* what;
    Buttons held;
    bool shiftDash;
    bool cancel, dash, shift;
  } cases[] = {
      {"Tab reaches the engine as Cancel", controls::Menu, false, true, false, false},
      {"Cancel itself", controls::Cancel, false, true, false, false},
      {"Shift alone does not dash", controls::Shift, false, false, false, true},
      {"Shift dashes with shiftDash", controls::Shift, true, false, true, true},
      {"shiftDash without Shift", controls::Up, true, false, false, false},
  };
  for (const Case& c : cases) {
    const classic::Input in = classicInput(c.held, c.shiftDash, true);
    EXPECT_EQ(in.Cancel, c.cancel) << c.what;
    EXPECT_EQ(in.Dash, c.dash) << c.what;
    EXPECT_EQ(in.Shift, c.shift) << c.what;
    EXPECT_TRUE(in.Controller) << c.what;
  }
}

// An output that is never ready, so nothing streams; counts its openings.
struct idleOutput final : audioContext {
  bool Ready() const override { return false; }
  base::Error Err() const override { return {}; }
  std::unique_ptr<audioPlayer> NewPlayer(music::Synth&, std::size_t) override { return nullptr; }
};

// Supplies one effects file and the single song BGM03, so asking for any other song number is a
// ready way to get a failure.
struct playRig : hostRig {
  int openings = 0;
  playRig() {
    files->Add("SOUND.DAT", "SOUND: @12 40\nTONE1: 300 0 1 1\nVOL1: 15 0 1 1\n");
    files->Add("BGM/BGM03.MML", testkit::SineToneMML(0) + "1: @0 v16 o4 a1\n");
    // The lambda keeps this rig's address, so a rig has to stay where it was built.
    host->output = [this] {
      openings++;
      return base::Result<std::shared_ptr<audioContext>>(std::make_shared<idleOutput>());
    };
  }
};

// Runs through the three outcomes of a song request: a playing track, an empty track after a stop,
// and a failure naming the missing file.
TEST(ClassicPlay, StartOpensTheAudioOnceAndPlaysTheSongsAskedFor) {
  playRig rig;
  rig.press(controls::Confirm);
  ASSERT_TRUE(rig.host->play) << rig.host->failure;
  ASSERT_TRUE(rig.host->audio);
  rig.host->playSounds({{classic::SongSound, 3}});
  EXPECT_EQ(rig.host->failure, "");
  EXPECT_EQ(rig.host->audio->track, "BGM03");
  rig.host->playSounds({{classic::StopSound, 0}});
  EXPECT_EQ(rig.host->audio->track, "");
  rig.host->playSounds({{classic::SongSound, 4}});
  EXPECT_NE(rig.host->failure.find("BGM/BGM04.MML"), std::string::npos) << rig.host->failure;

  // Dropping the game by hand puts the host back on its title without the normal ending, so the
  // next Confirm is a second start.
  rig.host->play->Close();
  rig.host->play.reset();
  rig.host->failure.clear();
  rig.press(controls::Confirm);
  EXPECT_TRUE(rig.host->play);
  EXPECT_EQ(rig.openings, 1) << "a second start keeps the work's audio";
}

// Tears a host down while its game and song are still active. Closing comes before destruction,
// and eight rounds give the game's task different moments to be caught in.
TEST(ClassicPlay, ReleasedWhileItsSongPlays) {
  for (int i = 0; i < 8; i++) {
    playRig rig;
    rig.press(controls::Confirm);
    ASSERT_TRUE(rig.host->play) << rig.host->failure;
    rig.host->playSounds({{classic::SongSound, 3}});
    for (int frame = 0; frame < 3; frame++) ASSERT_TRUE(rig.host->update(Buttons{}, Buttons{}).ok());
    rig.host->draw(*rig.surface);
    rig.host->close();
    rig.host.reset();
  }
}

// Enter on the work's title, then a new game on the game's own title menu, until the field runs.
void startNewGame(hostRig& rig) {
  rig.press(controls::Confirm);
  // A failed ASSERT leaves only this helper, so a caller that goes on to use the game checks play
  // again.
  ASSERT_TRUE(rig.host->play) << rig.host->failure;
  // The update with nothing held separates the two presses: the first belongs to the host's title,
  // the second to the game's own menu.
  ASSERT_TRUE(rig.host->update(Buttons{}, Buttons{}).ok());
  rig.press(controls::Confirm);
  for (int frame = 0; frame < 40; frame++) ASSERT_TRUE(rig.host->update(Buttons{}, Buttons{}).ok());
}

TEST(ClassicPlay, EnterOnTheTitlePlaysTheFieldAndItsEvents) {
  testkit::ClassicWork work;
  // An event that shows a message as soon as the start screen is entered.
  work.events[0] = {testkit::ClassicEvent::At(0, 3, 3, 0, 0, 2)};
  // The last two bytes of the script come out as the single character expected below.
  work.events[0][0].pages[0].script = {'*', 2, 0x82, 0xA0};
  hostRig rig(work);
  startNewGame(rig);
  ASSERT_TRUE(rig.host->play) << rig.host->failure;
  std::string shown;
  for (const classic::Text& t : rig.host->play->VisibleText()) shown += t.Value;
  EXPECT_EQ(shown, "あ");
  // The second half of the pair tells whether there was an event to trace, so the message is known
  // to come from an event.
  EXPECT_TRUE(rig.host->play->TracedEvent().second);
  rig.host->close();
}

// The started game replaced by one whose logic is body.
void playScripted(playRig& rig, std::function<void(classic::logicTask&)> body) {
  // The game is started the ordinary way first, which opens the audio; then its logic is closed
  // and the scripted game takes its place.
  rig.press(controls::Confirm);
  ASSERT_TRUE(rig.host->play) << rig.host->failure;
  rig.host->play->Close();
  rig.host->play = classic::playing(std::move(body));
}

// The right and bottom edges are exclusive, so neighbouring rectangles share no pixels.
bool anyWhite(frameSurface& f, screenRect r) {
  for (int y = r.y0; y < r.y1; y++)
    for (int x = r.x0; x < r.x1; x++)
      if (f.At(x, y) == base::Color{255, 255, 255, 255}) return true;
  return false;
}

// The frame's colours, row by row (the unused top byte left out).
std::vector<std::uint32_t> colours(frameSurface& f) {
  std::vector<std::uint32_t> out;
  const auto* p = static_cast<const std::uint8_t*>(f.Pixels());
  for (int y = 0; y < screenHeight; y++)
    for (int x = 0; x < screenWidth; x++) {
      std::uint32_t v = 0;
      // Rows are found by the surface's pitch, which may be larger than the width of the visible
      // pixels.
      std::memcpy(&v, p + static_cast<size_t>(y) * f.Pitch() + 4 * static_cast<size_t>(x), 4);
      out.push_back(v & 0xFFFFFF);
    }
  return out;
}

// Draws one frame of the real field by both routes. No update runs between the draws, so the
// game's state is the same for each.
TEST(ClassicPlay, AFieldFrameInPlaceIsTheFrameDrawnThroughAPicture) {
  testkit::ClassicWork work;
  work.events[0] = {testkit::ClassicEvent::At(0, 3, 3, 0, 0, 2)};
  work.events[0][0].pages[0].script = {'*', 2, 0x82, 0xA0};
  hostRig rig(work);
  startNewGame(rig);
  ASSERT_TRUE(rig.host->play) << rig.host->failure;
  std::vector<std::uint32_t> drawn[2];
  // The flag doubles as the index: drawn[0] went through a picture, drawn[1] was blended in place.
  for (bool inPlace : {false, true}) {
    rig.host->framesInPlace = inPlace;
    // Both routes blend with what is already in the frame, so each must begin from the same fill.
    rig.surface->Fill({0, 0, 0, 255});
    rig.host->draw(*rig.surface);
    drawn[inPlace] = colours(*rig.surface);
  }
  // Two black frames would match as well, so the comparison counts only if the field has drawn
  // something.
  EXPECT_NE(std::count(drawn[0].begin(), drawn[0].end(), 0u), static_cast<std::ptrdiff_t>(drawn[0].size()))
      << "the field shows";
  EXPECT_TRUE(drawn[0] == drawn[1]);
  rig.host->close();
}

// The sample work's field in tiles of every colour, the game replaced by body once it has begun.
void scriptedField(hostRig& rig, std::function<void(classic::logicTask&)> body) {
  rig.press(controls::Confirm);
  ASSERT_TRUE(rig.host->play) << rig.host->failure;
  rig.host->play->Close();
  std::unique_ptr<classic::Game> g = classic::prepared(rig.files);
  classic::paintChips(classic::engineSide::task(*g));
  ASSERT_TRUE(classic::engineSide::start(*g, [body = std::move(body)](classic::logicTask& t) {
                t.begin();
                body(t);
              }).ok());
  rig.host->play = std::move(g);
}

// Still frames between every change, so that each change comes after frames the host kept.
void still(classic::logicTask& t) {
  for (int i = 0; i < 3; i++) t.frame();
}

// Every kind of change of the field's picture, one after another.
void everyChange(classic::logicTask& t) {
  still(t);
  t.fadeTo(1, 15);
  still(t);
  t.fadeTo(15, 0);
  still(t);
  t.shakeScreen();
  still(t);
  t.slideTo(classic::East, t.picture());
  still(t);
  // Seven offsets from 16 to 208 in steps of 32, one frame each, so here every frame differs from
  // the one before it.
  for (int scroll = 16; scroll < 240; scroll += 32) {
    classic::inside(t).showing.scroll = scroll;
    t.frame();
  }
  classic::inside(t).showing.scroll = 0;
  still(t);
  classic::windowPtr w = t.openWindow(10, 4, 30, 10);
  still(t);
  // The cursor is shared with the window, so the changes below alter the open window in place;
  // each must be noticed without a new window being made.
  w->Cursor = std::make_shared<classic::Cursor>(classic::Cursor{.Column = 12, .Line = 5, .Shown = true});
  still(t);
  w->Cursor->Column = 14;
  still(t);
  w->Cursor->Line = 6;
  still(t);
  w->Cursor->Shown = false;
  still(t);
  w->put(12, 6, "\u3042");
  still(t);
  w->Highlight = 6;
  still(t);
  w->vitals = true;
  still(t);
  w->Right = 34;
  still(t);
  t.withdrawWindow(w);
  // The body must not return, because a body that returns ends the game and the host would leave
  // the work.
  for (;;) t.frame();
}

// Frame by frame, drawing only what the host does not know to be unchanged: the screen must always hold
// what a full draw of that frame gives (composed afresh), and a still frame is not drawn again.
TEST(ClassicPlay, AChangingPictureReachesTheScreenEveryFrameItChanges) {
  testkit::ClassicWork withMessage;
  withMessage.events[0] = {testkit::ClassicEvent::At(0, 3, 3, 0, 0, 2)};
  withMessage.events[0][0].pages[0].script = {'*', 2, 0x82, 0xA0};
  auto onTitleMenu = [](hostRig& rig) {
    rig.press(controls::Confirm);
    ASSERT_TRUE(rig.host->play) << rig.host->failure;
  };
  // Each case has its own way to reach the starting picture and its own buttons by frame number.
  // The walking case holds Right in frames 0 to 39, stands until 59, holds Left from 60 to 99,
  // stands until 119, and repeats.
  struct Case {
    const char* what;
    testkit::ClassicWork work;
    std::function<void(hostRig&)> reach;
    std::function<Buttons(int frame)> held;
  } cases[] = {
      {"the game's title menu, its cursor blinking", {}, onTitleMenu, [](int) { return Buttons{}; }},
      {"a message at the start, its wait mark blinking", withMessage, startNewGame,
       [](int) { return Buttons{}; }},
      {"the party walking right and left and standing",
       {},
       startNewGame,
       [](int n) { return n % 60 >= 40   ? Buttons{}
                          : n % 120 < 60 ? controls::Right
                                         : controls::Left; }},
      {"a field fading, shaking, sliding, scrolling, and a window changing over it",
       {},
       [](hostRig& rig) { scriptedField(rig, everyChange); },
       [](int) { return Buttons{}; }},
  };
  for (const Case& c : cases) {
    hostRig rig(c.work);
    // Set before the game is reached, since start hands the comforts to the game it makes.
    rig.host->comforts.waitMark = true;
    c.reach(rig);
    auto reference = frameSurface::New();
    ASSERT_TRUE(reference.has_value());
    // Keeps the pixels of the last frame really drawn. A skipped frame leaves it alone, so a
    // change that the host missed shows up as a mismatch below.
    std::vector<std::uint32_t> screen;
    int drawn = 0, kept = 0;
    for (int n = 0; n < 300; n++) {
      ASSERT_TRUE(rig.host->update(c.held(n), Buttons{}).ok()) << c.what;
      if (rig.host->unchanged()) {
        kept++;
      } else {
        rig.surface->Fill({0, 0, 0, 255});
        rig.host->draw(*rig.surface);
        screen = colours(*rig.surface);
        drawn++;
      }
      // For the reference, the frame prepared by unchanged is dropped and the sharing of canvases
      // is switched off, which forces a full composition of the same moment. This draw also
      // becomes the one that the next unchanged compares with.
      rig.host->composeOnChange = false;
      rig.host->composed = false;
      (*reference)->Fill({0, 0, 0, 255});
      rig.host->draw(**reference);
      rig.host->composeOnChange = true;
      ASSERT_TRUE(colours(**reference) == screen) << c.what << ", frame " << n;
    }
    // Both counts matter: a host that redrew every frame, or one whose picture never changed,
    // would pass the comparison without testing anything.
    EXPECT_GT(drawn, 2) << c.what << ": the picture changes";
    EXPECT_GT(kept, 0) << c.what << ": the picture also stands still";
    rig.host->close();
  }
}

TEST(ClassicPlay, DebugModeOutlinesTheEventsAndTracesTheTurnOnTheField) {
  testkit::ClassicWork work;
  work.events[0] = {testkit::ClassicEvent::At(0, 3, 3, 0, 0, 2)};
  hostRig rig(work);
  // Set before the start, although the host reads both switches afresh on each draw.
  rig.host->debugMode = rig.host->showEvents = true;
  startNewGame(rig);
  ASSERT_TRUE(rig.host->play) << rig.host->failure;
  ASSERT_FALSE(rig.host->play->InBattle());
  rig.host->draw(*rig.surface);
  // The box of the figure at cell (3,3) has its top edge 1.5 pixels inside the cell.
  EXPECT_TRUE(anyWhite(*rig.surface, screenRect{104, 96, 120, 100}));
  // Rows 96 to 99 hold the top edge, and the rows under it stay free of white because the box is
  // an outline, not a filled area.
  EXPECT_FALSE(anyWhite(*rig.surface, screenRect{104, 100, 120, 120}));
  // The second line, "TALK OFF", on its black box just above the bottom one.
  EXPECT_EQ(rig.surface->At(2, 370), (base::Color{0, 0, 0, 255}));
  EXPECT_TRUE(anyWhite(*rig.surface, screenRect{4, 368, 56, 384}));
  rig.host->close();
}

// The scripted logic reports the problem once and keeps running, so the game stays open and the
// message has to come from the problem it still holds.
TEST(ClassicPlay, ASaveProblemShowsOnEveryFrame) {
  playRig rig;
  playScripted(rig, [](classic::logicTask& t) {
    classic::inside(t).problem = base::Error::New("SAVE1.DAT: no room");
    for (;;) t.frame();
  });
  for (int frame = 0; frame < 3; frame++) {
    // Overwritten before each update to show that the message is written anew every time, not
    // merely left from the first one.
    rig.host->failure = "something else";
    ASSERT_TRUE(rig.host->update(Buttons{}, Buttons{}).ok());
    EXPECT_EQ(rig.host->failure, "SAVE1.DAT: no room") << "frame " << frame;
  }
}

// The four updates see the first problem twice and then the second twice, yet each gives a single
// line, because the host compares a problem with the last one it printed.
TEST(ClassicPlay, EachSaveProblemGoesToStandardErrorOnce) {
  playRig rig;
  std::ostringstream errors;
  rig.host->errors = &errors;
  playScripted(rig, [](classic::logicTask& t) {
    classic::inside(t).problem = base::Error::New("SAVE1.DAT: no room");
    t.frame();
    t.frame();
    classic::inside(t).problem = base::Error::New("SAVE2.DAT: no room");
    for (;;) t.frame();
  });
  for (int frame = 0; frame < 4; frame++) ASSERT_TRUE(rig.host->update(Buttons{}, Buttons{}).ok());
  EXPECT_EQ(errors.str(), "SAVE1.DAT: no room\nSAVE2.DAT: no room\n");
}

// The first update runs the logic up to its frame, with the song playing. The second meets the
// failure, which drops the game but returns success, so the work stays open on its title.
TEST(ClassicPlay, AnErrorEndsOnTheTitleFromWhichAFreshGameStarts) {
  playRig rig;
  playScripted(rig, [](classic::logicTask& t) {
    t.song(3);
    t.frame();
    t.fail(base::Error::New("MAP01.DAT: broken"));
  });
  ASSERT_TRUE(rig.host->update(Buttons{}, Buttons{}).ok());
  EXPECT_EQ(rig.host->audio->track, "BGM03");
  ASSERT_TRUE(rig.host->update(Buttons{}, Buttons{}).ok()) << "the work stays open";
  EXPECT_FALSE(rig.host->play);
  EXPECT_EQ(rig.host->audio->track, "") << "the music stops";
  EXPECT_EQ(rig.host->failure, "MAP01.DAT: broken");

  rig.surface->Fill({0, 0, 0, 255});
  rig.host->draw(*rig.surface);
  // The help line starts at x 8 and takes 6 pixels a character, so its 25 characters end at 158.
  // The nine cells after that must hold the start of the error text.
  const int after = 8 + 6 * static_cast<int>(std::string(titleHelp).size());
  EXPECT_TRUE(anyWhite(*rig.surface, {after, 4, after + 6 * 9, 20})) << "the error after the help line";

  rig.press(controls::Confirm);
  EXPECT_TRUE(rig.host->play) << rig.host->failure;
  EXPECT_EQ(rig.openings, 1) << "the same audio";
}

// A body that returns without an error is a normal end. The host then drops the game and answers
// errLeaveWork, with no failure left behind even though a song was asked for in the last step.
TEST(ClassicPlay, ANormalEndLeavesTheWork) {
  playRig rig;
  playScripted(rig, [](classic::logicTask& t) { t.song(3); });
  EXPECT_TRUE(base::Is(rig.host->update(Buttons{}, Buttons{}), errLeaveWork));
  EXPECT_FALSE(rig.host->play);
  EXPECT_EQ(rig.host->failure, "");
}

// Calls the drawing without a host or a game. The shown screen points at the rig's own canvas, so
// a rig must not be copied or moved. All 17 colours begin fully transparent, and a test sets just
// those it needs.
struct drawRig {
  std::unique_ptr<frameSurface> surface;
  base::PalettedImage canvas{screenWidth, screenHeight};
  messageFont font;
  base::Bytes pixels;
  composedScreen shown;

  drawRig() {
    auto s = frameSurface::New();
    EXPECT_TRUE(s.has_value());
    surface = std::move(*s);
    for (int i = 0; i < 17; i++) canvas.palette.push_back(base::Color{0, 0, 0, 0});
    shown.canvas = &canvas;
    shown.ink = {255, 255, 255, 255};
    shown.paper = {0, 0, 255, 255};
    font.bold = true;
  }
  void draw() {
    surface->Fill({0, 0, 0, 255});
    ASSERT_TRUE(drawComposed(*surface, shown, font, pixels).ok());
  }
};

TEST(ClassicDraw, PremultipliedColoursOverTheFrame) {
  drawRig rig;
  // Red 255 at alpha 191 premultiplies to (48705 + 127) / 255 = 191, and over black nothing is
  // added from below.
  rig.canvas.palette[1] = {255, 0, 0, 191};
  rig.canvas.Set(10, 10, 1);
  rig.canvas.Set(11, 10, 20);  // beyond the 17 colours
  rig.draw();
  EXPECT_EQ(rig.surface->At(10, 10), (base::Color{191, 0, 0, 255}));
  EXPECT_EQ(rig.surface->At(11, 10), (base::Color{0, 0, 0, 255}));

  base::Bytes bytes;
  paletteBytes(bytes, rig.canvas);
  // Four bytes a pixel in rows of 640: the eight bytes compared are the red pixel and its
  // neighbour, whose index has no palette entry and gives four zeros.
  const size_t at = 4 * (10 * 640 + 10);
  EXPECT_EQ(base::Bytes(bytes.begin() + at, bytes.begin() + at + 8),
            (base::Bytes{191, 0, 0, 191, 0, 0, 0, 0}));
}

// The sizes cover a canvas equal to the screen, one smaller and one larger, each over a fill that
// would betray a wrong edge or a wrong blend.
TEST(ClassicDraw, InPlaceMatchesThePictureOverAnyFrame) {
  struct Case {
    const char* what;
    int width, height;
    base::Color below;
  } cases[] = {
      {"whole screen over black", screenWidth, screenHeight, {0, 0, 0, 255}},
      {"whole screen over a colour", screenWidth, screenHeight, {10, 200, 255, 255}},
      {"a smaller canvas leaves the rest", 320, 200, {90, 30, 140, 255}},
      {"a wider and taller canvas is cut", 700, 450, {255, 255, 255, 255}},
  };
  // The alphas run from 0 to 255 with values next to both ends, where rounding is most likely to
  // differ. The colour at alpha 1 premultiplies to zero, (3 + 127) / 255, yet still takes one part
  // in 255 from the frame below.
  const base::Color palette[] = {{0, 0, 0, 0},         {255, 0, 0, 191},   {1, 2, 3, 1},
                                 {255, 255, 255, 255}, {40, 80, 120, 127}, {200, 100, 50, 254}};
  for (const Case& c : cases) {
    drawRig rig;
    rig.canvas = base::PalettedImage(c.width, c.height);
    rig.canvas.palette.assign(std::begin(palette), std::end(palette));
    // Indices 6 and 7 have no colour.
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) rig.canvas.Set(x, y, static_cast<std::uint8_t>((x / 3 + y * 5) % 8));
    rig.shown.canvas = &rig.canvas;
    std::vector<std::uint32_t> drawn[2];
    for (bool inPlace : {false, true}) {
      rig.shown.inPlace = inPlace;
      rig.surface->Fill(c.below);
      ASSERT_TRUE(drawComposed(*rig.surface, rig.shown, rig.font, rig.pixels).ok()) << c.what;
      drawn[inPlace] = colours(*rig.surface);
    }
    EXPECT_TRUE(drawn[0] == drawn[1]) << c.what;
  }
}

// A badge is used because its pixels are known exactly, while the colour rule is the same one that
// text goes through. The last case gives an inverted run a mark as well, and the paper colour has
// to win.
TEST(ClassicDraw, RunColoursByMarkAtTheShakenColumn) {
  struct Case {
    const char* what;
    classic::Mark mark;
    bool inverse;
    base::Color colour;
  } cases[] = {
      {"plain in ink", classic::Plain, false, {255, 255, 255, 255}},
      {"better", classic::Better, false, {96, 255, 96, 255}},
      {"worse", classic::Worse, false, {255, 112, 112, 255}},
      {"worn", classic::Worn, false, {112, 208, 255, 255}},
      {"barred", classic::Barred, false, {160, 160, 160, 255}},
      {"inverse in paper", classic::Worn, true, {0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    drawRig rig;
    rig.shown.shake = 3;
    classic::Text t;
    t.Column = 5;
    t.Line = 2;
    t.Dy = 1;
    t.Mark = c.mark;
    t.Inverse = c.inverse;
    t.Badge = &classic::EquippedBadge;
    rig.shown.texts = {t};
    rig.draw();
    const int x = 5 * 8 + 3, y = 2 * 24 + 1;
    EXPECT_EQ(rig.surface->At(x + 2, y), c.colour) << c.what;
    EXPECT_EQ(rig.surface->At(x - 1, y + 8), (base::Color{0, 0, 0, 255})) << c.what;
  }
}

TEST(ClassicDraw, BadgeFillsOnlyItsSetBits) {
  drawRig rig;
  classic::Text t;
  t.Badge = &classic::EquippedBadge;
  rig.shown.texts = {t};
  rig.draw();
  // Row 3 is F00F.
  for (int c = 0; c < 16; c++) {
    // The highest bit is the leftmost column, so the row's two F digits fill columns 0 to 3 and 12
    // to 15.
    const bool set = c < 4 || c >= 12;
    const base::Color want = set ? base::Color{255, 255, 255, 255} : base::Color{0, 0, 0, 255};
    EXPECT_EQ(rig.surface->At(c, 3), want) << "column " << c;
  }
}

TEST(ClassicDraw, ClippedRunStaysBetweenFromAndTo) {
  drawRig rig;
  classic::Text t;
  t.Value = std::string(60, '#');
  t.Line = 1;
  // From is given to the right of To on purpose: the clip must sort the two, and an unsorted
  // rectangle would be empty.
  t.From = 100;
  t.To = 40;
  rig.shown.texts = {t};
  rig.draw();
  // The limits start inside out, so the first coloured pixel sets all four. If nothing is drawn,
  // right stays at -1 and the check after the loop stops the test.
  int left = 640, right = -1, top = 400, bottom = -1;
  for (int y = 0; y < 400; y++)
    for (int x = 0; x < 640; x++)
      if (rig.surface->At(x, y) != base::Color{0, 0, 0, 255}) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "nothing drawn";
  EXPECT_GE(left, 40);
  EXPECT_LE(right, 99);
  EXPECT_GE(top, 24);
  EXPECT_LT(bottom, 48);
}

}  // namespace
}  // namespace kelplay

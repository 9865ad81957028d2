/*
 * Runs event pages written as raw bytes through whole plays and checks the state, sounds, texts
 * and number of updates they leave. pageWork puts the page first in its bank's event list, so that
 * it becomes object 1. runPage prepares a play, loads the screen, lets the case change the state,
 * then starts that event and feeds one key per update until the run ends. Many cases put a gold
 * command (0x67) behind the command under test: the gold then tells whether reading went on, and
 * at the right byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "internal/classic/battle_play.h"
#include "internal/classic/logic_task.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/testkit.h"

namespace classic {
namespace {

// A page run to its end through Update: what it left behind.
struct ran {
  std::unique_ptr<Game> game;
  std::vector<Sound> sounds;
  std::string texts;       // every text run shown, each ended by "|"
  int updates = 0;         // including the one in which the run ended
  std::vector<int> fades;  // each fade level that an update left, when it differs from the one before

  logicTask& t() { return engineSide::task(*game); }
};

using workSetUp = std::function<void(testkit::ClassicWork&, testkit::ClassicEvent&)>;
using stateSetUp = std::function<void(logicTask&)>;

// Runs page 0 of an event in front of the player, at (5, 6) of the start screen, with a character
// figure; keys are held one per update, over and over.
testkit::ClassicWork pageWork(base::Bytes bytes, const workSetUp& work = nullptr,
                              testkit::ClassicWork w = fieldWork()) {
  // Cell 5 + 20 * 5 = 105 is column 5, row 5, so a player facing South looks at the event on row
  // 6. Set before the callback, which may choose another start.
  w.startCell = 5 + 20 * 5;
  auto e = testkit::ClassicEvent::At(0, 5, 6, 1);
  e.pages[0].script = std::move(bytes);
  if (work) work(w, e);
  // The screen number goes into the page header low byte first. This comes after the callback, so
  // a case that starts on screen 32 still has its event there.
  e.pages[0].header[0] = static_cast<std::uint8_t>(w.startScreen);
  e.pages[0].header[1] = static_cast<std::uint8_t>(w.startScreen >> 8);
  auto& list = w.events[static_cast<size_t>(bankOf(w.startScreen))];
  // In front of whatever the callback added, so the page is event 0 of its bank and takes the
  // first object slot behind the player.
  list.insert(list.begin(), e);
  return w;
}

ran runPage(base::Bytes bytes, std::vector<std::string_view> keys, const workSetUp& work = nullptr,
            const stateSetUp& state = nullptr) {
  testkit::ClassicWork w = pageWork(std::move(bytes), work);

  ran r;
  r.game = prepared(w.View());
  logicTask& t = r.t();
  // The objects are made before the case changes the state, so a case that parks a boat has to
  // load the screen again itself.
  inside(t).loadScreen(true);
  if (state) state(t);
  EXPECT_TRUE(engineSide::start(*r.game, [](logicTask& task) {
                inside(task).drawAll();
                task.runEvent(1);
              }).ok());
  // The limit turns a page that waits for a key it never gets into a failure instead of an endless
  // test.
  for (int n = 1; n <= 2000; ++n) {
    bool going = r.game->Update(held(keys[static_cast<size_t>(n - 1) % keys.size()]));
    // The level counts as 0 before anything is recorded, so a page without a fade leaves the list
    // empty, and a level held over several updates is listed once.
    if (int fade = inside(t).showing.fade; fade != (r.fades.empty() ? 0 : r.fades.back()))
      r.fades.push_back(fade);
    // A text that stays on the screen is gathered again in each update, so the tests search in
    // here instead of comparing the whole.
    for (const Text& text : r.game->VisibleText()) r.texts += text.Value + "|";
    auto sounds = r.game->TakeSounds();
    r.sounds.insert(r.sounds.end(), sounds.begin(), sounds.end());
    if (!going) {
      r.updates = n;
      return r;
    }
  }
  ADD_FAILURE() << "the page did not end";
  return r;
}

// An update with nothing held stands between two presses, so each Confirm is a new one.
const std::vector<std::string_view> yes{"-", "C"};
// Down goes from the first answer to the second before Confirm takes it.
const std::vector<std::string_view> no{"-", "D", "-", "C", "-"};
const std::vector<std::string_view> idle{"-"};

// A "|" at the end of the wanted text also asks that the run stops there.
bool shown(const ran& r, std::string_view text) { return r.texts.find(text) != std::string::npos; }

TEST(EventScript, Pages) {
  struct {
    const char* name;
    base::Bytes bytes;
    std::vector<std::string_view> keys;
    // Called once the screen is loaded and before the page starts; null leaves the state as
    // prepared.
    stateSetUp state;
    std::function<void(ran&)> check;
  } cases[] = {
      {"a flag and a song",
       {0x66, 0x05, 0x00, 0x62, 0x03},
       idle,
       nullptr,
       [](ran& r) {
         // Flags count from the high bit down: number 5 is 0x80 >> 5 = 0x04 in byte 0.
         EXPECT_EQ(inside(r.t()).State.Flags[0], 0x04);
         EXPECT_EQ(inside(r.t()).State.Song, 3);
         EXPECT_EQ(r.sounds, (std::vector<Sound>{{SongSound, 3}}));
       }},
      {"yes shows the text and ends at the divider",
       {0x3F, 0x2A, 0x02, 0x82, 0xA0, 0x3A, 0x67, 0x0A, 0x00},
       yes,
       nullptr,
       [](ran& r) {
         // 0x3F asks, 0x2A shows as many text bytes as its length says, here the two of あ in
         // Shift-JIS, and 0x3A divides yes from no. Yes shows the text and stops at the divider,
         // before the 10 gold.
         EXPECT_TRUE(shown(r, "あ|")) << r.texts;
         EXPECT_EQ(inside(r.t()).State.Gold, 0);
       }},
      {"no goes on behind the divider",
       {0x3F, 0x2A, 0x02, 0x82, 0xA0, 0x3A, 0x67, 0x0A, 0x00},
       no,
       nullptr,
       [](ran& r) {
         // No skips the text and goes on behind the divider, where 0x67 0x0A 0x00 adds 10.
         EXPECT_FALSE(shown(r, "あ")) << r.texts;
         EXPECT_EQ(inside(r.t()).State.Gold, 10);
       }},
      {"a colon in a text is text",
       {0x3F, 0x2A, 0x01, 0x3A, 0x3A, 0x67, 0x0A, 0x00},
       yes,
       nullptr,
       [](ran& r) {
         EXPECT_TRUE(shown(r, ":|")) << r.texts;
         // By its length the text takes the first 0x3A, and only the second is the divider.
         EXPECT_EQ(inside(r.t()).State.Gold, 0);
       }},
      {"a colon in a text is no divider",
       {0x3F, 0x2A, 0x01, 0x3A, 0x3A, 0x67, 0x0A, 0x00},
       no,
       nullptr,
       [](ran& r) { EXPECT_EQ(inside(r.t()).State.Gold, 10); }},
      {"no without a divider ends the page",
       {0x3F, 0x2A, 0x01, 0x3A, 0x67, 0x0A, 0x00},
       no,
       nullptr,
       [](ran& r) { EXPECT_EQ(inside(r.t()).State.Gold, 0); }},
      {"after one yes every divider ends the page",
       {0x3F, 0x67, 0x01, 0x00, 0x3F, 0x3A, 0x67, 0x02, 0x00},
       yes,
       nullptr,
       [](ran& r) { EXPECT_EQ(inside(r.t()).State.Gold, 1); }},
      {"a song of the page is kept through its battle",
       {0x62, 99, 0x79, 0x01},
       idle,
       nullptr,
       [](ran& r) {
         // Song 99 takes the place of the battle's own: song 2, heard in the next case, is missing
         // from the sounds here.
         EXPECT_EQ(inside(r.t()).State.Song, 99);
         // The second comes back after the battle, which an empty group gives at once.
         EXPECT_EQ(r.sounds, (std::vector<Sound>{{SongSound, 99}, {SongSound, 99}}));
       }},
      {"an effect leaves the battle its song",
       {0x62, 100, 0x79, 0x01},
       idle,
       nullptr,
       [](ran& r) {
         // Number 100 is played as effect 10 and does not become the song, so the battle starts
         // its song 2 and song 1 comes back afterwards.
         EXPECT_EQ(inside(r.t()).State.Song, 1);
         EXPECT_EQ(r.sounds, (std::vector<Sound>{{EffectSound, 10}, {SongSound, 2}, {SongSound, 1}}));
       }},
      {"flags from 200 are left alone",
       {0x66, 0xC8, 0x80, 0x66, 0x07, 0x80},
       idle,
       [](logicTask& t) { inside(t).State.Flags.fill(0xFF); },
       [](ran& r) {
         // 0x80 in the second byte clears: flag 7 is the lowest bit of byte 0, so 0xFF becomes
         // 0xFE. Flag 200 would lie in byte 25, and byte 24 with flags 192 to 199 must stay full.
         EXPECT_EQ(inside(r.t()).State.Flags[0], 0xFE);
         EXPECT_EQ(inside(r.t()).State.Flags[24], 0xFF);
       }},
      {"gold never goes below 0",
       {0x67, 0x05, 0x80},
       idle,
       [](logicTask& t) { inside(t).State.Gold = 3; },
       [](ran& r) { EXPECT_EQ(inside(r.t()).State.Gold, 0); }},
      {"a party brought to 0 HP is lost",
       {0x68, 0xE8, 0x83, 0x67, 0x01, 0x00},
       yes,
       [](logicTask& t) {
         // 0x68 0xE8 0x83 takes 0x03E8 = 1000 HP from the members, the top bit of the high byte
         // being the sign.
         inside(t).State.Party = {0, 1, 255, 255};
       },
       [](ran& r) {
         EXPECT_TRUE(shown(r, "全滅してしまった‥‥|")) << r.texts;
         EXPECT_FALSE(inside(r.t()).alive);
         EXPECT_EQ(inside(r.t()).State.Members[1].HP(), 0);
         // The loss ends the page before its gold command, and it is no error of the play.
         EXPECT_EQ(inside(r.t()).State.Gold, 0);
         EXPECT_TRUE(r.game->Err().ok()) << r.game->Err().Message();
       }},
      {"no room in the stock",
       {0x69, 0x05, 0x00, 0x67, 0x01, 0x00},
       yes,
       [](logicTask& t) {
         // Every slot holds item 1 at a count of 99, so item 5 finds neither a free slot nor one
         // of its own.
         inside(t).State.Items.fill(1);
         inside(t).State.Counts.fill(99);
       },
       [](ran& r) {
         EXPECT_TRUE(shown(r, "持物がいっぱいです。|")) << r.texts;
         EXPECT_EQ(inside(r.t()).State.Gold, 0);
         EXPECT_EQ(inside(r.t()).State.Items[49], 1);
       }},
      {"a move to row 12",
       {0x6A, 0x05, 0x00, 0xF0},
       idle,
       nullptr,
       [](ran& r) { EXPECT_EQ(r.game->Err().Message(), "event moves to invalid screen 5, tile (0, 12)"); }},
      {"a move past the world",
       {0x6A, 0x00, 0x04, 0x00},
       idle,
       nullptr,
       [](ran& r) { EXPECT_EQ(r.game->Err().Message(), "event moves to invalid screen 1024, tile (0, 0)"); }},
      {"a move to the last cell",
       {0x6A, 0x01, 0x00, 0xEF},
       idle,
       nullptr,
       [](ran& r) {
         // 0xEF = 239 = 19 + 20 * 11 is the last cell of a screen; 0xF0 is already row 12, which
         // an earlier case sees refused.
         EXPECT_TRUE(r.game->Err().ok());
         EXPECT_EQ(inside(r.t()).State.Screen, 1);
         EXPECT_EQ(inside(r.t()).field.objects[0].x, 19);
         EXPECT_EQ(inside(r.t()).field.objects[0].y, 11);
         // The move itself costs 64 updates; the last one is the update in which the run ends.
         EXPECT_EQ(r.updates, 32 + 32 + 1);
         EXPECT_EQ(inside(r.t()).showing.fade, 0);
       }},
      {"unknown codes are one byte each",
       {0x61, 0x64, 0x00},
       idle,
       [](logicTask& t) {
         inside(t).State.Party = {0, 1, 255, 255};
         inside(t).State.Members[1].setWord(memberHP, 0);
       },
       [](ran& r) {
         // 0x61 takes no argument, so the 0x64 behind it is still read as a command and poisons.
         // The member at 0 HP is spared.
         EXPECT_EQ(inside(r.t()).State.Members[0].Status(), Poisoned);
         EXPECT_EQ(inside(r.t()).State.Members[1].Status(), 0);
       }},
      {"a member leaves and the party closes up",
       {0x63, 0x01, 0x80},
       idle,
       [](logicTask& t) {
         inside(t).State.Party = {0, 1, 2, 255};
       },
       [](ran& r) {
         // The sign makes number 1 leave, and number 2 moves up so that no empty slot (255) stands
         // between members.
         EXPECT_EQ(inside(r.t()).State.Party, (std::array<std::uint8_t, 4>{0, 2, 255, 255}));
       }},
      {"a number past the members fills an empty slot",
       {0x63, 0x09, 0x00},
       idle,
       nullptr,
       [](ran& r) {
         EXPECT_EQ(inside(r.t()).State.Party, (std::array<std::uint8_t, 4>{0, 9, 255, 255}));
         // The player is drawn as the first member, so a join into a later slot leaves the figure
         // alone.
         EXPECT_EQ(inside(r.t()).field.objects[0].figure, 0);
       }},
      {"a number of 256 joins no one",
       {0x63, 0x01, 0x01},
       idle,
       nullptr,
       [](ran& r) {
         // The bytes 0x01 0x01 make 257. Cut to one byte it would be 1, and that member would
         // join.
         EXPECT_EQ(inside(r.t()).State.Party, (std::array<std::uint8_t, 4>{0, 255, 255, 255}));
       }},
      {"a number of 256 removes no one",
       {0x63, 0x00, 0x81},
       idle,
       nullptr,
       [](ran& r) {
         // Without the sign the number is 256; its low byte alone is 0 and would send away the
         // only member.
         EXPECT_EQ(inside(r.t()).State.Party, (std::array<std::uint8_t, 4>{0, 255, 255, 255}));
       }},
      {"a join changes the player's figure",
       {0x63, 0x00, 0x80, 0x63, 0x03, 0x00},
       idle,
       nullptr,
       [](ran& r) {
         EXPECT_EQ(inside(r.t()).State.Party, (std::array<std::uint8_t, 4>{3, 255, 255, 255}));
         EXPECT_EQ(inside(r.t()).field.objects[0].figure, 3);
       }},
      {"a second", {0x65, 0x38}, idle, nullptr, [](ran& r) { EXPECT_EQ(r.updates, 60 + 1); }},
      {"the first living member who can act is paralysed",
       {0x70, 0x67, 0x01, 0x00},
       idle,
       [](logicTask& t) {
         // Member 0 has fallen and is passed over, so member 1 is paralysed. Member 2 stays able,
         // so the page goes on to its gold.
         inside(t).State.Party = {0, 1, 2, 255};
         inside(t).State.Members[0].setWord(memberHP, 0);
       },
       [](ran& r) {
         EXPECT_EQ(inside(r.t()).State.Members[0].Status(), 0);
         EXPECT_EQ(inside(r.t()).State.Members[1].Status(), Paralyzed);
         EXPECT_EQ(inside(r.t()).State.Members[2].Status(), 0);
         EXPECT_EQ(inside(r.t()).State.Gold, 1);
       }},
      {"paralysing the last who can act loses the party",
       {0x70, 0x67, 0x01, 0x00},
       yes,
       nullptr,
       [](ran& r) {
         // The party is a single member here, so its paralysis leaves nobody who can act and
         // counts as a defeat.
         EXPECT_TRUE(shown(r, "全滅してしまった‥‥|")) << r.texts;
         EXPECT_FALSE(inside(r.t()).alive);
         EXPECT_EQ(inside(r.t()).State.Gold, 0);
       }},
      {"MP up to the level's limit, also for the fallen",
       {0x6D, 0x0A, 0x00},
       idle,
       [](logicTask& t) {
         inside(t).State.Party = {0, 1, 255, 255};
         for (int i = 0; i < 2; ++i) {
           inside(t).State.Members[static_cast<size_t>(i)].setWord(memberMP, 1);
           // 99 is more than the level allows. The command brings the maximum down to the level's
           // 5, and 1 + 10 MP stop there too.
           inside(t).State.Members[static_cast<size_t>(i)].setWord(memberMaxMP, 99);
         }
         inside(t).State.Members[1].setWord(memberHP, 0);
       },
       [](ran& r) {
         for (int i = 0; i < 2; ++i) {
           EXPECT_EQ(inside(r.t()).State.Members[static_cast<size_t>(i)].MaxMP(), 5) << i;
           EXPECT_EQ(inside(r.t()).State.Members[static_cast<size_t>(i)].MP(), 5) << i;
         }
       }},
      {"experience for the party",
       {0x78, 0x05, 0x00},
       idle,
       nullptr,
       [](ran& r) { EXPECT_EQ(inside(r.t()).State.Members[0].Exp(), 5); }},
      {"the end of the game",
       {0x71, 0x67, 0x01, 0x00},
       idle,
       nullptr,
       [](ran& r) {
         // 0x71 ends the play and not just the page: the song stops, alive is cleared and the gold
         // command is not reached.
         EXPECT_EQ(r.sounds, (std::vector<Sound>{{StopSound, 0}}));
         EXPECT_FALSE(inside(r.t()).alive);
         EXPECT_EQ(inside(r.t()).State.Gold, 0);
       }},
      {"an empty page waits for Confirm and Cancel to be let go",
       {},
       {"C", "X", "C", "U"},
       [](logicTask& t) { t.openMessage(); },
       [](ran& r) {
         // Confirm or Cancel is held in the first three updates. The fourth holds only Up, which
         // does not count, so the page ends there.
         EXPECT_EQ(r.updates, 4);
         EXPECT_FALSE(inside(r.t()).windowing.message.open);
       }},
      {"an empty page does not wait for a direction",
       {},
       {"U"},
       nullptr,
       [](ran& r) { EXPECT_EQ(r.updates, 1); }},
      {"any place is kept to return to",
       {0x74, 0xFF, 0xFF, 0xF0},
       idle,
       [](logicTask& t) {
         inside(t).State.Tone = 3;
         inside(t).State.Song = 8;
       },
       [](ran& r) {
         // Screen 65535 and row 12 are kept unchecked, where the move command 0x6A refuses such
         // places. The current tone and song are stored with them.
         EXPECT_EQ(inside(r.t()).State.Return, (Place{65535, 0, 12}));
         EXPECT_EQ(inside(r.t()).State.ReturnTone, 3);
         EXPECT_EQ(inside(r.t()).State.ReturnSong, 8);
       }},
      {"the player turns",
       {0x77, 0x33},
       idle,
       nullptr,
       [](ran& r) {
         EXPECT_EQ(inside(r.t()).field.objects[0].dir, West);
         EXPECT_EQ(inside(r.t()).field.objects[0].x, 5);
         // Turning in place takes 7 updates, and the run ends in the eighth.
         EXPECT_EQ(r.updates, 7 + 1);
       }},
      {"the player takes a step",
       {0x77, 0x35},
       idle,
       nullptr,
       [](ran& r) {
         EXPECT_EQ(inside(r.t()).field.objects[0].dir, East);
         EXPECT_EQ(inside(r.t()).field.objects[0].x, 6);
         EXPECT_EQ(inside(r.t()).field.objects[0].step, 0);
       }},
      {"the player walks into the boat",
       {0x77, 0x35},
       idle,
       [](logicTask& t) {
         inside(t).State.Boat.Screen = 0;
         inside(t).State.Boat.X = 6;
         inside(t).State.Boat.Y = 5;
         inside(t).State.Boat.Figure = 3;
         inside(t).State.Boat.Song = 9;
         // The screen was loaded before the boat was parked at (6, 5); loading it again gives the
         // player a boat to walk into.
         inside(t).loadScreen(true);
       },
       [](ran& r) {
         EXPECT_EQ(inside(r.t()).State.Vehicle, OnBoat);
         EXPECT_EQ(inside(r.t()).field.objects[0].x, 6);
         EXPECT_EQ(inside(r.t()).field.objects[0].figure, 3);
         EXPECT_EQ(r.sounds, (std::vector<Sound>{{SongSound, 9}}));
       }},
      {"a figure turns",
       {0x76, 0x31},
       idle,
       nullptr,
       [](ran& r) {
         EXPECT_EQ(inside(r.t()).field.objects[1].dir, East);
         EXPECT_EQ(inside(r.t()).field.objects[1].x, 5);
         EXPECT_EQ(r.updates, 7 + 1);
       }},
      {"a character figure takes the way",
       {0x76, 0x67, 0x01, 0x00},
       idle,
       nullptr,
       [](ran& r) {
         // Behind 0x76 a character figure takes the next byte as its way, so 0x67 moves it one
         // cell west and adds no gold.
         EXPECT_EQ(inside(r.t()).State.Gold, 0);
         EXPECT_EQ(inside(r.t()).field.objects[1].dir, West);
         EXPECT_EQ(inside(r.t()).field.objects[1].x, 4);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ran r = runPage(c.bytes, c.keys, nullptr, c.state);
    c.check(r);
  }
}

TEST(EventScript, ScreenCommands) {
  struct {
    // The byte after 0x65. One without a meaning, such as 'A', is still taken, or the gold command
    // behind it would be misread.
    std::uint8_t argument;
    int tone;
    std::vector<Sound> sounds;
  } cases[] = {
      {'1', toneBright, {}},         {'2', toneDark, {}}, {'3', toneRed, {}},
      {'4', toneBlue, {}},           {'5', toneDim, {}},  {'6', noTone, {}},
      {'7', 0, {{EffectSound, 22}}}, {'0', 0, {}},        {'A', 0, {}},
  };
  for (const auto& c : cases) {
    ran r = runPage({0x65, c.argument, 0x67, 0x01, 0x00}, idle, nullptr,
                    [](logicTask& t) { inside(t).State.Tone = 0; });
    EXPECT_EQ(inside(r.t()).State.Tone, c.tone) << c.argument;
    EXPECT_EQ(r.sounds, c.sounds) << c.argument;
    EXPECT_EQ(inside(r.t()).State.Gold, 1) << c.argument << ": the argument is one byte";
    EXPECT_EQ(inside(r.t()).showing.fade, 0) << c.argument;
    EXPECT_EQ(inside(r.t()).showing.shake, 0) << c.argument;
  }
}

TEST(EventScript, AFlashDarkensElevenStepsOneWaitApartAndComesBack) {
  ran r = runPage({0x65, '0'}, idle);
  // The level goes down one at a time and returns to 0 at once.
  EXPECT_EQ(r.fades, (std::vector<int>{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, 0}));
}

TEST(EventScript, AnEscapedBattleSkipsTheRestOfThePage) {
  testkit::ClassicEnemy slime = named("SLIME", 5);
  slime.actions[0] = 0x01;  // it only idles
  struct battleCase {
    const char* name;
    // Group 0 holds the slime. Group 1 is empty, so its battle ends at once and does not count as
    // escaped.
    std::uint8_t group;
    int gold;
  } cases[] = {{"escaped", 0, 0}, {"over at once without enemies", 1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ClassicWork w = pageWork({0x79, c.group, 0x67, 0x05, 0x00}, nullptr, groupWork({slime}));
    testkit::ScriptedRand draws({});
    played p = start(
        w, draws, [](logicTask& t) { inside(t).loadScreen(true); },
        [](logicTask& t) {
          inside(t).drawAll();
          t.runEvent(1);
        });
    if (c.group == 0) {
      ASSERT_TRUE(p.enter("逃げる"));
    }
    p.run();
    EXPECT_EQ(inside(p.t()).State.Gold, c.gold);
    EXPECT_EQ(p.shown("は逃げ出した！"), c.group == 0) << p.texts;
  }
}

TEST(EventScript, AnErasedTileFigureGivesTheMapItsTileBack) {
  ran r = runPage({0x65, 0x39}, idle, [](testkit::ClassicWork& w, testkit::ClassicEvent& e) {
    // Figure 70 stands for a map piece in the screen's cells, so the terrain under it gets tile 44
    // to tell the two apart.
    e.pages[0].header[5] = 70;
    w.SetTile(0, 5, 6, 44);
  });
  logicTask& t = r.t();
  EXPECT_EQ(inside(t).field.objects[1].x, removed);
  // 5 + 20 * 6 = 125 is the cell of (5, 6). The field's cells and the shown ones must both have
  // the terrain's tile again, or the erased piece would stay in sight.
  EXPECT_EQ(inside(t).field.buffer[5 + 20 * 6], 44);
  EXPECT_EQ(inside(t).field.shown[5 + 20 * 6], 44);
  // Reloading without placing keeps it away; placing brings it back.
  inside(t).loadScreen(false);
  EXPECT_EQ(inside(t).field.objects[1].x, removed);
  EXPECT_EQ(inside(t).field.buffer[5 + 20 * 6], 44);
  inside(t).loadScreen(true);
  EXPECT_EQ(inside(t).field.objects[1].x, 5);
  EXPECT_EQ(inside(t).field.buffer[5 + 20 * 6], pieces[70 - firstPiece]);
}

TEST(EventScript, ATileFigureLeavesTheWayToBeReadAsACode) {
  ran r = runPage({0x76, 0x67, 0x01, 0x00}, idle,
                  [](testkit::ClassicWork&, testkit::ClassicEvent& e) { e.pages[0].header[5] = 70; });
  // A map piece takes no way, so the 0x67 after 0x76 is the next command: it adds 1 gold and the
  // figure stays put.
  EXPECT_EQ(inside(r.t()).State.Gold, 1);
  EXPECT_EQ(inside(r.t()).field.objects[1].x, 5);
}

TEST(EventScript, WalkingThePlayerOverTheTopGoesOnOnTheScreenAbove) {
  ran r = runPage({0x77, 0x34, 0x67, 0x01, 0x00}, idle, [](testkit::ClassicWork& w, testkit::ClassicEvent&) {
    // Screen 0 lies straight above screen 32, and cell 5 is in the top row, so one step north
    // leaves the screen.
    w.startScreen = 32;
    w.startCell = 5;
    // pageWork adds the page in front of this list afterwards, which makes the page event 0 and
    // this figure event 1.
    w.events[0] = {testkit::ClassicEvent::At(0, 2, 2, 1)};
  });
  EXPECT_TRUE(r.game->Err().ok()) << r.game->Err().Message();
  logicTask& t = r.t();
  EXPECT_EQ(inside(t).State.Screen, 0);
  EXPECT_EQ(inside(t).field.objects[0].x, 5);
  EXPECT_EQ(inside(t).field.objects[0].y, 11);
  // The page goes on after the crossing, although its own figure belongs to screen 32.
  EXPECT_EQ(inside(t).State.Gold, 1);
  EXPECT_EQ(inside(t).field.objects[1].event, 1);
  EXPECT_EQ(inside(t).field.objects[1].x, 2);
  EXPECT_EQ(inside(t).field.objects[1].y, 2);
}

TEST(EventScript, AShopAtTheEndOfTheBytesReadsOnlyTheClosingMark) {
  ran r = runPage({}, {"-", "X"}, [](testkit::ClassicWork&, testkit::ClassicEvent& e) {
    // Page 3 runs in place of page 0 once its party condition is met. Its single byte opens a shop
    // with no wares listed behind it.
    e.PartyCondition(3, 0x01);
    e.pages[3].script = {0x73};
  });
  EXPECT_TRUE(r.game->Err().ok());
  EXPECT_FALSE(inside(r.t()).windowing.message.open);
}

TEST(EventScript, AShopThenAnInnOnOnePage) {
  // Leave the shop, then say yes at the inn.
  ran r = runPage(
      {'s', 5, 0x80, 0, 0, 'n', 50, 0x00}, {"-", "X", "-", "C"},
      [](testkit::ClassicWork& w, testkit::ClassicEvent&) {
        w.items[5] = {.name = "POTION", .price = 30, .kind = healKind};
        w.gold = 80;
      },
      [](logicTask& t) { inside(t).State.Members[0].setWord(memberHP, 1); });
  logicTask& t = r.t();
  EXPECT_TRUE(r.game->Err().ok()) << r.game->Err().Message();
  EXPECT_TRUE(shown(r, "品物を買う|")) << r.texts;
  EXPECT_TRUE(shown(r, "宿泊料金は50 です。泊まりますか？|")) << r.texts;
  // 80 - 50 = 30: nothing was bought, and the inn was paid once. That the inn ran at all shows the
  // shop's list was read to its end.
  EXPECT_EQ(inside(t).State.Gold, 30);
  EXPECT_EQ(inside(t).State.Members[0].HP(), inside(t).State.Members[0].hpLimit());
  EXPECT_NE(std::find(r.sounds.begin(), r.sounds.end(), Sound{SongSound, restSong}), r.sounds.end());
  EXPECT_FALSE(inside(t).windowing.message.open);
  EXPECT_TRUE(inside(t).windowing.windows.empty()) << "the page's end closes the message window";
}

TEST(EventScript, AClosedPlayEndsTheRunningEvent) {
  testkit::ClassicWork w = fieldWork();
  w.events[0] = {testkit::ClassicEvent::At(0, 3, 3, 0, 0, 2)};
  w.events[0][0].pages[0].script = {'*', 2, 0x82, 0xA0};
  auto g = prepared(w.View());
  inside(engineSide::task(*g)).titled = false;
  ASSERT_TRUE(engineSide::start(*g, [](logicTask& t) { t.run(); }).ok());
  // Nothing is pressed, so the message still holds the event open after 40 updates.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(g->Update(Input{}));
  auto [trace, any] = g->TracedEvent();
  EXPECT_TRUE(any);
  EXPECT_TRUE(trace.Running) << "the message waits for a press";
  // Closing has to end the waiting event as well, without leaving an error.
  g->Close();
  EXPECT_FALSE(g->TracedEvent().first.Running);
  EXPECT_TRUE(g->Err().ok());
}

}  // namespace
}  // namespace classic

/*
 * Tests the settings from the outside: laying files over settings with their exact error messages,
 * inverting switches for a work, the built-in texts, and creating and finding settings.yml. Most
 * tests are tables whose rows run through one loop, with SCOPED_TRACE naming the row that failed.
 * Expected settings are usually made by applying a small change to a known start and comparing the
 * whole record, so an unwanted change in another field shows up as well. The tests that write use
 * temporary folders, and some put replaced file operations in place to cause failures.
 */
#include "internal/settings/settings.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "internal/base/files.h"
#include "internal/settings/decode.h"
#include "internal/settings/texts.h"
#include "internal/testkit/no_locks.h"
#include "internal/testkit/testkit.h"

namespace settings {
namespace {

namespace fs = std::filesystem;

base::Result<Settings> over(const Settings& s, std::string_view text) { return s.Over(base::AsBytes(text)); }

// Settings that differ from the defaults everywhere a file can reach.
Settings customised() {
  Settings s;
  // Dereferenced without a check, so these button names must stay valid ones that do not clash.
  s.Mapping = *s.Mapping.With({.Confirm = "l1", .Shift = "options"});
  s.DebugMode = true;
  s.BGMVolume = 30;
  s.SEVolume = 40;
  s.PreventScreenLock = false;
  s.Fullscreen = true;
  s.Extensions.Bugs.ReproduceItemBug = true;
  s.Extensions.WalkFacing = true;
  s.Extensions.SaveSlots = 6;
  // Gives the tests an inherited list that a failing or unrelated file must not lose.
  s.Extensions.Except["walkFacing"] = {"Alpha"};
  return s;
}

// Compares whole messages. Those with a line and column come from decode while the nodes are at
// hand; those without are from the later checks in Over. Rows with two faults pin the order: with
// bgmVolume 200 and saveSlots 2 the slots are reported, and an unknown except item is reported
// before a bad button name.
TEST(OverTest, ErrorsLeaveTheSettingsAsTheyWere) {
  struct {
    const char* file;
    const char* err;
  } cases[] = {
      // Range checks, in the order they are made.
      {"extensions:\n  saveSlots: 3\n", "extensions.saveSlots is 3, want 4 to 8"},
      {"extensions:\n  saveSlots: 9\n", "extensions.saveSlots is 9, want 4 to 8"},
      {"bgmVolume: -1\n", "bgmVolume is -1, want 0 to 100"},
      {"seVolume: 101\n", "seVolume is 101, want 0 to 100"},
      {"bgmVolume: 200\nextensions:\n  saveSlots: 2\n", "extensions.saveSlots is 2, want 4 to 8"},
      {"extensions:\n  except:\n    saveSlots: [Alpha]\n",
       "extensions.except.saveSlots is not an item of true or false"},
      {"extensions:\n  except:\n    bugs: []\n", "extensions.except.bugs is not an item of true or false"},
      {"seVolume: -5\nextensions:\n  except:\n    bugs: [x]\n", "seVolume is -5, want 0 to 100"},
      {"controls:\n  confirm: x\n", "confirm uses unknown controller button \"x\""},
      {"controls:\n  confirm: circle\n", "controller actions must use different buttons"},
      {"controls:\n  confirm: x\nextensions:\n  except:\n    nope: []\n",
       "extensions.except.nope is not an item of true or false"},
      // Keys the record lacks, at every level, and keys given twice.
      {"volume: 3\n", "line 1, column 1: unknown key \"volume\""},
      {"controls:\n  start: cross\n", "line 2, column 3: unknown key \"controls.start\""},
      {"extensions:\n  overlaymenu: true\n", "line 2, column 3: unknown key \"extensions.overlaymenu\""},
      {"extensions:\n  bugs:\n    itemBug: true\n",
       "line 3, column 5: unknown key \"extensions.bugs.itemBug\""},
      {"debugMode: true\ndebugMode: false\n", "line 2, column 1: duplicate key \"debugMode\""},
      {"debugMode: true\n\"debugMode\": true\n", "line 2, column 1: duplicate key \"debugMode\""},
      {"{controls: {menu: l1, menu: r1}}", "line 1, column 23: duplicate key \"controls.menu\""},
      {"extensions:\n  except:\n    walkFacing: [a]\n    walkFacing: [b]\n",
       "line 4, column 5: duplicate key \"extensions.except.walkFacing\""},
      // Values of the wrong kind.
      {"debugMode: yes\n", "line 1, column 12: debugMode must be true or false, not \"yes\""},
      {"fullscreen: on\n", "line 1, column 13: fullscreen must be true or false, not \"on\""},
      {"debugMode: \"true\"\n", "line 1, column 12: debugMode must be true or false, not \"true\""},
      {"debugMode: 1\n", "line 1, column 12: debugMode must be true or false, not \"1\""},
      {"bgmVolume: 070\n", "line 1, column 12: bgmVolume must be a decimal integer, not \"070\""},
      {"bgmVolume: 0x46\n", "line 1, column 12: bgmVolume must be a decimal integer, not \"0x46\""},
      {"bgmVolume: 0o70\n", "line 1, column 12: bgmVolume must be a decimal integer, not \"0o70\""},
      {"bgmVolume: 7_0\n", "line 1, column 12: bgmVolume must be a decimal integer, not \"7_0\""},
      {"bgmVolume: 70.0\n", "line 1, column 12: bgmVolume must be a decimal integer, not \"70.0\""},
      {"bgmVolume: '70'\n", "line 1, column 12: bgmVolume must be a decimal integer, not \"70\""},
      {"bgmVolume: 99999999999\n", "bgmVolume is 99999999999, want 0 to 100"},
      {"seVolume: -3000000000\n", "seVolume is -3000000000, want 0 to 100"},
      {"extensions:\n  saveSlots: 4294967300\n", "extensions.saveSlots is 4294967300, want 4 to 8"},
      {"bgmVolume: 99999999999999999999\n",
       "line 1, column 12: bgmVolume is out of range: \"99999999999999999999\""},
      // Integer text is cut like any other value in a message.
      {"seVolume: 1234567890123456789012345678901234567890123456789012345678901234567890\n",
       "line 1, column 11: seVolume is out of range: "
       "\"1234567890123456789012345678901234567890123456789012345678901234\"..."},
      {"extensions:\n  saveSlots: [8]\n",
       "line 2, column 14: extensions.saveSlots must be a decimal integer, not a list"},
      {"hello\n", "line 1, column 1: the settings must be a mapping, not \"hello\""},
      {"- debugMode\n", "line 1, column 1: the settings must be a mapping, not a list"},
      {"extensions: true\n", "line 1, column 13: extensions must be a mapping, not \"true\""},
      {"controls:\n  confirm: [cross]\n", "line 2, column 12: controls.confirm must be text, not a list"},
      {"extensions:\n  except:\n    turnToPlayer: Alpha\n",
       "line 3, column 19: extensions.except.turnToPlayer must be a list of work names, not \"Alpha\""},
      {"extensions:\n  except:\n    turnToPlayer: [Alpha, {a: b}]\n",
       "line 3, column 27: extensions.except.turnToPlayer[1] must be text, not a mapping"},
      {"? [debugMode]\n: true\n", "line 1, column 3: a key must be text, not a list"},
      {"extensions:\n  ? {a: 1}\n  : true\n",
       "line 2, column 5: a key under extensions must be text, not a mapping"},
      {"extensions:\n  except:\n    turnToPlayer: &l [a, *l]\n",
       "line 3, column 26: an alias inside the node that it refers to"},
      // More than one document.
      {"debugMode: true\n---\ndebugMode: false\n", "the settings must be a single document"},
      {"---\n---\n", "the settings must be a single document"},
      {"debugMode: true\n---\n[\n", "the settings must be a single document"},
  };
  // Differs from the defaults, so settings that an error reset to defaults would fail the
  // comparison below.
  const Settings before = customised();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Settings s = before;
    auto got = over(s, c.file);
    // An ASSERT, because error() is read next and has a meaning only if there is no value.
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().Message(), c.err);
    EXPECT_EQ(s, before);
  }
}

TEST(OverTest, FilesOverTheBoundAreRefusedBeforeReading) {
  // A valid file padded with a comment to the bound and past it; the 50 MB one would cost a gigabyte.
  auto padded = [](size_t size) {
    // The open comment at the end takes up the padding, so the file stays valid YAML at any length
    // from these 15 bytes on.
    std::string text = "bgmVolume: 70\n#";
    text.resize(size, 'x');
    return text;
  };
  // Exactly 1048576 bytes must still be read; one byte more is refused in the loop below.
  auto atBound = over(Default(), padded(MaxFileSize));
  ASSERT_TRUE(atBound.has_value()) << atBound.error().Message();
  EXPECT_EQ(atBound->BGMVolume, 70);
  // 50 << 20 is 52428800 bytes, a size far past the bound, and must give the same kind of message.
  for (size_t size : {MaxFileSize + 1, size_t{50} << 20}) {
    auto got = over(Default(), padded(size));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().Message(),
              fmt::format("settings.yml is {} bytes, more than the 1048576 allowed", size));
  }
}

// The last file names an anchor that does not exist; there the parser throws before treeBuilder
// could report its own error.
TEST(OverTest, ReaderErrorsInsideTheDocument) {
  // An error within the first document is the reader's own, not a second document.
  for (const char* file : {"debugMode: [true\n", "debugMode: true\n  x: 1\n", "a: 1\n]\n",
                           "extensions:\n  except:\n    walkFacing: *none\n"}) {
    SCOPED_TRACE(file);
    auto got = over(Default(), file);
    ASSERT_FALSE(got.has_value());
    // rfind with position 0 asks whether the message starts with this text; the rest is the
    // parser's wording and is left open.
    EXPECT_EQ(got.error().Message().rfind("yaml-cpp: error at line ", 0), 0u) << got.error().Message();
  }
}

// The file is 40070 bytes long, so the walker's budget is 2 * 40070 + 4096 = 84236. Each use of
// the long text costs 10001 and the key walkFacing 11: the button name and seven list items fit,
// and the next item is refused. Without a budget the list would hold 50 million characters.
TEST(OverTest, AliasesCannotBlowUpASmallFile) {
  std::ostringstream f;
  f << "controls:\n  confirm: &big \"" << std::string(10000, 'a') << "\"\n";
  f << "extensions:\n  except:\n    walkFacing: [";
  for (int i = 0; i < 5000; ++i) f << "*big, ";
  f << "]\n";
  auto got = over(Default(), f.str());
  ASSERT_FALSE(got.has_value());
  // Searched for inside the message, since a line and column come before it.
  EXPECT_NE(got.error().Message().find("aliases make the settings too large"), std::string::npos)
      << got.error().Message();
}

// Each row compares against the defaults after its change. Some files spell out a value that is
// already the default, such as seVolume +100 or saveSlots 4, and so their change does not mention
// it.
TEST(OverTest, AcceptedFiles) {
  struct {
    const char* what;
    std::string file;
    void (*change)(Settings&);  // what the file does to the defaults
  } cases[] = {
      {"empty", "", [](Settings&) {}},
      {"comments only", "# nothing\n  # here\n", [](Settings&) {}},
      {"an empty document", "---\n", [](Settings&) {}},
      {"a byte-order mark alone", "\xEF\xBB\xBF", [](Settings&) {}},
      {"empty sections", "controls:\nextensions:\n  bugs:\n", [](Settings&) {}},
      {"empty values keep", "debugMode:\nbgmVolume: ~\ncontrols:\n  confirm: \"\"\n", [](Settings&) {}},
      {"one switch", "extensions:\n  overlayMenu: true\n",
       [](Settings& s) { s.Extensions.OverlayMenu = true; }},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "debugMode: true\n",
       [](Settings& s) { s.DebugMode = true; }},
      {"true and false spellings", "debugMode: TRUE\nfullscreen: True\npreventScreenLock: FALSE\n",
       [](Settings& s) {
         s.DebugMode = s.Fullscreen = true;
         s.PreventScreenLock = false;
       }},
      {"explicit tags", "debugMode: !!bool true\nseVolume: !!int 5\n",
       [](Settings& s) {
         s.DebugMode = true;
         s.SEVolume = 5;
       }},
      {"volume edges", "bgmVolume: 0\nseVolume: +100\n", [](Settings& s) { s.BGMVolume = 0; }},
      {"least save slots", "extensions:\n  saveSlots: 4\n", [](Settings&) {}},
      {"most save slots", "extensions:\n  saveSlots: 8\n", [](Settings& s) { s.Extensions.SaveSlots = 8; }},
      {"bugs", "extensions:\n  bugs:\n    reproduceItemBug: true\n",
       [](Settings& s) { s.Extensions.Bugs.ReproduceItemBug = true; }},
      {"button names in any case", "controls:\n  confirm: CIRCLE\n  cancel: Cross\n",
       [](Settings& s) {
         s.Mapping.Confirm = controls::PadCircle;
         s.Mapping.Cancel = controls::PadCross;
       }},
      {"quoted keys and flow style", "{\"extensions\": {'shiftDash': true}}",
       [](Settings& s) { s.Extensions.ShiftDash = true; }},
      {"shared lists", "extensions:\n  except:\n    walkFacing: &w [Alpha, 1999]\n    turnToPlayer: *w\n",
       [](Settings& s) {
         // Both items get the full list, though the second is only an alias to the first, and the
         // unquoted 1999 is kept as text.
         s.Extensions.Except["walkFacing"] = {"Alpha", "1999"};
         s.Extensions.Except["turnToPlayer"] = {"Alpha", "1999"};
       }},
      {"an empty list", "extensions:\n  except:\n    walkFacing:\n",
       [](Settings& s) { s.Extensions.Except["walkFacing"] = {}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = over(Default(), c.file);
    // Prints the error on failure and ends the test there, because *got below needs a value.
    ASSERT_TRUE(got.has_value()) << got.error().Message();
    Settings want = Default();
    c.change(want);
    EXPECT_EQ(*got, want);
  }
}

// Starts from settings with an except list, bugs and slots already changed, so it would notice if
// a file that names one key in "extensions" reset the rest of that section.
TEST(OverTest, OneSwitchChangesNothingElse) {
  Settings before = customised();
  auto got = over(before, "extensions:\n  overlayMenu: true\n");
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  Settings want = before;
  want.Extensions.OverlayMenu = true;
  EXPECT_EQ(*got, want);
}

// The table is written by hand, apart from the SETTINGS_EXTENSIONS list, so a key tied to the
// wrong field there is caught here. A new bool field has to be added to it as well.
TEST(OverTest, EachSwitchItemSetsItsOwnField) {
  struct {
    const char* key;
    bool Extensions::*field;
  } items[] = {
      {"overlayMenu", &Extensions::OverlayMenu},
      {"smoothCharacterWalk", &Extensions::SmoothCharacterWalk},
      {"placeEventsFirst", &Extensions::PlaceEventsFirst},
      {"smoothScroll", &Extensions::SmoothScroll},
      {"shiftDash", &Extensions::ShiftDash},
      {"shiftMessage", &Extensions::ShiftMessage},
      {"savePreview", &Extensions::SavePreview},
      {"shopComfort", &Extensions::ShopComfort},
      {"equipComfort", &Extensions::EquipComfort},
      {"cancelIsNo", &Extensions::CancelIsNo},
      {"messageWaitMark", &Extensions::MessageWaitMark},
      {"walkFacing", &Extensions::WalkFacing},
      {"turnToPlayer", &Extensions::TurnToPlayer},
      {"messageHistory", &Extensions::MessageHistory},
      {"itemHelp", &Extensions::ItemHelp},
      {"magicHelp", &Extensions::MagicHelp},
      {"levelUpHeal", &Extensions::LevelUpHeal},
      {"retryDefeat", &Extensions::RetryDefeat},
      {"battleComfort", &Extensions::BattleComfort},
  };
  std::vector<std::string_view> listed;
  for (const auto& item : switchItems()) listed.push_back(item.name);
  std::vector<std::string_view> want;
  for (const auto& item : items) want.push_back(item.key);
  // Compares names and order at once, so a switch that is missing, extra or moved fails.
  EXPECT_EQ(listed, want) << "the switch items are the record's bool fields, in its order";
  for (const auto& item : items) {
    SCOPED_TRACE(item.key);
    EXPECT_EQ(findSwitch(item.key), item.field);
    auto got = over(Default(), fmt::format("extensions:\n  {}: true\n", item.key));
    ASSERT_TRUE(got.has_value()) << got.error().Message();
    Settings want = Default();
    want.Extensions.*item.field = true;
    EXPECT_EQ(*got, want);
    // The default of each switch is false, so inverting it for this work must give the same
    // settings as setting it to true.
    auto inverted = over(Default(), fmt::format("extensions:\n  except:\n    {}: [Work]\n", item.key));
    ASSERT_TRUE(inverted.has_value()) << inverted.error().Message();
    // Spelled in lower case although the file says Work, so this also relies on names matching in
    // any case.
    Settings forWork = inverted->ForWork("work");
    // The copy still carries the list that caused the inversion, which want does not have.
    forWork.Extensions.Except.clear();
    EXPECT_EQ(forWork, want) << "only its own switch is inverted";
  }
  // Keys that stand in "extensions" or "bugs" but are no bool fields of Extensions;
  // reproduceItemBug is a bool, yet of the nested record.
  for (const char* other : {"saveSlots", "except", "bugs", "reproduceItemBug"})
    EXPECT_EQ(findSwitch(other), nullptr) << other;
}

// Lays several files over the defaults one after another, as a caller does with the files it
// finds, and compares the outcome after the last.
TEST(OverTest, LayersOfFiles) {
  struct step {
    std::string file;
    // Whether this file must be refused; the files after it are still laid over what was there
    // before.
    bool fails;
  };
  struct {
    const char* what;
    std::vector<step> files;
    void (*change)(Settings&);
  } cases[] = {
      {"later files win key by key",
       {{"bgmVolume: 50\nseVolume: 60\n", false}, {"seVolume: 70\n", false}, {"debugMode: true\n", false}},
       [](Settings& s) {
         s.BGMVolume = 50;
         s.SEVolume = 70;
         s.DebugMode = true;
       }},
      {"a failing file is skipped",
       {{"bgmVolume: 50\n", false}, {"bgmVolume: 10\nseVolume: 101\n", true}, {"fullscreen: true\n", false}},
       [](Settings& s) {
         // The refused file also held a valid bgmVolume of 10, which must not come through.
         s.BGMVolume = 50;
         s.Fullscreen = true;
       }},
      {"except items are replaced one by one",
       {{"extensions:\n  except:\n    walkFacing: [A]\n    turnToPlayer: [B]\n", false},
        {"extensions:\n  except:\n    turnToPlayer: [C, D]\n", false},
        {"extensions:\n  overlayMenu: true\n", false}},
       [](Settings& s) {
         // The second file names only turnToPlayer, so walkFacing keeps its list; the third has no
         // except at all and changes neither.
         s.Extensions.Except = {{"walkFacing", {"A"}}, {"turnToPlayer", {"C", "D"}}};
         s.Extensions.OverlayMenu = true;
       }},
      {"an empty except clears every list",
       {{"extensions:\n  except:\n    walkFacing: [A]\n", false},
        {"extensions:\n  except:\n", false},
        {"extensions:\n  except:\n    itemHelp: [E]\n", false}},
       [](Settings& s) {
         // The list of the first file is gone because an empty except clears the map before the
         // third file adds its own.
         s.Extensions.Except = {{"itemHelp", {"E"}}};
       }},
      {"inherited buttons give way across files",
       {{"controls:\n  confirm: r1\n", false},
        {"controls:\n  history: l1\n", false},
        {"seVolume: 0\n", false}},
       [](Settings& s) {
         // Confirm stays on r1 from the first file although the second sets another action, and
         // the last file, which names no buttons, must leave the mapping alone.
         s.Mapping = {controls::PadR1, controls::PadCircle, controls::PadTriangle, controls::PadButtons{},
                      controls::PadL1};
         s.SEVolume = 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Settings s = Default();
    for (const auto& f : c.files) {
      auto next = over(s, f.file);
      ASSERT_EQ(next.has_value(), !f.fails) << f.file;
      // Moves on only after a success; otherwise s stays as the last good file left it.
      if (next) s = *next;
    }
    Settings want = Default();
    c.change(want);
    EXPECT_EQ(s, want);
  }
}

// One switch starts on and the other off, so the rows show that a listed switch is turned round
// and not just set. The last row, "alph", makes sure that part of a name does not match, and "été"
// that letters outside ASCII are matched in any case.
TEST(ForWorkTest, InvertsListedSwitches) {
  Settings s;
  s.Extensions.TurnToPlayer = true;
  s.Extensions.Except = {
      {"turnToPlayer", {"Alpha", "alpha"}},
      {"walkFacing", {"Beta", "Été"}},
  };
  const Settings before = s;
  struct {
    const char* name;
    // The values expected after ForWork; the start is true and false, which the rows for unlisted
    // names repeat.
    bool turnToPlayer, walkFacing;
  } cases[] = {
      {"ALPHA", false, false},  // listed twice, inverted once
      {"Beta", true, true},    {"été", true, true},   {"", true, false},
      {"Gamma", true, false},  {"alph", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings w = s.ForWork(c.name);
    EXPECT_EQ(w.Extensions.TurnToPlayer, c.turnToPlayer);
    EXPECT_EQ(w.Extensions.WalkFacing, c.walkFacing);
    // Puts the two checked switches back, so the comparison covers the rest of the settings, the
    // except lists included.
    w.Extensions.TurnToPlayer = before.Extensions.TurnToPlayer;
    w.Extensions.WalkFacing = before.Extensions.WalkFacing;
    EXPECT_EQ(w, before) << "only the listed switches change";
  }
  // ForWork works on a copy, so after all the calls the original must be unchanged.
  EXPECT_EQ(s, before);
}

// Takes its rows from switchItems(), so a newly added switch is covered here without a change to
// the test.
TEST(ForWorkTest, EveryListedSwitchCanBeInverted) {
  for (const auto& item : switchItems()) {
    SCOPED_TRACE(item.name);
    auto s = over(Default(), fmt::format("extensions:\n  except:\n    {}: [Work]\n", item.name));
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    EXPECT_TRUE(s->ForWork("work").Extensions.*item.field);
  }
}

// Lines written as "#key: value" (an item switched off by its leading "#").
std::vector<std::string> commentedItems(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    // Items may be indented; only the first character that is no space decides whether the line
    // counts.
    auto hash = line.find_first_not_of(' ');
    // Leaves out blank lines, lines in force and a "#" with nothing after it.
    if (hash == std::string::npos || line[hash] != '#' || hash + 1 >= line.size()) continue;
    auto colon = line.find(": ", hash);
    if (colon == std::string::npos) continue;
    // Needs at least one character between "#" and the colon, since the loop below would accept an
    // empty key.
    bool key = colon > hash + 1;
    // Only letters may stand there, which drops prose such as "# note: text" because of its space.
    // The cast is needed because isalpha is undefined for negative values, which bytes of
    // non-ASCII text can be where char is signed.
    for (size_t i = hash + 1; i < colon; ++i) key = key && std::isalpha(static_cast<unsigned char>(line[i]));
    if (key) lines.push_back(line);
  }
  return lines;
}

// Guards what the code relies on in both texts: write adds the byte-order mark itself, so the text
// may not begin with one, and swapped looks for the two button lines with exactly this spacing.
TEST(TextsTest, Layout) {
  for (std::string_view text : {template_, recommended}) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string_view::npos);
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("\n  #confirm: cross    # 決定\n"), std::string_view::npos);
    EXPECT_NE(text.find("\n  #cancel: circle    # 取消\n"), std::string_view::npos);
  }
}

// A file created from the plain text must act as if there were none, while it still shows each
// switch as a commented line that the user can turn on.
TEST(TextsTest, PlainTextChangesNothing) {
  auto got = over(Default(), template_);
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  EXPECT_EQ(*got, Default());
  for (const auto& item : switchItems())
    EXPECT_NE(template_.find(fmt::format("\n  #{}: true\n", item.name)), std::string_view::npos) << item.name;
}

TEST(TextsTest, RecommendedTextSwitchesOnComforts) {
  auto got = over(Default(), recommended);
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  Settings want = Default();
  // levelUpHeal is the one switch that the recommended text leaves off; any switch added later is
  // expected to be on.
  for (const auto& item : switchItems()) want.Extensions.*item.field = item.name != "levelUpHeal";
  want.Extensions.SaveSlots = 8;
  EXPECT_EQ(*got, want);
  // The switch left off must still be offered as a commented line.
  EXPECT_NE(recommended.find("\n  #levelUpHeal: true\n"), std::string_view::npos);
}

// Turns on one commented item at a time and reads the whole text, so a misspelt key or a bad
// sample value in a comment is found. It asks only that the file is accepted, not what it sets.
TEST(TextsTest, EveryCommentedItemReadsOnceItsHashGoes) {
  for (std::string_view text : {template_, recommended}) {
    auto lines = commentedItems(text);
    // Keeps the loop from passing with nothing to do if commentedItems stops recognising the
    // lines.
    EXPECT_GE(lines.size(), 10u);
    for (const auto& line : lines) {
      SCOPED_TRACE(line);
      std::string edited(text);
      // The newlines on both sides make this match the full line and not a part of a longer one.
      auto at = edited.find("\n" + line + "\n");
      ASSERT_NE(at, std::string::npos);
      // at is the newline before the line, so at + 1 is its start and line.find('#') the offset of
      // its first hash: with an indent of two spaces, at + 3 is erased. A later "#" that starts a
      // note stays.
      edited.erase(at + 1 + line.find('#'), 1);
      auto got = over(Default(), edited);
      EXPECT_TRUE(got.has_value()) << got.error().Message();
    }
  }
}

// The first text lacks the confirm line and fails at once. In the second that line is found and
// changed before the cancel line turns out to be missing; only the error comes back, not the
// half-changed text.
TEST(TextsTest, SwappedNeedsBothLines) {
  auto got = swapped("controls:\n  #cancel: circle    # 取消\n");
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().Message(), "the settings file has no line \"  #confirm: cross    # 決定\" to change");
  got = swapped("  #confirm: cross    # 決定\n");
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().Message(), "the settings file has no line \"  #cancel: circle    # 取消\" to change");
}

// The bytes expected on disk, since the built-in texts themselves carry no mark.
base::Bytes withMark(std::string_view text) {
  base::Bytes b = base::ToBytes("\xEF\xBB\xBF");
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

TEST(CreateWithTest, WritesTheChosenText) {
  struct {
    bool recommended, swap;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "recommended " << c.recommended << " swap " << c.swap);
    testkit::TempDir dir;
    // The folder does not exist yet, so creating the file has to create the folders above it too.
    const std::string folder = dir.Path("Kelplay/sub");
    ASSERT_TRUE(CreateWith(folder, c.recommended, c.swap).ok());
    base::Bytes written = testkit::ReadFile(base::JoinPath(folder, "settings.yml"));
    std::string text(c.recommended ? recommended : template_);
    // Uses the function under test, so this comparison shows only that its result is what gets
    // written; what the swap means is checked through the buttons below.
    if (c.swap) text = *swapped(text);
    EXPECT_EQ(written, withMark(text));

    // Reads the very bytes from disk, so the mark at their start must not disturb the reader.
    auto back = Default().Over(written);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    Settings want = *over(Default(), c.recommended ? recommended : template_);
    if (c.swap) {
      // The swapped text has to read as confirm on circle and cancel on cross, with nothing else
      // changed.
      want.Mapping.Confirm = controls::PadCircle;
      want.Mapping.Cancel = controls::PadCross;
    }
    EXPECT_EQ(*back, want);

    struct stat st {};
    ASSERT_EQ(::stat(base::JoinPath(folder, "settings.yml").c_str(), &st), 0);
    // umask can be read only by setting it, so it is set to 0 for a moment and then put back.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // The process's mask takes bits away from the requested 0644: 022 leaves 0644, while 077
    // leaves 0600.
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);
  }
}

// The call reports success because a file that is already there is no failure. Its content would
// not pass as settings, which must not matter here as it is neither read nor changed.
TEST(CreateWithTest, NeverReplacesAFile) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "settings.yml", "mine: [1]\n");
  EXPECT_TRUE(CreateWith(dir.path(), true, true).ok());
  EXPECT_EQ(testkit::ReadFile(dir.Path("settings.yml")), base::ToBytes("mine: [1]\n"));
}

// The name is taken, but not by a regular file. That must not count as the harmless case of a file
// already there, so an error with the full path is expected instead of success.
TEST(CreateWithTest, ANameThatIsNoFileIsNamedInTheError) {
  struct {
    const char* what;
    // outside is the target for a link; the row that makes a fifo does not use it.
    void (*make)(const std::string& path, const std::string& outside);
  } cases[] = {
      {"dangling link", [](const std::string& p, const std::string& o) { fs::create_symlink(o, p); }},
#ifndef _WIN32
      {"fifo", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    const std::string path = dir.Path("settings.yml");
    c.make(path, dir.Path("missing.yml"));
    base::Status st = CreateWith(dir.path(), true, false);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().Message(), "write " + path + ": not a regular file");
    // Creating the file by following the dangling link would have made its target appear.
    EXPECT_FALSE(fs::exists(dir.Path("missing.yml"))) << "nothing is written through the link";
  }
}

// Which steps are to fail; a row names only those it wants and the others keep working.
struct failures {
  bool create = false, write = false, close = false, remove = false;
};

// Fails the chosen steps of writing a file.
class failingOps : public base::FileOps, public failures {
 public:
  // The flags become members of this class, so each method tests its own by its bare name.
  explicit failingOps(failures f) : failures(f) {}

  base::Result<std::pair<int, std::string>> CreateTemp(const std::string& dir, const std::string& prefix,
                                                       unsigned mode) override {
    // Fails before the real call, so no temporary file comes into being.
    if (create) return base::Error::New("create failed");
    return FileOps::CreateTemp(dir, prefix, mode);
  }
  base::Status Write(int fd, base::ByteView data) override {
    if (write) return base::Error::New("write failed");
    return FileOps::Write(fd, data);
  }
  base::Status Close(int fd) override {
    // The real close runs even when a failure is asked for, so the test leaves no descriptor open.
    base::Status real = FileOps::Close(fd);
    if (close) return base::Error::New("close failed");
    return real;
  }
  base::Status Remove(const std::string& path) override {
    // The file stays on disk in this case, as it would after a removal that really failed.
    if (remove) return base::Error::New("remove failed");
    return FileOps::Remove(path);
  }
};

// Each row breaks one or two steps and expects an error as well as no settings.yml. With two
// broken steps the first failure is the one reported: a failed close or removal after a failed
// write does not hide the write error.
TEST(CreateWithTest, FailedWritesLeaveNoFile) {
  struct {
    const char* what;
    failures fail;
    // The {} stands for the full path of settings.yml, known only once the temporary folder
    // exists.
    const char* err;
    bool fileLeft;
  } cases[] = {
      {"create", {.create = true}, "open {}: create failed", false},
      {"write", {.write = true}, "write {}: write failed", false},
      {"close", {.close = true}, "close {}: close failed", false},
      {"write and close", {.write = true, .close = true}, "write {}: write failed", false},
      // The name is only taken by a finished file.
      {"write and remove", {.write = true, .remove = true}, "write {}: write failed", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    // Declared before scoped and therefore destroyed after it, so the installed operations never
    // outlive their object.
    failingOps ops(c.fail);
    base::ScopedFileOps scoped(&ops);
    base::Status st = CreateWith(dir.path(), false, false);
    ASSERT_FALSE(st.ok());
    // Named by the file being written, never its temporary.
    EXPECT_EQ(st.error().Message(), fmt::format(fmt::runtime(c.err), dir.Path("settings.yml")));
    EXPECT_EQ(fs::exists(dir.Path("settings.yml")), c.fileLeft);
  }
}

// The file is written where the file system has no locks; the leftover of a killed write goes at the
// next one.
TEST(CreateWithTest, WritesWithoutLocksAndSweepsKilledWrites) {
  {
    testkit::TempDir dir;
    // The name begins with a dot and the "settings" that write passes along, which is how the
    // leftover is told from other files.
    testkit::WriteFile(dir.path(), ".settings-123", "left by a killed write");
    ASSERT_TRUE(CreateWith(dir.path(), true, false).ok());
    EXPECT_TRUE(fs::exists(dir.Path("settings.yml")));
    EXPECT_FALSE(fs::exists(dir.Path(".settings-123")));
  }
  for (const testkit::LockAnswer& answer : testkit::NoLockAnswers()) {
    SCOPED_TRACE(answer.name);
    testkit::TempDir dir;
    testkit::NoLocksOps ops(answer.code);
    base::ScopedFileOps scoped(&ops);
    base::Status st = CreateWith(dir.path(), true, false);
    ASSERT_TRUE(st.ok()) << st.error().Message();
    EXPECT_TRUE(Exists({dir.path()}));
    // Shows that a lock was really asked for, so the row did test the refused answer and not a
    // path without locks.
    EXPECT_GE(ops.locks, 1);
  }
}

TEST(ExistsTest, LooksForTheFileInEachFolder) {
  testkit::TempDir dir;
  testkit::MakeDir(dir.path(), "none");
  testkit::WriteFile(dir.path(), "file/settings.yml", "");
  testkit::MakeDir(dir.path(), "folder/settings.yml");
  fs::create_directories(dir.Path("dangling"));
  fs::create_symlink(dir.Path("missing"), dir.Path("dangling/settings.yml"));
  struct {
    // An empty entry is skipped and does not end the search, so a file in a later folder is still
    // found.
    std::vector<std::string> dirs;
    bool want;
  } cases[] = {
      {{}, false},
      {{""}, false},
      {{dir.Path("none"), dir.Path("gone")}, false},
      {{dir.Path("dangling")}, false},
      {{"", dir.Path("none"), dir.Path("file")}, true},
      {{dir.Path("folder")}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.dirs));
    EXPECT_EQ(Exists(c.dirs), c.want);
  }
}

}  // namespace
}  // namespace settings

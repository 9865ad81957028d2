#include "cmd/kelplay/shell/entry.h"
#include "cmd/kelplay/shell/loop.h"

#include <sstream>

#include <gtest/gtest.h>

#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

// Compared as a whole, so a changed flag or help text has to be changed here too. The layout is
// that of FlagSet::PrintDefaults: "  -v" is four characters long and keeps its text on the same
// line after a tab, while longer heads put it on the next line. The default of -map is printed
// because -1 is not a zero value.
const char kUsage[] =
    "Usage: Kelplay [options] [game directory or archive]\n"
    "  -dump-script string\n"
    "    \twrite the work's event scripts to a new UTF-8 file\n"
    "  -hash\n"
    "    \tprint the hash that names the work, from its pictures of characters, and quit\n"
    "  -map int\n"
    "    \tinspect a map background, or limit --dump-script to one map (default -1)\n"
    "  -save-dir string\n"
    "    \tdirectory for game save files (defaults to the game data directory, or for an archive a folder of "
    "its name beside it)\n"
    "  -source string\n"
    "    \tgame data directory, or an LZH or ZIP or self-extracting archive\n"
    "  -v\tprint the commit this program was built from\n";

// Records which entry point ran with what.
struct Recorder {
  // Nothing clears these between runs. A field that the called entry point does not set keeps its
  // earlier value, which is why most tests make a new Recorder for each command line.
  std::string called, source, saveDir, output;
  std::int64_t map = 0;
  base::Error result;

  // The callbacks capture this, so the Recorder has to outlive the EntryPoints made from it.
  EntryPoints points() {
    EntryPoints e;
    e.run = [this](const std::string& s, const std::string& d, std::int64_t m) {
      called = "run", source = s, saveDir = d, map = m;
      return result;
    };
    e.printWorkHash = [this](std::ostream& out, const std::string& s) {
      called = "hash", source = s;
      // A failing hash writes nothing, so a test can tell that no partial line reaches standard
      // output.
      if (result.ok()) out << "0123456789abcdef  work\n";
      return result;
    };
    e.dumpEventScripts = [this](const std::string& s, const std::string& o, std::int64_t m) {
      called = "dump", source = s, output = o, map = m;
      return result;
    };
    e.version = [] { return std::string("Kelplay commit 0123456"); };
    return e;
  }
};

struct Outcome {
  int status;
  std::string out, err;
};

// Takes the recorder by reference, so that the caller can plant a result before the run and read
// the recorded call after it.
Outcome runWith(Recorder& rec, std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = entryMain(args, out, err, rec.points());
  return {status, out.str(), err.str()};
}

TEST(Entry, HelpPrintsUsageOnStandardError) {
  // One dash and two are the same to the parser. Asking for help is not an error, so the status is
  // 0 although the text goes to standard error.
  for (std::string h : {"-h", "--help", "-help", "--h"}) {
    Recorder rec;
    Outcome r = runWith(rec, {h});
    EXPECT_EQ(r.status, 0) << h;
    EXPECT_EQ(r.err, kUsage) << h;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(rec.called, "");
  }
}

TEST(Entry, ParseErrorsGiveTheirLineThenTheUsage) {
  // The line is expected without its newline. {"-v", "-nosuch"} shows that the whole command line
  // is parsed before the version is acted on. 9223372036854775808 is 2^63, one more than the
  // largest value of -map, and -9223372036854775809 is one below the smallest. With an "x" or a
  // "_" behind it, the same number is malformed rather than too large.
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"-map"}, "flag needs an argument: -map"},
      {{"---v"}, "bad flag syntax: ---v"},
      {{"-=x"}, "bad flag syntax: -=x"},
      {{"-nosuch"}, "flag provided but not defined: -nosuch"},
      {{"-v", "-nosuch"}, "flag provided but not defined: -nosuch"},
      {{"--map=x"}, "invalid value \"x\" for flag -map: parse error"},
      {{"-map", "99999999999999999999"},
       "invalid value \"99999999999999999999\" for flag -map: value out of range"},
      {{"-map", "0x"}, "invalid value \"0x\" for flag -map: parse error"},
      {{"-map", "9223372036854775808"},
       "invalid value \"9223372036854775808\" for flag -map: value out of range"},
      {{"-map", "9223372036854775808x"}, "invalid value \"9223372036854775808x\" for flag -map: parse error"},
      {{"-map", "9223372036854775808_"}, "invalid value \"9223372036854775808_\" for flag -map: parse error"},
      {{"-map=-9223372036854775809"},
       "invalid value \"-9223372036854775809\" for flag -map: value out of range"},
      {{"-map", "1__0"}, "invalid value \"1__0\" for flag -map: parse error"},
      {{"--hash=maybe"}, "invalid boolean flag hash: parse error"},
      {{"-source"}, "flag needs an argument: -source"},
  };
  for (const auto& c : cases) {
    Recorder rec;
    Outcome r = runWith(rec, c.args);
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_EQ(r.err, c.line + "\n" + kUsage);
    EXPECT_EQ(rec.called, "");
  }
}

TEST(Entry, VersionComesBeforeTheOtherChecks) {
  Recorder rec;
  // Two positionals alone would end with status 2, as the next test shows; with -v they are not
  // looked at.
  Outcome r = runWith(rec, {"-v", "a", "b"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Kelplay commit 0123456\n");
  EXPECT_EQ(r.err, "");
  r = runWith(rec, {"--v=true"});
  EXPECT_EQ(r.out, "Kelplay commit 0123456\n");
}

TEST(Entry, MisusedPositionalsPrintOnlyTheUsage) {
  // These parse without an error but make no sense together: a source given both by flag and by
  // position, two positionals, and a hash with no source or an empty one. No line explains them,
  // so standard error must equal the usage exactly.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--source", "a", "b"}, {"a", "b"}, {"--hash"}, {"--hash", "--source="}}) {
    Recorder rec;
    Outcome r = runWith(rec, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, kUsage);
    EXPECT_EQ(rec.called, "");
  }
}

TEST(Entry, ChoosesOneToolOrThePlayer) {
  // The hash goes before the dump, and the dump before the player. Sources are expected in their
  // shortest form: "w//x/./y/" becomes "w/x/y" and "work/../other" becomes "other", but an absent
  // source stays empty instead of becoming ".". After "--" the word "-a" is a positional, and 0x10
  // is read as 16.
  struct Case {
    std::vector<std::string> args;
    std::string called, source;
    std::int64_t map;
  } cases[] = {
      {{"--hash", "--dump-script", "out.txt", "work"}, "hash", "work", 0},
      {{"--hash=true", "work"}, "hash", "work", 0},
      {{"-hash=1", "-source", "w//x/./y/"}, "hash", "w/x/y", 0},
      {{"--dump-script", "out.txt", "--map=3", "work/../other"}, "dump", "other", 3},
      {{"--dump-script=out.txt"}, "dump", "", -1},
      {{"--source", "a"}, "run", "a", -1},
      {{"a"}, "run", "a", -1},
      {{"-map", "0x10", "--", "-a"}, "run", "-a", 16},
      {{"-map", "2147483648", "w"}, "run", "w", 2147483648},
      {{"-map=-9223372036854775808", "w"}, "run", "w", INT64_MIN},
      // The dump tool gets the number as the player does, to refuse it with the same words.
      {{"--dump-script", "o", "-map", "4294967296"}, "dump", "", 4294967296},
      {{"--dump-script", "o", "-map", "-4294967296"}, "dump", "", -4294967296},
      {{"-save-dir", "saves", "-map=-1", "work/"}, "run", "work", -1},
      {{"-", "x"}, "", "", 0},  // "-" is positional: two positionals
      {{}, "run", "", -1},
  };
  for (const auto& c : cases) {
    Recorder rec;
    Outcome r = runWith(rec, c.args);
    EXPECT_EQ(rec.called, c.called) << c.args.size();
    // An empty name stands for a refused command line; no entry point ran, so there are no
    // recorded arguments to compare.
    if (c.called.empty()) continue;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(rec.source, testkit::NativePath(c.source));
    // The hash callback is given no map number, so the map in its rows is not compared.
    if (c.called != "hash") {
      EXPECT_EQ(rec.map, c.map);
    }
  }
  Recorder rec;
  runWith(rec, {"-save-dir", "saves", "w"});
  EXPECT_EQ(rec.saveDir, "saves");
}

TEST(Entry, FailuresPrintOneLineAndEndWithOne) {
  Recorder rec;
  // The same planted error goes through the player, the hash and the dump in turn, and each has to
  // turn it into status 1.
  rec.result = base::Error::New("game data at \"w\": open RPG.EXE: file does not exist");
  Outcome r = runWith(rec, {"w"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "game data at \"w\": open RPG.EXE: file does not exist\n");
  r = runWith(rec, {"--hash", "w"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  r = runWith(rec, {"--dump-script", "o", "w"});
  EXPECT_EQ(r.status, 1);

  // Closing the window reaches entryMain as an error too. It is wrapped here, so it has to be
  // recognised through the added text and not by comparing messages.
  rec.result = base::Wrap(errTerminated, "window closed");
  r = runWith(rec, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// Without a console, a start that fails shows what it would have printed, once, and keeps its status; a
// start that does not fail shows nothing, even where it printed on standard error (a help request).
TEST(Entry, WithoutAConsoleAFailedStartShowsWhatItWouldPrint) {
  struct shownCase {
    std::vector<std::string> args;
    base::Error result;
    bool shown;
  };
  const base::Error failed = base::Error::New("game data at \"w\": not a ZIP archive");
  const shownCase cases[] = {
      {{"w"}, failed, true},
      {{"--hash", "w"}, failed, true},
      {{"--dump-script", "o", "w"}, failed, true},
      {{"a", "b"}, {}, true},
      {{"-nosuch"}, {}, true},
      {{"-map", "x"}, {}, true},
      {{"w"}, {}, false},
      {{"w"}, base::Wrap(errTerminated, "window closed"), false},
      {{"-v", "a", "b"}, {}, false},
      {{"-h"}, {}, false},
  };
  for (const auto& c : cases) {
    const std::string name = ::testing::PrintToString(c.args);
    // Each row runs twice, first through entryMain to learn the status and the text, then through
    // entryMainShown. The expected text is thus taken from the first run and not spelled out in
    // the table.
    Recorder printing;
    printing.result = c.result;
    const Outcome printed = runWith(printing, c.args);

    Recorder rec;
    rec.result = c.result;
    std::ostringstream out;
    std::vector<std::string> shown;
    const int status =
        entryMainShown(c.args, out, rec.points(), [&](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(status, printed.status) << name;
    EXPECT_EQ(out.str(), printed.out) << name;
    EXPECT_EQ(rec.called, printing.called) << name;
    if (c.shown) {
      // Without this, a row that printed nothing could pass by showing one empty text.
      EXPECT_NE(printed.err, "") << name;
      // Comparing the whole list also checks that the text was shown in one call and not line by
      // line.
      EXPECT_EQ(shown, std::vector<std::string>{printed.err}) << name;
    } else {
      EXPECT_EQ(shown, std::vector<std::string>{}) << name;
    }
  }
}

}  // namespace
}  // namespace kelplay

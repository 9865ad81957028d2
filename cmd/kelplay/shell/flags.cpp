/*
 * Parses command-line flags into variables the caller owns and prints their help. The caller first
 * registers each flag with String, Int or Bool, then calls Parse, which writes values through the
 * stored pointers as it meets them and leaves the positionals in rest_. Because values are stored
 * on the way, a command line that fails halfway has already changed the targets of the flags
 * before the error. parseInt and parseBool define what a value may look like.
 */
#include "cmd/kelplay/shell/flags.h"

#include <limits>

#include <fmt/format.h>

#include "internal/base/quote.h"

namespace kelplay {

void FlagSet::String(std::string name, std::string* target, std::string usage) {
  // The target's present value becomes the default shown in the help, so it has to be set before
  // registering. The pointer is kept and must stay valid until Parse is done.
  flags_[std::move(name)] = Flag{Kind::String, target, std::move(usage), *target};
}

void FlagSet::Int(std::string name, std::int64_t* target, std::string usage) {
  flags_[std::move(name)] = Flag{Kind::Int, target, std::move(usage), fmt::format("{}", *target)};
}

void FlagSet::Bool(std::string name, bool* target, std::string usage) {
  flags_[std::move(name)] = Flag{Kind::Bool, target, std::move(usage), *target ? "true" : "false"};
}

FlagSet::Outcome FlagSet::fail(std::ostream& err, const std::string& line) const {
  err << line << '\n';
  usage(err);
  return Outcome::Failed;
}

void FlagSet::usage(std::ostream& out) const {
  if (usage_) {
    usage_(*this, out);
  } else {
    PrintDefaults(out);
  }
}

FlagSet::Outcome FlagSet::Parse(const std::vector<std::string>& args, std::ostream& err) {
  size_t i = 0;
  while (i < args.size()) {
    const std::string& s = args[i];
    // Stops at the first positional, so later words are not read as flags. A lone "-" is one too.
    if (s.size() < 2 || s[0] != '-') break;
    size_t dashes = 1;
    if (s[1] == '-') {
      dashes = 2;
      // A bare "--" is dropped and ends the flags, so "-- -a" leaves "-a" as a positional.
      if (s.size() == 2) {
        ++i;
        break;
      }
    }
    std::string name = s.substr(dashes);
    // One or two dashes are gone by now: "---v" leaves "-v" and "-=x" leaves "=x", and neither is
    // a name.
    if (name.empty() || name[0] == '-' || name[0] == '=') return fail(err, "bad flag syntax: " + s);
    ++i;
    bool hasValue = false;
    std::string value;
    // Splits at the first "=", so a value may hold more of them.
    if (size_t eq = name.find('=', 1); eq != std::string::npos) {
      value = name.substr(eq + 1);
      hasValue = true;
      name.resize(eq);
    }
    auto it = flags_.find(name);
    if (it == flags_.end()) {
      // Reached only when the name is not registered, so a program can define its own -h or -help.
      if (name == "help" || name == "h") {
        usage(err);
        return Outcome::Help;
      }
      return fail(err, "flag provided but not defined: -" + name);
    }
    Flag& flag = it->second;
    // A boolean never takes the next word: in "-hash work" the word stays a positional, and a
    // value needs "=".
    if (flag.kind == Kind::Bool) {
      bool v = true;
      if (hasValue && !parseBool(value, &v))
        return fail(err, fmt::format("invalid boolean flag {}: parse error", name));
      *static_cast<bool*>(flag.target) = v;
      continue;
    }
    // The next word is taken whatever it begins with, so "-map -5" works.
    if (!hasValue && i < args.size()) {
      value = args[i++];
      hasValue = true;
    }
    if (!hasValue) return fail(err, "flag needs an argument: -" + name);
    if (flag.kind == Kind::String) {
      *static_cast<std::string*>(flag.target) = value;
    } else {
      std::int64_t v = 0;
      if (std::string why = parseInt(value, &v); !why.empty())
        return fail(err, fmt::format("invalid value {} for flag -{}: {}", base::Quote(value), name, why));
      *static_cast<std::int64_t*>(flag.target) = v;
    }
  }
  rest_.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return Outcome::Parsed;
}

void FlagSet::PrintDefaults(std::ostream& out) const {
  for (const auto& [name, flag] : flags_) {
    std::string line = "  -" + name;
    if (flag.kind == Kind::String) line += " string";
    if (flag.kind == Kind::Int) line += " int";
    line += line.size() <= 4 ? "\t" : "\n    \t";
    line += flag.usage;
    bool zero = flag.defaultText.empty() || flag.defaultText == "false" || flag.defaultText == "0";
    if (!zero)
      line += fmt::format(" (default {})",
                          flag.kind == Kind::String ? base::Quote(flag.defaultText) : flag.defaultText);
    out << line << '\n';
  }
}

namespace {

// Sets the bit in which small and capital letters differ. Other characters may change too, but
// none of them lands in a to z.
char lower(char c) { return static_cast<char>(c | ('x' - 'X')); }

// An underscore must stand between digits, with a base prefix counting as a digit: "1_0" and
// "0x_1" pass, "1__0", "_1" and "1_" do not. saw holds the kind of the last character: ^ for the
// start, 0 for a digit or prefix, _ for an underscore and ! for anything else.
bool underscoreOK(std::string_view s) {
  char saw = '^';
  size_t i = 0;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' && (lower(s[1]) == 'b' || lower(s[1]) == 'o' || lower(s[1]) == 'x')) {
    i = 2;
    saw = '0';
    hex = lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    if ((s[i] >= '0' && s[i] <= '9') || (hex && lower(s[i]) >= 'a' && lower(s[i]) <= 'f')) {
      saw = '0';
      continue;
    }
    if (s[i] == '_') {
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    if (saw == '_') return false;
    saw = '!';
  }
  return saw != '_';
}

}  // namespace

// Returns an empty string on success and otherwise the reason; out is written only on success.
std::string parseInt(const std::string& text, std::int64_t* out) {
  std::string_view s = text;
  if (s.empty()) return "parse error";
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    s.remove_prefix(1);
    if (s.empty()) return "parse error";
  }
  unsigned base = 10;
  if (s[0] == '0') {
    if (s.size() >= 3 && lower(s[1]) == 'b') {
      base = 2;
      s.remove_prefix(2);
    } else if (s.size() >= 3 && lower(s[1]) == 'o') {
      base = 8;
      s.remove_prefix(2);
    } else if (s.size() >= 3 && lower(s[1]) == 'x') {
      base = 16;
      s.remove_prefix(2);
    } else {
      // A leading zero means octal, so "010" is 8. "0x" also comes here, being too short for a
      // prefix, and fails because x is no octal digit.
      base = 8;
      s.remove_prefix(1);
      if (s.empty()) {  // "0" alone
        *out = 0;
        return "";
      }
    }
  }
  bool underscores = false;
  std::uint64_t n = 0;
  // The negative side reaches one further. The magnitude is kept unsigned, so 2^63 can be negated
  // to the smallest value without signed overflow.
  const std::uint64_t limit = neg ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 63) - 1;
  for (char c : s) {
    unsigned d;
    if (c == '_') {
      underscores = true;
      continue;
    } else if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (lower(c) >= 'a' && lower(c) <= 'z') {
      d = static_cast<unsigned>(lower(c) - 'a' + 10);
    } else {
      return "parse error";
    }
    if (d >= base) return "parse error";
    // Tested by division before multiplying, since n * base + d could wrap round unnoticed.
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / base) return "value out of range";
    n = n * base + d;
  }
  // Gets the whole text, because it skips the sign and the prefix itself.
  if (underscores && !underscoreOK(text)) return "parse error";
  // A bare prefix ("0x") has no digits.
  if (s.empty() || s.find_first_not_of('_') == std::string_view::npos) return "parse error";
  // The sign's range is checked once the text has read as a number: "9223372036854775808x" is a
  // syntax error, not an overflow.
  if (n > limit) return "value out of range";
  *out = neg ? static_cast<std::int64_t>(0 - n) : static_cast<std::int64_t>(n);
  return "";
}

// Accepts just these spellings, so "yes" or "tRUE" is refused, and then leaves out as it was.
bool parseBool(const std::string& text, bool* out) {
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"})
    if (text == t) return *out = true, true;
  for (const char* f : {"0", "f", "F", "FALSE", "false", "False"})
    if (text == f) return *out = false, true;
  return false;
}

}  // namespace kelplay

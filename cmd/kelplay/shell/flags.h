#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kelplay {

// Command-line options as the player has always read them: one or two dashes, a value after "=" or as
// the next argument, parsing stopping at the first argument that is not an option or after "--".
class FlagSet {
 public:
  void String(std::string name, std::string* target, std::string usage);
  void Int(std::string name, std::int64_t* target, std::string usage);
  void Bool(std::string name, bool* target, std::string usage);

  enum class Outcome { Parsed, Help, Failed };
  // On failure, err receives the error line and the usage; on a help request, the usage.
  Outcome Parse(const std::vector<std::string>& args, std::ostream& err);
  const std::vector<std::string>& Args() const { return rest_; }

  // The option list, alphabetically, in the layout of the usage text.
  void PrintDefaults(std::ostream& out) const;
  void SetUsage(void (*usage)(const FlagSet&, std::ostream&)) { usage_ = usage; }

 private:
  enum class Kind { String, Int, Bool };
  struct Flag {
    Kind kind;
    void* target;
    std::string usage;
    std::string defaultText;
  };
  Outcome fail(std::ostream& err, const std::string& line) const;
  void usage(std::ostream& out) const;

  std::map<std::string, Flag> flags_;
  std::vector<std::string> rest_;
  void (*usage_)(const FlagSet&, std::ostream&) = nullptr;
};

// Go's strconv.ParseInt with base 0 (prefixes 0x, 0o, 0b and a leading 0 for octal, underscores between
// digits). Returns "" on success, else "parse error" or "value out of range".
std::string parseInt(const std::string& text, std::int64_t* out);
// "1", "t", "T", "TRUE", "true", "True" and their false counterparts.
bool parseBool(const std::string& text, bool* out);

}  // namespace kelplay

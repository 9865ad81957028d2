#pragma once

// For trace tests: digests of what a play shows, update by update, compared with a recorded file.
//
// A trace file holds one line per run of equal steps: the count, the step's kind and its named digests
// ("12 field frame=... texts=..."). With KELPLAY_RECORD_TRACES=1 in the environment a trace test writes
// its files anew instead of comparing (the working folder of a test is its source folder), so that a fix
// that changes what a play shows is recorded on purpose, in a commit of its own.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "internal/base/bytes.h"

namespace testkit {

// A fixed sequence of draws for long plays: the same keys and the same chances in every run.
struct lcg {
  std::uint32_t seed;
  int below(int n) {
    seed = seed * 1103515245u + 12345u;
    return n <= 0 ? 0 : static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  }
};

// FNV-1a over values fed one after the other (runs of bytes eight at a time, read little-endian); each
// value is framed, so ("ab", "c") and ("a", "bc") differ.
class Digest {
 public:
  Digest& Add(std::int64_t v) {
    for (int i = 0; i < 8; i++) byte(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
    return *this;
  }
  Digest& Add(std::string_view s) {
    Add(static_cast<std::int64_t>(s.size()));
    for (char c : s) byte(static_cast<std::uint8_t>(c));
    return *this;
  }
  // Eight bytes a step: a frame's pixels are digested often, in unoptimised builds too.
  Digest& Add(base::ByteView b) {
    Add(static_cast<std::int64_t>(b.size()));
    const std::uint8_t* p = b.data();
    std::uint64_t v = h;
    size_t n = b.size();
    for (; n >= 8; n -= 8, p += 8) {
      std::uint64_t w;
      __builtin_memcpy(&w, p, 8);
      v = (v ^ w) * 0x100000001B3u;
      v ^= v >> 29;
    }
    h = v;
    for (; n > 0; n--) byte(*p++);
    return *this;
  }
  std::uint64_t Value() const { return h; }

 private:
  void byte(std::uint8_t c) {
    h ^= c;
    h *= 0x100000001B3u;
  }
  std::uint64_t h = 0xCBF29CE484222325u;
};

class Trace {
 public:
  // kind names the step ("update", "turn"); parts name its digests in a fixed order.
  void Step(std::string_view kind, const std::vector<std::pair<std::string_view, std::uint64_t>>& parts) {
    std::string line(kind);
    for (const auto& [name, value] : parts) line += fmt::format(" {}={:016x}", name, value);
    steps.push_back(std::move(line));
  }
  size_t size() const { return steps.size(); }

  // Empty when the trace matches the file; else what differs first, naming the step and its parts.
  // Records instead when the environment asks for it.
  std::string Check(const std::string& path) const {
    if (const char* on = std::getenv("KELPLAY_RECORD_TRACES"); on != nullptr && std::string_view(on) == "1") {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      for (size_t i = 0; i < steps.size();) {
        size_t j = i;
        while (j < steps.size() && steps[j] == steps[i]) j++;
        out << (j - i) << ' ' << steps[i] << '\n';
        i = j;
      }
      return out ? "" : "cannot write " + path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + " is missing: record it with KELPLAY_RECORD_TRACES=1";
    std::vector<std::string> recorded;
    std::string line;
    while (std::getline(in, line)) {
      const size_t blank = line.find(' ');
      if (blank == std::string::npos) return path + ": bad line \"" + line + "\"";
      const unsigned long count = std::strtoul(line.substr(0, blank).c_str(), nullptr, 10);
      if (count == 0 || count > 10'000'000 || recorded.size() + count > 10'000'000)
        return path + ": bad count in \"" + line + "\"";
      recorded.insert(recorded.end(), count, line.substr(blank + 1));
    }
    size_t differing = 0, first = 0;
    const size_t common = std::min(recorded.size(), steps.size());
    for (size_t i = common; i-- > 0;) {
      if (recorded[i] != steps[i]) {
        differing++;
        first = i;
      }
    }
    if (differing == 0 && recorded.size() == steps.size()) return "";
    std::ostringstream why;
    why << path << ": ";
    if (differing == 0) {
      why << "the play took " << steps.size() << " steps, the recording " << recorded.size();
      return why.str();
    }
    const std::vector<std::string> was = words(recorded[first]), now = words(steps[first]);
    why << "step " << first << " (" << (now.empty() ? "?" : now[0]) << ") differs first, " << differing
        << " of " << common << " steps differ:";
    for (size_t w = 0; w < std::max(was.size(), now.size()); w++) {
      const std::string a = w < was.size() ? was[w] : "-", b = w < now.size() ? now[w] : "-";
      if (a != b) why << "\n  recorded " << a << "\n  now      " << b;
    }
    return why.str();
  }

 private:
  static std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  }

  std::vector<std::string> steps;
};

}  // namespace testkit

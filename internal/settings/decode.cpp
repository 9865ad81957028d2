/*
 * Turns the bytes of a YAML settings file into a fileRecord in two passes. The parser's events
 * first build a flat vector of nodes that refer to each other by index; a walker then follows the
 * root through the known keys and writes each value straight into the record. Either pass ends
 * with the first error it meets, and since the walker writes as it goes, a failed decode can leave
 * the record half changed: the caller must drop it. Only after the walk is the parser asked for a
 * second document, so faults in the first one are reported before that. The table of switch keys
 * is built at compile time from the field list of Extensions and serves both the walker and
 * callers elsewhere.
 */
#include "internal/settings/decode.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <yaml-cpp/anchor.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include "internal/base/quote.h"
#include "internal/base/utf8.h"

namespace settings {

namespace {

// The argument only lets T be deduced from the field's declared type; its value is never looked
// at.
template <typename T>
constexpr bool isSwitch(T Extensions::*) {
  return std::is_same_v<T, bool>;
}

// The test must be an if constexpr: a pointer to an int or map field does not convert to
// switchItem's bool member pointer, so that branch may not even be compiled for such fields. The
// reference to out lets each added item move the next one to the following slot.
template <typename T>
constexpr void addSwitch(switchItem*& out, std::string_view key, T Extensions::*field) {
  if constexpr (std::is_same_v<T, bool>) *out++ = switchItem{key, field};
}

// Expands to 0 +isSwitch(...) +isSwitch(...), one term for each field, so each bool field adds one
// and the others add zero.
#define SETTINGS_COUNT_SWITCH(type, name, key, initial) +isSwitch(&Extensions::name)
// Has to agree with the type test in addSwitch: a smaller count would let the table be written
// past its end, a larger one would leave items with a null field.
constexpr std::size_t switchCount = 0 SETTINGS_EXTENSIONS(SETTINGS_COUNT_SWITCH);
#undef SETTINGS_COUNT_SWITCH

// The bool fields of Extensions, in the record's order.
constexpr auto switchTable = [] {
  std::array<switchItem, switchCount> table{};
  switchItem* out = table.data();
// Each field becomes one addSwitch statement, which does nothing for a field that is not bool.
#define SETTINGS_ADD_SWITCH(type, name, key, initial) addSwitch(out, key, &Extensions::name);
  SETTINGS_EXTENSIONS(SETTINGS_ADD_SWITCH)
#undef SETTINGS_ADD_SWITCH
  return table;
}();

// The document as a tree of nodes; an alias is an edge to the node it names, never a copy, so a
// document cannot grow by aliasing while it is read.
enum class kind : std::uint8_t { null, scalar, sequence, mapping };
// Only plain scalars (or explicit core tags) are read as true/false and integers; quoted ones are text.
enum class tagKind : std::uint8_t { plain, quoted, boolean, integer, other };

// One value or key of the document. Nodes name each other by their index in treeBuilder::nodes,
// because pointers would dangle when that vector grows.
struct node {
  kind k = kind::null;
  tagKind tag = tagKind::plain;
  // True from the start event of a sequence or mapping until its end event; an alias met in that
  // time would close a cycle.
  bool open = false;
  // Counted from zero as yaml-cpp gives them; errorAt adds the one.
  int line = 0, column = 0;
  std::string value;
  std::vector<std::size_t> items;  // of a mapping: key, value, key, value, ...
};

// yaml-cpp hands over "?" for a plain scalar without a tag and "!" for a quoted one. Tags that
// fall under other are refused for switches and numbers but still accepted as text.
tagKind classify(const std::string& tag) {
  if (tag == "?") return tagKind::plain;
  if (tag == "!") return tagKind::quoted;
  if (tag == "tag:yaml.org,2002:bool") return tagKind::boolean;
  if (tag == "tag:yaml.org,2002:int") return tagKind::integer;
  return tagKind::other;
}

base::Error errorAt(int line, int column, std::string_view message) {
  return base::Error::New(fmt::format("line {}, column {}: {}", line + 1, column + 1, message));
}

// Keeps the containers still being read on a stack and hangs each new node under the topmost.
// Event handlers return nothing and so cannot stop the parser by a result; after the first error
// they ignore the remaining events, and decode looks at err once the parser is done.
class treeBuilder final : public YAML::EventHandler {
 public:
  std::vector<node> nodes;
  // The first node outside any container; unset if the document brought no node.
  std::optional<std::size_t> root;
  base::Error err;

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    add(mark, anchor, kind::null, tagKind::plain, {});
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    if (!err.ok()) return;
    auto it = anchors.find(anchor);
    if (it == anchors.end()) {
      err = errorAt(mark.line, mark.column, "an alias to no anchor");
      return;
    }
    // In "&l [a, *l]" the list l is still open when its alias arrives. Refusing that keeps the
    // graph free of cycles, so the walker needs no check of its own.
    if (nodes[it->second].open) {
      err = errorAt(mark.line, mark.column, "an alias inside the node that it refers to");
      return;
    }
    attach(it->second);
  }
  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& value) override {
    add(mark, anchor, kind::scalar, classify(tag), value);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    begin(mark, anchor, kind::sequence, tag);
  }
  void OnSequenceEnd() override { end(); }
  void OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    begin(mark, anchor, kind::mapping, tag);
  }
  void OnMapEnd() override { end(); }

 private:
  // Returns the index of the new node, or nothing once an error stands, so that begin does not
  // open a container that was never stored.
  std::optional<std::size_t> add(const YAML::Mark& mark, YAML::anchor_t anchor, kind k, tagKind tag,
                                 const std::string& value) {
    if (!err.ok()) return std::nullopt;
    std::size_t i = nodes.size();
    nodes.push_back(node{k, tag, false, mark.line, mark.column, value, {}});
    // Noted before the node's contents are read, so an alias inside it is found and refused as
    // open rather than taken for unknown.
    if (anchor != YAML::NullAnchor) anchors[anchor] = i;
    attach(i);
    return i;
  }
  // The node is attached to its parent by add before it goes on the stack; the other way round it
  // would become its own child.
  void begin(const YAML::Mark& mark, YAML::anchor_t anchor, kind k, const std::string& tag) {
    auto i = add(mark, anchor, k, classify(tag), {});
    if (!i) return;
    nodes[*i].open = true;
    stack.push_back(*i);
  }
  // Start and end events nest, so the one that ends is the topmost. After an error begin pushes
  // nothing, and its end event must pop nothing either.
  void end() {
    if (!err.ok() || stack.empty()) return;
    nodes[stack.back()].open = false;
    stack.pop_back();
  }
  // Keys and values of a mapping arrive as separate nodes in turn, which gives items its key,
  // value, key, value order.
  void attach(std::size_t i) {
    if (!stack.empty())
      nodes[stack.back()].items.push_back(i);
    else if (!root)
      root = i;
  }

  std::vector<std::size_t> stack;
  std::unordered_map<YAML::anchor_t, std::size_t> anchors;
};

// Only asks whether another document follows.
class ignoreEvents final : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                       YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
  }
  void OnMapEnd() override {}
};

// The top level has an empty path, so "controls" stays as it is while "menu" below it becomes
// "controls.menu".
std::string joinPath(std::string_view path, std::string_view key) {
  if (path.empty()) return std::string(key);
  return fmt::format("{}.{}", path, key);
}

// Walks the tree into the record by key names.
class walker {
 public:
  // budget bounds the text taken into the record, so that aliases repeated many times cannot make a
  // small file fill memory.
  walker(const std::vector<node>& nodes, std::size_t budget) : nodes_(nodes), budget_(budget) {}

  // A document that is only null, such as a lone "---", sets nothing and is no error.
  base::Status document(std::size_t root, fileRecord& r) {
    if (nodes_[root].k == kind::null) return base::Ok();
    return entries(
        root, "",
        [&](std::string_view key, const node& k, std::size_t v, const std::string& path) -> base::Status {
          if (key == "controls") return controlsSection(v, path, r.controls);
          if (key == "debugMode") return boolean(v, path, r.debugMode);
          if (key == "bgmVolume") return integer(v, path, r.bgmVolume);
          if (key == "seVolume") return integer(v, path, r.seVolume);
          if (key == "preventScreenLock") return boolean(v, path, r.preventScreenLock);
          if (key == "fullscreen") return boolean(v, path, r.fullscreen);
          if (key == "extensions") return extensionsSection(v, path, r.extensions, r.saveSlots);
          return unknown(k, path);
        });
  }

 private:
  base::Status controlsSection(std::size_t v, const std::string& path, controls::Names& names) {
    if (nodes_[v].k == kind::null) return base::Ok();
    return entries(
        v, path,
        [&](std::string_view key, const node& k, std::size_t item, const std::string& full) -> base::Status {
          if (key == "confirm") return text(item, full, names.Confirm);
          if (key == "cancel") return text(item, full, names.Cancel);
          if (key == "menu") return text(item, full, names.Menu);
          if (key == "shift") return text(item, full, names.Shift);
          if (key == "history") return text(item, full, names.History);
          return unknown(k, full);
        });
  }

  // The slot count goes to the record's 64-bit number and not to ext.SaveSlots, which is an int
  // and could not hold every value read.
  base::Status extensionsSection(std::size_t v, const std::string& path, Extensions& ext,
                                 std::int64_t& saveSlots) {
    if (nodes_[v].k == kind::null) return base::Ok();
    return entries(
        v, path,
        [&](std::string_view key, const node& k, std::size_t item, const std::string& full) -> base::Status {
          // Asking the table first means that a new bool field needs no line here: "shiftDash"
          // yields the pointer to ShiftDash, and ext.*field is the place to write.
          if (auto field = findSwitch(key)) return boolean(item, full, ext.*field);
          if (key == "saveSlots") return integer(item, full, saveSlots);
          if (key == "except") return exceptSection(item, full, ext.Except);
          if (key == "bugs") return bugsSection(item, full, ext.Bugs);
          return unknown(k, full);
        });
  }

  base::Status bugsSection(std::size_t v, const std::string& path, kelmo::Settings& bugs) {
    if (nodes_[v].k == kind::null) return base::Ok();
    return entries(
        v, path,
        [&](std::string_view key, const node& k, std::size_t item, const std::string& full) -> base::Status {
          if (key == "reproduceItemBug") return boolean(item, full, bugs.ReproduceItemBug);
          return unknown(k, full);
        });
  }

  base::Status exceptSection(std::size_t v, const std::string& path,
                             std::map<std::string, std::vector<std::string>>& except) {
    // Unlike the other sections, an empty "except" is not ignored: it drops the lists inherited
    // from earlier settings.
    if (nodes_[v].k == kind::null) {
      except.clear();
      return base::Ok();
    }
    return entries(
        v, path,
        [&](std::string_view key, const node& k, std::size_t item, const std::string& full) -> base::Status {
          // The key is copied into the map, so its text is charged like a value's: "walkFacing"
          // costs 11.
          BASE_RETURN_IF_ERROR(spend(k, key.size()));
          // Starts empty for each key, so a list replaces the inherited one instead of adding to
          // it, and a key without a value gives an empty list.
          std::vector<std::string> names;
          // A key that is no switch item fails later; its list is only checked, never kept.
          BASE_RETURN_IF_ERROR(workNames(item, full, findSwitch(key) ? &names : nullptr));
          // Unknown names are stored too, with an empty list, so that Settings::Over can refuse
          // them after its checks of slots and volumes.
          except[std::string(key)] = std::move(names);
          return base::Ok();
        });
  }

  // With a null out the list is checked and charged but not stored. A null item leaves name empty
  // and is stored as empty text.
  base::Status workNames(std::size_t v, const std::string& path, std::vector<std::string>* out) {
    const node& n = nodes_[v];
    if (n.k == kind::null) return base::Ok();
    if (n.k != kind::sequence)
      return errorAt(n.line, n.column,
                     fmt::format("{} must be a list of work names, not {}", path, describe(n)));
    for (std::size_t i = 0; i < n.items.size(); ++i) {
      std::string name;
      BASE_RETURN_IF_ERROR(text(n.items[i], fmt::format("{}[{}]", path, i), name));
      if (out) out->push_back(std::move(name));
    }
    return base::Ok();
  }

  // Calls f(key, keyNode, valueIndex, keyPath) for each entry of a mapping in the order written.
  template <typename F>
  base::Status entries(std::size_t v, std::string_view path, F&& f) {
    const node& m = nodes_[v];
    if (m.k != kind::mapping)
      return errorAt(
          m.line, m.column,
          fmt::format("{} must be a mapping, not {}", path.empty() ? "the settings" : path, describe(m)));
    // Views into the nodes' own text, which stays put during the walk. Keys are compared by that
    // text, so debugMode and "debugMode" in quotes are duplicates.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i + 1 < m.items.size(); i += 2) {
      const node& k = nodes_[m.items[i]];
      // A null key passes here with empty text and is left to f to judge.
      if (k.k == kind::sequence || k.k == kind::mapping)
        return errorAt(k.line, k.column,
                       fmt::format("a key {}must be text, not {}",
                                   path.empty() ? "" : fmt::format("under {} ", path), describe(k)));
      std::string full = joinPath(path, k.value);
      if (!seen.insert(k.value).second)
        return errorAt(k.line, k.column, "duplicate key " + base::Quote(full));
      // The duplicate check comes before this call, so the second value of a repeated key is never
      // read.
      BASE_RETURN_IF_ERROR(f(std::string_view(k.value), k, m.items[i + 1], full));
    }
    return base::Ok();
  }

  // Points at the key, while errors about a value point at the value.
  base::Status unknown(const node& k, const std::string& path) {
    return errorAt(k.line, k.column, "unknown key " + base::Quote(path));
  }

  // An empty value keeps the value already there.
  base::Status boolean(std::size_t v, const std::string& path, bool& out) {
    const node& n = nodes_[v];
    if (n.k == kind::null) return base::Ok();
    // Quoted text and foreign tags drop through to the error, as do plain words such as yes or 1;
    // out is then unchanged.
    if (n.k == kind::scalar && (n.tag == tagKind::plain || n.tag == tagKind::boolean)) {
      const std::string& s = n.value;
      if (s == "true" || s == "True" || s == "TRUE") {
        out = true;
        return base::Ok();
      }
      if (s == "false" || s == "False" || s == "FALSE") {
        out = false;
        return base::Ok();
      }
    }
    return errorAt(n.line, n.column, fmt::format("{} must be true or false, not {}", path, describe(n)));
  }

  base::Status integer(std::size_t v, const std::string& path, std::int64_t& out) {
    const node& n = nodes_[v];
    if (n.k == kind::null) return base::Ok();
    if (n.k == kind::scalar && (n.tag == tagKind::plain || n.tag == tagKind::integer) && isDecimal(n.value)) {
      std::string_view digits = n.value;
      // from_chars accepts a leading minus but no plus, so "+100" is read as "100".
      if (digits.front() == '+') digits.remove_prefix(1);
      std::int64_t value = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      // isDecimal has let only digits through, so this fails just for numbers beyond 64 bits.
      // 99999999999 still fits and is left to the range check in Settings::Over.
      if (ec != std::errc() || end != digits.data() + digits.size())
        return errorAt(n.line, n.column, fmt::format("{} is out of range: {}", path, describe(n)));
      out = value;
      return base::Ok();
    }
    return errorAt(n.line, n.column, fmt::format("{} must be a decimal integer, not {}", path, describe(n)));
  }

  // Digits with an optional sign and no leading zero: "010" would read as ten to some and eight to
  // others, so it is refused rather than guessed.
  static bool isDecimal(std::string_view s) {
    // At most one sign is taken off: "-0" leaves "0" and passes, while a sign alone leaves nothing
    // and is refused.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (s.empty() || (s.front() == '0' && s.size() > 1)) return false;
    for (char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  }

  // Takes a scalar with any tag, so an unquoted 1999 in a list of works is the text "1999".
  base::Status text(std::size_t v, const std::string& path, std::string& out) {
    const node& n = nodes_[v];
    if (n.k == kind::null) return base::Ok();
    if (n.k != kind::scalar)
      return errorAt(n.line, n.column, fmt::format("{} must be text, not {}", path, describe(n)));
    // Charged before the copy, so text beyond the budget is never stored.
    BASE_RETURN_IF_ERROR(spend(n, n.value.size()));
    out = n.value;
    return base::Ok();
  }

  base::Status spend(const node& n, std::size_t size) {
    // The extra one makes even empty strings cost something. Comparing before subtracting keeps
    // the unsigned budget from wrapping round.
    std::size_t cost = size + 1;
    if (cost > budget_) return errorAt(n.line, n.column, "aliases make the settings too large");
    budget_ -= cost;
    return base::Ok();
  }

  static std::string describe(const node& n) {
    switch (n.k) {
      case kind::null:
        return "null";
      case kind::sequence:
        return "a list";
      case kind::mapping:
        return "a mapping";
      case kind::scalar:
        break;
    }
    // In bytes, not characters.
    constexpr std::size_t shown = 64;
    std::string_view s = n.value;
    if (s.size() <= shown) return base::Quote(s);
    std::size_t cut = 0;
    while (cut < s.size()) {
      std::size_t next = cut + base::DecodeRune(s.substr(cut)).size;
      // Whole characters are taken while they fit, so none is split: of three-byte characters 21
      // are shown (63 bytes), as the next would reach 66.
      if (next > shown) break;
      cut = next;
    }
    return base::Quote(s.substr(0, cut)) + "...";
  }

  // Only a reference, so the tree must outlive the walker.
  const std::vector<node>& nodes_;
  std::size_t budget_;
};

}  // namespace

std::span<const switchItem> switchItems() { return switchTable; }

// The match is exact: "overlaymenu" is no switch item.
bool Extensions::*findSwitch(std::string_view name) {
  for (const auto& item : switchTable)
    if (item.name == name) return item.field;
  return nullptr;
}

base::Status decode(base::ByteView data, fileRecord& target) {
  // Checked before the data is copied or parsed, because those are the costs the bound is meant to
  // limit.
  if (data.size() > MaxFileSize)
    return base::Error::New(
        fmt::format("settings.yml is {} bytes, more than the {} allowed", data.size(), MaxFileSize));
  // The parser reads on from this stream when it is asked for a second document, so the stream has
  // to live until the end of the function.
  std::istringstream in{std::string(base::AsChars(data))};
  treeBuilder tree;
  // Optional so that the constructor can run, and throw, inside the try block while the parser
  // stays usable after it.
  std::optional<YAML::Parser> parser;
  try {
    parser.emplace(in);
    // False means no document at all, as in an empty file or one with comments only; the target is
    // left alone.
    if (!parser->HandleNextDocument(tree)) return base::Ok();
  } catch (const std::exception& e) {
    return base::Error::New(e.what());
  }
  // Reached only if the parser itself did not throw, so a syntax error in the document wins over
  // an error found by the builder.
  if (!tree.err.ok()) return tree.err;
  if (tree.root) {
    // Without aliases the text taken stays below twice the file's size.
    walker w(tree.nodes, 2 * data.size() + 4096);
    BASE_RETURN_IF_ERROR(w.document(*tree.root, target));
  }

  // Begins as true so that an exception from the second call leaves it so.
  bool more = true;
  try {
    ignoreEvents ignore;
    more = parser->HandleNextDocument(ignore);
  } catch (const std::exception&) {
    // Unreadable text after the first document counts as a second one.
  }
  if (more) return base::Error::New("the settings must be a single document");
  return base::Ok();
}

}  // namespace settings

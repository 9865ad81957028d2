#pragma once

#include <functional>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"
#include "internal/kelmo/map.h"
#include "internal/kelmo/script_words.h"

namespace kelmo {

// Where a dump's bytes go; the first error ends the dump.
using ScriptSink = std::function<base::Status(base::ByteView)>;

// Writes the event scripts of every map of the work (mapID -1) or of map mapID as UTF-8 text. On an
// error the sink holds what was written before it.
base::Status WriteEventScripts(const ScriptSink& output, const base::FileView& data, int mapID);

// The map numbers of "DAT_MAP", ascending and without repeats.
base::Result<std::vector<int>> scriptMaps(const base::FileView& data);
// The names that the wordings use; a list whose file cannot be read stays empty.
scriptNames loadScriptNames(const base::FileView& data);

// Collects lines in a buffer of 4096 bytes in front of the sink; once a write to the sink fails, that
// error sticks and nothing more is written.
class scriptBuffer {
 public:
  explicit scriptBuffer(const ScriptSink& sink) : sink_(sink) {}
  base::Status Write(std::string_view text);
  base::Status Flush();

 private:
  static constexpr size_t capacity = 4096;
  const ScriptSink& sink_;
  std::string buffer_;
  base::Error err_;
};

base::Status writeEventScript(scriptBuffer& out, const Map& map, const MapEvent& event,
                              const scriptNames& names);
base::Status writeScriptCommands(scriptBuffer& out, base::ByteView script, const scriptNames& names);

}  // namespace kelmo

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "internal/base/buffered_sink.h"
#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"
#include "internal/kelmo/map.h"
#include "internal/kelmo/script_words.h"

namespace kelmo {

// Where a dump's bytes go; the first error ends the dump.
using ScriptSink = base::ByteSink;

// Writes the event scripts of every map of the work (mapID -1) or of map mapID as UTF-8 text. On an
// error the sink holds what was written before it.
base::Status WriteEventScripts(const ScriptSink& output, const base::FileView& data, std::int64_t mapID);

// The map numbers of "DAT_MAP", ascending and without repeats.
base::Result<std::vector<int>> scriptMaps(const base::FileView& data);
// The names that the wordings use; a list whose file cannot be read stays empty.
scriptNames loadScriptNames(const base::FileView& data);

using scriptBuffer = base::BufferedSink;

base::Status writeEventScript(scriptBuffer& out, const Map& map, const MapEvent& event,
                              const scriptNames& names);
base::Status writeScriptCommands(scriptBuffer& out, base::ByteView script, const scriptNames& names);

}  // namespace kelmo

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/buffered_sink.h"
#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"
#include "internal/classic/level.h"

namespace classic {

// Where a dump's bytes go; the first error ends the dump.
using ScriptSink = base::ByteSink;

// Writes the event scripts of every map bank of the work (mapID -1) or of bank mapID (0 to 15) as UTF-8
// text. On an error the sink may hold part of the dump.
base::Status WriteEventScripts(const ScriptSink& output, const base::FileView& data, std::int64_t mapID);

using scriptBuffer = base::BufferedSink;

// The names of the work that the wordings use.
struct scriptNames {
  const base::FileView* data = nullptr;
  base::Bytes players;  // "PLAYER.DAT"
  base::Bytes items;    // "ITEM.DAT"
  // "ENEMY.DAT" as the dump read it once, empty when it is unreadable; unset, each use reads it.
  std::optional<base::Bytes> enemyFile{};

  base::Status writeEvent(scriptBuffer& out, const level& lv, std::size_t index) const;
  base::Status writeCommands(scriptBuffer& out, base::ByteView commands) const;
  // Page header bytes 2 to 9 of pages 1 to 3; empty when the page has no condition.
  std::string condition(const pageHeader& header) const;
  std::string command(std::uint8_t code, base::ByteView operands) const;
  std::string item(int id) const;
  std::string member(int id) const;
  std::string enemies(int group) const;
};

std::string scriptPlace(int screen, int cell);
std::string scriptTrigger(int flags);
std::string scriptFigure(int figure);
// A record's 17-byte name, without the white space around it.
std::string recordName(base::ByteView record);

// A text in double quotes: graphic characters (space separators included) as they are, others escaped.
std::string quoteText(std::string_view text);
// A code byte, taken as the character of that number, in single quotes.
std::string quoteCode(std::uint8_t code);

}  // namespace classic

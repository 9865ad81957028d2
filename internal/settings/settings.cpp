/*
 * Lays settings files over existing settings, adapts the result to one work, and looks for or
 * creates settings.yml. Over fills a record with the present values, lets decode overwrite those
 * the file names, checks the ranges and only then builds a new Settings, so an error never yields
 * a partly changed one. ForWork flips switches in a copy. CreateWith picks a built-in text, may
 * swap two button lines in it, and hands it to write, which adds the byte-order mark.
 */
#include "internal/settings/settings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "internal/base/files.h"
#include "internal/base/fold.h"
#include "internal/base/native_path.h"
#include "internal/base/quote.h"
#include "internal/settings/decode.h"
#include "internal/settings/texts.h"

namespace settings {

namespace {

constexpr std::string_view fileName = "settings.yml";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

Settings Default() { return Settings{}; }

base::Result<Settings> Settings::Over(base::ByteView data) const {
  // Prefilled with the present values, so keys that the file lacks keep them. The button names
  // start empty instead and are combined with the present mapping by With below.
  fileRecord doc{
      .controls = {},
      .debugMode = DebugMode,
      .bgmVolume = BGMVolume,
      .seVolume = SEVolume,
      .preventScreenLock = PreventScreenLock,
      .fullscreen = Fullscreen,
      .extensions = Extensions,
      .saveSlots = Extensions.SaveSlots,
  };
  BASE_RETURN_IF_ERROR(decode(data, doc));

  const auto& ext = doc.extensions;
  // Compared at 64 bits, before the cast to int: 4294967300 cut to 32 bits would be 4 and would
  // pass.
  if (doc.saveSlots < OriginalSaveSlots || doc.saveSlots > MaxSaveSlots)
    return base::Error::New(fmt::format("extensions.saveSlots is {}, want {} to {}", doc.saveSlots,
                                        OriginalSaveSlots, MaxSaveSlots));
  for (auto [name, volume] : {std::pair{"bgmVolume", doc.bgmVolume}, std::pair{"seVolume", doc.seVolume}})
    if (volume < 0 || volume > 100)
      return base::Error::New(fmt::format("{} is {}, want 0 to 100", name, volume));
  // decode has kept unknown names with empty lists for this check.
  for (const auto& [item, names] : ext.Except)
    if (!findSwitch(item))
      return base::Error::New(fmt::format("extensions.except.{} is not an item of true or false", item));
  BASE_ASSIGN_OR_RETURN(auto mapping, Mapping.With(doc.controls));

  Settings out = *this;
  out.Mapping = mapping;
  out.DebugMode = doc.debugMode;
  out.BGMVolume = static_cast<int>(doc.bgmVolume);
  out.SEVolume = static_cast<int>(doc.seVolume);
  out.PreventScreenLock = doc.preventScreenLock;
  out.Fullscreen = doc.fullscreen;
  // This also brings along the old SaveSlots, so the checked number has to be set after it.
  out.Extensions = std::move(doc.extensions);
  out.Extensions.SaveSlots = static_cast<int>(doc.saveSlots);
  return out;
}

Settings Settings::ForWork(std::string_view name) const {
  Settings out = *this;
  if (name.empty()) return out;
  for (const auto& [item, works] : Extensions.Except) {
    auto field = findSwitch(item);
    if (!field) continue;
    // any_of gives one answer per switch, so a work listed twice under it is still inverted once,
    // not back again.
    if (std::any_of(works.begin(), works.end(),
                    [&](const std::string& w) { return base::EqualFold(w, name); }))
      out.Extensions.*field = !(out.Extensions.*field);
  }
  return out;
}

bool Exists(const std::vector<std::string>& directories) {
  for (const auto& dir : directories) {
    if (dir.empty()) continue;
    std::error_code ec;
    // status follows links: a dangling one does not count as existing, while a folder with this
    // name does.
    auto st = std::filesystem::status(base::PathFromUTF8(base::JoinPath(dir, std::string(fileName))), ec);
    if (!ec && std::filesystem::exists(st)) return true;
  }
  return false;
}

base::Result<std::string> swapped(std::string content) {
  // Each replacement removes the "#" and fills up with spaces, so that the note behind the value
  // keeps its column.
  static constexpr std::pair<std::string_view, std::string_view> swaps[] = {
      {"  #confirm: cross    # 決定", "  confirm: circle   # 決定"},
      {"  #cancel: circle    # 取消", "  cancel: cross     # 取消"},
  };
  for (auto [line, replacement] : swaps) {
    auto at = content.find(line);
    if (at == std::string::npos)
      return base::Error::New(fmt::format("the settings file has no line {} to change", base::Quote(line)));
    content.replace(at, line.size(), replacement);
  }
  return content;
}

base::Status write(const std::string& directory, std::string_view content) {
  std::string data;
  data.reserve(byteOrderMark.size() + content.size());
  data.append(byteOrderMark).append(content);
  base::Status written =
      base::WriteNewFile(directory, std::string(fileName), base::AsBytes(data), "settings", 0644);
  // Someone's own file is never replaced.
  if (!written.ok() && base::Is(written.error(), base::ErrExist)) return base::Ok();
  return written;
}

base::Status CreateWith(const std::string& directory, bool recommendedSettings, bool swapButtons) {
  std::string content(recommendedSettings ? recommended : template_);
  // Done before anything is written, so a text without the expected lines leaves no file behind.
  if (swapButtons) {
    BASE_ASSIGN_OR_RETURN(content, swapped(std::move(content)));
  }
  return write(directory, content);
}

}  // namespace settings

/*
 * Runs the screen shown while no work is open and checks what is dropped on it. choose and draw
 * share recent, cursor and notice: choose moves the cursor, returns a path or sets the notice, and
 * draw paints the result. picture puts the same three into a key, so a field that draw newly
 * depends on has to be added there too. droppedGameSource uses none of that state; it returns a
 * path or an error text.
 */
#include "cmd/kelplay/launcher/launcher.h"

#include <algorithm>
#include <filesystem>

#include <SDL.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/shown_frame.h"
#include "cmd/kelplay/sources/paths.h"
#include "cmd/kelplay/sources/work_sources.h"
#include "internal/base/native_path.h"
#include "internal/base/utf8.h"

namespace kelplay {

namespace {

// The text's characters, each as its UTF-8 bytes.
std::vector<std::string_view> characters(std::string_view text) {
  // The pieces are views into text, so they hold only as long as its bytes do.
  std::vector<std::string_view> out;
  base::ForEachRune(text, [&](char32_t, size_t at, size_t size) { out.push_back(text.substr(at, size)); });
  return out;
}

std::string joined(const std::vector<std::string_view>& chars, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += chars[i];
  return out;
}

// The drop hint broken two ways: two lines for the low panel above a list, three for the tall
// panel shown without one.
const std::string twoLines[] = {"RPG.EXE があるフォルダー、LZH・ZIP・自己解凍 EXE を",
                                "ここにドラッグ＆ドロップ"};
const std::string threeLines[] = {"RPG.EXE があるフォルダー、または", "LZH・ZIP・自己解凍 EXE を",
                                  "ここにドラッグ＆ドロップ"};

}  // namespace

void panel(frameSurface& screen, screenRect r) {
  screen.FillRect(r.x0, r.y0, r.x1, r.y1, launcherBorder);
  screen.FillRect(r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2, launcherInside);
}

std::string recentLabel(std::string_view name, int room, const std::function<int(std::string_view)>& width) {
  const std::vector<std::string_view> chars = characters(name);
  if (chars.size() <= 12) {
    std::string whole(name);
    if (width(whole) <= room) return whole;
  }
  // Reached only when even the empty name is wider than room; 0 - 1 below would wrap round to a
  // huge count.
  if (chars.empty()) return "~";
  // "~" takes the place of at least one character: 13 narrow ones become 11 and "~". The loop ends
  // at keep 0, so "~" comes back even where it does not fit.
  for (std::size_t keep = std::min<std::size_t>(chars.size(), 12) - 1;; --keep) {
    std::string cut = joined(chars, 0, keep) + "~";
    if (keep == 0 || width(cut) <= room) return cut;
  }
}

std::string dropLauncher::clipStart(std::string_view line, int width) const {
  if (font.width(line) <= width) return std::string(line);
  const std::vector<std::string_view> chars = characters(line);
  // Characters are taken from the end while they fit beside the dots; if the dots alone fill the
  // width, they are the whole result.
  int used = font.width("...");
  std::size_t from = chars.size();
  while (from > 0 && used + font.width(chars[from - 1]) <= width) used += font.width(chars[--from]);
  return "..." + joined(chars, from, chars.size());
}

std::optional<std::string> dropLauncher::choose(controls::Buttons pressed) {
  const int n = static_cast<int>(recent.size());
  if (n == 0) return std::nullopt;
  // Adding n before the modulo keeps it from going negative: from 0 of 25, Up gives 24 % 25 = 24.
  if (pressed & controls::Up) cursor = (cursor + n - 1) % n;
  if (pressed & controls::Down) cursor = (cursor + 1) % n;
  // Left and Right move by a column of ten and stay put where the target has no entry: from 17 of
  // 25, 27 is outside.
  if ((pressed & controls::Left) && cursor >= 10) cursor -= 10;
  if ((pressed & controls::Right) && cursor + 10 < n) cursor += 10;
  if (!(pressed & controls::Confirm)) return std::nullopt;
  // With an error code a path that cannot be examined does not throw; it gets the same notice as a
  // missing one.
  std::error_code ec;
  auto status = std::filesystem::status(base::PathFromUTF8(recent[cursor]), ec);
  if (!ec && status.type() != std::filesystem::file_type::not_found) return recent[cursor];
  notice = "作品が見つかりません";
  return std::nullopt;
}

void dropLauncher::picture(pictureKey& key) const {
  key.add(recent.size());
  for (const std::string& path : recent) key.add(path);
  key.add(cursor);
  key.add(notice);
}

void dropLauncher::draw(frameSurface& screen) {
  screen.Fill(launcherScreen);
  auto centred = [&](const std::string& line, int y) {
    font.draw(screen, line, 320 - font.width(line) / 2, y, launcherText);
  };
  const int n = static_cast<int>(recent.size());
  if (n == 0) {
    const screenRect box{56, 84, 584, 288};
    panel(screen, box);
    {
      // Keeps the text off the 2 pixel border; the braces end the clip before the notice is drawn
      // below the box.
      clipTo inside(screen, {box.x0 + 2, box.y0 + 2, box.x1 - 2, box.y1 - 2});
      for (int i = 0; i < 3; ++i) centred(threeLines[i], 136 + 36 * i);
    }
    font.draw(screen, notice, 56, 313, launcherNotice);
    return;
  }
  panel(screen, {56, 16, 584, 76});
  centred(twoLines[0], 26);
  centred(twoLines[1], 48);
  font.draw(screen, "最近の作品", 56, 84, launcherCaption);
  panel(screen, {56, 104, 584, 24 * std::min(n, 10) + 120});
  // recent[cursor] below needs an index inside the list; n is at least 1 here, so the bounds are
  // in order.
  cursor = std::clamp(cursor, 0, n - 1);
  for (int i = 0; i < std::min(n, 30); ++i) {
    // Entries fill columns of ten downwards: entry 12 has left 172 and top 48, so its row starts
    // at 234, 160.
    const int left = 172 * (i / 10), top = 24 * (i % 10);
    if (i == cursor) {
      screen.FillRect(left + 62, top + 112, left + 234, top + 136, launcherSelected);
      drawMenuCursor(screen, left + 68, top + 117, launcherText);
    }
    const std::string label =
        recentLabel(baseName(recent[i], paths), 138, [this](std::string_view s) { return font.width(s); });
    font.draw(screen, label, left + 88, top + 116, launcherText);
  }
  font.draw(screen, clipStart(recent[cursor], 528), 56, 366, launcherCaption);
  font.draw(screen, notice, 56, 382, launcherNotice);
}

base::Result<std::string> droppedGameSource(const droppedFiles& view) {
  auto entries = view.ReadDir(".");
  if (!entries) return base::Error::New("ドロップされた項目を読み込めません");
  if (entries->size() != 1)
    return base::Error::New("作品フォルダー、LZH、ZIP、自己解凍 EXE のどれか1つをドロップしてください");
  const base::DirEntry& item = entries->front();
  auto path = view.AbsolutePath(item.name);
  if (!path || !base::PathFromUTF8(*path).is_absolute())
    return base::Error::New("フォルダーの場所を取得できません");
  // A file is passed on without a look at its contents; only a folder is checked further.
  if (!item.IsDir()) return *path;
  // Only ever looked at: nothing dropped is run.
  auto exe = NewDosFiles(base::NewDirView(*path))->Stat("RPG.EXE");
  if (!exe || !exe->IsRegular()) return base::Error::New("フォルダーに RPG.EXE が見つかりません");
  return *path;
}

}  // namespace kelplay

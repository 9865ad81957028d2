/*
 * Builds, keeps and draws the panel that shows a saved game beside a slot list: time written,
 * money, party and a small picture of the place. draw asks of for the slot's preview; of hands
 * back a kept one while name and file status still match, and otherwise reads the save, enters it
 * into a separate playSession that draws to a scratch frame, and halves the result. picture and
 * ready look only at what is kept, without touching files. After clear, a kept entry must pass the
 * status comparison before it is used again.
 */
#include "cmd/kelplay/play/session/save_preview.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <sstream>

#include <fmt/format.h>

#include "cmd/kelplay/play/field/field_frame_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/text/text_draw.h"
#include "internal/kelmo/wording.h"

namespace kelplay {

namespace {

constexpr screenRect previewPanel{244, 20, 596, 376};
constexpr point previewPlace{268, 52};
// 608×384 pixels, both even, so halving gives exactly 304×192. Drawn at previewPlace this covers x
// 268 to 571 and y 52 to 243, centred across the panel.
constexpr screenRect fieldPart{16, 0, 624, 384};

// Returns an empty string when the time has no local form, and draw then shows a blank stamp.
// tm_year counts from 1900 and tm_mon from 0, so 124 and 4 print as 2024/05.
std::string localStamp(base::Time t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(t));
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &secs) != 0) return "";
#else
  if (localtime_r(&secs, &local) == nullptr) return "";
#endif
  return fmt::format("{:04d}/{:02d}/{:02d} {:02d}:{:02d}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min);
}

}  // namespace

base::RGBAImage halfSize(const base::RGBAImage& src) {
  base::RGBAImage out(src.width / 2, src.height / 2);
  for (int y = 0; y < out.height; y++)
    for (int x = 0; x < out.width; x++) {
      const base::Color a = src.At(2 * x, 2 * y), b = src.At(2 * x + 1, 2 * y), c = src.At(2 * x, 2 * y + 1),
                        d = src.At(2 * x + 1, 2 * y + 1);
      // Adding 2 before dividing rounds halves up: 0, 0, 1, 1 gives 4 / 4 = 1, while 0, 0, 0, 1
      // gives 3 / 4 = 0. Four times 255 gives 1022 / 4 = 255, so the cast loses nothing.
      auto mean = [](int p, int q, int r, int s) {
        return static_cast<std::uint8_t>((p + q + r + s + 2) / 4);
      };
      out.Set(x, y,
              base::Color{mean(a.r, b.r, c.r, d.r), mean(a.g, b.g, c.g, d.g), mean(a.b, b.b, c.b, d.b),
                          mean(a.a, b.a, c.a, d.a)});
    }
  return out;
}

namespace {

// The preview (without its picture) and the loaded scenario of a save in the save folder.
base::Result<std::pair<savePreview, std::unique_ptr<kelmo::Scenario>>> readSavePreview(
    const playSession& s, const std::string& name) {
  BASE_ASSIGN_OR_RETURN(std::unique_ptr<kelmo::Scenario> scenario,
                        kelmo::LoadScenario(*s.saving().saves, name));
  scenario->SetAssets(s.work().data);
  savePreview preview;
  auto party = scenario->LoadParty(*s.work().data);
  if (!party) return base::Wrap(party.error(), name);
  preview.party = std::move(*party);
  const kelmo::MenuWords words = kelmo::LoadMenuWords(s.work().data.get());
  preview.money = fmt::format("{}{}", scenario->Money, words.Currency);
  if (auto info = s.saving().saves->Stat(name)) preview.written = info->modTime;
  return std::pair{std::move(preview), std::move(scenario)};
}

// The saved place at half size, drawn by a blank play session of this work's files and engine settings.
base::Result<base::RGBAImage> placePicture(const playSession& s, std::unique_ptr<kelmo::Scenario> scenario) {
  BASE_ASSIGN_OR_RETURN(std::unique_ptr<frameSurface> scratch, frameSurface::New());
  base::RGBAImage field(fieldPart.x1 - fieldPart.x0, fieldPart.y1 - fieldPart.y0);
  {
    // A blank play session of its own, every switch off.
    std::ostringstream errors;
    // It holds raw pointers to scratch and errors, so both are declared before it and outlive it.
    // What it reports goes to errors, which nothing here reads.
    playSession blank;
    blank.drawing().frame = scratch.get();
    blank.report().errors = &errors;
    pushPlayScreens(blank);
    blank.work().data = s.work().data;
    blank.work().extensions.Bugs = s.work().extensions.Bugs;
    BASE_RETURN_IF_ERROR(blank.enter(std::move(scenario)));
    blank.screens().find<fieldFrameScreen>()->drawField(*scratch);
  }
  const auto* pixels = static_cast<const std::uint8_t*>(scratch->Pixels());
  for (int y = 0; y < field.height; y++)
    for (int x = 0; x < field.width; x++) {
      std::uint32_t v;
      // Pitch is the row length in bytes and a pixel takes 4. Red sits in bits 16 to 23, green in
      // 8 to 15, blue in 0 to 7; the top byte is ignored and alpha is set to 255.
      std::memcpy(
          &v, pixels + static_cast<size_t>(y + fieldPart.y0) * scratch->Pitch() + (x + fieldPart.x0) * 4, 4);
      field.Set(x, y,
                base::Color{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                            static_cast<std::uint8_t>(v), 255});
    }
  return halfSize(field);
}

}  // namespace

void savePreviews::clear() {
  // The entries and their made numbers stay, so a slot whose file is unchanged keeps the same
  // picture key.
  for (auto& [slot, k] : previews_) k.checked = false;
}

namespace {

bool sameStatus(const std::optional<base::FileInfo>& a, const std::optional<base::FileInfo>& b) {
  if (!a || !b) return !a && !b;
  return a->size == b->size && a->modTime == b->modTime && a->type == b->type;
}

}  // namespace

// The reference points into previews_, whose map nodes stay put when other slots are added; forget
// ends it, and a rebuild overwrites what it refers to.
const std::optional<savePreview>& savePreviews::of(playSession& s, frameSurface& screen, int slot) {
  const std::string name =
      slot >= 0 && slot < maxSaveSlots ? s.saving().slots[static_cast<size_t>(slot)] : "";
  auto cached = previews_.find(slot);
  if (cached != previews_.end() && cached->second.checked && cached->second.name == name)
    return cached->second.preview;
  // Rebuilding a preview draws a whole field: only a file that changed is read again.
  std::optional<base::FileInfo> status;
  if (!name.empty()) {
    if (auto info = s.saving().saves->Stat(name)) status = *info;
  }
  // This also holds for a save that failed to read: its empty preview stays until the name or
  // status changes.
  if (cached != previews_.end() && cached->second.name == name && sameStatus(cached->second.status, status)) {
    cached->second.checked = true;
    return cached->second.preview;
  }
  kept& k = previews_[slot];
  // Stored before the reading starts and checked by default, so the early returns below keep a
  // failure too. The new made number gives the slot a new picture key.
  k = kept{.name = name, .status = status, .made = ++made_};
  std::optional<savePreview>& entry = k.preview;
  if (name.empty()) return entry;
  auto read = readSavePreview(s, name);
  if (!read) {
    // Its text names the save already.
    if (failures_.insert(read.error().Message()).second) *s.report().errors << read.error().Message() << '\n';
    return entry;
  }
  auto& [preview, scenario] = *read;
  // The lambda confines the macro's early return to place, so a failed picture still leaves the
  // money and party to show.
  base::Result<image> place = [&, &scenario = scenario]() -> base::Result<image> {
    BASE_ASSIGN_OR_RETURN(base::RGBAImage picture, placePicture(s, std::move(scenario)));
    return image::FromRGBA(screen, picture);
  }();
  if (place) {
    preview.place = std::move(*place);
  } else {
    const std::string failure = name + ": " + place.error().Message();
    if (failures_.insert(failure).second) *s.report().errors << failure << '\n';
  }
  entry = std::move(preview);
  return entry;
}

bool savePreviews::ready(const playSession& s, int slot) const {
  if (slot < 0 || slot >= maxSaveSlots) return true;
  auto cached = previews_.find(slot);
  return cached != previews_.end() && cached->second.checked &&
         cached->second.name == s.saving().slots[static_cast<size_t>(slot)];
}

void savePreviews::picture(const playSession& s, pictureKey& key, int slot) const {
  if (!s.work().extensions.SavePreview || slot < 0 || slot >= maxSaveSlots) return;
  if (!ready(s, slot)) {
    key.unknown();
    return;
  }
  key.add(slot);
  // An empty slot has a made number as well, so a save appearing there changes the key.
  key.add(previews_.at(slot).made);
}

void savePreviews::draw(playSession& s, frameSurface& screen, const menuColors& colors, int slot) {
  if (!s.work().extensions.SavePreview || slot < 0 || slot >= maxSaveSlots) return;
  const std::optional<savePreview>& p = of(s, screen, slot);
  if (!p) return;
  const int left = previewPanel.x0, right = previewPanel.x1;
  colors.frame(screen, previewPanel);
  drawText(s.drawing().font, screen, saveSlotLabels[static_cast<size_t>(slot)], left + 16, 28, colors.text);
  if (p->written != base::Time{}) {
    const std::string stamp = localStamp(p->written);
    drawText(s.drawing().font, screen, stamp, right - 16 - textWidth(stamp), 28, colors.text);
  }
  if (p->place) screen.DrawImage(*p->place, previewPlace.x, previewPlace.y);
  drawText(s.drawing().font, screen, p->money, left + 16, 250, colors.text);
  for (size_t i = 0; i < p->party.size(); i++) {
    const kelmo::Fighter& f = p->party[i];
    // Five members take rows 272 to 352; a sixth would start at 372, four pixels above the panel's
    // lower edge.
    const int y = 272 + 20 * static_cast<int>(i);
    drawText(s.drawing().font, screen, f.Name, left + 16, y, colors.text);
    drawText(s.drawing().font, screen, fmt::format("Ｌ{:2d}", f.Level), 396, y, colors.text);
    drawText(s.drawing().font, screen, fmt::format("{:4d}/{:4d}", f.HP, f.MaxHP), 440, y, colors.text);
    drawText(s.drawing().font, screen, fmt::format("{:3d}/{:3d}", f.MP, f.MaxMP), 520, y, colors.text);
  }
}

}  // namespace kelplay

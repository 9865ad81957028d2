/*
 * Lets the player pick a save slot from a list and shows a panel for the slot under the cursor.
 * chooseSlot opens the list and hands previewSave to the menu, which calls it with a slot; that
 * call swaps the current panel for one built from a decoded copy of the play's state. placePicture
 * draws the saved place in a second logicTask, then retone maps it to the play's colours and halve
 * shrinks it to 320 by 192. The sprite sheets are lent to that second task and taken back.
 */
#include "internal/classic/save_slots.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"

namespace classic {

// Builds a 256-entry table, then passes each pixel through it once. The table starts as the
// identity, so indices past made, and all indices when shown is empty, keep their value. Alpha is
// ignored.
void retone(Picture& picture, const std::vector<base::Color>& made, const std::vector<base::Color>& shown) {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < std::min(made.size(), table.size()); ++i) {
    std::int64_t best = -1;
    for (std::size_t j = 0; j < std::min(shown.size(), table.size()); ++j) {
      auto d = [](int a, int b) { return std::int64_t{a - b} * (a - b); };
      std::int64_t sum = d(made[i].r, shown[j].r) + d(made[i].g, shown[j].g) + d(made[i].b, shown[j].b);
      if (best < 0 || sum < best) {
        best = sum;
        table[i] = static_cast<std::uint8_t>(j);
      }
    }
  }
  for (std::uint8_t& p : picture.pixels) p = table[p];
}

Picture halve(const Picture& full) {
  Picture half(full.width / 2, full.height / 2);
  half.palette = full.palette;
  for (int r = 0; r < half.height; ++r) {
    // The column shifts on odd rows and the row on odd columns: output (1,0) reads (2,1), output
    // (0,1) reads (1,2).
    for (int c = 0; c < half.width; ++c) half.Set(c, r, full.At(2 * c + r % 2, 2 * r + c % 2));
  }
  return half;
}

std::string saveDate(const ZonedTime& time) {
  using namespace std::chrono;
  // floor rounds down, so times before 1970 stay on the right day as well.
  auto local = floor<seconds>(time.Time).time_since_epoch() + seconds(time.Offset);
  auto day = floor<days>(local);
  year_month_day date{sys_days(day)};
  auto rest = duration_cast<minutes>(local - day).count();
  return fmt::format("{:04d}/{:02d}/{:02d} {:02d}:{:02d}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), rest / 60,
                     rest % 60);
}

int logicTask::chooseSlot(int left, int top, int initial) {
  int extra = comforts.extraSlots;
  int slots = SaveSlots + extra;
  // Keeps the bottom edge at 15 or above: with 4 extra slots, top 8 becomes 6 and the bottom is 6
  // + 4 + 5 = 15.
  top = std::min(top, 10 - extra);
  windowPtr list = openWindow(left, top, left + 17, top + extra + 5);
  classic::menu m{.width = 10,
                  .columns = 1,
                  .rows = slots,
                  .x = left + 2,
                  .y = top + 1,
                  .initial = std::min(initial, slots - 1),
                  .show = [this](int slot) { previewSave(slot); }};
  for (int s = 0; s < slots; ++s) m.items.emplace_back(slotNames[static_cast<std::size_t>(s)]);
  int chosen = 0;
  try {
    chosen = choose(*list, m);
  } catch (...) {
    // The panel must go however the choice ends, so it is closed before the exception travels on.
    closePreview();
    throw;
  }
  closePreview();
  return chosen;
}

void logicTask::closePreview() {
  if (windowPtr shown = menus.takePreview()) withdrawWindow(shown);
}

void logicTask::previewSave(int slot) {
  // Comes before every check, so a slot that cannot be previewed does not keep the last slot's
  // panel.
  closePreview();
  if (!comforts.previewSaves || !saves || slot < 0 || slot >= MaxSaveSlots) return;
  std::string name = SaveName(slot);
  auto record = saves->ReadSave(name);
  if (!record) return;
  // decodeSave writes into this copy, which leaves the running play's state alone.
  classic::State copy = State;
  auto cell = decodeSave(*record, copy);
  if (!cell) return;
  auto w = std::make_shared<Window>();
  w->Left = previewLeft;
  w->Top = 0;
  w->Right = previewRight;
  w->Bottom = previewBottom;
  w->put(previewLeft + 2, 1, std::string(slotNames[static_cast<std::size_t>(slot)]));
  if (auto* dates = dynamic_cast<SaveDates*>(saves.get())) {
    if (auto time = dates->SaveTime(name)) w->put(56, 1, saveDate(*time));
  }
  if (auto picture = placePicture(copy, cell->first, cell->second))
    w->picture = std::make_shared<const Picture>(std::move(*picture));
  w->put(previewLeft + 2, 10, goldText(copy.Gold));
  for (int s = 0; s < partySize; ++s) {
    const Member* m = copy.member(s);
    // An empty party slot leaves its row blank; later members keep their own rows.
    if (!m) continue;
    w->put(previewLeft + 2, 11 + s, m->Name());
    w->put(53, 11 + s, fmt::format("L{:<2d}", m->Level()));
    w->put(57, 11 + s, fmt::format("{:4d}/{:4d} {:4d}", m->HP(), m->hpLimit(), m->MP()));
  }
  overlayWindow(w);
  menus.replacePreview(std::move(w));
}

std::optional<Picture> logicTask::placePicture(const classic::State& state, int x, int y) {
  if (!data) return std::nullopt;
  // Made like an empty play: no task, default comforts. It borrows the sprite cache and gives it back
  // with whatever it loaded, however it ends.
  baton idle;
  Comforts none;
  auto made = std::make_unique<logicTask>(idle, none);
  logicTask& s = *made;
  struct lend {
    logicTask& owner;
    logicTask& borrower;
    ~lend() { owner.field.takeSheets(borrower.field); }
  } lent{*this, s};
  // Locals end in reverse order: lent returns the sheets while both tasks still live, and made
  // ends before the baton and comforts it was built with.
  s.field.takeSheets(field);
  s.scratch = true;
  s.State = state;
  s.data = data;
  s.partyRules = partyRules;
  s.field.start(field.tiles(), point{x, y});
  s.alive = true;
  try {
    if (!s.field.loadBank(*data, bankOf(state.Screen)).ok()) return std::nullopt;
    s.copyScreen();
    s.redrawScreen();
    s.field.standAlone();
    if (!s.loadPlayer(s.playerFigure()).ok()) return std::nullopt;
    s.loadScreen(true);
    s.drawAll();
    Picture whole = s.picture();
    Picture field(ScreenWidth, fieldHeight);
    // Pixels lie row by row, so the first 640 * 384 are exactly the field's rows.
    std::copy_n(whole.pixels.begin(), field.pixels.size(), field.pixels.begin());
    retone(field, s.toneColours(), toneColours());
    return halve(field);
  } catch (const pictureFailed&) {
    return std::nullopt;
  }
}

}  // namespace classic

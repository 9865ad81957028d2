/*
 * Shows the question of the first start, takes its answer and turns it into a settings file.
 * firstRunPrompt decides whether to ask; game::updateRecommend then moves the prompt on with each
 * update's presses, putting the button question in front once a pad is connected, and
 * answerRecommendation closes the prompt, writes the file and applies it. The legend, the picture
 * key and the pad itself all take their buttons from shownMapping, so they agree on which one
 * confirms.
 */
#include "cmd/kelplay/shell/first_run.h"

#include <utility>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/shown_frame.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/settings/settings.h"

namespace kelplay {

using controls::Buttons;

namespace {

constexpr base::Color promptBackground{17, 29, 36, 255};
constexpr base::Color promptTitle{235, 249, 245, 255};
constexpr base::Color promptBody{143, 176, 178, 255};

}  // namespace

std::unique_ptr<recommendPrompt> firstRunPrompt(const std::string& userDir, const std::string& programDir) {
  if (userDir.empty() || settings::Exists({userDir, programDir})) return nullptr;
  auto p = std::make_unique<recommendPrompt>();
  p->directory = userDir;
  return p;
}

controls::Mapping recommendPrompt::shownMapping() const {
  controls::Mapping m = mapping;
  // While the button question shows, the cursor on はい previews the exchange; afterwards the stored
  // answer decides.
  if ((buttons && cursor == 0) || (!buttons && swap)) std::swap(m.Confirm, m.Cancel);
  return m;
}

// Has to cover whatever draw reads, or a changed prompt would count as unchanged. The pad and its
// buttons matter only while the legend is drawn.
void recommendPrompt::picture(pictureKey& key) const {
  key.add(cursor);
  key.add(buttons);
  key.add(connected);
  if (!connected) return;
  key.add(pad);
  const controls::Mapping m = shownMapping();
  key.add(m.Confirm);
  key.add(m.Cancel);
}

void recommendPrompt::draw(frameSurface& screen) {
  screen.Fill(promptBackground);
  panel(screen, {56, 52, 584, 256});
  auto centred = [&](const std::string& line, int y, base::Color ink) {
    font.draw(screen, line, 320 - font.width(line) / 2, y, ink);
  };
  if (buttons) {
    centred("決定とキャンセルのボタンを入れ換えますか?", 80, promptTitle);
    centred("「はい」にすると、決定とキャンセルのボタンが入れ代わります。", 116, promptBody);
    centred("カーソルに合わせて、下の絵のボタンが決定になります。", 136, promptBody);
  } else {
    centred("おすすめ設定で遊びますか?", 80, promptTitle);
    centred("「いいえ」にした場合は、原版 Kelmora / KelmoraII を", 116, promptBody);
    centred("できるだけ再現した設定になります。", 136, promptBody);
  }
  panel(screen, {236, 164, 404, 242});
  font.draw(screen, "はい", 296, 180, promptTitle);
  font.draw(screen, "いいえ", 296, 208, promptTitle);
  drawMenuCursor(screen, 268, cursor == 0 ? 181 : 209, promptTitle);
  if (!buttons) font.draw(screen, "あとで settings.yml を書き換えると、変えられます。", 56, 276, promptBody);
  if (connected) drawButtons(screen, promptTitle);
}

void recommendPrompt::drawButtons(frameSurface& screen, base::Color ink) {
  const controls::Mapping m = shownMapping();
  const std::pair<controls::PadButtons, std::string> entries[] = {{m.Confirm, "決定"},
                                                                  {m.Cancel, "キャンセル"}};
  int total = 0;
  for (const auto& [button, label] : entries)
    total += padButtonWidth(font, pad, button) + font.width(label) + 8;
  // The 28 is the gap between the two entries, and the panel reaches 24 beyond them on both sides.
  // With h = 102 it spans x 194 to 446 and the first button starts at 218.
  const int h = (total + 28) / 2;
  panel(screen, {296 - h, 318, 344 + h, 360});
  int x = 296 - h + 24;
  for (const auto& [button, label] : entries) {
    const int glyph = drawPadButton(screen, font, x, 339, pad, button);
    font.draw(screen, label, x + glyph + 8, 331, ink);
    // 36 is the 8 between button and label plus the gap of 28.
    x += glyph + font.width(label) + 36;
  }
}

void game::updateRecommend(Buttons pressed, padKind pad, bool connected) {
  recommendPrompt& p = *recommend;
  p.pad = pad;
  p.connected = connected;
  if (!p.seen && connected) {
    p.seen = p.buttons = true;
    // Kept before padMapping is overwritten below. Exchanging padMapping itself would turn the
    // buttons round again at every update.
    p.mapping = padMapping;
    p.cursor = 1;
    // The press that woke the pad is not an answer.
    pressed = Buttons{};
  }
  if (pressed & (controls::Up | controls::Down)) p.cursor = 1 - p.cursor;
  if (pressed & controls::Confirm) {
    if (!p.buttons) {
      answerRecommendation(p.cursor == 0);
      // The prompt p refers to is already destroyed here.
      return;
    }
    // The answer moves from the cursor to swap before the cursor is reset, so shownMapping gives
    // the same result before and after.
    p.swap = p.cursor == 0;
    p.buttons = false;
    p.cursor = 0;
  }
  // While the user weighs the exchange the pad already works that way, so the pictured button answers.
  if (p.seen) padMapping = p.shownMapping();
}

void game::answerRecommendation(bool recommended) {
  // Taken out first, so the prompt closes even when the write fails; it is then asked again at the
  // next start.
  const std::unique_ptr<recommendPrompt> p = std::move(recommend);
  if (base::Status st = settings::CreateWith(p->directory, recommended, p->swap); !st.ok()) {
    *errors << st.error().Message() << '\n';
    return;
  }
  applySettingsFor(settingsWork, settingsDirectories);
}

}  // namespace kelplay

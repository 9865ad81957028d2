/*
 * Reveals event messages glyph by glyph and holds them on screen until they are confirmed or close
 * by themselves. begin turns the lines into one queue of steps; hold then runs once a frame,
 * counts down the delay and calls show to take more steps from the queue. show rebuilds the
 * visible lines from last_, so the queue stores positions in the text and no text. A message moves
 * from last_ into history_ when the next one begins. Scenario supplies the strings that are
 * written to.
 */
#include <algorithm>

#include <fmt/format.h>

#include "internal/base/sjis.h"
#include "internal/base/utf8.h"
#include "internal/kelmo/dialogue.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/wording.h"

namespace kelmo {

namespace {

constexpr int halfWidthDelay = 480;
constexpr int fullWidthDelay = 960;
constexpr int timedPause = 24000;

// ASCII and the half-width katakana range take half the delay of other characters.
int glyphDelayOf(char32_t c) {
  return c < 128 || (c >= 0xFF61 && c <= 0xFF9F) ? halfWidthDelay : fullWidthDelay;
}

bool escapeAction(char c, dialogueAction& action) {
  switch (c) {
    case '.':
      action = pauseTimed;
      return true;
    case '!':
      action = pauseKey;
      return true;
    case '$':
      action = pauseMoney;
      return true;
    case '^':
      action = skipFinalWait;
      return true;
    default:
      return false;
  }
}

}  // namespace

base::Result<std::string> revealSteps(base::ByteView bytes, int line, std::vector<dialogueStep>& steps) {
  while (!bytes.empty() && bytes.back() == 0) bytes = bytes.first(bytes.size() - 1);
  BASE_ASSIGN_OR_RETURN(std::string text, base::DecodeShiftJISStrict(bytes));
  std::string visible;
  bool immediate = false;
  size_t at = 0;
  while (at < text.size()) {
    // Unknown pairs and a backslash at the very end fall through and are revealed as ordinary
    // glyphs.
    if (text[at] == '\\' && at + 1 < text.size()) {
      dialogueAction action;
      const char next = text[at + 1];
      if (escapeAction(next, action)) {
        steps.push_back(dialogueStep{line, visible.size(), action, 0});
        at += 2;
        continue;
      }
      // \> makes the rest of this line appear without delay, while \@ is dropped. The flag is
      // local, so the next line starts with delays again.
      if (next == '>' || next == '@') {
        immediate = immediate || next == '>';
        at += 2;
        continue;
      }
    }
    base::DecodedRune r = base::DecodeRune(std::string_view(text).substr(at));
    visible.append(text, at, r.size);
    at += r.size;
    // end is taken after the append, so a cut there keeps the whole UTF-8 character.
    steps.push_back(dialogueStep{line, visible.size(), revealGlyph, immediate ? 0 : glyphDelayOf(r.rune)});
  }
  return visible;
}

base::Status dialogue::begin(const std::vector<base::Bytes>& lines, const dialogueScreen& screen) {
  if (!last_.empty()) history_.push_back(last_);
  screen.message.clear();
  last_.clear();
  steps_.clear();
  delay_ = 0;
  key_ = false;
  auto_ = false;
  glyphDelay_ = false;
  screen.moneyWindow.clear();
  for (size_t i = 0; i < lines.size(); i++) {
    BASE_ASSIGN_OR_RETURN(std::string visible, revealSteps(lines[i], static_cast<int>(i), steps_));
    last_.push_back(std::move(visible));
  }
  show(false, screen);
  return base::Ok();
}

bool dialogue::hold(bool confirm, bool fastText, const dialogueScreen& screen) {
  if (delay_ > 0) {
    // Fast text cuts a glyph's delay short, but a timed pause has cleared glyphDelay_ and still
    // runs its 24 frames.
    if (fastText && glyphDelay_) {
      delay_ = 0;
    } else {
      // A remainder below zero carries over into show: 480 - 1000 = -520, and two more half-width
      // glyphs bring it to 440, so both appear in this frame.
      delay_ -= 1000;
    }
    if (delay_ < 1) show(fastText, screen);
    return true;
  }
  if (key_) {
    if (confirm) {
      key_ = false;
      show(fastText, screen);
    }
    return true;
  }
  if (!confirm && !auto_) return true;
  screen.message.clear();
  auto_ = false;
  return false;
}

void dialogue::show(bool fastText, const dialogueScreen& screen) {
  std::vector<std::string>& message = screen.message;
  size_t taken = 0;
  while (taken < steps_.size()) {
    const dialogueStep step = steps_[taken++];
    message.assign(last_.begin(), last_.begin() + std::min<size_t>(step.line, last_.size()));
    if (static_cast<size_t>(step.line) < last_.size())
      message.push_back(last_[step.line].substr(0, step.end));
    bool stop = false;
    switch (step.action) {
      case revealGlyph:
        glyphDelay_ = true;
        if (!fastText) delay_ += step.delay;
        break;
      case pauseTimed:
        glyphDelay_ = false;
        delay_ += timedPause;
        break;
      case pauseKey:
        // Zero rather than a negative remainder, which would make WaitingForInput answer false
        // during the key pause.
        delay_ = 0;
        key_ = true;
        stop = true;
        break;
      case pauseMoney:
        screen.moneyWindow = screen.money();
        break;
      case skipFinalWait:
        auto_ = true;
        break;
    }
    if (stop || delay_ > 0) {
      // The steps taken are dropped, so the next call resumes behind the pause.
      steps_.erase(steps_.begin(), steps_.begin() + static_cast<long>(taken));
      return;
    }
  }
  steps_.clear();
  delay_ = 0;
  message = last_;
}

void dialogue::clear() {
  steps_.clear();
  delay_ = 0;
  key_ = false;
  auto_ = false;
}

void dialogue::forget() {
  last_.clear();
  history_.clear();
}

bool dialogue::WaitingForInput() const {
  if (delay_ != 0) return false;
  return key_ || !auto_;
}

std::vector<std::vector<std::string>> dialogue::History(bool running) const {
  std::vector<std::vector<std::string>> out = history_;
  if (!running && !last_.empty()) out.push_back(last_);
  return out;
}

// Holds references and this, so it must not outlive the scenario.
dialogueScreen Scenario::onScreen() {
  return dialogueScreen{Message, MoneyWindow, [this] { return moneyText(); }};
}

std::string Scenario::moneyText() const {
  // Padded to six columns and capped: 50 gets four leading spaces, 1234567 becomes 999999.
  const std::string currency = assets ? LoadMenuWords(assets.get()).Currency : std::string();
  return fmt::format("{:6d}{}", std::min<std::uint32_t>(Money, 999999), currency);
}

bool Scenario::WaitingForDialogueInput() const { return talk->WaitingForInput(); }

std::vector<std::vector<std::string>> Scenario::MessageHistory() const { return talk->History(Busy()); }

}  // namespace kelmo

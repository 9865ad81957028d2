#include <algorithm>

#include <fmt/format.h>

#include "internal/base/sjis.h"
#include "internal/base/utf8.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/wording.h"

namespace kelmo {

namespace {

constexpr int halfWidthDelay = 480;
constexpr int fullWidthDelay = 960;
constexpr int timedPause = 24000;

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
    if (text[at] == '\\' && at + 1 < text.size()) {
      dialogueAction action;
      const char next = text[at + 1];
      if (escapeAction(next, action)) {
        steps.push_back(dialogueStep{line, visible.size(), action, 0});
        at += 2;
        continue;
      }
      if (next == '>' || next == '@') {
        immediate = immediate || next == '>';
        at += 2;
        continue;
      }
    }
    base::DecodedRune r = base::DecodeRune(std::string_view(text).substr(at));
    visible.append(text, at, r.size);
    at += r.size;
    steps.push_back(dialogueStep{line, visible.size(), revealGlyph, immediate ? 0 : glyphDelayOf(r.rune)});
  }
  return visible;
}

base::Status Scenario::beginDialogue(const std::vector<base::Bytes>& lines) {
  if (!lastMessage.empty()) history.push_back(lastMessage);
  Message.clear();
  lastMessage.clear();
  dialogueSteps.clear();
  messageDelay = 0;
  messageKey = false;
  autoMessage = false;
  glyphDelay = false;
  MoneyWindow.clear();
  for (size_t i = 0; i < lines.size(); i++) {
    BASE_ASSIGN_OR_RETURN(std::string visible, revealSteps(lines[i], static_cast<int>(i), dialogueSteps));
    lastMessage.push_back(std::move(visible));
  }
  showDialogue(false);
  return base::Ok();
}

void Scenario::showDialogue(bool fastText) {
  size_t taken = 0;
  while (taken < dialogueSteps.size()) {
    const dialogueStep step = dialogueSteps[taken++];
    Message.assign(lastMessage.begin(),
                   lastMessage.begin() + std::min<size_t>(step.line, lastMessage.size()));
    if (static_cast<size_t>(step.line) < lastMessage.size())
      Message.push_back(lastMessage[step.line].substr(0, step.end));
    bool stop = false;
    switch (step.action) {
      case revealGlyph:
        glyphDelay = true;
        if (!fastText) messageDelay += step.delay;
        break;
      case pauseTimed:
        glyphDelay = false;
        messageDelay += timedPause;
        break;
      case pauseKey:
        messageDelay = 0;
        messageKey = true;
        stop = true;
        break;
      case pauseMoney:
        MoneyWindow = moneyText();
        break;
      case skipFinalWait:
        autoMessage = true;
        break;
    }
    if (stop || messageDelay > 0) {
      dialogueSteps.erase(dialogueSteps.begin(), dialogueSteps.begin() + static_cast<long>(taken));
      return;
    }
  }
  dialogueSteps.clear();
  messageDelay = 0;
  Message = lastMessage;
}

std::string Scenario::moneyText() const {
  const std::string currency = assets ? LoadMenuWords(assets.get()).Currency : std::string();
  return fmt::format("{:6d}{}", std::min<std::uint32_t>(Money, 999999), currency);
}

bool Scenario::WaitingForDialogueInput() const {
  if (messageDelay != 0) return false;
  return messageKey || !autoMessage;
}

std::vector<std::vector<std::string>> Scenario::MessageHistory() const {
  std::vector<std::vector<std::string>> out = history;
  if (!Busy() && !lastMessage.empty()) out.push_back(lastMessage);
  return out;
}

}  // namespace kelmo

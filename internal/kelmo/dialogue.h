#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace kelmo {

enum dialogueAction : std::uint8_t {
  revealGlyph = 0,
  pauseTimed = 1,
  pauseKey = 2,
  pauseMoney = 3,
  skipFinalWait = 4,
};

struct dialogueStep {
  int line = 0;
  size_t end = 0;  // bytes of the line's visible text after the step
  dialogueAction action = revealGlyph;
  int delay = 0;  // thousandths of a frame
  friend bool operator==(const dialogueStep&, const dialogueStep&) = default;
};

// The reveal steps of one message line (Shift_JIS, trailing NULs dropped); its visible text.
base::Result<std::string> revealSteps(base::ByteView line, int index, std::vector<dialogueStep>& steps);

// What a message writes into the scene: its shown lines and the money line of a money pause, whose text
// comes from money when a pause asks for it.
struct dialogueScreen {
  std::vector<std::string>& message;
  std::string& moneyWindow;
  std::function<std::string()> money;
};

// The messages of the running event: the one being revealed step by step and those shown before it.
class dialogue {
 public:
  // Starts a message of up to four lines; what shows at once goes to the screen.
  base::Status begin(const std::vector<base::Bytes>& lines, const dialogueScreen& screen);
  // One frame of a shown message; false once it closes (the screen's message is then empty).
  bool hold(bool confirm, bool fastText, const dialogueScreen& screen);
  // Drops the reveal and its pauses; the messages shown stay in the history.
  void clear();
  // A new event's messages start here.
  void forget();

  const std::vector<std::string>& last() const { return last_; }
  bool WaitingForInput() const;
  // The messages shown so far; the last one too when no script runs.
  std::vector<std::vector<std::string>> History(bool running) const;
  int revealDelay() const { return delay_; }
  bool keyPause() const { return key_; }

 private:
  void show(bool fastText, const dialogueScreen& screen);

  std::vector<dialogueStep> steps_;
  int delay_ = 0;
  bool glyphDelay_ = false;
  bool key_ = false;
  bool auto_ = false;
  std::vector<std::string> last_;
  std::vector<std::vector<std::string>> history_;
};

}  // namespace kelmo

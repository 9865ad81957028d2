#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "internal/base/bytes.h"
#include "internal/base/result.h"
#include "internal/kelmo/encounter.h"
#include "internal/kelmo/events.h"
#include "internal/kelmo/script.h"

namespace kelmo {

// The running event script and what it waits on: its place in the bytes and its marks, the answers of its
// choices, its waits, the inn's rest, the battle it asks for, and which events started or failed.
class eventMachine {
 public:
  // The script of the event in slot, started on map.
  void start(base::ByteView script, int slot, int map);
  bool running() const { return !script_.empty(); }
  bool atEnd() const { return script_.empty() || script_[0] == 0; }
  // The rest of the script, from the next command on.
  base::ByteView rest() const { return script_.view(); }
  bool nextIs(std::uint8_t op) const { return !script_.empty() && script_[0] == op; }
  void skip(size_t n) {
    script_.advance(n);
    // Bytes that run out end the script as an opcode 0 does: it ends on a later step, not while the last
    // command still shows.
    if (script_.empty()) script_ = base::Bytes{0};
  }
  void stop() { script_.clear(); }
  // The script ends at its next step.
  void endAtNextStep() { script_ = base::Bytes{0}; }
  // Stays installed until the player's step is done, so the end is seen again on a later frame.
  void holdEnd() {
    if (script_.empty()) script_ = base::Bytes{0};
  }
  void mark(std::uint8_t label) { labels_[label] = script_; }
  void jump(std::uint8_t label) { script_ = labels_[label] ? *labels_[label] : start_; }
  // Moves on to the next command of group that is op + 1 or end.
  base::Status skipBranch(std::uint8_t op, std::uint8_t end, std::uint8_t group);
  // The first call of a script's end; false once it is ending.
  bool beginEnding();
  bool ending() const { return ending_; }
  void end();

  int slot() const { return slot_; }
  int originMap() const { return originMap_; }
  // 255 selects the running event.
  int selectEvent(std::uint8_t selector) const { return selector == 255 ? slot_ : selector; }
  std::pair<EventTrace, bool> Traced() const { return {EventTrace{originMap_, slot_, running()}, started_}; }

  // The figure of the event turned to the player from facing; it turns back at the end unless the script
  // moved it.
  void turnFigure(std::uint8_t facing);
  void noteMoved(int target) {
    if (target == slot_) movedSelf_ = true;
  }
  std::optional<std::uint8_t> turnBack(int map);
  // The facing the figure had before it turned, while it is turned.
  std::optional<std::uint8_t> turnedFrom() const {
    return turned_ ? std::optional<std::uint8_t>(turnedFrom_) : std::nullopt;
  }

  std::uint8_t answer(std::uint8_t group) const { return answers_[group]; }
  void setAnswer(std::uint8_t group, std::uint8_t value) { answers_[group] = value; }
  void ask(std::uint8_t group) { choiceGroup_ = group; }
  void answerChoice(int selected) { answers_[choiceGroup_] = static_cast<std::uint8_t>(selected); }

  void pauseFor(int frames) { pause_ = frames; }
  void waitFor(int frames) { wait_ = frames; }
  void waitThen(int frames, afterWait_ after) {
    wait_ = frames;
    after_ = after;
  }
  void waitForKey() { keyWait_ = true; }
  // One frame of each wait; true while it holds the frame.
  bool stepPause();
  bool stepWait();
  bool holdForKey(bool confirm);
  afterWait_ takeAfterWait();
  int waitFrames() const { return wait_; }
  int pauseFrames() const { return pause_; }
  bool keyWaiting() const { return keyWait_; }

  // The inn: a question of price, the balance window, the rest and what it puts back at its end.
  void offerRest(std::uint32_t price, std::uint8_t group);
  std::uint32_t takeRestCost();
  void showInnBalance(bool on) { innBalance_ = on; }
  bool InnBalanceVisible() const { return innBalance_; }
  void beginRest(std::string music, double light);
  bool resting() const { return resting_; }
  std::pair<std::string, double> endRest();

  void pictureAfterBlack(int picture) { afterPictureBlack_ = picture; }
  std::optional<int> takePictureAfterBlack();

  void requestBattle(eventEncounter battle) { battle_ = std::move(battle); }
  const std::optional<eventEncounter>& battleRequest() const { return battle_; }
  void dropBattle() { battle_.reset(); }
  void setBattleMusic(std::string name) { battleMusic_ = std::move(name); }
  const std::optional<std::string>& battleMusic() const { return battleMusic_; }

  // A failed event does not start by itself again on this visit of its map.
  void fail(int map);
  void markFailed(int slot) { failed_.insert(slot); }
  bool failed(int slot) const { return failed_.count(slot) != 0; }
  const std::set<int>& failures() const { return failed_; }
  // The map is left: its failures and the event-battle song are dropped.
  void leaveMap();

  // Automatic events start in slot order from autoNext() on.
  int autoNext() const { return autoNext_; }
  bool autoStarted() const { return autoStarted_; }
  void startedAutomatic(int slot);
  // Starts over from slot 0; whether an automatic event had started.
  bool restartAutomatic();

  // Clears the waits, the inn's question, the picture to come and the battle request.
  void interrupt();

 private:
  scriptBytes script_, start_;
  int slot_ = 0;
  int originMap_ = 0;
  std::array<std::uint8_t, 256> answers_{};
  std::array<std::optional<scriptBytes>, 256> labels_{};
  std::uint8_t choiceGroup_ = 0;
  bool started_ = false;
  bool ending_ = false;
  bool turned_ = false;
  std::uint8_t turnedFrom_ = 0;
  bool movedSelf_ = false;
  int autoNext_ = 0;
  bool autoStarted_ = false;
  std::set<int> failed_;

  int wait_ = 0;
  afterWait_ after_;
  bool keyWait_ = false;
  int pause_ = 0;

  bool innBalance_ = false;
  std::uint32_t restCost_ = 0;
  bool resting_ = false;
  std::string restMusic_;
  double restLight_ = 1.0;

  std::optional<int> afterPictureBlack_;
  std::optional<eventEncounter> battle_;
  std::optional<std::string> battleMusic_;
};

}  // namespace kelmo

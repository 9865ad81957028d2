/*
 * Keeps the state of a running map event between frames: the script still to be read, its waits,
 * and values set aside for later. start loads a script and end drops it. The step and hold methods
 * return true while the event must stand still, and the take methods hand over a stored value and
 * clear it, so that it acts once.
 */
#include "internal/kelmo/event_machine.h"

namespace kelmo {

void eventMachine::start(base::ByteView script, int slot, int map) {
  script_ = base::Bytes(script.begin(), script.end());
  // The full script is kept apart, since script_ loses its front as commands are consumed.
  start_ = script_;
  slot_ = slot;
  originMap_ = map;
  started_ = true;
  answers_.fill(0);
  for (auto& l : labels_) l.reset();
  turned_ = false;
  movedSelf_ = false;
}

base::Status eventMachine::skipBranch(std::uint8_t op, std::uint8_t end, std::uint8_t group) {
  for (;;) {
    if (script_.size() < 3 || script_[0] == 0) return base::Error::New("missing choice terminator");
    BASE_ASSIGN_OR_RETURN(command next, takeCommand(script_.view()));
    // It stops in front of the matching command without consuming it. Choices nested inside have
    // another group, so their branches are passed over.
    if (next.group == group && (next.op == op + 1 || next.op == end)) return base::Ok();
    script_.advance(next.length);
  }
}

bool eventMachine::beginEnding() {
  if (ending_) return false;
  ending_ = true;
  return true;
}

void eventMachine::end() {
  script_.clear();
  start_.clear();
  ending_ = false;
  battleMusic_.reset();
}

void eventMachine::turnFigure(std::uint8_t facing) {
  turned_ = true;
  turnedFrom_ = facing;
}

std::optional<std::uint8_t> eventMachine::turnBack(int map) {
  const bool back = turned_ && originMap_ == map && !movedSelf_;
  // Cleared even when the answer is no, so a turn is undone at most once.
  turned_ = false;
  if (!back) return std::nullopt;
  return turnedFrom_;
}

bool eventMachine::stepPause() {
  if (pause_ <= 0) return false;
  pause_--;
  return true;
}

bool eventMachine::stepWait() {
  if (wait_ <= 0) return false;
  // A wait of 3 holds for three calls, and the fourth returns false.
  wait_--;
  return true;
}

bool eventMachine::holdForKey(bool confirm) {
  if (!keyWait_) return false;
  if (!confirm) return true;
  keyWait_ = false;
  return false;
}

afterWait_ eventMachine::takeAfterWait() {
  const afterWait_ w = after_;
  after_ = {};
  return w;
}

void eventMachine::offerRest(std::uint32_t price, std::uint8_t group) {
  choiceGroup_ = group;
  restCost_ = price;
  innBalance_ = true;
}

std::uint32_t eventMachine::takeRestCost() {
  const std::uint32_t cost = restCost_;
  restCost_ = 0;
  return cost;
}

void eventMachine::beginRest(std::string music, double light) {
  restMusic_ = std::move(music);
  restLight_ = light;
  resting_ = true;
  wait_ = restFrames;
}

std::pair<std::string, double> eventMachine::endRest() {
  resting_ = false;
  return {restMusic_, restLight_};
}

std::optional<int> eventMachine::takePictureAfterBlack() {
  std::optional<int> picture = afterPictureBlack_;
  afterPictureBlack_.reset();
  return picture;
}

void eventMachine::fail(int map) {
  // Slots are numbered per map, so a failure is noted only while the event's own map is current.
  if (originMap_ == map) failed_.insert(slot_);
}

void eventMachine::leaveMap() {
  battleMusic_.reset();
  failed_.clear();
}

void eventMachine::startedAutomatic(int slot) {
  // The next search begins behind this slot, so one event cannot keep the later ones from their
  // turn.
  autoNext_ = slot + 1;
  autoStarted_ = true;
}

bool eventMachine::restartAutomatic() {
  const bool had = autoStarted_;
  autoNext_ = 0;
  autoStarted_ = false;
  return had;
}

void eventMachine::interrupt() {
  restCost_ = 0;
  innBalance_ = false;
  wait_ = 0;
  pause_ = 0;
  after_ = {};
  keyWait_ = false;
  afterPictureBlack_.reset();
  battle_.reset();
}

}  // namespace kelmo

#pragma once

// Test helpers: a work whose event in front of the starting player shows messages, and stepping through
// them.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/menus/field_menu_rig.h"

namespace kelplay {

// One message of these lines.
inline base::Bytes message(const std::vector<std::string>& lines) {
  std::vector<base::Bytes> commands;
  for (size_t i = 0; i < lines.size(); i++)
    commands.push_back(testkit::KelmoCommand(i == 0 ? 0x01 : 0x65, {lines[i].begin(), lines[i].end()}));
  return testkit::KelmoScript(commands);
}

// The field of known colours with a Confirm event in front of the starting player running script, to
// which the end command is added (the event runs while commands are left).
inline testkit::KelmoWork talkWork(base::Bytes script, std::vector<testkit::KelmoEvent> more = {}) {
  const base::Bytes end = testkit::KelmoCommand(0x00);
  script.insert(script.end(), end.begin(), end.end());
  testkit::KelmoMap map = groundMap();
  map.events = std::move(more);
  map.events.push_back(testkit::KelmoEvent{
      .slot = 2,
      .x = 5,
      .y = 6,
      .pages = {testkit::KelmoPage{.trigger = kelmo::eventConfirm, .script = std::move(script)}}});
  return fieldWork(map, colouredTiles());
}

// Frames until the shown message waits for its key (a bounded wait).
inline void untilWaiting(sessionRig& r) {
  for (int i = 0; i < 60 && !r.scenario().WaitingForDialogueInput(); i++)
    ASSERT_TRUE(r.step().ok()) << r.errors.str();
  ASSERT_TRUE(r.scenario().WaitingForDialogueInput());
}

}  // namespace kelplay

#pragma once

// For tests of the item and magic menus: what the message window says, and keys fed with their sounds.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "internal/classic/party_play.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/testkit.h"

namespace classic {

// The message window's lines, top first.
inline std::vector<std::string> messageTexts(const logicTask& t) {
  std::vector<std::string> lines;
  if (inside(t).windowing.message.window) {
    for (const Text& text : inside(t).windowing.message.window->Texts) lines.push_back(text.Value);
  }
  return lines;
}

// Feeds the steps as feed does and gathers the sounds they queued.
inline std::vector<Sound> pressed(Game& g, std::initializer_list<std::string_view> steps) {
  std::vector<Sound> sounds;
  for (auto s : steps) {
    if (!g.Update(held(s))) break;
    for (const Sound& sound : g.TakeSounds()) sounds.push_back(sound);
  }
  return sounds;
}

// n updates holding nothing.
inline bool idle(Game& g, int n) {
  for (int i = 0; i < n; ++i) {
    if (!g.Update(Input{})) return false;
  }
  return true;
}

struct stockSlot {
  int id;
  int count;
};
// Stock slot i holds stock[i]; the others are empty.
inline void fillStock(logicTask& t, std::initializer_list<stockSlot> stock) {
  inside(t).State.Items.fill(noItem);
  inside(t).State.Counts.fill(0);
  std::size_t i = 0;
  for (const stockSlot& s : stock) {
    inside(t).State.Items[i] = static_cast<std::uint8_t>(s.id);
    inside(t).State.Counts[i] = static_cast<std::uint8_t>(s.count);
    ++i;
  }
}

// A member who knows exactly the given spells.
inline Member learned(std::initializer_list<int> numbers, memberFields f = {.level = 5}) {
  Member m = makeMember(f);
  for (int n = 0; n < magicCount; ++n) m.bytes[static_cast<std::size_t>(memberSpells + n)] = 255;
  for (int n : numbers) m.bytes[static_cast<std::size_t>(memberSpells + n)] = 1;
  return m;
}

}  // namespace classic

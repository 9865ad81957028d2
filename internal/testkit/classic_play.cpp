/*
 * Builds one small, fixed game in memory for tests to play. Event scripts are assembled as raw
 * bytes by two helpers that append to the same buffer, so the order of the calls is the order of
 * the script. The finished script is copied into an event page, and the events are copied into the
 * work last.
 */
#include "internal/testkit/classic_play.h"

#include <string>

namespace testkit {

namespace {

void add(base::Bytes& script, std::initializer_list<int> bytes) {
  for (int b : bytes) script.push_back(static_cast<std::uint8_t>(b));
}

// Appends '*', a one-byte length and then the characters, so "HELLO" becomes '*', 5 and five
// letters. Text must not exceed 255 bytes, or the length byte wraps.
void say(base::Bytes& script, const std::string& text) {
  script.push_back('*');
  script.push_back(static_cast<std::uint8_t>(text.size()));
  script.insert(script.end(), text.begin(), text.end());
}

}  // namespace

ClassicWork ClassicPlayWork() {
  ClassicWork work;
  // Column 5 of row 5 at 20 cells to a row, giving 105.
  work.startCell = 5 + 20 * 5;
  work.gold = 500;
  work.party = {0, 1, 255, 255};
  work.members[0].spells[0] = 1;
  work.members[1].spells[0] = 2;
  work.items[1] = {.name = "HERB", .price = 10, .kind = 7, .value = 30};
  work.items[2] = {.name = "SWORD", .price = 100, .kind = 1, .value = 8, .wearers = 0xFFFF};
  work.items[3] = {.name = "SHIELD", .price = 80, .kind = 3, .value = 4, .wearers = 1};
  work.items[4] = {.name = "KEY", .price = 0, .kind = 6};
  work.items[5] = {.name = "SCROLL", .price = 30, .kind = 11, .value = 2};
  work.magic[1] = {.name = "HEAL", .cost = 2, .power = 20};
  work.magic[2] = {.name = "FIRE", .cost = 3, .power = 15};
  work.enemies = {{.name = "SLIME", .hp = 8, .attack = 6, .exp = 5, .gold = 7},
                  {.name = "BAT", .hp = 5, .attack = 4, .quickness = 9, .exp = 3, .actions = {0x80}}};
  base::PalettedImage foe(80, 96);
  // Draws a diagonal in colours 1 to 15, starting again at 1 when x is 15.
  for (int x = 0; x < 80; ++x) foe.Set(x, x % 96, static_cast<std::uint8_t>(1 + x % 15));
  work.enemyPictures[0] = foe;
  work.enemyMap[0] = 0;
  for (int x = 0; x < 20; ++x) work.SetTile(0, x, 0, 1);
  // Open ground (tile 0) to walk on to an encounter.
  work.walkable[0] = 0xFF;

  base::Bytes script;
  say(script, "HELLO");
  add(script, {'?'});
  add(script, {'s', 1, 2, 3, 5});
  add(script, {':', 'n', 20, 0});
  add(script, {'g', 50, 0, 'i', 4, 0, 'i', 1, 0x80, 'f', 3, 0, 'x', 10, 0, 'm', 5, 0x80, 'h', 5, 0});
  add(script, {'c', 2, 0, 'b', 3, 'e', '1', 'e', '6', 'y', 0});
  say(script, "BYE");
  add(script, {'t', 0, 0, 45, 'e', '9'});
  ClassicEvent entry = ClassicEvent::At(0, 8, 5, 1, 0, 2);
  entry.pages[0].script = script;
  ClassicEvent talk = ClassicEvent::At(0, 5, 6, 2, 0, 0);
  // Same layout as say produces, written by hand, so the 2 must match the length of "OK".
  talk.pages[0].script = {'*', 2, 'O', 'K', 'j', 1, 0, 47, 'c', 0, 0x81};
  talk.FlagCondition(1, 3);
  talk.pages[1].script = {'s', 1, 1, 4, 4, 'd', 'p', 'q'};
  work.events[0] = {entry, talk};
  return work;
}

}  // namespace testkit

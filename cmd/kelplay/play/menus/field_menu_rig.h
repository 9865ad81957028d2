#pragma once

// Test helpers: a field of known colours, saves, the field menu's pages and a writer held at its write.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/text/font.h"
#include "cmd/kelplay/text/text_draw.h"
#include "internal/base/files.h"

namespace kelplay {

// What colouredTiles gives the ground and the windows.
inline const base::Color groundColor{255, 255, 0, 255}, menuBackground{85, 85, 85, 255},
    menuInterior{34, 34, 34, 255}, menuText{255, 255, 255, 255};

// A save on map 1 at (x, y) whose event records are not for the map.
inline testkit::KelmoSave savedGame(int x, int y) {
  testkit::KelmoSave save;
  save.place.map = 1;
  save.place.x = static_cast<std::uint8_t>(x);
  save.place.y = static_cast<std::uint8_t>(y);
  save.place.raw[3360] = 0xEE;
  save.place.raw[3361] = 0xEE;
  return save;
}

// A new game on the field with its saves in the folder.
inline void startField(sessionRig& r, const testkit::KelmoWork& w, const std::string& saveDir) {
  r.open(w.View(), base::NewDirView(saveDir));
  r.g.play->saving().saveDir = saveDir;
  r.g.play->showMenu();
  ASSERT_TRUE(r.step(controls::Confirm).ok());
  ASSERT_TRUE(r.step().ok());
  ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
}

// Two members; the first at level 5 with 35 of 120 HP and 7 of 15 MP.
inline testkit::KelmoPlayerFile menuPlayer(bool reduced = false) {
  testkit::KelmoPlayerFile player;
  player.place.map = 1;
  player.place.x = 5;
  player.place.y = 5;
  player.place.party = {0, 1};
  player.place.reducedMenu = reduced;
  testkit::KelmoDefinition& a = player.members[0];
  a.name = "ALICE";
  a.start.level = 5;
  a.start.hp = 35;
  a.start.maxHP = 120;
  a.start.mp = 7;
  a.start.maxMP = 15;
  player.members[1].name = "BOB";
  return player;
}
inline testkit::KelmoWork menuWork(bool reduced = false) {
  testkit::KelmoWork w = fieldWork(groundMap(), colouredTiles());
  w.Add("DAT_RPG/PLAYER.DAT", menuPlayer(reduced).Bytes());
  return w;
}

// One press: the buttons in this frame, none in the next.
inline void press(sessionRig& r, controls::Buttons b) {
  ASSERT_TRUE(r.step(b).ok()) << r.errors.str();
  ASSERT_TRUE(r.step().ok()) << r.errors.str();
}

// From the walking field to the system page, then to the save (row 0) or load (row 1) list.
inline void openSystem(sessionRig& r) {
  press(r, controls::Cancel);
  ASSERT_EQ(fieldMenuOf(*r.g.play).page, fieldActions);
  press(r, controls::Up);
  press(r, controls::Confirm);
  ASSERT_EQ(fieldMenuOf(*r.g.play).page, fieldSystem);
}
inline void openSlots(sessionRig& r, int row) {
  openSystem(r);
  if (row == 1) press(r, controls::Down);
  press(r, controls::Confirm);
  ASSERT_EQ(fieldMenuOf(*r.g.play).page, row == 0 ? fieldSaveSlots : fieldLoadSlots);
}

// The writer reports from its thread: waits for its report (the time is one long guard against a hang),
// then steps the play once, which takes it.
template <typename Step>
void stepUntilSaved(const playSession& s, Step step) {
  if (fieldMenuOf(s).page != fieldSaving) return;
  ASSERT_TRUE(s.screens().find<fieldMenuScreen>()->writtenWithin(std::chrono::minutes(5)))
      << "the writer never reported";
  step();
  ASSERT_NE(fieldMenuOf(s).page, fieldSaving) << "the report was not taken";
}
inline void untilSaved(sessionRig& r) {
  stepUntilSaved(*r.g.play, [&] { ASSERT_TRUE(r.step().ok()); });
}

// Whether the text shows at (x, y) in ink: its glyphs' ink pixels are ink and no other pixel of its box is.
inline void expectText(frameSurface& f, std::string_view text, int x, int y, base::Color ink) {
  auto ref = frameSurface::New();
  ASSERT_TRUE(ref.has_value());
  (*ref)->Fill(base::Color{0, 0, 0, 255});
  std::optional<messageFont> font;
  drawText(font, **ref, text, 0, 0, base::Color{255, 255, 255, 255});
  const int w = textWidth(text);
  for (int j = 0; j < 16; j++)
    for (int i = 0; i < w; i++) {
      const bool inked = (*ref)->At(i, j).r == 255;
      if ((f.At(x + i, y + j) == ink) != inked) {
        ADD_FAILURE() << "\"" << text << "\" at (" << x << ", " << y << "): pixel (" << x + i << ", " << y + j
                      << ")";
        return;
      }
    }
}

// Holds the writes of files until released.
struct heldWrites final : base::FileOps {
  base::Status Write(int fd, base::ByteView data) override {
    {
      std::unique_lock lock(mu);
      began = true;
      changed.notify_all();
      changed.wait(lock, [&] { return released; });
    }
    return base::FileOps::Write(fd, data);
  }
  void waitBegun() {
    std::unique_lock lock(mu);
    changed.wait(lock, [&] { return began; });
  }
  void release() {
    std::lock_guard lock(mu);
    released = true;
    changed.notify_all();
  }

  std::mutex mu;
  std::condition_variable changed;
  bool began = false, released = false;
};

struct refusedRename final : base::FileOps {
  base::Status Rename(const std::string&, const std::string&) override {
    return base::Error::New("rename refused");
  }
};

}  // namespace kelplay

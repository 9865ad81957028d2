/*
 * Checks the history viewer at three levels: historyView by itself, its opening and closing by
 * keys in a running session, and the pixels it draws. The session tests talk to an event in front
 * of the player to build up a history, while the drawing tests put a viewer in place directly with
 * show. The extension is switched on after startField, on the work already loaded.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/field/history_rig.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

using namespace controls;
using lines = std::vector<std::string>;

base::Bytes threeMessages() {
  return testkit::KelmoScript({message({"A1", "A2"}), message({"B1", "B2"}), message({"C1", "C2"})});
}

// The field after the event in front has shown its messages and ended.
void talkedTo(sessionRig& r, const base::Bytes& script, int messages) {
  r.startField(talkWork(script));
  r.g.play->work().extensions.MessageHistory = true;
  press(r, Confirm);
  // Each message has to be waiting for its key before the Confirm that dismisses it.
  for (int i = 0; i < messages; i++) {
    untilWaiting(r);
    press(r, Confirm);
  }
  ASSERT_FALSE(r.scenario().Busy()) << r.errors.str();
}

// With twenty lines the largest top is 20 - 7 = 13. top is set as given, with no clamping.
historyView twentyLines(int top) {
  historyView v;
  for (int i = 0; i < 20; i++) v.lines.push_back(std::to_string(i));
  v.top = top;
  return v;
}

TEST(MessageHistory, OpensOnTheNewestLinesWithABlankLineBetweenMessages) {
  sessionRig r;
  talkedTo(r, threeMessages(), 3);
  press(r, History);
  ASSERT_TRUE(r.history().isOpen());
  const historyView& v = *r.history().view();
  EXPECT_EQ(v.lines, (lines{"A1", "A2", "", "B1", "B2", "", "C1", "C2"}));
  // Three messages of two lines and two blanks make 8 lines, so the newest seven start at 8 - 7 =
  // 1.
  EXPECT_EQ(v.top, 1);
  EXPECT_TRUE(v.moreAbove());
  EXPECT_FALSE(v.moreBelow());
  EXPECT_EQ(lines(v.shown().begin(), v.shown().end()), (lines{"A2", "", "B1", "B2", "", "C1", "C2"}));

  EXPECT_EQ(newHistoryView({{"one"}}).top, 0) << "fewer lines than the window holds";
}

TEST(MessageHistory, DuringAMessageListsTheEarlierOnesAndHoldsTheEvent) {
  sessionRig r;
  r.startField(talkWork(threeMessages()));
  r.g.play->work().extensions.MessageHistory = true;
  press(r, Confirm);
  untilWaiting(r);
  press(r, Confirm);
  untilWaiting(r);
  press(r, History);
  ASSERT_TRUE(r.history().isOpen());
  // The second message is still on the screen and is not in the list yet.
  EXPECT_EQ(r.history().view()->lines, (lines{"A1", "A2"}));
  press(r, Confirm);
  EXPECT_FALSE(r.history().isOpen());
  EXPECT_EQ(r.scenario().Message, (lines{"B1", "B2"})) << "the Confirm that closes the viewer is its own";
}

// Steps stop at the ends: Right from 7 would reach 14 and is held at 13. With two directions
// pressed the first in the order Up, Down, Left, Right wins, so Down with Left moves from 5 to 6.
TEST(MessageHistory, ScrollsByLinesAndBySevens) {
  struct Case {
    int top;
    Buttons pressed;
    int want;
  } cases[] = {
      {13, Left, 6},     {6, Left, 0},        {0, Left, 0},         {0, Right, 7},        {7, Right, 13},
      {13, Right, 13},   {5, Up, 4},          {0, Up, 0},           {5, Down, 6},         {13, Down, 13},
      {5, Up | Down, 4}, {5, Down | Left, 6}, {5, Left | Right, 0}, {5, Menu | Shift, 5},
  };
  for (const Case& c : cases) {
    historyView v = twentyLines(c.top);
    EXPECT_FALSE(v.update(c.pressed));
    EXPECT_EQ(v.top, c.want) << "from " << c.top << " with " << c.pressed;
  }
}

TEST(MessageHistory, ConfirmCancelAndHistoryCloseItMenuDoesNot) {
  struct Case {
    Buttons pressed;
    bool closes;
  } cases[] = {{Confirm, true}, {Cancel, true}, {History, true}, {Menu, false}, {Shift, false}};
  sessionRig r;
  talkedTo(r, threeMessages(), 3);
  for (const Case& c : cases) {
    press(r, History);
    if (!r.history().isOpen()) press(r, History);
    ASSERT_TRUE(r.history().isOpen());
    press(r, c.pressed);
    EXPECT_EQ(r.history().isOpen(), !c.closes) << c.pressed;
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldClosed) << "the viewer takes the frame";
    // Menu and Shift leave the viewer open, so it is closed here for the next case to start by
    // opening it.
    r.history().close();
  }
}

// Each case is turned away by a different check in openOnKey: the extension switch, the empty
// history, and a busy script with neither a message nor a choice. In the last case the history
// does hold a message.
TEST(MessageHistory, IgnoredWithNothingToShowAndTheFrameGoesOn) {
  struct Case {
    const char* name;
    bool on;
    base::Bytes script;
    int messages;  // dismissed before History is pressed
  } cases[] = {
      {"switched off", false, threeMessages(), 3},
      {"before any message", true, threeMessages(), 0},
      {"while a script moves the player", true,
       testkit::KelmoScript({message({"A"}), testkit::KelmoCommand(0x4A, {10}), testkit::KelmoCommand(0x0E)}),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sessionRig r;
    r.startField(talkWork(c.script));
    r.g.play->work().extensions.MessageHistory = c.on;
    // Without this Confirm the event does not start, which leaves the history empty.
    if (c.messages > 0) press(r, Confirm);
    for (int i = 0; i < c.messages; i++) {
      untilWaiting(r);
      press(r, Confirm);
    }
    ASSERT_TRUE(r.scenario().Message.empty());
    // Held Left walks the player on the field; in the script the player walks of itself.
    const kelmo::Point before = r.g.play->walk()->Pixels();
    // History comes with Left in the first of four steps, and the position is compared after the
    // last.
    ASSERT_TRUE(r.step(History | Left).ok());
    for (int i = 0; i < 3; i++) ASSERT_TRUE(r.step(Left).ok());
    EXPECT_FALSE(r.history().isOpen());
    EXPECT_NE(r.g.play->walk()->Pixels(), before) << "the figure moved on";
  }
}

TEST(MessageHistoryDrawing, CaptionMarksAndLinesCutAtTheWindow) {
  const std::string wide(80, 'W');
  sessionRig r;
  r.startField(talkWork(testkit::KelmoScript({message({"A"})})));
  // Nine lines with top 1 leave one line above and one below, so both marks are drawn. The seven
  // shown run from "short" to "more", which puts "more" on the last row.
  r.history().show(historyView{lines{"top", "short", wide, "", "", "", "", "more", "end"}, 1});
  r.g.Draw(*r.frame);
  frameSurface& f = *r.frame;

  const screenRect caption = historyTitleArea(textWidth(historyCaption));
  // The caption is 112 pixels wide, and 116 + 112 = 228.
  EXPECT_EQ(caption, (screenRect{84, 8, 228, 28}));
  // The right and bottom edges of a screenRect are excluded, so (227, 27) is the last pixel inside
  // and x = 228 is already border.
  for (auto [x, y] : {std::pair{84, 8}, {227, 27}}) EXPECT_EQ(f.At(x, y), menuInterior) << x << ", " << y;
  for (auto [x, y] : {std::pair{83, 18}, {228, 18}}) EXPECT_EQ(f.At(x, y), menuText) << x << ", " << y;
  expectText(f, historyCaption, 100, 10, menuText);
  expectText(f, "more", 96, 52 + 24 * 6, menuText);

  // The upper mark has its 2 pixel point on row 52, at 528 + 6 = 534, and its full 14 pixels on
  // row 58; the lower one is the reverse. The loop also looks one pixel to either side.
  struct Row {
    int y, x0, x1;  // the mark's pixels on row y, x1 excluded
  } rows[] = {{52, 534, 536}, {58, 528, 542}, {216, 528, 542}, {222, 534, 536}};
  for (const Row& row : rows)
    for (int x = row.x0 - 1; x <= row.x1; x++)
      EXPECT_EQ(f.At(x, row.y), x >= row.x0 && x < row.x1 ? menuText : menuInterior) << x << ", " << row.y;

  // The wide line, on the second shown row: inked up to the inside's edge, nothing past the border.
  bool inkedAtEdge = false, pastBorder = false;
  for (int y = 76; y < 92; y++) {
    // The inside ends before x = 556, so these are its last two columns. The border has the text's
    // colour as well, so the search for stray ink starts beyond it, at 559.
    inkedAtEdge = inkedAtEdge || f.At(555, y) == menuText || f.At(554, y) == menuText;
    for (int x = 559; x < 640; x++) pastBorder = pastBorder || f.At(x, y) == menuText;
  }
  EXPECT_TRUE(inkedAtEdge);
  EXPECT_FALSE(pastBorder);
}

TEST(MessageHistoryDrawing, TheEventOutlinesWaitWhileItIsOpen) {
  // A figure four tiles below the player, drawn at (304, 336), clear of the viewer's window.
  const testkit::KelmoEvent figure{
      .slot = 3, .x = 5, .y = 10, .pages = {testkit::KelmoPage{.sprite = 1, .trigger = kelmo::eventConfirm}}};
  sessionRig r;
  r.startField(talkWork(testkit::KelmoScript({message({"A"})}), {figure}));
  // Draws one frame and returns the 48 by 48 pixels around the figure: its 32 by 32 with 8 more on
  // each side, room for an outline.
  auto around = [&](bool outlines, bool open) {
    r.g.debugMode = r.g.showEvents = outlines;
    if (open) r.history().show(historyView{lines{"x"}, 0});
    r.g.Draw(*r.frame);
    // The frame is already drawn, so closing does not change the pixels read below; it lets the
    // next call start with the viewer closed.
    r.history().close();
    std::vector<base::Color> out;
    for (int y = 328; y < 376; y++)
      for (int x = 296; x < 344; x++) out.push_back(r.frame->At(x, y));
    return out;
  };
  EXPECT_NE(around(true, false), around(false, false)) << "the outline shows with the viewer closed";
  // The viewer is open on both sides, so a difference could come only from the outlines. The check
  // before it shows that they are visible at all.
  EXPECT_EQ(around(true, true), around(false, true));
}

}  // namespace
}  // namespace kelplay

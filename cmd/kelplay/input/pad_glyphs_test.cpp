/*
 * Checks how pads are recognised by name, which connected pad is chosen, and how wide and in which
 * colours the button glyphs come out. The choice is tested with virtual joysticks that SDL itself
 * provides, whose events are passed to a gamepads object just as real ones would be. The drawing
 * tests paint on a frame filled with a known background and read single pixels back, exactly for
 * rectangles and with some slack where edges are smoothed.
 */
#include "cmd/kelplay/input/pad_glyphs.h"

#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/text/font.h"

namespace kelplay {
namespace {

using namespace controls;

// The first family name also contains "wireless controller", so it fails if PlayStation is tried
// before Xbox. The leftover rows change name, reports and system in turn, as the three must hold
// together.
TEST(PadFamily, ByNameAndLeftoverDualSenseEntries) {
  struct familyCase {
    const char* name;
    padKind want;
  } families[] = {
      {"Xbox Wireless Controller", padXbox},
      {"Wireless Controller", padPlayStation},
      {"Nintendo Switch PRO CONTROLLER", padNintendo},
      {"USB Gamepad", padOther},
      {"XInput Controller", padXbox},
      {"DualSense Wireless Controller", padPlayStation},
      {"Joy-Con (L)", padNintendo},
  };
  for (const auto& c : families) EXPECT_EQ(classifyPad(c.name), c.want) << c.name;

  struct leftoverCase {
    const char* name;
    bool received;
    const char* system;
    bool want;
  } leftovers[] = {
      {"DualSense Wireless Controller", false, "windows", true},
      {"Sony PS5 Controller", false, "windows", true},
      {"DualSense Wireless Controller", true, "windows", false},
      {"DualSense Wireless Controller", false, "linux", false},
      {"Wireless Controller", false, "windows", false},
  };
  for (const auto& c : leftovers)
    EXPECT_EQ(padIsLeftover(c.name, c.received, c.system), c.want)
        << c.name << " " << c.received << " " << c.system;
}

// Virtual pads of SDL's own, with or without the standard layout.
class Pads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
  void TearDown() override {
    // SDL detaches by device index, and removing one moves the later ones down, so the count runs
    // from the last to the first.
    for (int i = static_cast<int>(attached.size()) - 1; i >= 0; --i) SDL_JoystickDetachVirtual(i);
    // The removal events make gamepads close its handles now. Its destructor runs only after
    // SDL_Quit, when closing them would come too late.
    pump();
    SDL_Quit();
  }
  void attach(const char* name, bool standard) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // SDL supplies a mapping by itself for a virtual pad of the game controller type, so it opens
    // as a standard pad; the flight stick gets none and stays a plain joystick.
    desc.type = standard ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    desc.naxes = standard ? SDL_CONTROLLER_AXIS_MAX : 3;
    desc.nbuttons = standard ? SDL_CONTROLLER_BUTTON_MAX : 2;
    desc.name = name;
    ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0) << SDL_GetError();
    attached.push_back(name);
    pump();
  }
  // A pad reaches gamepads only through its events, so this has to follow each attach or detach
  // before the pads are asked about.
  void pump() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads.handle(e);
  }

  gamepads pads;
  std::vector<std::string> attached;
};

// Pads are added one after another and stay, so each group of checks builds on those attached
// above it.
TEST_F(Pads, TheConnectedPadIsTheFirstUsableOne) {
  using result = std::pair<padKind, bool>;
  EXPECT_EQ(connectedPadOf(pads, false, "windows"), result(padXbox, false)) << "no pad at all";
  EXPECT_EQ(connectedPadOf(pads, true, "windows"), result(padPlayStation, true))
      << "only the reader's reports";

  attach("Nintendo Switch Pro Controller", false);
  EXPECT_EQ(connectedPadOf(pads, false, "linux"), result(padXbox, false)) << "without the standard layout";
  EXPECT_EQ(connectedPadOf(pads, true, "linux"), result(padPlayStation, true));

  attach("DualSense Wireless Controller", true);
  EXPECT_EQ(connectedPadOf(pads, false, "windows"), result(padXbox, false)) << "a leftover alone";
  EXPECT_EQ(connectedPadOf(pads, true, "windows"), result(padPlayStation, true));
  // The same entry counts on Linux even without reports, since leftovers are a matter of Windows
  // alone.
  EXPECT_EQ(connectedPadOf(pads, false, "linux"), result(padPlayStation, true));

  attach("USB Gamepad", true);
  EXPECT_EQ(connectedPadOf(pads, false, "windows"), result(padOther, true)) << "the leftover is skipped";
  // With reports arriving the DualSense entry is no longer a leftover, and it was attached before
  // the USB pad.
  EXPECT_EQ(connectedPadOf(pads, true, "windows"), result(padPlayStation, true)) << "the first in order";
}

// The plate widths follow from 8 pixels a character plus 12 of padding: MENU gives 4 * 8 + 12 =
// 44, OPTIONS 68, START 52 and a single character 20. Face buttons stay at 24 in any family.
TEST(PadGlyphs, Widths) {
  messageFont font;
  struct widthCase {
    padKind kind;
    PadButtons button;
    int want;
  } cases[] = {
      {padXbox, PadOptions, 44},     {padPlayStation, PadOptions, 68},
      {padNintendo, PadOptions, 20}, {padOther, PadOptions, 52},
      {padXbox, PadL1, 28},          {padNintendo, PadR1, 20},
      {padXbox, PadCross, 24},       {padPlayStation, PadCircle, 24},
      {padOther, PadTriangle, 24},
  };
  for (const auto& c : cases)
    EXPECT_EQ(padButtonWidth(font, c.kind, c.button), c.want) << c.kind << " " << c.button;
}

class Glyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    auto f = frameSurface::New();
    ASSERT_TRUE(f.has_value()) << f.error().Message();
    frame = std::move(*f);
    frame->Fill(background);
  }
  // Compares red, green and blue within slack each; alpha is not looked at.
  void expectNear(int x, int y, base::Color want, int slack = 0) {
    const base::Color got = frame->At(x, y);
    EXPECT_TRUE(std::abs(got.r - want.r) <= slack && std::abs(got.g - want.g) <= slack &&
                std::abs(got.b - want.b) <= slack)
        << "(" << x << ", " << y << ") is " << int(got.r) << ", " << int(got.g) << ", " << int(got.b);
  }

  static constexpr base::Color background{17, 29, 36, 255};
  std::unique_ptr<frameSurface> frame;
  messageFont font;
};

// The plate covers x 100 to 143 and y 191 to 208, and its two halves meet between rows 199 and
// 200. The empty label keeps text off the pixels being read.
TEST_F(Glyphs, TheShoulderPlateIsPixelExact) {
  drawShoulder(*frame, font, 100, 200, 44, "");
  expectNear(100, 191, glyphDim);
  expectNear(143, 208, glyphDim);
  expectNear(101, 192, {56, 68, 78, 255});
  expectNear(101, 200, {36, 46, 54, 255});
  expectNear(142, 199, {56, 68, 78, 255});
  expectNear(142, 200, {36, 46, 54, 255});
  // The shadow is black at alpha 110 over the background: 17 * 145 / 255 is about 10, and likewise
  // 16 and 20. The slack of 1 allows for rounding.
  for (int x = 100; x < 144; ++x) expectNear(x, 209, {10, 16, 20, 255}, 1);
  expectNear(99, 200, background);
  expectNear(144, 200, background);
  expectNear(120, 190, background);
  expectNear(120, 211, background);
}

TEST_F(Glyphs, FaceButtonsOfEachFamily) {
  drawPadButton(*frame, font, 40, 60, padPlayStation, PadCircle);
  expectNear(52, 60, {86, 96, 114, 255});
  // The glyph starts at 40, so its centre is at 52 and the circle of radius 5 passes through 57.
  // The wide slack is for smoothed edges.
  expectNear(57, 60, glyphRed, 40);
  expectNear(52, 55, glyphRed, 40);

  drawPadButton(*frame, font, 140, 60, padOther, PadCross);
  // The middles of the three rings must stay empty; a filled dot would look like the pressed
  // button.
  for (auto [dx, dy] : {std::pair{0, -7}, {-7, 0}, {7, 0}}) expectNear(152 + dx, 60 + dy, background);
  expectNear(152, 67, {236, 244, 242, 255}, 30);
  expectNear(152 + 3, 60 - 7, glyphDim, 60);

  drawPadButton(*frame, font, 240, 60, padXbox, PadCross);
  // Looks for one pixel of the exact colour anywhere around the centre, so the test does not
  // depend on the shape of the font's letter.
  bool green = false;
  for (int y = 52; y < 68; ++y)
    for (int x = 244; x < 260; ++x) green |= frame->At(x, y) == glyphGreen;
  EXPECT_TRUE(green) << "the A in green";
}

}  // namespace
}  // namespace kelplay

/*
 * Checks the pad mapping from settings names to action bits, and the directions of the stick.
 * With, Apply and StickDirections are run over tables of cases; those for With start from the
 * default mapping and compare either the new mapping or the exact error text. A separate test
 * chains two With calls, to show that the second builds on the result of the first.
 */
#include "internal/controls/mapping.h"

#include <gtest/gtest.h>

namespace controls {
namespace {

TEST(MappingTest, DefaultButtons) {
  Mapping m = DefaultMapping();
  EXPECT_EQ(m.Confirm, PadCross);
  EXPECT_EQ(m.Cancel, PadCircle);
  EXPECT_EQ(m.Menu, PadTriangle);
  EXPECT_EQ(m.Shift, PadR1);
  EXPECT_EQ(m.History, PadSquare);
}

// want counts when err is null; rejected cases leave it at its default and it is not compared.
struct withCase {
  const char* what;
  Names names;
  Mapping want;
  const char* err;  // nullptr when the mapping is accepted
};

// The arguments follow the field order of Mapping, on which the brace initialisation relies.
Mapping mapping(PadButtons confirm, PadButtons cancel, PadButtons menu, PadButtons shift,
                PadButtons history) {
  return Mapping{confirm, cancel, menu, shift, history};
}

TEST(MappingTest, With) {
  const PadButtons none{};
  // Names without designators fill Confirm, Cancel, Menu, Shift and History in that order. What
  // matters in the later cases is who named the button: square for Confirm clears the inherited
  // History, but square named for both is an error. Circle for Confirm alone clashes with the
  // inherited Cancel, while the swap names both and passes.
  const withCase cases[] = {
      {"nothing named", {}, DefaultMapping(), nullptr},
      {"capitals", {.Confirm = "CROSS"}, DefaultMapping(), nullptr},
      {"one capital", {.Confirm = "Cross"}, DefaultMapping(), nullptr},
      {"a capital that lowers to ASCII", {.Cancel = "C\u0130RCLE"}, DefaultMapping(), nullptr},
      {"a lower-case letter that only folds to ASCII",
       {.Confirm = "cro\u017f\u017f"},
       {},
       "confirm uses unknown controller button \"cro\u017f\u017f\""},
      {"every name",
       {"l1", "options", "r1", "square", "triangle"},
       mapping(PadL1, PadOptions, PadR1, PadSquare, PadTriangle),
       nullptr},
      {"unknown name", {.Confirm = "x"}, {}, "confirm uses unknown controller button \"x\""},
      {"unknown name later",
       {.Cancel = "circle", .History = "start"},
       {},
       "history uses unknown controller button \"start\""},
      {"name quoted", {.Menu = "tri\nangle"}, {}, "menu uses unknown controller button \"tri\\nangle\""},
      {"no trimming", {.Menu = " triangle"}, {}, "menu uses unknown controller button \" triangle\""},
      {"history gives way",
       {.Confirm = "square"},
       mapping(PadSquare, PadCircle, PadTriangle, PadR1, none),
       nullptr},
      {"shift gives way",
       {.Confirm = "r1"},
       mapping(PadR1, PadCircle, PadTriangle, none, PadSquare),
       nullptr},
      {"history gives way to shift",
       {.Shift = "square"},
       mapping(PadCross, PadCircle, PadTriangle, PadSquare, none),
       nullptr},
      {"named history stays",
       {.Confirm = "square", .History = "square"},
       {},
       "controller actions must use different buttons"},
      {"named shift stays",
       {.Confirm = "r1", .Shift = "r1"},
       {},
       "controller actions must use different buttons"},
      {"named history against shift",
       {.Shift = "l1", .History = "l1"},
       {},
       "controller actions must use different buttons"},
      {"confirm on cancel", {.Confirm = "circle"}, {}, "controller actions must use different buttons"},
      {"menu on confirm", {.Menu = "cross"}, {}, "controller actions must use different buttons"},
      {"swap",
       {.Confirm = "circle", .Cancel = "cross"},
       mapping(PadCircle, PadCross, PadTriangle, PadR1, PadSquare),
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = DefaultMapping().With(c.names);
    if (c.err) {
      // ASSERT ends the test here, before error() is read from a result that holds a mapping.
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().Message(), c.err);
    } else {
      ASSERT_TRUE(got.has_value()) << got.error().Message();
      EXPECT_EQ(*got, c.want);
    }
  }
}

TEST(MappingTest, WithStartsFromTheReceiver) {
  // An earlier file cleared shift; a later one that names nothing keeps it cleared and may reuse r1.
  Mapping first = *DefaultMapping().With({.Confirm = "r1"});
  ASSERT_EQ(first.Shift, PadButtons{});
  // History moves from square to l1 while Shift stays 0: the default r1 does not come back.
  auto second = first.With({.History = "l1"});
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, mapping(PadR1, PadCircle, PadTriangle, PadButtons{}, PadL1));
  EXPECT_EQ(first.History, PadSquare) << "the receiver is not changed";
}

TEST(MappingTest, Apply) {
  // Square has no action in noHistory, nor has r1 in noShift, so pressing them must set no bit.
  const Mapping noHistory = mapping(PadCross, PadCircle, PadTriangle, PadR1, PadButtons{});
  const Mapping noShift = mapping(PadCross, PadCircle, PadTriangle, PadButtons{}, PadSquare);
  // Buttons(15) is the four direction bits together, which shows that they keep their values. By
  // default l1 and options have no action, and receivedReport is not a button, so none of them may
  // reach the result.
  struct {
    const char* what;
    Mapping m;
    PadButtons raw;
    Buttons want;
  } cases[] = {
      {"cross and right", DefaultMapping(), PadCross | PadRight, Confirm | Right},
      {"all directions pass", DefaultMapping(), PadButtons(padDirections), Buttons(15)},
      {"every action", DefaultMapping(), PadCross | PadCircle | PadTriangle | PadR1 | PadSquare,
       Confirm | Cancel | Menu | Shift | History},
      {"unused buttons dropped", DefaultMapping(), PadL1 | PadOptions, Buttons{}},
      {"history unmapped", noHistory, PadSquare, Buttons{}},
      {"shift unmapped", noShift, PadR1 | PadDown, Down},
      {"reader's mark dropped", DefaultMapping(), PadButtons(receivedReport | PadCross), Confirm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.m.Apply(c.raw), c.want);
  }
}

TEST(MappingTest, StickDirections) {
  // Equal deflections go to the vertical axis, so (0.6, 0.6) and (-0.9, 0.9) are both down.
  // Reaching 0.5 is not enough: (0.5, 0) and (0.4, 0.5) give nothing, while -0.51 gives up.
  struct {
    double x, y;
    PadButtons want;
  } cases[] = {
      {0.6, 0.6, PadDown},  {0.6, 0.4, PadRight}, {0.5, 0, PadButtons{}}, {-0.6, 0.4, PadLeft},
      {0.1, -0.51, PadUp},  {-1, -1, PadUp},      {0, 0, PadButtons{}},   {0.4, 0.5, PadButtons{}},
      {-0.9, 0.9, PadDown}, {1, 0.99, PadRight},
  };
  for (const auto& c : cases) EXPECT_EQ(StickDirections(c.x, c.y), c.want) << c.x << ", " << c.y;
}

}  // namespace
}  // namespace controls

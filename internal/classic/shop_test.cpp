#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/classic/menu_play.h"

namespace classic {
namespace {

rectangle bounds(const Window& w) { return rectangle{w.Left, w.Top, w.Right, w.Bottom}; }

const stockPage selling{.window = {12, 7, 67, 12}, .title = {15, 7}, .entries = {13, 8}};

// Slot i holds one unit of item i + 60, named "I" and i; slots 47 to 49 are empty.
void namedStock(logicTask& t) {
  fillStock(t, {});
  for (int i = 0; i < 47; ++i) {
    setItem(t, 60 + i, "I" + std::to_string(i), healKind, 0);
    t.State.Items[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(60 + i);
    t.State.Counts[static_cast<std::size_t>(i)] = 1;
  }
}

std::string entry(std::string_view name, int count) {
  return padText(name, 16) + " ×" + (count < 10 ? " " : "") + std::to_string(count) + " ";
}

TEST(ChooseFromStock, OpensOnThePageAndPlaceOfTheLastStockChoice) {
  struct {
    int last;
    std::string title;
    int column, line;  // of the cursor
    std::string under;
  } cases[] = {
      {0, "← Page 1 →", 13, 8, "I0"},
      {37, "← Page 7 →", 41, 10, "I37"},
      {45, "← Page 9 →", 41, 8, "I45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    auto g = playing([&](logicTask& t) {
      namedStock(t);
      t.lastItem = static_cast<std::uint8_t>(c.last);
      t.chooseFromStock(selling);
    });
    const logicTask& t = engineSide::task(*g);
    ASSERT_TRUE(g->Update(Input{}));
    const Window& w = *t.windows.back();
    EXPECT_EQ(bounds(w), (rectangle{12, 7, 67, 12}));
    EXPECT_EQ(textAt(w, 15, 7), c.title);
    EXPECT_EQ(w.Cursor->Column, c.column);
    EXPECT_EQ(w.Cursor->Line, c.line);
    EXPECT_EQ(textAt(w, c.column + 2, c.line), entry(c.under, 1)) << "the count shows also for one";
  }
}

TEST(ChooseFromStock, PagesByOneColumnRoundTheStock) {
  std::optional<std::pair<int, bool>> got;
  std::vector<int> told;
  auto g = playing([&](logicTask& t) {
    namedStock(t);
    t.State.Counts[0] = 12;
    t.lastItem = 40;
    stockPage page = selling;
    page.show = [&](int id) { told.push_back(id); };
    got = t.chooseFromStock(page);
  });
  const logicTask& t = engineSide::task(*g);
  pressed(*g, {"-", "R", "-"});
  const Window& w = *t.windows.back();
  EXPECT_EQ(textAt(w, 15, 7), "← Page 9 →");
  EXPECT_EQ(w.Cursor->Column, 41) << "within the page Right moves to the right column";

  pressed(*g, {"R", "-"});
  EXPECT_EQ(textAt(w, 15, 7), "← Page 10→");
  EXPECT_EQ(textAt(w, 15, 8), entry("I45", 1)) << "the left column shows what was the right one";
  EXPECT_EQ(textAt(w, 15, 10), std::string(22, ' ')) << "an empty slot";
  EXPECT_EQ(textAt(w, 43, 8), entry("I0", 12)) << "the right column wraps to slot 0";
  EXPECT_EQ(w.Cursor->Column, 41) << "the cursor keeps its place in the grid";

  pressed(*g, {"L", "-", "L", "-"});
  EXPECT_EQ(textAt(w, 15, 7), "← Page 9 →") << "Left pages back only from the left column";
  EXPECT_EQ(textAt(w, 15, 8), entry("I40", 1));

  pressed(*g, {"D", "-", "D", "-", "C", "-"});
  EXPECT_EQ(got, (std::pair{102, true}));
  EXPECT_EQ(t.lastItem, 42);
  EXPECT_EQ(told, (std::vector<int>{100, 105, 60, 105, 100, 101, 102}))
      << "show is told the id under the cursor";
}

TEST(ChooseFromStock, AnEmptySlotIsNoChoiceAndCancelGivesNothing) {
  std::optional<std::pair<int, bool>> got;
  auto g = playing([&](logicTask& t) {
    namedStock(t);
    t.lastItem = 48;
    got = t.chooseFromStock(selling);
  });
  const logicTask& t = engineSide::task(*g);
  pressed(*g, {"-", "C", "-", "-"});
  EXPECT_FALSE(got.has_value());
  EXPECT_EQ(t.windows.back()->Cursor->Line, 11);
  pressed(*g, {"X", "-"});
  EXPECT_EQ(got, (std::pair{0, false}));
  EXPECT_EQ(t.lastItem, 48);
}

}  // namespace
}  // namespace classic

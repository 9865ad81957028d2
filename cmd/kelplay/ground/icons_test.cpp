/*
 * Checks the built-in icons' PNG headers and how setWindowIcon succeeds and fails. The failure
 * tests use a hidden window and a copy of the icon view in which one entry is missing or broken,
 * so the others still decode and the error can come only from that entry.
 */
#include "cmd/kelplay/ground/icons.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include "internal/base/bytes.h"

namespace kelplay {
namespace {

TEST(Icons, FourSquareEightBitRGBAPictures) {
  struct iconCase {
    const char* name;
    std::uint32_t size;
  };
  const iconCase want[] = {{"icon16.png", 16}, {"icon32.png", 32}, {"icon48.png", 48}, {"icon.png", 256}};
  auto view = windowIcons();
  for (const auto& c : want) {
    auto data = view->ReadFile(c.name);
    ASSERT_TRUE(data.has_value()) << c.name;
    const base::Bytes& b = *data;
    // 8 bytes of signature and 25 of IHDR chunk: length 4, type 4, data 13, checksum 4. The data
    // starts at byte 16, hence width at 16, height at 20, bit depth at 24 and colour type at 25.
    ASSERT_GE(b.size(), 33u);
    // The IHDR chunk: width, height (big-endian), bit depth, colour type (6: RGBA).
    auto be32 = [&](size_t at) {
      // The cast keeps a top byte of 128 or more from being shifted into an int's sign bit.
      return std::uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
    };
    EXPECT_EQ(be32(16), c.size) << c.name;
    EXPECT_EQ(be32(20), c.size) << c.name;
    EXPECT_EQ(b[24], 8) << c.name;
    EXPECT_EQ(b[25], 6) << c.name;
  }
}

class WindowIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("icons", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    SDL_DestroyWindow(window);
    SDL_Quit();
  }
  // The built-in icons with one replaced or left out.
  std::shared_ptr<base::MemoryView> iconsWith(const std::string& name, const char* data) {
    auto view = std::make_shared<base::MemoryView>();
    for (const auto& icon : builtInIcons()) {
      if (icon.name == name) {
        // Null data leaves the entry out altogether; other data takes its place.
        if (data != nullptr) view->Add(name, std::string_view(data));
        continue;
      }
      view->Add(std::string(icon.name), base::Bytes(icon.data.begin(), icon.data.end()));
    }
    return view;
  }
  SDL_Window* window = nullptr;
};

TEST_F(WindowIcon, BuiltInIconsDecode) { EXPECT_TRUE(setWindowIcon(window, *windowIcons()).ok()); }

TEST_F(WindowIcon, MissingIconFailsWithTheViewsError) {
  auto view = iconsWith("icon48.png", nullptr);
  base::Error err = setWindowIcon(window, *view).error();
  ASSERT_FALSE(err.ok());
  EXPECT_TRUE(base::Is(err, base::ErrNotExist));
  // Equal messages show that the view's error comes back without the icon's name put in front.
  EXPECT_EQ(err.Message(), view->ReadFile("icon48.png").error().Message());
}

TEST_F(WindowIcon, BrokenIconNamesItself) {
  base::Error err = setWindowIcon(window, *iconsWith("icon32.png", "not a picture")).error();
  ASSERT_FALSE(err.ok());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(err.Message().rfind("icon32.png: ", 0), 0u) << err.Message();
  EXPECT_GT(err.Message().size(), std::string("icon32.png: ").size()) << "the decoder's reason follows";
}

}  // namespace
}  // namespace kelplay

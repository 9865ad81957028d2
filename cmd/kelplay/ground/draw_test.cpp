#include "cmd/kelplay/ground/draw.h"

#include <SDL.h>

#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"

namespace kelplay {
namespace {

using base::Color;

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    auto f = frameSurface::New();
    ASSERT_TRUE(f.has_value()) << f.error().Message();
    frame = std::move(*f);
  }
  void TearDown() override {
    frame.reset();
    SDL_Quit();
  }
  std::unique_ptr<frameSurface> frame;
};

// A 3×2 picture: a red, a half-transparent white and a clear pixel above a row of an index the palette
// lacks, which must stay clear.
base::PalettedImage sprite() {
  base::PalettedImage p(3, 2);
  p.palette = {Color{200, 100, 50, 255}, Color{255, 255, 255, 128}, Color{0, 0, 0, 0}};
  p.Set(0, 0, 0);
  p.Set(1, 0, 1);
  p.Set(2, 0, 2);
  for (int x = 0; x < 3; x++) p.Set(x, 1, 9);
  return p;
}

TEST_F(Drawing, PalettedImageWithColourScale) {
  frame->Fill(Color{0, 0, 100, 255});
  auto img = image::FromPaletted(*frame, sprite());
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->Width(), 3);
  EXPECT_EQ(img->Height(), 2);

  frame->DrawImage(*img, 10, 20);
  frame->DrawImage(*img, 30, 20, colorScale{0.5f, 1, 0, 1});
  frame->DrawImage(*img, 50, 20, colorScale{1, 1, 1, 0.5f});

  struct pixelCase {
    int x, y;
    Color want;
  };
  const pixelCase cases[] = {
      {10, 20, {200, 100, 50}},   // as drawn
      {11, 20, {128, 128, 178}},  // half white over the blue
      {12, 20, {0, 0, 100}},      // clear
      {10, 21, {0, 0, 100}},      // no palette entry: clear
      {9, 20, {0, 0, 100}},       // outside the image
      {30, 20, {100, 100, 0}},    // red halved, blue gone
      {50, 20, {100, 50, 75}},    // drawn at half alpha
  };
  for (const auto& c : cases) {
    Color got = frame->At(c.x, c.y);
    EXPECT_NEAR(got.r, c.want.r, 1) << c.x << "," << c.y;
    EXPECT_NEAR(got.g, c.want.g, 1) << c.x << "," << c.y;
    EXPECT_NEAR(got.b, c.want.b, 1) << c.x << "," << c.y;
  }
}

TEST_F(Drawing, AnOpaqueImageCopiedShowsWhatBlendingShows) {
  // Every colour level through the colour scales and the alpha that images are drawn with: copying an
  // opaque image must give the blend's pixels exactly, and a drawing at part alpha still blends.
  base::RGBAImage opaque(256, 3);
  for (int x = 0; x < 256; x++)
    for (int y = 0; y < 3; y++) {
      const auto v = static_cast<std::uint8_t>(x);
      opaque.Set(x, y, Color{v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v * 7), 255});
    }
  auto img = image::FromRGBA(*frame, opaque);
  ASSERT_TRUE(img.has_value());
  EXPECT_TRUE(img->Opaque());
  base::RGBAImage holed = opaque;
  holed.Set(3, 1, Color{1, 2, 3, 254});
  EXPECT_FALSE(image::FromRGBA(*frame, holed)->Opaque());

  const colorScale scales[] = {{}, {0.5f, 1, 0, 1}, {0.25f, 0.75f, 1, 1}, {1, 1, 1, 0.5f}, {1, 1, 1, 0}};
  auto drawn = [&](bool copied) {
    opaqueImagesCopied = copied;
    frame->Fill(Color{0, 0, 100, 255});
    for (size_t i = 0; i < std::size(scales); i++)
      frame->DrawImage(*img, 0, static_cast<int>(4 * i), scales[i]);
    opaqueImagesCopied = true;
    std::vector<Color> out;
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 256; x++) out.push_back(frame->At(x, y));
    return out;
  };
  const std::vector<Color> copied = drawn(true), blended = drawn(false);
  for (size_t i = 0; i < copied.size(); i++) {
    ASSERT_EQ(copied[i], blended[i]) << "at " << i % 256 << ", " << i / 256;
  }
}

TEST_F(Drawing, RGBAImageIsClippedAtTheEdge) {
  frame->Fill(Color{0, 0, 0, 255});
  base::RGBAImage square(4, 4);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) square.Set(x, y, Color{10, 20, 30, 255});
  auto img = image::FromRGBA(*frame, square);
  ASSERT_TRUE(img.has_value());
  frame->DrawImage(*img, screenWidth - 2, screenHeight - 2);
  EXPECT_EQ(frame->At(screenWidth - 1, screenHeight - 1), (Color{10, 20, 30, 255}));
  EXPECT_EQ(frame->At(screenWidth - 3, screenHeight - 1), (Color{0, 0, 0, 255}));
}

}  // namespace
}  // namespace kelplay

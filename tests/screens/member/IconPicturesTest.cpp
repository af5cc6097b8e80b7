// Preparing a picked photo as an icon: centre square, bilinear scale as the
// game defines it, JPEG at quality 75; on real PNG and JPEG files.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "engine/media/PictureCodec.h"
#include "engine/platform/Files.h"
#include "game/profile/IconPictures.h"
#include "tests/fixtures/TempDir.h"

namespace {

namespace AppUtils = vexilora::AppUtils;
using engine::Picture;
using engine::Rgba;

std::filesystem::path Folder() {
  return vextest::ProcessDir();
}

// Each column's red channel is its index (mod 256), each row's green
// channel its index counted from the bottom (mod 256): a crop can be read
// off its first and last pixels.
Picture Coordinates(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.Set(x, y, {static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>((h - 1 - y) % 256), 77, 255});
  return p;
}

std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  auto file = Folder() / name;
  EXPECT_TRUE(engine::Files::WriteBytes(file.string(), bytes));
  return file;
}

int Near(int a, int b) { return a > b ? a - b : b - a; }

// Which source columns and rows the centre square keeps, counted from the
// left and from the bottom.
TEST(IconPictures, TheCentreSquareOfLandscapePortraitOddAndSquarePictures) {
  struct Case {
    int w, h;
    int firstColumn, firstRowFromBottom;
  };
  const Case cases[] = {
      {1200, 800, 200, 0},  // landscape: left edge at (1200 − 800) / 2
      {1201, 800, 200, 0},  // odd: columns 200 ... 999, one more cut on the right
      {600, 900, 0, 150},   // portrait: bottom edge 150 rows up
      {600, 901, 0, 150},   // odd: one more row cut at the top
      {300, 300, 0, 0},     // square: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const Picture source = Coordinates(c.w, c.h);
    const Picture square = AppUtils::ClipSquareTexture(AppUtils::DuplicateTexture(source));
    const int side = std::min(c.w, c.h);
    ASSERT_EQ(square.width, side);
    ASSERT_EQ(square.height, side);
    // Bottom left and top right of the square, in the source's terms.
    EXPECT_EQ(square.At(0, side - 1).r, c.firstColumn % 256);
    EXPECT_EQ(square.At(0, side - 1).g, c.firstRowFromBottom % 256);
    EXPECT_EQ(square.At(side - 1, 0).r, (c.firstColumn + side - 1) % 256);
    EXPECT_EQ(square.At(side - 1, 0).g, (c.firstRowFromBottom + side - 1) % 256);
  }
}

// A 2 × 2 picture scaled to 4 × 4: sample points x / 4 fall on 0 (clamped to
// the first pixel), 0.25 (the first pixel's centre), 0.5 (halfway between
// the two) and 0.75 (the second pixel's centre), rows likewise from the
// bottom.
TEST(IconPictures, BilinearScaleSamplesAtXOverWidthFromTheBottomLeft) {
  Picture source(2, 2);
  source.Set(0, 1, {0, 0, 0, 255});      // bottom left
  source.Set(1, 1, {200, 0, 0, 255});    // bottom right
  source.Set(0, 0, {0, 100, 0, 255});    // top left
  source.Set(1, 0, {200, 100, 40, 255}); // top right
  const Picture out = AppUtils::ResizeTexture(source, 4, 4);
  ASSERT_EQ(out.width, 4);
  ASSERT_EQ(out.height, 4);
  // Weight of the right column, and of the top row, at each sample point.
  const double right[4] = {0, 0, 0.5, 1};
  const double top[4] = {0, 0, 0.5, 1};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      const Rgba p = out.At(col, 3 - row);
      EXPECT_EQ(p.r, 200 * right[col]) << col << "," << row;
      EXPECT_EQ(p.g, 100 * top[row]) << col << "," << row;
      // Only the top right pixel has blue: it mixes in with both weights.
      EXPECT_EQ(p.b, 40 * right[col] * top[row]) << col << "," << row;
    }
  }
}

// The whole preparation on files as the picker hands them over.
TEST(IconPictures, PreparedIconsFromRealFilesOfEverySize) {
  struct Case {
    const char* name;
    int w, h;
    bool jpeg;
    int size;
  };
  const Case cases[] = {
      {"small.png", 90, 60, false, AppUtils::MEMBER_ICON_SIZE},       // scaled up
      {"landscape.jpg", 1200, 800, true, AppUtils::USER_ICON_SIZE},   // the player's icon
      {"large.jpg", 4032, 3024, true, AppUtils::MEMBER_ICON_SIZE},    // a phone camera photo
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Left half pink, right half blue, so the crop shows at the edges.
    Picture p(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        p.Set(x, y, x < c.w / 2 ? Rgba{255, 111, 165, 255} : Rgba{94, 200, 242, 255});
    const auto file = Write(c.name, c.jpeg ? engine::PictureCodec::EncodeJpeg(p, 92) : engine::PictureCodec::EncodePng(p));

    auto photo = AppUtils::LoadImageAtPath(file.string(), -1);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, c.w);
    const auto jpeg = AppUtils::PrepareIconJpeg(*photo, c.size);
    auto icon = engine::PictureCodec::Decode(std::span<const std::uint8_t>(jpeg));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, c.size);
    EXPECT_EQ(icon->height, c.size);
    const Rgba left = icon->At(4, c.size / 2), right = icon->At(c.size - 5, c.size / 2);
    EXPECT_LT(Near(left.r, 255) + Near(left.g, 111) + Near(left.b, 165), 30);
    EXPECT_LT(Near(right.r, 94) + Near(right.g, 200) + Near(right.b, 242), 30);
  }
}

TEST(IconPictures, ALimitScalesTheLongerSideAndBadFilesGiveNothing) {
  const auto file = Write("limit.png", engine::PictureCodec::EncodePng(Coordinates(400, 100)));
  auto limited = AppUtils::LoadImageAtPath(file.string(), 200);
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->width, 200);
  EXPECT_EQ(limited->height, 50);
  EXPECT_EQ(AppUtils::LoadImageAtPath(file.string(), 1000)->width, 400);

  EXPECT_FALSE(AppUtils::LoadImageAtPath((Folder() / "missing.png").string(), -1));
  EXPECT_FALSE(AppUtils::LoadImageAtPath(Folder().string(), -1));
  const auto broken = Write("broken.jpg", {0xFF, 0xD8, 0xFF, 0x00, 0x12});
  EXPECT_FALSE(AppUtils::LoadImageAtPath(broken.string(), -1));
  EXPECT_TRUE(AppUtils::PrepareIconJpeg(Picture{}, 512).empty());
}

}  // namespace

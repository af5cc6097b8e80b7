#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <thread>

#include "engine/media/Picture.h"
#include "engine/media/PictureCodec.h"
#include "engine/media/PictureTransform.h"
#include "tests/fixtures/TestPhotos.h"
#include "tests/unit/media/ProgressiveJpeg.h"

namespace engine {
namespace {

// Every pixel tells where it came from: red = column, green = row (top first).
Picture Coordinates(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      p.Set(x, y, {static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y % 256),
                   static_cast<std::uint8_t>(x / 256 * 16 + y / 256), 255});
    }
  }
  return p;
}
int SourceColumn(Rgba c) { return c.r + (c.b / 16) * 256; }
int SourceRow(Rgba c) { return c.g + (c.b % 16) * 256; }

// A picture of grey levels given row by row, top row first.
Picture Grey(std::vector<std::vector<int>> rows) {
  Picture p(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const auto v = static_cast<std::uint8_t>(rows[y][x]);
      p.Set(x, y, {v, v, v, v});
    }
  }
  return p;
}
std::vector<std::vector<int>> Levels(const Picture& p) {
  std::vector<std::vector<int>> rows(p.height, std::vector<int>(p.width));
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const Rgba c = p.At(x, y);
      EXPECT_TRUE(c.r == c.g && c.g == c.b && c.b == c.a) << "channels are mixed alike";
      rows[y][x] = c.r;
    }
  }
  return rows;
}

TEST(PictureCodec, PngRoundTripIsExact) {
  Picture p(3, 2);
  p.Set(0, 0, {255, 0, 0, 255});
  p.Set(1, 0, {0, 255, 0, 128});
  p.Set(2, 0, {0, 0, 255, 0});
  p.Set(0, 1, {1, 2, 3, 4});
  p.Set(2, 1, {250, 251, 252, 253});
  const auto png = PictureCodec::EncodePng(p);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  const auto back = PictureCodec::Decode(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);
  EXPECT_EQ(PictureCodec::Size(png), (std::pair{3, 2}));
}

TEST(PictureCodec, JpegRoundTripKeepsColoursAndDropsAlpha) {
  Picture p(32, 16, {200, 120, 40, 10});
  for (int x = 16; x < 32; ++x) {
    for (int y = 0; y < 16; ++y) p.Set(x, y, {30, 60, 220, 255});
  }
  const auto jpeg = PictureCodec::EncodeJpeg(p, 75);
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg.back(), 0xD9);
  const auto back = PictureCodec::Decode(jpeg);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width, 32);
  ASSERT_EQ(back->height, 16);
  for (auto [x, y, want] : {std::tuple{3, 8, Rgba{200, 120, 40, 255}}, {28, 3, Rgba{30, 60, 220, 255}}}) {
    const Rgba got = back->At(x, y);
    EXPECT_NEAR(got.r, want.r, 4);
    EXPECT_NEAR(got.g, want.g, 4);
    EXPECT_NEAR(got.b, want.b, 4);
    EXPECT_EQ(got.a, 255);
  }
}

TEST(PictureCodec, QualityChangesTheSize) {
  Picture noise(64, 64);
  std::srand(7);
  for (auto& byte : noise.pixels) byte = static_cast<std::uint8_t>(std::rand());
  EXPECT_LT(PictureCodec::EncodeJpeg(noise, 20).size(), PictureCodec::EncodeJpeg(noise, 75).size());
  EXPECT_LT(PictureCodec::EncodeJpeg(noise, 75).size(), PictureCodec::EncodeJpeg(noise, 100).size());
}

TEST(PictureCodec, BadInputGivesNothing) {
  EXPECT_FALSE(PictureCodec::Decode(std::string()));
  EXPECT_FALSE(PictureCodec::Decode(std::string("<html>not found</html>")));
  auto png = PictureCodec::EncodePng(Picture(8, 8, {1, 2, 3, 4}));
  png.resize(png.size() / 2);
  EXPECT_FALSE(PictureCodec::Decode(png));
  EXPECT_FALSE(PictureCodec::Size(std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(PictureCodec::EncodeJpeg(Picture()).empty());
  EXPECT_TRUE(PictureCodec::EncodePng(Picture()).empty());
}

void AppendTo(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

TEST(PictureCodec, GreyPngBecomesRgbaTopRowFirstWhateverTheGlobalFlip) {
  const std::uint8_t grey[] = {10, 250};  // 1 × 2: top 10, bottom 250
  std::vector<std::uint8_t> png;
  stbi_write_png_to_func(AppendTo, &png, 1, 2, 1, grey, 1);

  stbi_set_flip_vertically_on_load(1);  // another part of the program flips
  std::optional<Picture> decoded;
  std::thread worker([&] { decoded = PictureCodec::Decode(png); });
  worker.join();
  stbi_set_flip_vertically_on_load(0);

  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->At(0, 0), (Rgba{10, 10, 10, 255}));
  EXPECT_EQ(decoded->At(0, 1), (Rgba{250, 250, 250, 255}));
}

// Real pictures one pixel row or column past the limit, in two shapes, are
// refused though they would decode; exactly the limit still decodes. A small
// file declaring a huge picture is refused from its header alone.
TEST(PictureCodec, PicturesAboveThePixelLimitAreRefused) {
  ASSERT_EQ(16384LL * 1024, PictureCodec::MAX_PIXELS);
  struct Case {
    int width, height;
    bool decodes;
  };
  for (const Case c : {Case{4097, 4096, false}, Case{8192, 2049, false}, Case{16384, 1024, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const auto jpeg = PictureCodec::EncodeJpeg(Picture(c.width, c.height, {0, 128, 255, 255}));
    const auto decoded = PictureCodec::Decode(jpeg);
    ASSERT_EQ(decoded.has_value(), c.decodes);
    if (decoded) {
      EXPECT_EQ((std::pair{decoded->width, decoded->height}), (std::pair{c.width, c.height}));
    }
  }
  const auto declared = vextest::PngDeclaring(20000, 20000);
  EXPECT_EQ(PictureCodec::Size(declared), (std::pair{20000, 20000}));
  EXPECT_FALSE(PictureCodec::Decode(declared));
}

// A progressive JPEG decodes with up to MAX_JPEG_SCANS scans; past that it is
// refused, however small the file: 100,000 repeated scans would otherwise
// keep a decoder busy for tens of seconds.
TEST(PictureCodec, JpegsWithMoreScansThanTheBoundAreRefused) {
  ASSERT_EQ(PictureCodec::MAX_JPEG_SCANS, 64);
  struct Case {
    int scans;
    bool decodes;
  };
  for (const Case c : {Case{2, true}, Case{64, true}, Case{65, false}, Case{100000, false}}) {
    SCOPED_TRACE(c.scans);
    const auto jpeg = vextest::ProgressiveJpegOfScans(1024, 1024, c.scans);
    const auto decoded = PictureCodec::Decode(jpeg);
    ASSERT_EQ(decoded.has_value(), c.decodes);
    if (decoded) {
      ASSERT_EQ((std::pair{decoded->width, decoded->height}), (std::pair{1024, 1024}));
      EXPECT_EQ(decoded->At(512, 700), (Rgba{128, 128, 128, 255}));
    }
  }
  EXPECT_LT(vextest::ProgressiveJpegOfScans(1024, 1024, 100000).size(), 2u << 20);
}

// What encoders write decodes as before: the standard progressive script of
// a colour picture, and a grey picture, each to opaque RGBA.
TEST(PictureCodec, ProgressiveAndGreyJpegsDecodeToRgba) {
  Picture p(64, 48, {200, 40, 90, 255});
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x) p.Set(x, y, {20, 160, 230, 255});
  std::vector<std::uint8_t> progressive;
  {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 64;
    info.image_height = 48;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      JSAMPROW row = &p.pixels[info.next_scanline * 64 * 4];
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    progressive.assign(out, out + size);
    std::free(out);
  }
  const auto decoded = PictureCodec::Decode(progressive);
  ASSERT_TRUE(decoded);
  auto near = [](Rgba a, Rgba b) {
    return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6 && a.a == b.a;
  };
  EXPECT_TRUE(near(decoded->At(10, 5), {20, 160, 230, 255}));
  EXPECT_TRUE(near(decoded->At(50, 40), {200, 40, 90, 255}));

  const auto grey = PictureCodec::Decode(vextest::ProgressiveJpegOfScans(16, 8, 2));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->At(15, 7), (Rgba{128, 128, 128, 255}));
}

TEST(PictureTransform, CropCutsToTheSource) {
  const Picture p = Coordinates(10, 6);
  const Picture inside = PictureTransform::Crop(p, 2, 1, 3, 4);
  ASSERT_EQ(inside.width, 3);
  ASSERT_EQ(inside.height, 4);
  EXPECT_EQ(SourceColumn(inside.At(0, 0)), 2);
  EXPECT_EQ(SourceRow(inside.At(0, 0)), 1);
  EXPECT_EQ(SourceColumn(inside.At(2, 3)), 4);
  EXPECT_EQ(SourceRow(inside.At(2, 3)), 4);

  const Picture edge = PictureTransform::Crop(p, 8, -2, 5, 4);
  EXPECT_EQ(edge.width, 2);
  EXPECT_EQ(edge.height, 2);
  EXPECT_EQ(SourceColumn(edge.At(0, 0)), 8);
  EXPECT_TRUE(PictureTransform::Crop(p, 10, 0, 3, 3).Empty());
}

TEST(PictureTransform, ClipSquareKeepsTheGamesCentreBlock) {
  const struct {
    int w, h;
    int firstColumn, firstRow, side;  // first row counted from the top
  } cases[] = {
      {1200, 800, 200, 0, 800},  // left edge at (1200 - 800) / 2
      {1201, 800, 200, 0, 800},  // columns 200 ... 999: one more cut on the right
      {600, 900, 0, 150, 600},   // bottom edge 150 rows above the bottom
      {6, 9, 0, 2, 6},           // bottom edge at 1: rows 2 ... 7, one more cut at the top
      {5, 5, 0, 0, 5},
  };
  for (const auto& c : cases) {
    const Picture square = PictureTransform::ClipSquare(Coordinates(c.w, c.h));
    ASSERT_EQ(square.width, c.side) << c.w << "x" << c.h;
    ASSERT_EQ(square.height, c.side);
    EXPECT_EQ(SourceColumn(square.At(0, 0)), c.firstColumn) << c.w << "x" << c.h;
    EXPECT_EQ(SourceRow(square.At(0, 0)), c.firstRow) << c.w << "x" << c.h;
    EXPECT_EQ(SourceColumn(square.At(c.side - 1, c.side - 1)), c.firstColumn + c.side - 1);
    EXPECT_EQ(SourceRow(square.At(c.side - 1, c.side - 1)), c.firstRow + c.side - 1);
  }
}

// Pixel (x, y) from the bottom left samples the source at (x / w, y / h), with
// pixel centres at (i + 0.5) / size: a half-pixel shift towards the bottom
// left that the game's icons have always had, and edges clamped.
TEST(PictureTransform, ResizeSamplesAsTheGameDefines) {
  const struct {
    const char* what;
    std::vector<std::vector<int>> source;
    int w, h;
    std::vector<std::vector<int>> expected;  // rows top first
  } cases[] = {
      {"widen one row", {{0, 200}}, 4, 1, {{0, 0, 100, 200}}},
      {"same size is shifted by half a pixel", {{0, 40, 80, 120}}, 4, 1, {{0, 20, 60, 100}}},
      {"rows count from the bottom", {{200}, {0}}, 1, 4, {{200}, {100}, {0}, {0}}},
      {"halve", {{0, 40, 80, 120}}, 2, 1, {{0, 60}}},
      // Source top row 0 100, bottom row 200 40; weights 1/6 and 5/6 inside.
      {"both ways", {{0, 100}, {200, 40}}, 3, 3, {{33, 43, 81}, {167, 147, 69}, {200, 173, 67}}},
  };
  for (const auto& c : cases) {
    const Picture out = PictureTransform::ResizeBilinear(Grey(c.source), c.w, c.h);
    ASSERT_EQ(out.width, c.w) << c.what;
    ASSERT_EQ(out.height, c.h) << c.what;
    EXPECT_EQ(Levels(out), c.expected) << c.what;
  }
}

TEST(PictureTransform, IconPreparationSizes) {
  const Picture photo = Coordinates(1200, 800);
  const Picture icon = PictureTransform::ResizeBilinear(PictureTransform::ClipSquare(photo), 256, 256);
  ASSERT_EQ(icon.width, 256);
  ASSERT_EQ(icon.height, 256);
  // The bottom-left pixel is the block's bottom-left pixel, column 200 of the photo.
  EXPECT_EQ(SourceColumn(icon.At(0, 255)), 200);
  EXPECT_EQ(SourceRow(icon.At(0, 255)), 799);
  EXPECT_TRUE(PictureTransform::ResizeBilinear(photo, 0, 5).Empty());
  EXPECT_TRUE(PictureTransform::ResizeBilinear(Picture(), 5, 5).Empty());
}

}  // namespace
}  // namespace engine

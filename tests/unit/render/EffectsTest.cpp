// The seven picture effects drawn by the software renderer, checked pixel by
// pixel against the source picture.
#include <cmath>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/sdl/Painter.h"
#include "engine/render/sdl/TestPicture.h"

using engine::Color;

namespace {

const Color kBack{0x20, 0x30, 0x40, 0xFF};
// The 500 x 256 picture sits at the canvas centre, at its native size.
constexpr int kLeft = 125, kTop = 539, kW = 500, kH = 256;

class EffectsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Background(kBack);
    picture = engine::MakeTestPicture(kW, kH);
    engine::Node& n = root->CreateChild("Picture");
    image = &n.AddImage();
    image->texture = picture;
    ASSERT_TRUE(image->SetNativeSize());
  }
  void Use(const std::string& material, std::vector<std::pair<std::string, float>> params) {
    image->material = material;
    for (auto& [k, v] : params) image->SetFloat(k, v);
    Render();
  }
  // The source colour under picture pixel (x, y).
  Color Source(int x, int y) const {
    const auto* p = &picture->rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Whether picture pixel (x, y) is drawn as the picture or masked.
  ::testing::AssertionResult Shown(int x, int y) const {
    return Near(At(kLeft + x, kTop + y), Source(x, y), 10);
  }
  ::testing::AssertionResult Masked(int x, int y) const { return Near(At(kLeft + x, kTop + y), kBack, 2); }
  // Whether picture pixel (x, y) is masked under the reveal's light: far
  // brighter than what covers the picture, and none of the picture.
  ::testing::AssertionResult Lit(int x, int y) const {
    const Color c = At(kLeft + x, kTop + y);
    if (c.r > 120 && c.g > 120 && c.b > 120) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.ToString() << " at " << x << "," << y << " is not lit";
  }

  engine::TextureHandle picture;
  engine::Image* image = nullptr;
};

TEST_F(EffectsTest, PlainAndTwoPhotoShowTheWholePicture) {
  for (const char* m : {"", engine::materials::kTwoPhoto}) {
    Use(m, {});
    for (auto [x, y] : {std::pair{3, 3}, {251, 130}, {497, 252}, {120, 200}}) EXPECT_TRUE(Shown(x, y)) << m;
    EXPECT_TRUE(Near(At(kLeft - 2, kTop + 10), kBack, 2));
  }
}

TEST_F(EffectsTest, MosaicBlocksAreUniformAveragesOfThePicture) {
  // 10 blocks across a 500-wide picture: 50-pixel blocks, 5 rows of 51.2.
  Use(engine::materials::kMosaic, {{"_BlockNum", 10.4f}});
  for (auto [bx, by] : {std::pair{0, 0}, {3, 2}, {9, 4}}) {
    int x0 = bx * 50, y0 = by * kH / 5, x1 = (bx + 1) * 50, y1 = (by + 1) * kH / 5;
    Color first = At(kLeft + x0 + 1, kTop + y0 + 1);
    for (int y = y0 + 1; y < y1 - 1; y += 5)
      for (int x = x0 + 1; x < x1 - 1; x += 5) ASSERT_TRUE(Near(At(kLeft + x, kTop + y), first, 1)) << x << "," << y;
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) {
        Color c = Source(x, y);
        r += c.r, g += c.g, b += c.b;
      }
    Color mean{static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n), 255};
    EXPECT_TRUE(Near(first, mean, 2)) << "block " << bx << "," << by;
  }
  // Finer at the end of the time: 70 blocks make 7-pixel blocks.
  Use(engine::materials::kMosaic, {{"_BlockNum", 70.0f}});
  EXPECT_TRUE(Near(At(kLeft + 1, kTop + 1), At(kLeft + 5, kTop + 5), 1));
}

struct BarCase {
  const char* name;
  const char* material;
  float pos, pos2, width;
  std::vector<int> shown;   // offsets along the bar's axis, in pixels
  std::vector<int> masked;
};

TEST_F(EffectsTest, BarsShowThePictureOnlyUnderThem) {
  const std::vector<BarCase> cases = {
      // Vertical: 0.5 +- 0.05 of 500 is x 225..275.
      {"one vertical", engine::materials::kBarV, 0.5f, -1, 0.1f, {227, 250, 273}, {221, 279, 10, 490}},
      // Horizontal: 0.25 +- 0.1 of 256 is y 38.4..89.6.
      {"one horizontal", engine::materials::kBarH, 0.25f, -1, 0.2f, {41, 64, 87}, {35, 93, 200}},
      // Two vertical bars at 0.2 and 0.8, 25 pixels wide: x 87.5..112.5 and 387.5..412.5.
      {"two vertical", engine::materials::kTwoBarV, 0.2f, 0.8f, 0.05f, {90, 100, 110, 390, 410}, {84, 116, 250, 384, 416}},
      {"two horizontal", engine::materials::kTwoBarH, 0.8f, 0.2f, 0.1f, {41, 60, 195, 214}, {34, 70, 128, 186, 222}},
      // Before the first update the bars sit off the picture.
      {"not started", engine::materials::kBarV, -1, -1, 0.1f, {}, {0, 250, 499}},
      // A bar at the edge is cut by it.
      {"at the edge", engine::materials::kBarV, 0.0f, -1, 0.1f, {2, 22}, {28}},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    image->ClearFloats();
    Use(c.material, {{"_Position", c.pos}, {"_Position2", c.pos2}, {"_Width", c.width}});
    bool vertical = std::string(c.material).find("V") != std::string::npos;
    for (int along : c.shown)
      for (int across : {20, 100, 170}) {
        int x = vertical ? along : across * 2, y = vertical ? across : along;
        EXPECT_TRUE(Shown(x, y)) << "at " << x << "," << y;
      }
    for (int along : c.masked)
      for (int across : {20, 100, 170}) {
        int x = vertical ? along : across * 2, y = vertical ? across : along;
        EXPECT_TRUE(Masked(x, y)) << "at " << x << "," << y;
      }
  }
}

TEST_F(EffectsTest, CirclesShowThePictureOnlyInsideThem) {
 for (bool geometry : {false, true}) {
  // Both ways of drawing circles: pixel-row spans and triangle fans.
  SCOPED_TRACE(geometry ? "triangle fans" : "spans");
  renderer->painter().SetUseGeometry(geometry);
  // Radius 0.1 of the width: 50 pixels around (150, 128) and (350, 64).
  Use(engine::materials::kCircle,
      {{"_Point1X", 0.3f}, {"_Point1Y", 0.5f}, {"_Point2X", 0.7f}, {"_Point2Y", 0.25f}, {"_Radius", 0.1f}});
  EXPECT_TRUE(Shown(152, 129));
  EXPECT_TRUE(Shown(150 + 47, 131));   // just inside, right (47.1 from the centre)
  EXPECT_TRUE(Masked(150 + 53, 131));  // just outside (53.1)
  EXPECT_TRUE(Shown(151, 128 - 46));   // just inside, up
  EXPECT_TRUE(Masked(150, 128 - 54));
  EXPECT_TRUE(Shown(150 + 33, 128 + 33));  // inside on the diagonal (46.7 from the centre)
  EXPECT_TRUE(Masked(150 + 38, 128 + 38)); // outside on the diagonal (53.7)
  EXPECT_TRUE(Shown(352, 66));
  EXPECT_TRUE(Masked(350, 64 + 54));
  EXPECT_TRUE(Masked(250, 128));  // between the circles
  EXPECT_TRUE(Masked(30, 230));
 }
}

TEST_F(EffectsTest, CirclesAreCutAtThePictureEdge) {
 for (bool geometry : {false, true}) {
  SCOPED_TRACE(geometry ? "triangle fans" : "spans");
  renderer->painter().SetUseGeometry(geometry);
  // The first circle of a question starts at (1, 0.5): half of it is off the picture.
  Use(engine::materials::kCircle, {{"_Point1X", 1.0f}, {"_Point1Y", 0.5f}, {"_Point2X", -1.0f},
                                   {"_Point2Y", -1.0f}, {"_Radius", 0.125f}});
  // Grid rows of the picture are at multiples of 64; row 131 is clear of them.
  EXPECT_TRUE(Shown(kW - 3, 131));
  EXPECT_TRUE(Shown(kW - 55, 131));
  EXPECT_TRUE(Near(At(kLeft + kW + 3, kTop + 131), kBack, 2));
  EXPECT_TRUE(Near(At(kLeft + kW + 40, kTop + 131), kBack, 2));
  EXPECT_TRUE(Masked(kW - 70, 131));
 }
}

TEST_F(EffectsTest, StillCirclesDrawTheSameFromFrameToFrameAndFollowAChange) {
  // A round icon stays still: its later frames come from a kept copy. They
  // must match the first, and a change of the circle must show at once.
  Use(engine::materials::kCircle,
      {{"_Point1X", 0.5f}, {"_Point1Y", 0.5f}, {"_Point2X", 0.5f}, {"_Point2Y", 0.5f}, {"_Radius", 0.1f}});
  std::vector<Color> first;
  for (int x = 180; x < 320; x += 7) first.push_back(At(kLeft + x, kTop + 131));
  for (int frame = 0; frame < 3; ++frame) {
    Render();
    for (int x = 180, i = 0; x < 320; x += 7, ++i) EXPECT_EQ(At(kLeft + x, kTop + 131), first[i]) << frame << " " << x;
  }
  EXPECT_TRUE(Masked(250 + 60, 131));
  image->SetFloat("_Radius", 0.15f);
  Render();
  EXPECT_TRUE(Shown(250 + 60, 131));
  image->SetFloat("_Point1X", 0.2f);
  image->SetFloat("_Point2X", 0.2f);
  Render();
  EXPECT_TRUE(Masked(250 + 60, 131));
  EXPECT_TRUE(Shown(100, 131));
}

// "_Glow" lights what a bar or circle still hides beside what it reveals,
// fading out over that many picture widths; the revealed picture, the rest
// of the mask and everything outside the picture stay as they were.
TEST_F(EffectsTest, TheGlowLightsOnlyTheHiddenPartBesideWhatIsRevealed) {
  // 0.04 of 500: the light reaches 20 pixels out.
  const float glow = 0.04f;
  struct GlowCase {
    const char* name;
    const char* material;
    float pos, width;
    std::vector<int> shown, lit, masked;  // offsets along the bar's axis
  };
  const std::vector<GlowCase> bars = {
      // x 225..275: lit just outside, dark beyond 20 pixels.
      {"vertical", engine::materials::kBarV, 0.5f, 0.1f, {226, 250, 274}, {222, 278}, {200, 300, 10}},
      // y 38.4..89.6.
      {"horizontal", engine::materials::kBarH, 0.25f, 0.2f, {40, 64, 88}, {36, 92}, {14, 114, 200}},
      // Not started: nothing revealed, nothing lit.
      {"not started", engine::materials::kBarV, -1, 0.1f, {}, {}, {0, 3, 20, 250}},
  };
  for (const GlowCase& c : bars) {
    SCOPED_TRACE(c.name);
    image->ClearFloats();
    Use(c.material, {{"_Position", c.pos}, {"_Width", c.width}, {"_Glow", glow}});
    const bool vertical = std::string(c.material).find("V") != std::string::npos;
    for (int across : {20, 100, 170}) {
      auto at = [&](int along) { return vertical ? std::pair{along, across} : std::pair{across * 2, along}; };
      for (int along : c.shown) EXPECT_TRUE(Shown(at(along).first, at(along).second)) << along;
      for (int along : c.lit) EXPECT_TRUE(Lit(at(along).first, at(along).second)) << along;
      for (int along : c.masked) EXPECT_TRUE(Masked(at(along).first, at(along).second)) << along;
    }
  }
  {
    // A bar at the picture's edge: no light spills off the picture.
    SCOPED_TRACE("at the edge");
    image->ClearFloats();
    Use(engine::materials::kBarV, {{"_Position", 0.0f}, {"_Width", 0.1f}, {"_Glow", glow}});
    EXPECT_TRUE(Shown(2, 100));
    EXPECT_TRUE(Lit(27, 100));
    EXPECT_TRUE(Near(At(kLeft - 2, kTop + 100), kBack, 2));
    EXPECT_TRUE(Near(At(kLeft + 100, kTop - 2), kBack, 2));
  }
  for (bool geometry : {false, true}) {
    SCOPED_TRACE(geometry ? "circles as triangle fans" : "circles as spans");
    renderer->painter().SetUseGeometry(geometry);
    image->ClearFloats();
    // 50 pixels around (150, 128); the second circle is off the picture.
    Use(engine::materials::kCircle, {{"_Point1X", 0.3f}, {"_Point1Y", 0.5f}, {"_Point2X", -1.0f},
                                     {"_Point2Y", -1.0f}, {"_Radius", 0.1f}, {"_Glow", glow}});
    EXPECT_TRUE(Shown(150 + 47, 131));
    EXPECT_TRUE(Lit(150 + 53, 131));
    EXPECT_TRUE(Lit(150, 128 - 54));
    EXPECT_TRUE(Masked(150 + 75, 131));
    EXPECT_TRUE(Masked(400, 30));
    // Near the top edge (y 25.6) the light is cut by it.
    image->SetFloat("_Point1Y", 0.1f);
    Render();
    EXPECT_TRUE(Lit(150, 25 + 53));
    EXPECT_TRUE(Near(At(kLeft + 150, kTop - 2), kBack, 2));
  }
  // Without "_Glow" (a round icon) nothing is lit.
  image->ClearFloats();
  Use(engine::materials::kCircle, {{"_Point1X", 0.3f}, {"_Point1Y", 0.5f}, {"_Point2X", -1.0f},
                                   {"_Point2Y", -1.0f}, {"_Radius", 0.1f}});
  EXPECT_TRUE(Masked(150 + 53, 131));
}

TEST_F(EffectsTest, EffectsFollowTheImageRectangleWhenScaled) {
  // The same bar on the picture drawn at half size.
  image->texture = picture;
  root->Find("Picture")->SetSize({250, 128});
  Use(engine::materials::kBarV, {{"_Position", 0.5f}, {"_Width", 0.2f}});
  // The picture spans x 250..500 on the canvas; the bar 0.4..0.6 is x 350..400.
  EXPECT_FALSE(Near(At(375, 667), kBack, 2));
  EXPECT_TRUE(Near(At(340, 667), kBack, 2));
  EXPECT_TRUE(Near(At(410, 667), kBack, 2));
}

}  // namespace

// The question picture's effects: the parameters each type starts with, how
// they follow the answer time, and what the answer shows.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Node.h"
#include "game/quiz/QuizImage.h"
#include "game/quiz/QuizImages.h"

namespace {

using vexilora::QuizImage;
using vexilora::QuizImages;
using Type = QuizImage::Type;

engine::TextureHandle Picture(int w, int h) {
  auto t = std::make_shared<engine::Texture>();
  t->width = w;
  t->height = h;
  t->rgba.assign(static_cast<size_t>(w) * h * 4, 0x80);
  return t;
}

class QuizImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuizImages::textures["q"] = Picture(500, 250);
    QuizImages::textures["a"] = Picture(320, 240);
    image = &node.AddBehaviour<QuizImage>();
  }
  float F(const char* name) const { return node.image()->GetFloat(name, -99.0f); }
  const std::string& Material() const { return node.image()->material; }

  engine::Node node{"QuestionImage"};
  QuizImage* image = nullptr;
};

TEST_F(QuizImageTest, EachTypeStartsWithItsMaterialAndParameters) {
  image->Init(Type::Mosaic, 4, "q", "");
  EXPECT_EQ(Material(), "Mosaic");
  EXPECT_FLOAT_EQ(F("_BlockNum"), 15.0f);
  EXPECT_EQ(node.image()->texture, QuizImages::textures["q"]);
  EXPECT_EQ(node.size().x, 500.0f);  // shown at the picture's own size
  EXPECT_EQ(node.size().y, 250.0f);

  // A vertical bar's width is scaled by the picture's height / width.
  image->Init(Type::BarVMask, 4, "q", "");
  EXPECT_EQ(Material(), "BarVMask");
  EXPECT_FLOAT_EQ(F("_Position"), -1.0f);
  EXPECT_FLOAT_EQ(F("_Position2"), -1.0f);
  EXPECT_NEAR(F("_Width"), 0.0666667f * 0.5f, 1e-6);
  EXPECT_FALSE(node.image()->HasFloat("_BlockNum"));  // nothing left from the mosaic

  image->Init(Type::BarHMask, 4, "q", "");
  EXPECT_NEAR(F("_Width"), 0.0666667f, 1e-6);

  image->Init(Type::TwoBarHMask, 4, "q", "");
  EXPECT_EQ(Material(), "TwoBarHMask");
  EXPECT_NEAR(F("_Width"), 0.0333333f, 1e-6);
  EXPECT_TRUE(image->Is2MaskBars());

  // The circle material gets the last bar width, scaled like a vertical bar.
  image->Init(Type::CircleMask, 4, "q", "");
  EXPECT_EQ(Material(), "CircleMask");
  for (const char* p : {"_Point1X", "_Point1Y", "_Point2X", "_Point2Y"}) EXPECT_FLOAT_EQ(F(p), -1.0f) << p;
  EXPECT_FLOAT_EQ(F("_Radius"), 0.125f);
  EXPECT_NEAR(F("_Width"), 0.0333333f * 0.5f, 1e-6);
  EXPECT_FALSE(image->Is2MaskBars());
}

TEST_F(QuizImageTest, CircleBeforeAnyBarQuestionHasZeroWidth) {
  image->Init(Type::CircleMask, 4, "q", "");
  EXPECT_FLOAT_EQ(F("_Width"), 0.0f);
}

TEST(QuizImageParams, StartHalfAndEndOfTheTime) {
  EXPECT_FLOAT_EQ(QuizImage::MosaicBlockNum(0.0f), 15.0f);
  EXPECT_NEAR(QuizImage::MosaicBlockNum(0.5f), 34.445f, 1e-3);
  EXPECT_FLOAT_EQ(QuizImage::MosaicBlockNum(1.0f), 70.0f);

  // One bar goes across and back once: 0, 1 at half time, 0 at the end.
  struct BarCase {
    float p, position;
  };
  for (BarCase c : {BarCase{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 0.5f}, {1.0f, 0.0f}})
    EXPECT_NEAR(QuizImage::BarPosition(c.p), c.position, 1e-5) << "p = " << c.p;

  // The second bar starts at the far side and crosses twice as often.
  for (BarCase c : {BarCase{0.01f, 0.96f}, {0.125f, 0.5f}, {0.25f, 0.0f}, {0.3f, 0.2f}, {0.375f, 0.5f}})
    EXPECT_NEAR(QuizImage::SecondBarPosition(c.p), c.position, 1e-5) << "p = " << c.p;

  const auto start = QuizImage::CirclePositions(0.0f);
  EXPECT_NEAR(start.point1X, 1.0f, 1e-6);
  EXPECT_NEAR(start.point1Y, 0.5f, 1e-6);
  EXPECT_NEAR(start.point2X, 0.5f + 0.5f * std::cos(-0.62831855f), 1e-5);
  EXPECT_NEAR(start.point2Y, 0.5f + 0.25f * std::sin(-1.2566371f), 1e-5);
  // Two laps: at half time the first circle is back where it started.
  const auto half = QuizImage::CirclePositions(0.5f);
  EXPECT_NEAR(half.point1X, 1.0f, 1e-5);
  EXPECT_NEAR(half.point1Y, 0.5f, 1e-5);
}

TEST_F(QuizImageTest, UpdateParamsFollowsTheRemainingTime) {
  image->Init(Type::Mosaic, 4, "q", "");
  image->UpdateParams(10.0f, 10.0f);
  EXPECT_FLOAT_EQ(F("_BlockNum"), 15.0f);
  image->UpdateParams(10.0f, 5.0f);
  EXPECT_NEAR(F("_BlockNum"), 34.445f, 1e-3);
  image->UpdateParams(10.0f, 0.0f);
  EXPECT_FLOAT_EQ(F("_BlockNum"), 70.0f);
  // The timer's last frame may overshoot zero; the picture stays at its end.
  image->UpdateParams(10.0f, -0.2f);
  EXPECT_FLOAT_EQ(F("_BlockNum"), 70.0f);

  image->Init(Type::BarHMask, 4, "q", "");
  image->UpdateParams(8.0f, 4.0f);
  EXPECT_NEAR(F("_Position"), 1.0f, 1e-5);
  EXPECT_FLOAT_EQ(F("_Position2"), -1.0f);  // a one-bar type leaves the second bar off

  image->Init(Type::TwoBarVMask, 4, "q", "");
  image->UpdateParams(8.0f, 7.0f);  // p = 0.125
  EXPECT_NEAR(F("_Position"), 0.25f, 1e-5);
  EXPECT_NEAR(F("_Position2"), 0.5f, 1e-5);

  image->Init(Type::CircleMask, 4, "q", "");
  image->UpdateParams(6.0f, 6.0f);
  EXPECT_NEAR(F("_Point1X"), 1.0f, 1e-6);
  EXPECT_NEAR(F("_Point1Y"), 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(F("_Radius"), 0.125f);

  // A zero answer time reads as the end, never as NaN.
  image->Init(Type::Mosaic, 4, "q", "");
  image->UpdateParams(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(F("_BlockNum"), 70.0f);
}

TEST_F(QuizImageTest, TwoPhotoShowsThePlainQuestionThenTheAnswerPicture) {
  image->Init(Type::TwoPhoto, 4, "q", "a");
  EXPECT_EQ(Material(), "");
  EXPECT_EQ(node.image()->texture, QuizImages::textures["q"]);
  const auto before = node.image()->Floats();
  image->UpdateParams(10.0f, 3.0f);
  EXPECT_EQ(node.image()->Floats(), before);

  image->ShowAnswerImage();
  EXPECT_EQ(node.image()->texture, QuizImages::textures["a"]);
  EXPECT_EQ(node.size().x, 320.0f);
}

TEST_F(QuizImageTest, AnswerOfAnEffectTypeDropsTheEffect) {
  image->Init(Type::BarVMask, 4, "q", "");
  image->ShowAnswerImage();
  EXPECT_EQ(Material(), "");
  EXPECT_EQ(node.image()->texture, QuizImages::textures["q"]);

  // The next question brings its effect back.
  image->Init(Type::Mosaic, 4, "q", "");
  EXPECT_EQ(Material(), "Mosaic");
}

TEST_F(QuizImageTest, MissingPictureLeavesTheImageEmpty) {
  image->Init(Type::Mosaic, 4, "q", "");
  image->Init(Type::TwoPhoto, 4, "absent", "absent-too");
  EXPECT_EQ(node.image()->texture, nullptr);
  image->ShowAnswerImage();  // nothing to show, and no crash
  EXPECT_EQ(node.image()->texture, nullptr);
}

}  // namespace

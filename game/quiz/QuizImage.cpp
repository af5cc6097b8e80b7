/*
 * Drives the picture effects of a quiz by setting a material and its float parameters on the
 * node's image. Init picks the effect for the type and takes pictures that QuizImages has already
 * loaded. UpdateParams then turns the remaining time into an elapsed fraction p from 0 to 1 and
 * passes it to the type's parameter function. ShowAnswerImage ends the question by dropping the
 * material or swapping the picture. Both steps rely on the type kept by Init, so Init must come
 * first.
 */
#include "game/quiz/QuizImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/quiz/QuizImages.h"

namespace vexilora {

namespace {

// The constants the effect paths were tuned with, in single precision: the
// bar positions flip exactly where sin() crosses these values.
constexpr float kTwoPi = 6.2831855f;
// The smallest positive float: comparing with it makes the tests below act as "zero or more" and
// "zero or less", so an exact zero takes the unflipped branch.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

float Frac(float x) { return x - std::floor(x); }

}  // namespace

// Names are matched by position. An entry that is not a string keeps the default at its place, and
// entries past the seventh are ignored.
void QuizImage::OnLoad() {
  const auto& p = props();
  if (p.is_object()) {
    if (auto it = p.find("materials"); it != p.end() && it->is_array()) {
      for (std::size_t i = 0; i < materials.size() && i < it->size(); ++i)
        if ((*it)[i].is_string()) materials[i] = (*it)[i].get<std::string>();
    }
  }
}

engine::Image& QuizImage::EnsureImage() { return node().AddImage(); }

// None maps to index −1 and gives the empty name; it is static so the returned reference stays
// valid.
const std::string& QuizImage::MaterialOf(Type type) const {
  static const std::string none;
  const int index = static_cast<int>(type) - 1;
  if (index < 0 || index >= static_cast<int>(materials.size())) return none;
  return materials[index];
}

// Clears everything the previous question left on the node, since the same image is used again.
// The type and bar width must be set before LoadQuestionImage, which reads both.
void QuizImage::Init(Type type, int /*quizLevel*/, const std::string& questionImageName,
                     const std::string& answerImageName) {
  engine::Image& image = EnsureImage();
  image.texture.reset();
  image.sprite.clear();
  image.material.clear();
  image.ClearFloats();
  mAnswerTexture.reset();
  mType = type;

  switch (type) {
    case Type::Mosaic:
      image.material = MaterialOf(Type::Mosaic);
      image.SetFloat("_BlockNum", MOSAIC_MIN_VALUE);
      break;
    case Type::CircleMask:
      image.material = MaterialOf(Type::CircleMask);
      image.SetFloat("_Point1X", CIRCLE_POSITION_X_VALUE);
      image.SetFloat("_Point1Y", CIRCLE_POSITION_Y_VALUE);
      image.SetFloat("_Point2X", CIRCLE_POSITION_X_VALUE);
      image.SetFloat("_Point2Y", CIRCLE_POSITION_Y_VALUE);
      image.SetFloat("_Radius", CIRCLE_RADIUS_VALUE);
      break;
    case Type::BarVMask:
    case Type::BarHMask:
    case Type::TwoBarVMask:
    case Type::TwoBarHMask:
      // Two bars of 0.0333333 cover the same total as the single bar of 0.0666667.
      mNormalizedBarWidth = Is2MaskBars() ? BAR_WIDTH_VALUE : SINGLE_BAR_WIDTH_VALUE;
      image.material = MaterialOf(type);
      image.SetFloat("_Position", BAR_POSITION_VALUE);
      image.SetFloat("_Position2", BAR_POSITION_VALUE);
      image.SetFloat("_Width", mNormalizedBarWidth);
      break;
    case Type::TwoPhoto:
    case Type::None:
      break;
  }

  LoadQuestionImage(questionImageName);
  if (type == Type::TwoPhoto) LoadAnswerImage(answerImageName);
}

void QuizImage::LoadQuestionImage(const std::string& imageName) {
  engine::Image& image = EnsureImage();
  // Pictures are never repeated across the node (the engine draws textures
  // clamped), so there is no wrap mode to set.
  image.texture = QuizImages::GetTexture(imageName);
  if (!image.texture) {
    engine::Log::Warn("QuizImage: no picture loaded for \"{}\"", imageName);
    return;
  }
  image.SetNativeSize();
  if ((mType == Type::BarVMask || mType == Type::CircleMask || mType == Type::TwoBarVMask) &&
      image.texture->width > 0) {
    // For the vertical bars this measures the width against the picture's height: at 500×250 a
    // width of 0.0666667 becomes 0.0333333. The horizontal types keep the value from Init. The
    // check on the texture width prevents a division by zero.
    image.SetFloat("_Width", mNormalizedBarWidth * static_cast<float>(image.texture->height) /
                                 static_cast<float>(image.texture->width));
  }
}

void QuizImage::LoadAnswerImage(const std::string& imageName) {
  mAnswerTexture = QuizImages::GetTexture(imageName);
  if (!mAnswerTexture) engine::Log::Warn("QuizImage: no answer picture loaded for \"{}\"", imageName);
}

// With a limit of 10 and 7.5 left, p is 0.25. At −0.02 left the quotient is 1.002 and is cut to 1;
// more time left than the limit gives 0.
void QuizImage::UpdateParams(float choiceLimitTime, float time) {
  // The elapsed fraction of the answer time. The timer may step a little past
  // zero on its last frame, and a zero limit has no fraction at all: both
  // read as the end of the time rather than a parameter off the picture.
  float p = choiceLimitTime > 0.0f ? (choiceLimitTime - time) / choiceLimitTime : 1.0f;
  if (!(p >= 0.0f)) p = 0.0f;  // also catches NaN
  p = std::min(p, 1.0f);

  switch (mType) {
    case Type::BarVMask:
    case Type::BarHMask:
    case Type::TwoBarVMask:
    case Type::TwoBarHMask:
      SetBarMaskImageParam(p);
      break;
    case Type::Mosaic:
      SetMosaicImageParam(p);
      break;
    case Type::CircleMask:
      SetCircleMaskImageParam(p);
      break;
    case Type::TwoPhoto:
    case Type::None:
      break;
  }
}

// A two-photo quiz without a loaded answer picture goes on showing the question picture.
void QuizImage::ShowAnswerImage() {
  engine::Image& image = EnsureImage();
  if (mType == Type::TwoPhoto) {
    if (mAnswerTexture) {
      image.texture = mAnswerTexture;
      image.SetNativeSize();
    }
    return;
  }
  image.material.clear();
}

// The power 1.5 makes the block count grow slowly at first: p = 0.25 gives 15 + 55 × 0.125 =
// 21.875, and p = 1 gives 70.
float QuizImage::MosaicBlockNum(float p) {
  return MOSAIC_MIN_VALUE + (MOSAIC_MAX_VALUE - MOSAIC_MIN_VALUE) * std::pow(p, 1.5f);
}

// Runs from 0 to 1 in the first half of the time and back in the second, where the sine is
// negative: p = 0.25 gives 0.5, and p = 0.6 gives 1 − 0.2 = 0.8.
float QuizImage::BarPosition(float p) {
  const float f = Frac(2.0f * p);
  return std::sin(kTwoPi * p) > -kEpsilon ? f : 1.0f - f;
}

// Twice as fast as the first bar and starting the other way, falling from 1 to 0 and rising again
// twice: p = 0.1 gives 1 − 0.4 = 0.6, and p = 0.3 gives 0.2.
float QuizImage::SecondBarPosition(float p) {
  const float f = Frac(4.0f * p);
  return std::sin(2.0f * kTwoPi * p) < kEpsilon ? f : 1.0f - f;
}

// Both points trace a sideways figure eight twice, as t runs from 0 to 2. The second trails by a
// tenth of a lap and swings half as high, between 0.25 and 0.75: it reaches (1, 0.5) at p = 0.05,
// where the first point was at p = 0.
QuizImage::CirclePoints QuizImage::CirclePositions(float p) {
  const float t = 2.0f * p;
  const float u = kTwoPi * (t - 0.1f);
  return CirclePoints{
      0.5f + 0.5f * std::cos(kTwoPi * t),
      0.5f + 0.5f * std::sin(2.0f * kTwoPi * t),
      0.5f + 0.5f * std::cos(u),
      0.5f + 0.25f * std::sin(2.0f * u),
  };
}

void QuizImage::SetBarMaskImageParam(float p) {
  engine::Image& image = EnsureImage();
  image.SetFloat("_Position", BarPosition(p));
  // The one-bar types leave the second position at the −1 set by Init.
  if (Is2MaskBars()) image.SetFloat("_Position2", SecondBarPosition(p));
}

void QuizImage::SetMosaicImageParam(float p) { EnsureImage().SetFloat("_BlockNum", MosaicBlockNum(p)); }

void QuizImage::SetCircleMaskImageParam(float p) {
  const CirclePoints c = CirclePositions(p);
  engine::Image& image = EnsureImage();
  image.SetFloat("_Point1X", c.point1X);
  image.SetFloat("_Point1Y", c.point1Y);
  image.SetFloat("_Point2X", c.point2X);
  image.SetFloat("_Point2Y", c.point2Y);
}

}  // namespace vexilora

#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Texture.h"

namespace engine {
class Image;
}

namespace vexilora {

// The picture of a picture quiz on the quiz screen. Attached to the node that
// shows the question picture (the node carries an Image, or gets one). It
// shows the question picture behind one of seven effects whose parameters
// follow the answer time, so the picture uncovers as the time runs out, and
// reveals the answer at the end.
class QuizImage : public engine::Behaviour {
 public:
  enum class Type : std::int32_t {
    None = 0,
    Mosaic = 1,
    TwoPhoto = 2,
    BarVMask = 3,
    BarHMask = 4,
    CircleMask = 5,
    TwoBarVMask = 6,
    TwoBarHMask = 7,
  };

  static constexpr float MOSAIC_MIN_VALUE = 15.0f;
  static constexpr float MOSAIC_MAX_VALUE = 70.0f;
  static constexpr float BAR_POSITION_VALUE = -1.0f;
  static constexpr float BAR_WIDTH_VALUE = 0.0333333f;
  static constexpr float CIRCLE_POSITION_X_VALUE = -1.0f;
  static constexpr float CIRCLE_POSITION_Y_VALUE = -1.0f;
  static constexpr float CIRCLE_RADIUS_VALUE = 0.125f;
  static constexpr float CIRCLE_IMAGE_WIDTH_VALUE = 500.0f;
  static constexpr float CIRCLE_IMAGE_HEIGHT_VALUE = 256.0f;
  // Bar width of the one-bar types (two bars of the two-bar types use
  // BAR_WIDTH_VALUE each).
  static constexpr float SINGLE_BAR_WIDTH_VALUE = 0.0666667f;

  // The effect material of each type 1 … 7 (index = type − 1), by the
  // effect names the window backend draws. A layout may name others with
  // the behaviour's "materials" property (an array of seven names).
  std::array<std::string, 7> materials = {
      "Mosaic", "TwoPhoto", "BarVMask", "BarHMask", "CircleMask", "TwoBarVMask", "TwoBarHMask",
  };

  void OnLoad() override;

  // Starts a picture question: clears the shown picture, keeps the type and
  // prepares its effect, then shows the question picture (and keeps the
  // answer picture of a two-photo quiz). `quizLevel` is not used.
  void Init(Type type, int quizLevel, const std::string& questionImageName,
            const std::string& answerImageName);
  // The loaded picture of `imageName` from QuizImages, at its own size.
  // A key with no loaded picture leaves the picture empty (logged).
  void LoadQuestionImage(const std::string& imageName);
  void LoadAnswerImage(const std::string& imageName);

  // Every frame while the answer time runs: the full time and the time left.
  void UpdateParams(float choiceLimitTime, float time);

  // After the answer: a two-photo quiz shows its answer picture, every other
  // type drops the effect so the whole question picture is seen.
  void ShowAnswerImage();

  bool Is2MaskBars() const { return mType == Type::TwoBarVMask || mType == Type::TwoBarHMask; }

  Type type() const { return mType; }
  float normalizedBarWidth() const { return mNormalizedBarWidth; }
  const engine::TextureHandle& answerTexture() const { return mAnswerTexture; }

  // The effect parameters at elapsed fraction p of the answer time (0 at the
  // start, 1 at the end), as UpdateParams sets them.
  static float MosaicBlockNum(float p);
  static float BarPosition(float p);
  static float SecondBarPosition(float p);
  struct CirclePoints {
    float point1X, point1Y, point2X, point2Y;
  };
  static CirclePoints CirclePositions(float p);

 private:
  engine::Image& EnsureImage();
  const std::string& MaterialOf(Type type) const;
  void SetBarMaskImageParam(float p);
  void SetMosaicImageParam(float p);
  void SetCircleMaskImageParam(float p);

  Type mType = Type::None;
  engine::TextureHandle mAnswerTexture;
  float mNormalizedBarWidth = 0.0f;
};

}  // namespace vexilora

#pragma once

#include <cstdint>

namespace vexilora {

// The kind of a quiz as the server names it. There is no value 0.
enum class QuizType : std::int32_t {
  Choice4 = 1,
  YesNo = 2,
  Blank = 3,
  TextInput = 4,
  Blank_TextInput = 5,  // split into one Blank and one TextInput quiz on load
  OrderTop = 6,
  OrderBottom = 7,
  Order = 8,
  Multi = 9,
  Multi4ImageMosaic = 10,
  Multi8ImageMosaic = 11,
  Multi4Image2Photo = 12,
  Multi8Image2Photo = 13,
  Multi4ImageBarVMask = 14,
  Multi8ImageBarVMask = 15,
  Multi4ImageBarHMask = 16,
  Multi8ImageBarHMask = 17,
  Multi4ImageCircleMask = 18,
  Multi8ImageCircleMask = 19,
  Multi4Image2BarVMask = 20,
  Multi8Image2BarVMask = 21,
  Multi4Image2BarHMask = 22,
  Multi8Image2BarHMask = 23,
  MultiTextInput = 24,  // not played: skipped on load
};

// The question views; the value indexes the quiz screen's array of views.
enum class QuizSceneType : std::int32_t {
  Choice4 = 0,
  YesNo = 1,
  Blank = 2,
  TextInput = 3,
  Order = 4,
  Multi = 5,
  Multi4Image = 6,
  Multi8Image = 7,
  QuizSceneTypeNum = 8,
};

inline constexpr int QUIZ_SCENE_TYPE_NUM = static_cast<int>(QuizSceneType::QuizSceneTypeNum);

// Quiz types that a loaded catalogue can hold (1 … 23).
inline constexpr bool IsLoadableQuizType(int typeId) { return typeId >= 1 && typeId <= 23; }

// The view that plays a quiz of `typeId` once loaded. Blank_TextInput has no
// view of its own (it is split on load); it and any out-of-range value map to
// Choice4.
inline constexpr QuizSceneType SceneTypeOf(int typeId) {
  switch (typeId) {
    case 1: return QuizSceneType::Choice4;
    case 2: return QuizSceneType::YesNo;
    case 3: return QuizSceneType::Blank;
    case 4: return QuizSceneType::TextInput;
    case 6:
    case 7:
    case 8: return QuizSceneType::Order;
    case 9: return QuizSceneType::Multi;
    default: break;
  }
  if (typeId >= 10 && typeId <= 23) {
    return typeId % 2 == 0 ? QuizSceneType::Multi4Image : QuizSceneType::Multi8Image;
  }
  return QuizSceneType::Choice4;
}

// True for the picture views (their question shows a picture).
inline constexpr bool IsImageSceneType(int sceneTypeId) {
  return sceneTypeId == static_cast<int>(QuizSceneType::Multi4Image) ||
         sceneTypeId == static_cast<int>(QuizSceneType::Multi8Image);
}

// The picture effect of a picture quiz type, as the question picture's effect
// type numbers it: None 0, Mosaic 1, TwoPhoto 2, BarVMask 3, BarHMask 4,
// CircleMask 5, TwoBarVMask 6, TwoBarHMask 7. 0 for every non-picture type.
inline constexpr int ImageEffectTypeOf(int typeId) {
  if (typeId < 10 || typeId > 23) return 0;
  return (typeId - 10) / 2 + 1;
}

// True when an answer counts as excellent only above half of the answer time
// left (types 3 … 11 and 14 … 19); the other kinds ask for two thirds.
inline constexpr bool HasHalfExcellentThreshold(int typeId) {
  return (typeId >= 3 && typeId <= 11) || (typeId >= 14 && typeId <= 19);
}

// The fraction of the answer time that must still remain (strictly more) for
// a right answer to be excellent.
inline constexpr float ExcellentThresholdOf(int typeId) {
  return HasHalfExcellentThreshold(typeId) ? 1.0f / 2.0f : 2.0f / 3.0f;
}

}  // namespace vexilora

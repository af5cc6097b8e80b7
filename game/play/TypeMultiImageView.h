#pragma once

#include "game/play/TypeMultiView.h"
#include "game/quiz/QuizImage.h"

namespace vexilora {

// A picture question: the question picture (child "QuestionImage", whose
// picture node carries a QuizImage) above a grid of choices, every right
// answer up to MAX_MULT_ANSWER_NUM placed on them.
//
// Init shows the view with its picture behind the quiz type's effect while
// the choices are still hidden, so the picture is seen during the question
// text. While the answer time runs the quiz screen passes the time to
// UpdateImage (or to GetQuizImage()->UpdateParams) every frame; the answer
// picture is revealed when the view reports an answer, and by
// ShowAnswerImage() (the screen's time-out).
class TypeMultiImageView : public TypeMultiView {
 public:
  void OnLoad() override;

  void Init(const Quiz& quiz, bool isUseMinusAnswer) override;
  int PlacedAnswerCount(int shownCount, int rightAnswerNum) const override;

  QuizImage* GetQuizImage() const { return mQuizImage; }
  // The effect type of the current quiz.
  QuizImage::Type GetImageType() const;
  void UpdateImage(float choiceLimitTime, float time);
  void ShowAnswerImage();

 protected:
  bool PlaysSwitchOnSound() const override { return true; }
  void OnAnswered() override;

  QuizImage* mQuizImage = nullptr;
};

}  // namespace vexilora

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
// ShowAnswerImage() (the screen's time-out). When the next question is a
// picture question too, it is given to the view while the last one's
// choices are still closing: the view then stays shown for the new picture
// once they have closed.
class TypeMultiImageView : public TypeMultiView {
 public:
  // The width of the light round what a mask reveals, in picture widths
  // (the picture effects' "_Glow").
  static constexpr float REVEAL_GLOW_WIDTH = 0.036f;

  void OnLoad() override;

  void Init(const Quiz& quiz, bool isUseMinusAnswer) override;
  void FinishChoice() override;
  // Deactivates the view unless a new question's picture is on it.
  void ClosedUI() override;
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
  // A question was given (Init) and not yet finished.
  bool mHasQuestion = false;
};

}  // namespace vexilora

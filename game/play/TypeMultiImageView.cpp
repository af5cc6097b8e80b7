/*
 * Ties the question picture to the life of a question. Init prepares it and shows the view before
 * the choices open, UpdateImage feeds it the answer time, and a reported outcome, a pass included,
 * reveals the answer picture. mHasQuestion decides whether a finished closing may hide the view.
 */
#include "game/play/TypeMultiImageView.h"

#include <algorithm>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/play/PlayModel.h"
#include "game/quiz/QuizType.h"

namespace vexilora {

void TypeMultiImageView::OnLoad() {
  TypeMultiView::OnLoad();
  mQuizImage = node().FindBehaviourInChildren<QuizImage>();
  if (!mQuizImage) engine::Log::Error("{}: no QuizImage for the question picture", node().name());
}

void TypeMultiImageView::Init(const Quiz& quiz, bool isUseMinusAnswer) {
  TypeMultiView::Init(quiz, isUseMinusAnswer);
  mHasQuestion = true;
  node().SetActive(true);
  if (!mQuizImage) return;
  mQuizImage->Init(GetImageType(), PlayModel().GetPlayLevel(), quiz.questionImage, quiz.answerImage);
  // What a bar or circle reveals glows softly on the cover around it.
  if (engine::Image* image = mQuizImage->node().image()) image->SetFloat("_Glow", REVEAL_GLOW_WIDTH);
}

void TypeMultiImageView::FinishChoice() {
  // Cleared first, so a closing that ends at once already finds it false in ClosedUI. If Init sets
  // it again during a fade, the view stays shown.
  mHasQuestion = false;
  TypeMultiView::FinishChoice();
}

void TypeMultiImageView::ClosedUI() {
  if (!mHasQuestion) TypeMultiView::ClosedUI();
}

int TypeMultiImageView::PlacedAnswerCount(int shownCount, int rightAnswerNum) const {
  // 8 shown with 6 right answers places 4; 4 shown with 2 right places 2.
  return std::min({shownCount, MAX_MULT_ANSWER_NUM, rightAnswerNum});
}

QuizImage::Type TypeMultiImageView::GetImageType() const {
  return static_cast<QuizImage::Type>(ImageEffectTypeOf(mQuiz.typeId));
}

void TypeMultiImageView::UpdateImage(float choiceLimitTime, float time) {
  if (mQuizImage) mQuizImage->UpdateParams(choiceLimitTime, time);
}

void TypeMultiImageView::ShowAnswerImage() {
  if (mQuizImage) mQuizImage->ShowAnswerImage();
}

void TypeMultiImageView::OnAnswered() {
  TypeMultiView::OnAnswered();
  ShowAnswerImage();
}

}  // namespace vexilora

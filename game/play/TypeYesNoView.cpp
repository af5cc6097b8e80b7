/*
 * Builds a true or false statement and judges the toggle chosen for it. GetQuestionText sets
 * isTrueQuestion, which IsRight reads later, so the text has to be drawn before the answer is
 * checked.
 */
#include "game/play/TypeYesNoView.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "game/quiz/ListExtension.h"

namespace vexilora {

std::string TypeYesNoView::GetQuestionText() {
  // The draw gives 0 or 1, and 0 makes the statement true.
  isTrueQuestion = engine::Random::Shared().Range(0, 2) == 0;
  mInsertedChoice = mQuiz.answer;
  if (!isTrueQuestion) {
    std::vector<std::string> pool = ChoiceList();
    // The right answer leaves the pool, so that it is not drawn for a false statement: A, B, C
    // with answer B leaves A and C.
    ListExtension::RemoveFirst(pool, mQuiz.answer);
    if (pool.empty()) {
      // Nothing wrong to insert: the statement stays the true one.
      engine::Log::Error("quiz {}: no wrong choice for a yes/no statement", mQuiz.id);
      isTrueQuestion = true;
    } else {
      mInsertedChoice = DrawFrom(pool);
    }
  }
  return ReplaceWhitespace(mQuiz.question + mInsertedChoice + mQuiz.questionExt);
}

void TypeYesNoView::SetChoice(int /*playLevel*/) {
  // ShowChoices is not used here, so the count is set by hand; SwitchShownTogglesOff depends on
  // it.
  mShowButtonNum = static_cast<int>(mToggleButtons.size());
  for (engine::Node* t : mToggleButtons) t->SetActive(true);
  SwitchShownTogglesOff();
}

bool TypeYesNoView::IsRight() const {
  // With neither toggle on, the answer is wrong in both cases.
  return isTrueQuestion ? IsToggleOn(0) : IsToggleOn(1);
}

}  // namespace vexilora

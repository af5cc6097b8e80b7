#pragma once

#include "game/play/TypeToggleView.h"

namespace vexilora {

// Is the shown statement true? The question inserts either the answer or a
// wrong choice between `question` and `questionExt`; the first toggle (○)
// stands for true, the second (×) for false.
class TypeYesNoView : public TypeToggleView {
 public:
  static constexpr int TOGGLE_NUM = 2;

  // Draws the statement (true in about half of the questions) and returns it
  // with whitespace as U+3000. Called once per question, before StartChoice.
  std::string GetQuestionText() override;
  // Nothing to build: both toggles are shown.
  void SetChoice(int playLevel) override;
  bool IsRight() const override;

  bool IsTrueQuestion() const { return isTrueQuestion; }
  // The choice inserted into the statement of the current question.
  const std::string& InsertedChoice() const { return mInsertedChoice; }

 protected:
  int ToggleNum() const override { return TOGGLE_NUM; }

 private:
  bool isTrueQuestion = true;
  std::string mInsertedChoice;
};

}  // namespace vexilora

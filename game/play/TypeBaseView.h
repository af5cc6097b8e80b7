#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "game/quiz/Quiz.h"

namespace engine {
class Node;
}

namespace vexilora {

class TypeViewFadeAnimation;

// A callback from a question view to the quiz screen.
using TypeViewDelegate = std::function<void()>;

// The part of the quiz screen where the player answers one question: one
// view per QuizSceneType, driven by the quiz screen.
//
// Per question: Init(quiz, isUseMinusAnswer) → the screen shows
// GetQuestionText() → StartChoice(playLevel) builds the choices and opens the
// view → the player answers → exactly one of onDidWin, onDidLose, onDidPass →
// the answer screen (the view stays visible under it) → the next question's
// FinishChoice() resets and closes the view.
//
// A view's parts sit under its child "Panel" (the node that fades in and out;
// the view itself when there is none): the buttons "PassButton", "OkButton",
// "ClearButton" and, for the letter views, "Button1" … "ButtonN". Every
// button and choice carries a TypeViewButtonAnimation, the panel a
// TypeViewFadeAnimation.
//
// Once an answer was reported the view takes no further answer (OK and pass
// taps do nothing) until the next StartChoice, so one question can never be
// scored twice from the view; StopChoice() does the same from outside (the
// screen's time-out).
class TypeBaseView : public engine::Behaviour {
 public:
  // The most right answers a picture question places on its choices.
  static constexpr int MAX_MULT_ANSWER_NUM = 4;

  TypeViewDelegate onDidWin;
  TypeViewDelegate onDidLose;
  TypeViewDelegate onDidPass;

  void OnLoad() override;

  // --- the contract, in slot order ---
  // Activates the view, builds the choices of `playLevel` (0 … 6) and opens it.
  virtual void StartChoice(int playLevel) = 0;
  // End of the question: ResetUI() then CloseUI().
  virtual void FinishChoice() = 0;
  virtual void ResetUI() = 0;
  virtual void OpenUI() = 0;
  virtual void CloseUI() = 0;
  // Keeps a copy of the quiz and the MinusAnswer flag; called before the
  // question text is shown.
  virtual void Init(const Quiz& quiz, bool isUseMinusAnswer);
  // Deactivates the view (after its closing animation).
  virtual void ClosedUI();
  // The question with every whitespace character as U+3000.
  virtual std::string GetQuestionText();
  // The answer shown on the answer screen, whitespace as U+3000.
  virtual std::string GetAnswerText();

  // --- shared operations ---
  // Finds "Button1" … "Button<num>" into mButtons and the pass, OK and clear
  // buttons.
  void InitButtons(int num);
  // Fades the panel in and pops in every button; onOpened when the fade ends.
  void OpenButtons(std::function<void()> onOpened = nullptr);
  // Fades the panel out and pops out every button; onClosed when the fade
  // ends, unless the view was opened again before that. Each question's
  // closing ends on its own: the next question given to the view meanwhile
  // (Init) does not hold it back.
  void CloseButtons(std::function<void()> onClosed = nullptr);
  // Every button of mButtons clickable or not.
  void EnableButtons(bool isEnalbe);
  // Empties the label (child "Text") of every button of mButtons.
  void ResetButtons();
  // Clickable with white tint, or not clickable with grey tint.
  void EnablePassButton(bool isEnable);
  // Reports a pass (onDidPass) unless the question was already answered.
  void Pass();
  // The tint of used letter buttons, "#99E5E5".
  static engine::Color GetPressedColor();
  // The grey of a pass button that cannot be used.
  static engine::Color GetDisabledPassColor();

  // Stops taking answers until the next StartChoice.
  void StopChoice() { mIsChoosing = false; }
  // True from StartChoice until an answer is reported (or StopChoice).
  bool IsChoosing() const { return mIsChoosing; }

  const Quiz& quiz() const { return mQuiz; }
  bool IsUseMinusAnswerItem() const { return isUseMinusAnswerItem; }
  const std::vector<engine::Node*>& buttons() const { return mButtons; }

  // `text` with every whitespace character (ASCII and Unicode spaces, tabs,
  // line breaks) replaced by the ideographic space U+3000.
  static std::string ReplaceWhitespace(const std::string& text);
  // `text` cut at every `separator`; empty parts are kept.
  static std::vector<std::string> Split(const std::string& text, char separator);

 protected:
  // A part of the view by path below its panel.
  engine::Node* Part(const std::string& path) const;
  engine::Node& Panel() const;
  // Sets the label of a button or choice: its child "Text", or its own text.
  static void SetLabel(engine::Node* node, const std::string& text);
  static std::string LabelOf(const engine::Node* node);
  // Pops one part in or out (its TypeViewButtonAnimation; scale otherwise).
  static void PopIn(engine::Node* node);
  static void PopOut(engine::Node* node);
  static void SetButtonState(engine::Node* button, bool clickable, engine::Color tint);
  static void PlaySeOn();
  static void PlaySeOff();

  // Begins a question (from StartChoice): answers are taken again.
  void BeginChoosing() { mIsChoosing = true; }
  // Report an answer: false (and nothing called) when the question was
  // already answered.
  bool DidWin();
  bool DidLose();
  bool DidAnswer(bool isRight) { return isRight ? DidWin() : DidLose(); }
  // Called just before an answer of this view is reported.
  virtual void OnAnswered() {}

  Quiz mQuiz;
  bool isUseMinusAnswerItem = false;
  std::vector<engine::Node*> mButtons;
  engine::Node* mPassButton = nullptr;
  engine::Node* mOkButton = nullptr;
  engine::Node* mClearButton = nullptr;
  TypeViewFadeAnimation* mFadeAnimation = nullptr;

 private:
  bool mIsChoosing = false;
  // Bumped by every OpenButtons: a closing that the view's next opening
  // overtook does not run its end.
  int mOpenCount = 0;
};

}  // namespace vexilora

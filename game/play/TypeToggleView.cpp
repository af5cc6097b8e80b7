/*
 * Runs a question answered by switching toggles on and off, leaving the choices and the rule for a
 * right answer to subclasses. Loading gathers the toggles and wires the buttons; StartChoice then
 * has the subclass fill the toggles and pops them in, and OK passes the subclass's verdict to
 * DidAnswer. The number of shown toggles is shared state: opening, closing and clearing touch just
 * that many from the front of the list, so it has to be set before the view opens.
 */
#include "game/play/TypeToggleView.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "game/quiz/QuizModel.h"

namespace vexilora {

void TypeToggleView::OnLoad() {
  TypeBaseView::OnLoad();
  InitButtons(0);
  mToggleButtons.clear();
  for (int i = 1; i <= ToggleNum(); ++i) {
    engine::Node* t = Part("Toggle" + std::to_string(i));
    if (!t || !t->toggle()) {
      engine::Log::Error("{}: no toggle \"Toggle{}\"", node().name(), i);
      // A missing toggle is skipped without leaving a gap, so indexes count the toggles found:
      // without "Toggle2", index 1 is "Toggle3".
      continue;
    }
    t->toggle()->SetIsOnWithoutNotify(false);
    mToggleButtons.push_back(t);
    mToggleHomeX.push_back(t->position().x);
    t->toggle()->onValueChanged.Connect([this, t](bool on) {
      if (engine::Node* label = t->Find("Text"); label && label->text()) label->text()->color = LabelColor(on);
      if (on && PlaysSwitchOnSound()) PlaySeOn();
    });
  }
  if (mOkButton && mOkButton->button()) mOkButton->button()->OnClick([this] { Check(); });
  if (mClearButton && mClearButton->button())
    mClearButton->button()->OnClick([this] {
      PlaySeOff();
      if (IsChoosing()) SwitchShownTogglesOff();
    });
  if (mPassButton && mPassButton->button())
    mPassButton->button()->OnClick([this] {
      PlaySeOff();
      Pass();
    });
}

void TypeToggleView::StartChoice(int playLevel) {
  node().SetActive(true);
  BeginChoosing();
  SetTogglesInteractable(true);
  // Has to come before OpenUI, which pops in as many toggles as the shown count says at that
  // moment.
  SetChoice(playLevel);
  EnableButtons(true);
  OpenUI();
}

void TypeToggleView::FinishChoice() {
  // Resetting leaves the shown count as it is, so CloseUI still knows which toggles to pop out.
  ResetUI();
  CloseUI();
}

void TypeToggleView::ResetUI() {
  ResetButtons();
  SwitchShownTogglesOff();
}

void TypeToggleView::OpenUI() {
  OpenButtons();
  // The second bound keeps the index inside the list when fewer toggles were loaded than the count
  // asks for.
  for (int i = 0; i < mShowButtonNum && i < static_cast<int>(mToggleButtons.size()); ++i)
    PopIn(mToggleButtons[i]);
}

void TypeToggleView::CloseUI() {
  CloseButtons([this] { ClosedUI(); });
  for (int i = 0; i < mShowButtonNum && i < static_cast<int>(mToggleButtons.size()); ++i)
    PopOut(mToggleButtons[i]);
}

void TypeToggleView::Check() {
  if (!IsChoosing()) return;
  EnableButtons(false);
  // IsRight is evaluated before DidAnswer is entered, so the verdict rests on the toggles as they
  // stood at the tap.
  DidAnswer(IsRight());
}

std::string TypeToggleView::ToggleText(int index) const {
  if (index < 0 || index >= static_cast<int>(mToggleButtons.size())) return {};
  return LabelOf(mToggleButtons[index]);
}

bool TypeToggleView::IsToggleOn(int index) const {
  if (index < 0 || index >= static_cast<int>(mToggleButtons.size())) return false;
  return mToggleButtons[index]->toggle()->isOn();
}

bool TypeToggleView::IsToggleShown(int index) const {
  if (index < 0 || index >= static_cast<int>(mToggleButtons.size())) return false;
  return mToggleButtons[index]->active();
}

engine::Color TypeToggleView::LabelColor(bool isOn) {
  return isOn ? engine::Color::White() : engine::Color{0x4A, 0x3B, 0x5C, 0xFF};
}

void TypeToggleView::ShowChoices(const std::vector<std::string>& list) {
  // Entries beyond the number of loaded toggles are dropped.
  mShowButtonNum = std::min(static_cast<int>(list.size()), static_cast<int>(mToggleButtons.size()));
  for (int i = 0; i < static_cast<int>(mToggleButtons.size()); ++i) {
    engine::Node* t = mToggleButtons[i];
    const bool shown = i < mShowButtonNum;
    t->SetActive(shown);
    t->toggle()->SetIsOn(false);
    SetLabel(t, shown ? list[i] : std::string());
    // In a two-column grid an odd count leaves the last choice alone on its
    // row: it stands in the middle of the row rather than in its column.
    const bool lone = shown && i == mShowButtonNum - 1 && mShowButtonNum % 2 == 1 && mToggleHomeX[i] != 0.0f;
    // With three choices, index 2 is alone and moves to 0; with four, each toggle returns to its
    // home place, undoing an earlier move.
    t->SetPositionX(lone ? 0.0f : mToggleHomeX[i]);
  }
}

void TypeToggleView::SwitchShownTogglesOff() {
  for (int i = 0; i < mShowButtonNum && i < static_cast<int>(mToggleButtons.size()); ++i)
    mToggleButtons[i]->toggle()->SetIsOn(false);
}

void TypeToggleView::SetTogglesInteractable(bool on) {
  for (engine::Node* t : mToggleButtons) t->toggle()->interactable = on;
}

// Locks the toggles after an answer until StartChoice makes them interactable again.
void TypeToggleView::OnAnswered() { SetTogglesInteractable(false); }

std::vector<std::string> TypeToggleView::ChoiceList() const {
  try {
    return QuizModel::GetChoiceGroup(mQuiz.choiceId);
  } catch (const std::out_of_range&) {
    engine::Log::Error("quiz {}: no choice list \"{}\"", mQuiz.id, mQuiz.choiceId);
    return {};
  }
}

std::string TypeToggleView::DrawFrom(std::vector<std::string>& pool) {
  // The pool must hold at least one entry, since the drawn index is read unchecked; ChoiceList can
  // return an empty list.
  const int k = engine::Random::Shared().Range(0, static_cast<int>(pool.size()));
  std::string value = pool[k];
  pool.erase(pool.begin() + k);
  return value;
}

}  // namespace vexilora

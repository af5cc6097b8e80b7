/*
 * Runs the question where words must be put in order by tapping lettered buttons. StartChoice
 * draws the words, deals them to the buttons in random order and fills the hint positions; taps
 * then append button ids to mChoicedButtonIdList, and OK compares that list with
 * mButtonIdListAsAnswer. Hint positions enter the list as if they had been tapped, so its length
 * equals mCurrentFormPos at the end of each step. Skipping and removing hints must keep the two in
 * step.
 */
#include "game/play/TypeOrderView.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "game/quiz/ListExtension.h"
#include "game/quiz/ListRandom.h"
#include "game/quiz/QuizModel.h"
#include "game/quiz/QuizType.h"

namespace vexilora {

void TypeOrderView::OnLoad() {
  TypeBaseView::OnLoad();
  InitButtons(BUTTON_NUM);
  mFormTexts.clear();
  // Missing slots are stored as null, unlike missing buttons, so the index stays equal to the
  // answer position.
  for (int i = 1; i <= FORM_NUM; ++i) mFormTexts.push_back(Part("FormImage/Text" + std::to_string(i)));
  for (int i = 0; i < static_cast<int>(mButtons.size()); ++i) {
    if (engine::Node* letter = mButtons[i]->Find("Letter"); letter && letter->text())
      letter->text()->value = BUTTON_LETTERS[i];
    if (auto* b = mButtons[i]->button()) b->OnClick([this, i] { OnTapButton(i); });
  }
  if (mOkButton && mOkButton->button()) mOkButton->button()->OnClick([this] { OnTapOk(); });
  if (mClearButton && mClearButton->button()) mClearButton->button()->OnClick([this] { OnTapClear(); });
  if (mPassButton && mPassButton->button())
    mPassButton->button()->OnClick([this] {
      PlaySeOff();
      Pass();
    });
}

std::vector<std::string> TypeOrderView::GetAnswerList(int num) const {
  std::vector<std::string> items;
  const auto type = static_cast<QuizType>(mQuiz.typeId);
  if (type == QuizType::OrderTop || type == QuizType::OrderBottom) {
    try {
      items = QuizModel::GetChoiceGroup(mQuiz.choiceId);
    } catch (const std::out_of_range&) {
      // The items stay empty here, so the length check below turns them into a list of empty
      // words.
      engine::Log::Error("quiz {}: no choice list \"{}\"", mQuiz.id, mQuiz.choiceId);
    }
  } else {
    items = Split(mQuiz.answer, ';');
  }
  const int count = static_cast<int>(items.size());
  if (count < num) {
    engine::Log::Error("quiz {}: {} items to order, {} needed", mQuiz.id, count, num);
    items.resize(num);
    return items;
  }
  // Picks a run of neighbouring items. With 6 items, 4 needed and s = 1, the result is items 1, 2,
  // 3, 4, or for OrderBottom items 4, 3, 2, 1, counted back from the end of the list.
  const int s = engine::Random::Shared().Range(0, count - num + 1);
  std::vector<std::string> list;
  for (int i = 0; i < num; ++i)
    list.push_back(type == QuizType::OrderBottom ? items[count - 1 - s - i] : items[s + i]);
  return list;
}

void TypeOrderView::StartChoice(int playLevel) {
  node().SetActive(true);
  BeginChoosing();
  ResetUI();

  // Gives 0 to 2 hints: one at levels 0 and 1, and one more with the item.
  mHintFormNum = (playLevel <= 1 ? 1 : 0) + (isUseMinusAnswerItem ? 1 : 0);
  ListRandom::InitRandom(FORM_NUM);
  mHintFormIndexes.clear();
  for (int i = 0; i < mHintFormNum; ++i) mHintFormIndexes.push_back(ListRandom::GetRandomId());
  std::sort(mHintFormIndexes.begin(), mHintFormIndexes.end());

  mAnswerWordList = GetAnswerList(FORM_NUM);
  std::vector<int> perm(BUTTON_NUM);
  std::iota(perm.begin(), perm.end(), 0);
  ListExtension::Shuffle(perm);
  // perm maps a button to the answer position of its word, and this list is the inverse. With four
  // words and perm {2, 0, 3, 1}, button 0 shows word 2 and the list becomes {1, 3, 0, 2}, the
  // order in which the buttons must be tapped.
  mButtonIdListAsAnswer.assign(FORM_NUM, 0);
  for (int b = 0; b < BUTTON_NUM; ++b) {
    if (b < static_cast<int>(mButtons.size())) SetLabel(mButtons[b], mAnswerWordList[perm[b]]);
    mButtonIdListAsAnswer[perm[b]] = b;
  }
  for (int h : mHintFormIndexes) {
    SetFormText(h, BUTTON_LETTERS[mButtonIdListAsAnswer[h]]);
    ShowHintLook(h, true);
  }

  // Has to come before the hint buttons are switched off, or it would make them clickable again.
  EnableButtons(true);
  // The hint positions' buttons are already used.
  for (int h : mHintFormIndexes) {
    const int b = mButtonIdListAsAnswer[h];
    if (b < static_cast<int>(mButtons.size())) SetButtonState(mButtons[b], false, GetPressedColor());
  }
  SetButtonState(mClearButton, false, engine::Color::White());
  OpenUI();
}

void TypeOrderView::FinishChoice() {
  ResetUI();
  CloseUI();
}

void TypeOrderView::ResetUI() {
  for (int i = 0; i < FORM_NUM; ++i) {
    SetFormText(i, "");
    ShowHintLook(i, false);
  }
  for (engine::Node* b : mButtons) SetButtonState(b, true, engine::Color::White());
  mChoicedButtonIdList.clear();
  mCurrentFormPos = 0;
}

void TypeOrderView::OpenUI() { OpenButtons(); }

void TypeOrderView::CloseUI() {
  CloseButtons([this] { ClosedUI(); });
}

bool TypeOrderView::IsHint(int position) const {
  return std::find(mHintFormIndexes.begin(), mHintFormIndexes.end(), position) != mHintFormIndexes.end();
}

void TypeOrderView::SkipHintsForward() {
  while (mCurrentFormPos < FORM_NUM && IsHint(mCurrentFormPos)) {
    mChoicedButtonIdList.push_back(mButtonIdListAsAnswer[mCurrentFormPos]);
    ++mCurrentFormPos;
  }
}

void TypeOrderView::OnTapButton(int buttonId) {
  if (!IsChoosing() || buttonId < 0 || buttonId >= BUTTON_NUM) return;
  PlaySeOn();
  SetButtonState(mClearButton, true, engine::Color::White());
  // With the form full a tap still sounds and enables the clear button, but enters nothing.
  if (mCurrentFormPos > FORM_NUM - 1) return;
  if (buttonId < static_cast<int>(mButtons.size())) SetButtonState(mButtons[buttonId], false, GetPressedColor());
  // Hints before the entry are skipped here, those after it below. With four positions and hints
  // at 0 and 2, the first tap fills position 1 and leaves the position at 3.
  SkipHintsForward();
  if (mCurrentFormPos > FORM_NUM - 1) return;
  SetFormText(mCurrentFormPos, BUTTON_LETTERS[buttonId]);
  mChoicedButtonIdList.push_back(buttonId);
  ++mCurrentFormPos;
  SkipHintsForward();
  mCurrentFormPos = std::min(mCurrentFormPos, FORM_NUM);
}

void TypeOrderView::OnTapClear() {
  PlaySeOff();
  if (!IsChoosing() || mCurrentFormPos <= 0) return;
  // Hint positions at the end go back with the player's last entry.
  while (mCurrentFormPos > 0 && IsHint(mCurrentFormPos - 1)) {
    mChoicedButtonIdList.pop_back();
    --mCurrentFormPos;
  }
  // The player's own entry is undone: its button becomes usable again and its slot is emptied.
  // Hint slots keep their text throughout.
  if (mCurrentFormPos > 0) {
    const int buttonId = mChoicedButtonIdList.back();
    mChoicedButtonIdList.pop_back();
    --mCurrentFormPos;
    if (buttonId < static_cast<int>(mButtons.size()))
      SetButtonState(mButtons[buttonId], true, engine::Color::White());
    SetFormText(mCurrentFormPos, "");
  }
  // Hints before the removed entry go too; otherwise a hint at position 0 would hold the position
  // at 1 and leave the clear button on with nothing to remove. The next tap puts them back through
  // SkipHintsForward.
  while (mCurrentFormPos > 0 && IsHint(mCurrentFormPos - 1)) {
    mChoicedButtonIdList.pop_back();
    --mCurrentFormPos;
  }
  if (mCurrentFormPos <= 0) {
    mCurrentFormPos = 0;
    SetButtonState(mClearButton, false, engine::Color::White());
  }
}

void TypeOrderView::OnTapOk() {
  if (!IsChoosing()) return;
  EnableButtons(false);
  // An unfinished form counts as wrong, not as a refused tap. The comparison is by button id, not
  // by word.
  const bool isRight = mCurrentFormPos == FORM_NUM && mChoicedButtonIdList == mButtonIdListAsAnswer;
  DidAnswer(isRight);
}

std::string TypeOrderView::GetAnswerText() {
  std::string text;
  for (std::size_t i = 0; i < mAnswerWordList.size(); ++i) {
    if (i > 0) text += "→";
    // The words A and B come out as 「A」→「B」, in the right order whatever the player entered.
    text += "「" + ReplaceWhitespace(mAnswerWordList[i]) + "」";
  }
  return text;
}

std::string TypeOrderView::FormText(int position) const {
  if (position < 0 || position >= static_cast<int>(mFormTexts.size()) || !mFormTexts[position] ||
      !mFormTexts[position]->text())
    return {};
  return mFormTexts[position]->text()->value;
}

void TypeOrderView::SetFormText(int position, const std::string& text) {
  if (position < 0 || position >= static_cast<int>(mFormTexts.size())) return;
  if (engine::Node* label = mFormTexts[position]; label && label->text()) label->text()->value = text;
}

void TypeOrderView::ShowHintLook(int position, bool hint) {
  if (position < 0 || position >= static_cast<int>(mFormTexts.size()) || !mFormTexts[position]) return;
  if (engine::Node* look = mFormTexts[position]->Find("Hint")) look->SetActive(hint);
}

}  // namespace vexilora

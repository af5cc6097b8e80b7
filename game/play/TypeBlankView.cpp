/*
 * Turns a quiz answer into a row of letter slots and a pad of letter buttons, then judges what the
 * player enters. StartChoice deals the round: it divides the answer into blank and shown
 * positions, lays out the slots and fills the pad. Taps then append to or pop from parallel lists
 * of letters and button ids, and OnTapOk compares the joined text with that of the blanks. OnLoad
 * has to run first, since the slot code indexes the vectors it fills.
 */
#include "game/play/TypeBlankView.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Utf8.h"
#include "game/quiz/ListExtension.h"
#include "game/quiz/RandomLetters.h"

namespace vexilora {

void TypeBlankView::OnLoad() {
  TypeBaseView::OnLoad();
  InitButtons(BUTTON_NUM);
  mFormObj = Part("FormImage/Form");
  mFormImages.clear();
  mFormTexts.clear();
  // Missing slots are pushed as null, so both vectors get LETTER_NUM entries and slot indexes
  // below that need no size check.
  for (int i = 1; i <= LETTER_NUM; ++i) {
    engine::Node* slot = mFormObj ? mFormObj->Find("Blank" + std::to_string(i)) : nullptr;
    mFormImages.push_back(slot);
    mFormTexts.push_back(slot ? slot->Find("Text") : nullptr);
    if (slot) slot->SetActive(false);
  }
  for (int i = 0; i < static_cast<int>(mButtons.size()); ++i) {
    if (auto* b = mButtons[i]->button()) b->OnClick([this, i] { OnTapLetter(i); });
  }
  if (mOkButton && mOkButton->button()) mOkButton->button()->OnClick([this] { OnTapOk(); });
  if (mClearButton && mClearButton->button()) mClearButton->button()->OnClick([this] { OnTapClear(); });
  if (mPassButton && mPassButton->button())
    mPassButton->button()->OnClick([this] {
      PlaySeOff();
      Pass();
    });
}

float TypeBlankView::FormX(int letterNum) {
  return (FORM_WIDTH - (letterNum * SLOT_WIDTH + (letterNum - 1) * (SLOT_STEP - SLOT_WIDTH))) / 2.0f;
}

std::vector<std::string> TypeBlankView::LetterSet() const {
  // An unknown id costs only the decoys: the empty set leaves the pad with just the blank letters.
  try {
    return RandomLetters::Get(mQuiz.choiceId);
  } catch (const std::out_of_range&) {
    engine::Log::Error("quiz {}: no letter set \"{}\"", mQuiz.id, mQuiz.choiceId);
    return {};
  }
}

void TypeBlankView::StartChoice(int playLevel) {
  node().SetActive(true);
  BeginChoosing();
  // Has to come before the shown letters are written, because it empties all the slots.
  ResetUI();
  mButtonNum = playLevel <= 1 ? BUTTON_SMALL_NUM : BUTTON_NUM;
  mShowFormNum = isUseMinusAnswerItem ? 1 : 0;

  // The answer letter by letter; the form has LETTER_NUM slots.
  mLetters.clear();
  // Decoding to code points first keeps a multi-byte UTF-8 letter in one slot.
  for (char32_t c : engine::utf8::Decode(mQuiz.answer)) {
    std::string letter;
    engine::utf8::Append(letter, c);
    mLetters.push_back(letter);
  }
  if (static_cast<int>(mLetters.size()) > LETTER_NUM)
    engine::Log::Error("quiz {}: answer longer than {} letters", mQuiz.id, LETTER_NUM);
  const int letterNum = static_cast<int>(mLetters.size());

  // Shuffling the positions and cutting the list picks the shown ones at random. With five
  // letters, one shown and the order 3 0 4 1 2, position 3 is shown and 0 1 2 4 are blank; sorting
  // restores reading order, which mAnswerText and the order of entry depend on.
  std::vector<int> positions(letterNum);
  std::iota(positions.begin(), positions.end(), 0);
  ListExtension::Shuffle(positions);
  const int shown = std::min(mShowFormNum, letterNum);
  mShowFormList.assign(positions.begin(), positions.begin() + shown);
  mBlankFormList.assign(positions.begin() + shown, positions.end());
  std::sort(mShowFormList.begin(), mShowFormList.end());
  std::sort(mBlankFormList.begin(), mBlankFormList.end());
  mAnswerText.clear();
  for (int p : mBlankFormList) mAnswerText += mLetters[p];

  // Slots: first the blanks in position order, then the shown letters.
  const int blankNum = static_cast<int>(mBlankFormList.size());
  // Slot 4 gets the shown letter in that example. Blanks hold the low slots so that the number of
  // letters entered is also the next slot to fill.
  for (int i = 0; i < static_cast<int>(mShowFormList.size()) && blankNum + i < LETTER_NUM; ++i)
    SetSlotText(blankNum + i, mLetters[mShowFormList[i]]);
  LayoutForm();

  // The pad: the blank letters, then decoys from the letter set.
  std::vector<std::string> pool = LetterSet();
  for (const auto& letter : mLetters) ListExtension::RemoveFirst(pool, letter);
  std::vector<std::string> list;
  for (int p : mBlankFormList) list.push_back(mLetters[p]);
  // The blank letters are already in the list, so running out of decoys still leaves a pad that
  // can spell the answer. Range must exclude its upper end for k to be a valid index.
  while (static_cast<int>(list.size()) < mButtonNum && !pool.empty()) {
    const int k = engine::Random::Shared().Range(0, static_cast<int>(pool.size()));
    list.push_back(pool[k]);
    pool.erase(pool.begin() + k);
  }
  ListExtension::Shuffle(list);
  for (int i = 0; i < static_cast<int>(mButtons.size()); ++i) {
    const bool isShown = i < mButtonNum && i < static_cast<int>(list.size());
    mButtons[i]->SetActive(isShown);
    SetLabel(mButtons[i], isShown ? list[i] : std::string());
  }

  EnableButtons(true);
  OpenUI();
}

// Places each slot by the answer position it stands for, not by its index: of five letters with
// position 3 shown, slot 4 goes to x = -170 + 210 + 30 = 70.
void TypeBlankView::LayoutForm() {
  const int letterNum = std::min(static_cast<int>(mLetters.size()), LETTER_NUM);
  // Which answer position each slot stands for.
  std::vector<int> positionOfSlot;
  positionOfSlot.insert(positionOfSlot.end(), mBlankFormList.begin(), mBlankFormList.end());
  positionOfSlot.insert(positionOfSlot.end(), mShowFormList.begin(), mShowFormList.end());
  const float width = letterNum * SLOT_WIDTH + std::max(0, letterNum - 1) * (SLOT_STEP - SLOT_WIDTH);
  for (int i = 0; i < LETTER_NUM; ++i) {
    engine::Node* slot = mFormImages[i];
    if (!slot) continue;
    const bool isShown = i < letterNum && i < static_cast<int>(positionOfSlot.size());
    slot->SetActive(isShown);
    if (!isShown) continue;
    // Left-edge units of the form turned into centre positions.
    slot->SetPositionX(-width / 2.0f + SlotX(positionOfSlot[i]) + SLOT_WIDTH / 2.0f);
  }
  if (mFormObj) {
    const float formLeft = FormX(letterNum);
    mFormObj->SetSize({width, mFormObj->size().y});
    // Five letters make width 340 and formLeft 170, so the form lands at -340 + 170 + 170 = 0, the
    // centre.
    mFormObj->SetPositionX(-FORM_WIDTH / 2.0f + formLeft + width / 2.0f);
    // Nine letters (620) keep full size; ten (690) shrink by 650 / 690, about 0.94.
    mFormObj->SetScale(width > FORM_MAX_SHOWN_WIDTH ? FORM_MAX_SHOWN_WIDTH / width : 1.0f);
  }
}

void TypeBlankView::FinishChoice() {
  ResetUI();
  CloseUI();
}

void TypeBlankView::ResetUI() {
  for (int i = 0; i < LETTER_NUM; ++i) SetSlotText(i, "");
  mChoicedText.clear();
  mChoicedLetters.clear();
  mChoicedButtonIdList.clear();
  for (engine::Node* b : mButtons) SetButtonState(b, true, engine::Color::White());
}

void TypeBlankView::OpenUI() { OpenButtons(); }

void TypeBlankView::CloseUI() {
  CloseButtons([this] { ClosedUI(); });
}

void TypeBlankView::ClosedUI() {
  for (engine::Node* slot : mFormImages)
    if (slot) slot->SetActive(false);
  TypeBaseView::ClosedUI();
}

void TypeBlankView::OnTapLetter(int buttonId) {
  if (!IsChoosing() || buttonId < 0 || buttonId >= static_cast<int>(mButtons.size())) return;
  if (mChoicedLetters.size() >= mBlankFormList.size()) return;
  PlaySeOn();
  const std::string letter = LabelOf(mButtons[buttonId]);
  SetSlotText(static_cast<int>(mChoicedLetters.size()), letter);
  mChoicedLetters.push_back(letter);
  mChoicedText += letter;
  SetButtonState(mButtons[buttonId], false, GetPressedColor());
  mChoicedButtonIdList.push_back(buttonId);
}

void TypeBlankView::OnTapClear() {
  PlaySeOff();
  if (!IsChoosing() || mChoicedButtonIdList.empty()) return;
  const int buttonId = mChoicedButtonIdList.back();
  mChoicedButtonIdList.pop_back();
  mChoicedLetters.pop_back();
  SetSlotText(static_cast<int>(mChoicedLetters.size()), "");
  // Rebuilt from the letters, since a UTF-8 letter can be several bytes and cutting off one byte
  // would break it.
  mChoicedText.clear();
  for (const auto& letter : mChoicedLetters) mChoicedText += letter;
  SetButtonState(mButtons[buttonId], true, engine::Color::White());
}

void TypeBlankView::OnTapOk() {
  if (!IsChoosing()) return;
  EnableButtons(false);
  // Comparing text, not button ids, makes two buttons with the same letter interchangeable; an
  // incomplete entry is shorter and so counts as wrong.
  DidAnswer(mChoicedText == mAnswerText);
}

std::vector<std::string> TypeBlankView::PadLetters() const {
  std::vector<std::string> letters;
  for (engine::Node* b : mButtons)
    if (b->active()) letters.push_back(LabelOf(b));
  return letters;
}

std::string TypeBlankView::SlotText(int index) const {
  if (index < 0 || index >= LETTER_NUM || !mFormTexts[index] || !mFormTexts[index]->text()) return {};
  return mFormTexts[index]->text()->value;
}

void TypeBlankView::SetSlotText(int index, const std::string& text) {
  if (index < 0 || index >= LETTER_NUM) return;
  if (engine::Node* label = mFormTexts[index]; label && label->text()) label->text()->value = text;
}

}  // namespace vexilora

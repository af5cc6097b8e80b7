#pragma once

#include <string>
#include <vector>

#include "game/play/TypeBaseView.h"

namespace vexilora {

// Fill in the blanks: the answer's letters are slots of the word form
// ("FormImage/Form/Blank1" … "Blank12", each with a label "Text"); the
// player fills the blank ones in order from a pad of letter buttons
// ("Button1" … "Button18"): the blank letters plus decoys from the quiz's
// letter set (its choiceId). With MinusAnswer one letter is shown from the
// start.
class TypeBlankView : public TypeBaseView {
 public:
  static constexpr int BUTTON_NUM = 18;
  static constexpr int BUTTON_SMALL_NUM = 12;
  static constexpr int LETTER_NUM = 12;
  // Form geometry: slots 60 wide with gaps of 10, centred in 680.
  static constexpr float FORM_WIDTH = 680.0f;
  static constexpr float SLOT_WIDTH = 60.0f;
  static constexpr float SLOT_STEP = 70.0f;
  // The widest the form may be on screen; longer words are scaled down.
  static constexpr float FORM_MAX_SHOWN_WIDTH = 650.0f;

  void OnLoad() override;

  void StartChoice(int playLevel) override;
  void FinishChoice() override;
  void ResetUI() override;
  void OpenUI() override;
  void CloseUI() override;
  void ClosedUI() override;

  // A letter button: the letter goes into the next blank.
  void OnTapLetter(int buttonId);
  // Removes the last letter entered.
  void OnTapClear();
  // Checks the entered letters against the blanks.
  void OnTapOk();

  // The x of the form's left edge for an answer of `letterNum` letters, and
  // of the slot of answer position p inside it (both left edges, in form
  // units).
  static float FormX(int letterNum);
  static float SlotX(int position) { return position * SLOT_STEP; }

  int GetButtonNum() const { return mButtonNum; }
  int GetShowFormNum() const { return mShowFormNum; }
  const std::vector<int>& GetBlankFormList() const { return mBlankFormList; }
  const std::vector<int>& GetShowFormList() const { return mShowFormList; }
  // The letters the player must enter: the blank positions' letters.
  const std::string& GetBlankAnswerText() const { return mAnswerText; }
  const std::string& GetChoicedText() const { return mChoicedText; }
  const std::vector<int>& GetChoicedButtonIdList() const { return mChoicedButtonIdList; }
  // The letters on the pad, button by button (shown buttons only).
  std::vector<std::string> PadLetters() const;
  // The letter in slot `index` (0 … 11).
  std::string SlotText(int index) const;

 private:
  void SetSlotText(int index, const std::string& text);
  void LayoutForm();
  // The quiz's letter set; empty (logged) when there is none.
  std::vector<std::string> LetterSet() const;

  int mButtonNum = BUTTON_SMALL_NUM;
  int mShowFormNum = 0;
  std::vector<std::string> mLetters;  // the answer, letter by letter
  std::vector<int> mBlankFormList;
  std::vector<int> mShowFormList;
  std::string mAnswerText;
  std::string mChoicedText;
  std::vector<std::string> mChoicedLetters;
  std::vector<int> mChoicedButtonIdList;
  engine::Node* mFormObj = nullptr;
  std::vector<engine::Node*> mFormImages;
  std::vector<engine::Node*> mFormTexts;
};

}  // namespace vexilora

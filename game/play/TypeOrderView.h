#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/play/TypeBaseView.h"

namespace vexilora {

// Put four items in order: the items are on the buttons "Button1" …
// "Button4" (label "Text", with their letters A … D), and each tap writes
// the button's letter into the next free position of the form
// ("FormImage/Text1" … "Text4"). Hint positions show their letter from the
// start and are skipped.
class TypeOrderView : public TypeBaseView {
 public:
  static constexpr int FORM_NUM = 4;
  static constexpr int BUTTON_NUM = 4;
  static inline const std::array<std::string, BUTTON_NUM> BUTTON_LETTERS = {"A", "B", "C", "D"};

  void OnLoad() override;

  void StartChoice(int playLevel) override;
  void FinishChoice() override;
  void ResetUI() override;
  void OpenUI() override;
  void CloseUI() override;
  // 「item」 for the four items in their right order, joined by "→".
  std::string GetAnswerText() override;

  void OnTapButton(int buttonId);
  void OnTapClear();
  void OnTapOk();

  // The four items in their right order, for the quiz's type: `answer`
  // split at ";" (Order), or four consecutive items of the choice list read
  // from a random start upwards (OrderTop) or downwards (OrderBottom).
  std::vector<std::string> GetAnswerList(int num) const;

  const std::vector<std::string>& GetAnswerWordList() const { return mAnswerWordList; }
  const std::vector<int>& GetButtonIdListAsAnswer() const { return mButtonIdListAsAnswer; }
  const std::vector<int>& GetChoicedButtonIdList() const { return mChoicedButtonIdList; }
  const std::vector<int>& GetHintFormIndexes() const { return mHintFormIndexes; }
  int GetHintFormNum() const { return mHintFormNum; }
  int GetCurrentFormPos() const { return mCurrentFormPos; }
  std::string FormText(int position) const;

 private:
  bool IsHint(int position) const;
  void SkipHintsForward();
  void SetFormText(int position, const std::string& text);
  // A slot the game filled in as a hint shows its child "Hint" (a gold rim
  // and a light-bulb badge), so that it does not read as the player's own.
  void ShowHintLook(int position, bool hint);

  std::vector<std::string> mAnswerWordList;
  std::vector<int> mButtonIdListAsAnswer;
  std::vector<int> mChoicedButtonIdList;
  int mHintFormNum = 0;
  std::vector<int> mHintFormIndexes;
  int mCurrentFormPos = 0;
  std::vector<engine::Node*> mFormTexts;
};

}  // namespace vexilora

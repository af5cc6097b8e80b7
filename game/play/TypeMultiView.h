#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "game/play/TypeToggleView.h"

namespace vexilora {

// A question with several right answers (`answer` lists them, separated by
// ";") among up to eight text choices in a grid. Some of the right answers
// are placed on the choices (mUseAnswerList); the answer is right when
// exactly those are switched on.
class TypeMultiView : public TypeToggleView {
 public:
  static constexpr int TOGGLE_NUM = 8;
  // (shown count, fewer with MinusAnswer) per level.
  static constexpr std::array<std::pair<int, int>, 7> SHOW_NUM_OF_LEVEL = {
      {{4, 1}, {5, 2}, {6, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2}}};

  void SetChoice(int playLevel) override;
  // With no choice shown the answer counts as right; otherwise right when
  // every shown toggle is on exactly if it shows a placed right answer.
  bool IsRight() const override;
  // 「answer」 for each placed right answer, in order, whitespace as U+3000.
  std::string GetAnswerText() override;

  const std::vector<std::string>& GetUseAnswerList() const { return mUseAnswerList; }

  // The shown count for a level, the item and a choice list of `listSize`.
  virtual int ShownCount(int playLevel, bool isUseMinusAnswer, int listSize) const;
  // How many right answers are placed on `shownCount` choices.
  virtual int PlacedAnswerCount(int shownCount, int rightAnswerNum) const;

 protected:
  int ToggleNum() const override { return TOGGLE_NUM; }
  bool PlaysSwitchOnSound() const override { return false; }

  std::vector<std::string> mUseAnswerList;
};

}  // namespace vexilora

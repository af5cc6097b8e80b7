#pragma once

#include <array>

#include "game/play/TypeToggleView.h"

namespace vexilora {

// A question with one right answer among up to four choices, in a column.
// The toggles are grouped so that one choice is on at a time.
class TypeChoice4View : public TypeToggleView {
 public:
  static constexpr int TOGGLE_NUM = 4;
  // Choices shown at each level, one fewer with MinusAnswer.
  static constexpr std::array<int, 7> SHOW_NUM_OF_LEVEL = {3, 3, 4, 4, 4, 4, 4};

  // The shown count for a level, the item and a choice list of `listSize`.
  static int ShownCount(int playLevel, bool isUseMinusAnswer, int listSize);

  void SetChoice(int playLevel) override;
  // Right when a shown toggle that is on shows exactly the answer; always
  // wrong with no choice shown.
  bool IsRight() const override;

 protected:
  int ToggleNum() const override { return TOGGLE_NUM; }
};

}  // namespace vexilora

#pragma once

#include <array>
#include <utility>

#include "game/play/TypeMultiImageView.h"

namespace vexilora {

// A picture question with up to eight choices: a count per level, fewer with
// MinusAnswer, never more than the group's members.
class TypeMulti8ImageView : public TypeMultiImageView {
 public:
  static constexpr int TOGGLE_NUM = 8;
  // (shown count, fewer with MinusAnswer) per level.
  static constexpr std::array<std::pair<int, int>, 7> SHOW_NUM_OF_LEVEL_IMAGE = {
      {{4, 1}, {5, 2}, {6, 2}, {8, 2}, {6, 2}, {8, 2}, {8, 2}}};

  int ShownCount(int playLevel, bool isUseMinusAnswer, int listSize) const override;

 protected:
  int ToggleNum() const override { return TOGGLE_NUM; }
};

using TypeMultiImage8View = TypeMulti8ImageView;

}  // namespace vexilora

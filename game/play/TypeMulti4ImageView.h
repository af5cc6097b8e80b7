#pragma once

#include "game/play/TypeMultiImageView.h"

namespace vexilora {

// A picture question with four choices at every level.
class TypeMulti4ImageView : public TypeMultiImageView {
 public:
  static constexpr int TOGGLE_NUM = 4;

  // Four, with or without MinusAnswer, at most the choice list's size.
  int ShownCount(int playLevel, bool isUseMinusAnswer, int listSize) const override;

 protected:
  int ToggleNum() const override { return TOGGLE_NUM; }
};

using TypeMultiImage4View = TypeMulti4ImageView;

}  // namespace vexilora

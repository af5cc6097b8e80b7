/*
 * Caps the picture question's choices at four, ignoring both level and item.
 */
#include "game/play/TypeMulti4ImageView.h"

#include <algorithm>

namespace vexilora {

int TypeMulti4ImageView::ShownCount(int /*playLevel*/, bool /*isUseMinusAnswer*/, int listSize) const {
  return std::min(TOGGLE_NUM, listSize);
}

}  // namespace vexilora

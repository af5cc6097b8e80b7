/*
 * Takes the count for the level, then caps it by member names and by list size.
 */
#include "game/play/TypeMulti8ImageView.h"

#include <algorithm>

#include "game/foundation/AppSettings.h"

namespace vexilora {

int TypeMulti8ImageView::ShownCount(int playLevel, bool isUseMinusAnswer, int listSize) const {
  // Level 3 with the item gives 8 - 2 = 6.
  const auto [shown, fewer] = SHOW_NUM_OF_LEVEL_IMAGE[std::clamp(playLevel, 0, 6)];
  int n = isUseMinusAnswer ? shown - fewer : shown;
  n = std::min(n, static_cast<int>(AppSettings::kMemberNames.size()));
  return std::min(n, listSize);
}

}  // namespace vexilora

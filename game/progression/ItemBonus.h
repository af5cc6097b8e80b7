#pragma once

#include <cstdint>

#include "game/play/PlayItem.h"

namespace vexilora {

// The shape of every reward handed to the wallet: hearts, gems, coins and a
// count per play item. Each bonus-giving model names it as its own `Bonus`.
struct ItemBonus {
  std::int32_t heartNum = 0;
  std::int32_t gemNum = 0;
  std::int32_t coinNum = 0;
  PlayItem item;

  void Reset() {
    heartNum = 0;
    gemNum = 0;
    coinNum = 0;
    item.Reset();
  }
};

}  // namespace vexilora

#pragma once

#include <cstdint>

namespace vexilora {

// The play items, in the order of the pre-play screen's switches. The value
// indexes `ItemValue`'s tables and `PlayModel`'s item flags.
enum class ItemTypes : std::int32_t {
  PlusPoint = 0,
  PlusCoin = 1,
  PlusExp = 2,
  PlusTime = 3,
  PlusPass = 4,
  PlusLife = 5,
  MinusAnswer = 6,
  NoAD = 7,
};

// Number of play items (0 … 7).
inline constexpr int ITEM_TYPE_NUM = 8;

}  // namespace vexilora

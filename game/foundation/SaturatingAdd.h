#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vexilora {

// a + b held within int32, so long-running totals (wallet, challenge sums)
// stop at the limits instead of wrapping around.
inline std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace vexilora

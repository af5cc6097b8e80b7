/*
 * Maps raw 32-bit Mersenne Twister draws to integer and floating-point ranges.
 */
#include "engine/core/Random.h"

namespace engine {

Random& Random::Shared() {
  static Random shared;
  return shared;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widening to 64 bits first avoids int overflow when the bounds are far apart.
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling keeps every value equally likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t draw;
  // For a span of 10 the limit is 4294967290, so the top six draws are thrown away.
  do {
    draw = mEngine();
  } while (draw >= limit);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

double Random::Value() {
  // 32 random bits scaled into [0, 1).
  return static_cast<double>(mEngine()) / 4294967296.0;
}

float Random::RangeF(float minInclusive, float maxInclusive) {
  // Value() can round up to 1.0f here, so the maximum is reachable.
  return minInclusive + static_cast<float>(Value()) * (maxInclusive - minInclusive);
}

}  // namespace engine

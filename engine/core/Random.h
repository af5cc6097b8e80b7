#pragma once

#include <cstdint>
#include <random>

namespace engine {

// A seedable source of uniform random numbers. The same seed gives the same
// sequence on every machine: the mapping to ranges is our own, not the
// standard library's distributions.
class Random {
 public:
  explicit Random(std::uint32_t seed = 5489u) : mEngine(seed) {}

  // The source the game shares (the quiz draw, the letter pads, the
  // challenge draws).
  static Random& Shared();

  void Seed(std::uint32_t seed) { mEngine.seed(seed); }

  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the
  // range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float RangeF(float minInclusive, float maxInclusive);
  // Uniform in [0, 1).
  double Value();

 private:
  std::mt19937 mEngine;
};

}  // namespace engine

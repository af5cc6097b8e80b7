#pragma once

namespace vexilora {

// Durations of the transition animations, in seconds.
struct Anime {
  static constexpr float duration = 1.0f / 3.0f;
  static constexpr float halfDuration = 1.0f / 6.0f;
  static constexpr float doubleDuration = 2.0f / 3.0f;
};

}  // namespace vexilora

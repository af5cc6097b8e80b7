#pragma once

#include <chrono>

namespace vexilora {

// UI timing shared by every screen.
struct AppConfig {
  // After a tap on a throttled button is taken, further taps on it are
  // ignored until this many seconds have passed (the engine's
  // Button::OnClickThrottled takes seconds).
  static constexpr double buttonThrottleTime = 1.0;
  // The same span as a duration.
  static constexpr std::chrono::milliseconds buttonThrottleDuration{1000};
};

}  // namespace vexilora

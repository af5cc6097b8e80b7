#pragma once

#include <chrono>

namespace vexilora {

// UI timing shared by every screen.
struct AppConfig {
  // After a tap on a throttled button is taken, further taps on it are
  // ignored until this much time has passed.
  static constexpr std::chrono::milliseconds buttonThrottleTime{1000};
  // The same span in seconds, for the engine's timers.
  static constexpr double buttonThrottleSeconds = 1.0;
};

}  // namespace vexilora

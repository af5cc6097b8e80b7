#pragma once

#include <date/date.h>

#include <chrono>
#include <optional>

namespace engine {

// The phone's wall clock: a local date-time without a zone, to the millisecond.
using LocalDateTime = date::local_time<std::chrono::milliseconds>;

// The one clock of the process: the frame's delta time, the real time since
// start (which keeps running while the game is paused) and the local
// date-time. In real mode it follows the machine; in virtual mode (tests,
// headless automation) time moves only through Advance().
class Clock {
 public:
  static Clock& Instance();

  // Real mode. With a start, the local clock begins at that moment and then
  // runs with the machine's steady clock (the --now flag).
  void UseRealTime(std::optional<LocalDateTime> localStart = std::nullopt);
  // Virtual mode, starting at zero seconds and at the given local moment
  // (the machine's current local time when none is given).
  void UseVirtualTime(std::optional<LocalDateTime> localStart = std::nullopt);
  bool IsVirtual() const { return mVirtual; }

  // Virtual mode only: moves real time and the local clock forward.
  void Advance(double seconds);

  // Set by the frame loop at the start of each frame.
  void SetDeltaTime(double seconds) { mDelta = seconds; }
  double DeltaTime() const { return mDelta; }

  double RealTimeSinceStartup() const;
  LocalDateTime LocalNow() const;

  // Back to real mode with the machine's time, delta zero.
  void Reset();

  // The machine's current local date-time (time zone of the process).
  static LocalDateTime MachineLocalNow();

 private:
  Clock();

  bool mVirtual = false;
  double mDelta = 0.0;
  double mVirtualSeconds = 0.0;
  std::chrono::steady_clock::time_point mSteadyStart;
  std::optional<LocalDateTime> mLocalStart;  // absent: follow the machine
};

}  // namespace engine

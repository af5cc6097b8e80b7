/*
 * Answers time queries from one of two sources, the machine's steady clock or a counter moved by
 * Advance(), chosen by a mode flag. Local time is a stored start moment plus the elapsed seconds,
 * or the machine's own time when no start is stored.
 */
#include "engine/core/Clock.h"

#include <ctime>

namespace engine {

Clock& Clock::Instance() {
  static Clock clock;
  return clock;
}

Clock::Clock() : mSteadyStart(std::chrono::steady_clock::now()) {}

void Clock::UseRealTime(std::optional<LocalDateTime> localStart) {
  mVirtual = false;
  mDelta = 0.0;
  mSteadyStart = std::chrono::steady_clock::now();
  mLocalStart = localStart;
}

void Clock::UseVirtualTime(std::optional<LocalDateTime> localStart) {
  mVirtual = true;
  mDelta = 0.0;
  mVirtualSeconds = 0.0;
  mLocalStart = localStart ? *localStart : MachineLocalNow();
}

void Clock::Advance(double seconds) {
  // Zero and negative steps are ignored, so virtual time cannot run backwards.
  if (mVirtual && seconds > 0) mVirtualSeconds += seconds;
}

double Clock::RealTimeSinceStartup() const {
  if (mVirtual) return mVirtualSeconds;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - mSteadyStart).count();
}

LocalDateTime Clock::LocalNow() const {
  // Virtual mode stores a start in every case, so it does not take this branch.
  if (!mLocalStart) return MachineLocalNow();
  // Rounds to the nearest millisecond: 1.2346 s becomes 1235 ms, not 1234.
  auto elapsed = std::chrono::milliseconds(
      static_cast<long long>(RealTimeSinceStartup() * 1000.0 + 0.5));
  return *mLocalStart + elapsed;
}

void Clock::Reset() { UseRealTime(std::nullopt); }

LocalDateTime Clock::MachineLocalNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // std::tm holds whole seconds only, so the milliseconds are carried separately.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
  auto day = date::local_days{date::year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday};
  return LocalDateTime{day.time_since_epoch()} + hours{tm.tm_hour} + minutes{tm.tm_min} +
         seconds{tm.tm_sec} + ms;
}

}  // namespace engine

#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// Server time is the wall-clock time of the server's own time zone, kept as a
// naive count of seconds (a "local" time point with no zone attached): every
// day, week and month boundary the server decides is one of this clock.
namespace vexilora::backend {

using LocalSeconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

// A moment as the stores keep it, a count of seconds, and back.
inline std::int64_t StoredSeconds(LocalSeconds t) { return t.time_since_epoch().count(); }
inline LocalSeconds FromStoredSeconds(std::int64_t v) { return LocalSeconds(std::chrono::seconds(v)); }

// "yyyy-MM-dd HH:mm:ss".
std::string FormatDateTime(LocalSeconds t);
// Reads "yyyy-MM-dd HH:mm:ss"; nothing for any other text or an impossible date.
std::optional<LocalSeconds> ParseDateTime(const std::string& text);
// "yyyy/MM/dd".
std::string FormatDate(LocalSeconds t);

// The machine's local time now, as naive local seconds.
LocalSeconds MachineLocalNow();

LocalSeconds StartOfMonth(LocalSeconds t);
LocalSeconds StartOfNextMonth(LocalSeconds t);
LocalSeconds AddMonths(LocalSeconds monthStart, int months);
// Monday 00:00 of the week holding t.
LocalSeconds StartOfWeek(LocalSeconds t);
// Keys of the point periods: the Monday as "yyyy-MM-dd", the month as "yyyy-MM".
std::string WeekKey(LocalSeconds t);
std::string MonthKey(LocalSeconds t);

// Display text of a voting period: "2026/12/01〜2026/12/31" for an election
// from start (inclusive) to end (exclusive).
std::string PeriodText(LocalSeconds start, LocalSeconds end);

// How long an election runs: a calendar month ("month") or a fixed span
// ("30d", "12h", "90m", "45s"; a bare number counts seconds).
class ElectionSchedule {
 public:
  static std::optional<ElectionSchedule> Parse(const std::string& text);
  static ElectionSchedule Monthly() { return ElectionSchedule(0); }

  // End of an election that opens at start.
  LocalSeconds EndFor(LocalSeconds start) const;
  // Start of the election running at t when the schedule began on the
  // calendar month of t (calendar months begin on the 1st; spans begin at t).
  LocalSeconds AlignedStart(LocalSeconds t) const;
  bool IsMonthly() const { return span_ == 0; }
  std::string Text() const;

 private:
  explicit ElectionSchedule(std::int64_t span) : span_(span) {}
  std::int64_t span_;  // seconds; 0 means calendar months
};

// The server's clock: the machine's local time, or a fixed starting moment
// that then runs on with real time (for tests and demos). Advance moves it
// forward by hand. Safe to use from any thread.
class ServerClock {
 public:
  ServerClock() = default;
  explicit ServerClock(LocalSeconds start);

  LocalSeconds Now() const;
  void Advance(std::chrono::seconds by);

 private:
  mutable std::mutex mutex_;
  std::optional<LocalSeconds> start_;
  std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
  std::chrono::seconds offset_{0};
};

}  // namespace vexilora::backend

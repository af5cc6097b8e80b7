/*
 * Turns naive local seconds into text and back, and finds week and month boundaries by flooring to
 * whole days and rebuilding a time from the calendar fields. An election schedule is one number of
 * seconds, where 0 hands the work to the month helpers and another value is plainly added. The
 * clock adds an offset to the machine's local time or to a fixed start carried on by the steady
 * clock, under one mutex.
 */
#include "backend/ServerTime.h"

#include <date/date.h>

#include <cctype>
#include <ctime>

namespace vexilora::backend {

using namespace std::chrono;

std::string FormatDateTime(LocalSeconds t) { return date::format("%Y-%m-%d %H:%M:%S", t); }

std::string FormatDate(LocalSeconds t) { return date::format("%Y/%m/%d", t); }

std::optional<LocalSeconds> ParseDateTime(const std::string& text) {
  // Exactly "dddd-dd-dd dd:dd:dd": date::parse alone would also take shorter fields.
  static const char* kShape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != 19) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // A digit must stand exactly where the shape has a 'd'; the next check wants the very
    // separator, so the stoi calls below meet digits only.
    if ((kShape[i] == 'd') != digit) return std::nullopt;
    if (kShape[i] != 'd' && text[i] != kShape[i]) return std::nullopt;
  }
  const int y = std::stoi(text.substr(0, 4));
  const unsigned mo = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
  const unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
  const int h = std::stoi(text.substr(11, 2));
  const int mi = std::stoi(text.substr(14, 2));
  const int s = std::stoi(text.substr(17, 2));
  const date::year_month_day ymd{date::year{y}, date::month{mo}, date::day{d}};
  // Well-shaped text can still name no real moment: 2026-02-30 fails ymd.ok(), and a leap second
  // written as :60 is refused too.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return LocalSeconds(date::sys_days(ymd)) + hours(h) + minutes(mi) + seconds(s);
}

LocalSeconds MachineLocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, so December 2026 arrives as 126 and 11.
  const date::year_month_day ymd{date::year{local.tm_year + 1900},
                                 date::month{static_cast<unsigned>(local.tm_mon + 1)},
                                 date::day{static_cast<unsigned>(local.tm_mday)}};
  return LocalSeconds(date::sys_days(ymd)) + hours(local.tm_hour) + minutes(local.tm_min) +
         seconds(local.tm_sec);
}

LocalSeconds StartOfMonth(LocalSeconds t) {
  const date::year_month_day ymd{floor<date::days>(t)};
  return LocalSeconds(date::sys_days(ymd.year() / ymd.month() / date::day{1}));
}

LocalSeconds AddMonths(LocalSeconds monthStart, int months) {
  const date::year_month_day ymd{floor<date::days>(monthStart)};
  // Adding to a year_month carries over the year: 2026-12 plus 1 is 2027-01, and negative counts
  // go back. The day of monthStart is dropped.
  const auto ym = date::year_month{ymd.year(), ymd.month()} + date::months{months};
  return LocalSeconds(date::sys_days(ym / date::day{1}));
}

LocalSeconds StartOfNextMonth(LocalSeconds t) { return AddMonths(StartOfMonth(t), 1); }

LocalSeconds StartOfWeek(LocalSeconds t) {
  const auto day = floor<date::days>(t);
  const date::weekday wd{day};
  // Weekday subtraction wraps modulo 7, so Sunday gives 6, not -1.
  const auto sinceMonday = (wd - date::Monday).count();  // 0 … 6
  return LocalSeconds(day - date::days{sinceMonday});
}

// The key carries the year of the Monday: 2027-01-01, a Friday, gives 2026-12-28.
std::string WeekKey(LocalSeconds t) { return date::format("%Y-%m-%d", floor<date::days>(StartOfWeek(t))); }

std::string MonthKey(LocalSeconds t) { return date::format("%Y-%m", floor<date::days>(t)); }

std::string PeriodText(LocalSeconds start, LocalSeconds end) {
  // One second less turns an end of 2027-01-01 00:00 into 2026/12/31; an empty period shows its
  // start twice.
  const LocalSeconds last = end > start ? end - seconds(1) : start;
  return FormatDate(start) + "〜" + FormatDate(last);
}

std::optional<ElectionSchedule> ElectionSchedule::Parse(const std::string& text) {
  if (text == "month") return Monthly();
  // At most twelve characters keep stoll and the later product with the unit well inside 64 bits.
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::int64_t unit = 1;
  std::string digits = text;
  switch (text.back()) {
    case 'd': unit = 86400; digits.pop_back(); break;
    case 'h': unit = 3600; digits.pop_back(); break;
    case 'm': unit = 60; digits.pop_back(); break;
    case 's': digits.pop_back(); break;
    default: break;
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const std::int64_t count = std::stoll(digits);
  // At least one second, at most about ten years.
  if (count <= 0 || count * unit > 3650LL * 86400) return std::nullopt;
  return ElectionSchedule(count * unit);
}

LocalSeconds ElectionSchedule::EndFor(LocalSeconds start) const {
  if (span_ == 0) return StartOfNextMonth(start);
  return start + seconds(span_);
}

LocalSeconds ElectionSchedule::AlignedStart(LocalSeconds t) const {
  return span_ == 0 ? StartOfMonth(t) : t;
}

// Takes the largest unit that divides the span evenly: 5400 gives 90m, and 86400 gives 1d even
// when parsed from 24h.
std::string ElectionSchedule::Text() const {
  if (span_ == 0) return "month";
  if (span_ % 86400 == 0) return std::to_string(span_ / 86400) + "d";
  if (span_ % 3600 == 0) return std::to_string(span_ / 3600) + "h";
  if (span_ % 60 == 0) return std::to_string(span_ / 60) + "m";
  return std::to_string(span_) + "s";
}

ServerClock::ServerClock(LocalSeconds start) : start_(start) {}

LocalSeconds ServerClock::Now() const {
  std::lock_guard lock(mutex_);
  if (!start_) return MachineLocalNow() + offset_;
  // The steady clock ignores changes to the machine's time; startedAt_ was read when this object
  // was constructed.
  const auto elapsed = duration_cast<seconds>(steady_clock::now() - startedAt_);
  return *start_ + elapsed + offset_;
}

void ServerClock::Advance(std::chrono::seconds by) {
  std::lock_guard lock(mutex_);
  offset_ += by;
}

}  // namespace vexilora::backend

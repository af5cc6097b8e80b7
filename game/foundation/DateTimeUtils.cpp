/*
 * Parses the accepted date-time texts by hand and does calendar arithmetic on the results. Parse
 * and TryParse share ParseText and differ only in how they report a failure. ParseText moves one
 * position through the text with ReadDigits and Expect, and checks the ranges of month, day and
 * time once the whole text has matched. The day and month helpers floor to the calendar day, while
 * the second and hour helpers measure elapsed time.
 */
#include "game/foundation/DateTimeUtils.h"

#include <cstdio>
#include <stdexcept>

namespace vexilora {

namespace {

using namespace std::chrono;

// Reads exactly `count` digits at `pos`.
bool ReadDigits(const std::string& s, size_t& pos, int count, int& out) {
  if (pos + static_cast<size_t>(count) > s.size()) return false;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const char c = s[pos + static_cast<size_t>(i)];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // The position and the result change only once all digits have been read, so a failed read
  // leaves both as they were.
  pos += static_cast<size_t>(count);
  out = value;
  return true;
}

// Steps over one required character; on a mismatch or at the end of the text the position stays
// put.
bool Expect(const std::string& s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

std::optional<engine::LocalDateTime> ParseText(const std::string& s) {
  size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  if (!ReadDigits(s, pos, 4, y) || y < DateTimeUtils::MIN_YEAR || y > DateTimeUtils::MAX_YEAR) {
    return std::nullopt;
  }
  if (pos >= s.size()) return std::nullopt;
  // The first separator fixes the second one, so "2024-03/01" is rejected.
  const char sep = s[pos];
  if (sep != '-' && sep != '/') return std::nullopt;
  ++pos;
  if (!ReadDigits(s, pos, 2, mo) || !Expect(s, pos, sep) || !ReadDigits(s, pos, 2, d)) {
    return std::nullopt;
  }
  bool iso = false;
  // A text that ends after the day is accepted only with slashes; once a time part begins, it must
  // run through to the seconds.
  if (pos < s.size()) {
    if (s[pos] == ' ') {
      ++pos;
    } else if (s[pos] == 'T' && sep == '-') {
      // Only the "T" form may carry a fraction or a zone suffix; after a space, anything past the
      // seconds fails the end-of-text check.
      iso = true;
      ++pos;
    } else {
      return std::nullopt;
    }
    if (!ReadDigits(s, pos, 2, h) || !Expect(s, pos, ':') || !ReadDigits(s, pos, 2, mi) ||
        !Expect(s, pos, ':') || !ReadDigits(s, pos, 2, sec)) {
      return std::nullopt;
    }
    if (iso) {
      if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
        ++pos;
        int digits = 0, scale = 100;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
          // The digits weigh 100, 10 and 1, so ".25" gives 200 + 50 = 250 ms. From the fourth
          // digit on the scale is 0, which cuts the fraction to whole milliseconds without
          // rounding.
          ms += (s[pos] - '0') * scale;
          scale /= 10;
          ++digits;
          ++pos;
        }
        if (digits == 0) return std::nullopt;
      }
      if (pos < s.size() && s[pos] == 'Z') {
        ++pos;
      } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        ++pos;
        // The offset is read only to check its form and move past it; the time is not shifted by
        // it.
        int oh = 0, om = 0;
        if (!ReadDigits(s, pos, 2, oh)) return std::nullopt;
        if (pos < s.size() && s[pos] == ':') ++pos;
        if (!ReadDigits(s, pos, 2, om)) return std::nullopt;
      }
    }
  } else if (sep == '-') {
    // A bare "yyyy-MM-dd" is not one of the server's forms.
    return std::nullopt;
  }
  // Trailing characters, even a single space, make the whole text invalid.
  if (pos != s.size()) return std::nullopt;
  const date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(mo)},
                                 date::day{static_cast<unsigned>(d)}};
  // ok() knows the month lengths and leap years, so 2023-02-29 is refused and 2024-02-29 passes. A
  // leap second written as 60 is refused too.
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return engine::LocalDateTime{date::local_days{ymd}.time_since_epoch()} + hours{h} +
         minutes{mi} + seconds{sec} + milliseconds{ms};
}

}  // namespace

std::optional<engine::LocalDateTime> DateTimeUtils::TryParse(const std::string& text) {
  return ParseText(text);
}

engine::LocalDateTime DateTimeUtils::Parse(const std::string& text) {
  auto parsed = ParseText(text);
  if (!parsed) throw std::invalid_argument("not a date-time: \"" + text + "\"");
  return *parsed;
}

std::string DateTimeUtils::FormatDate(engine::LocalDateTime time) {
  const date::year_month_day ymd{date::floor<date::days>(time)};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return buf;
}

std::string DateTimeUtils::FormatDateTime(engine::LocalDateTime time) {
  const auto day = date::floor<date::days>(time);
  const date::year_month_day ymd{day};
  // The time of day is what remains after the day is taken off; flooring to seconds drops the
  // milliseconds.
  const date::hh_mm_ss<seconds> hms{date::floor<seconds>(time - day)};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buf;
}

std::int64_t DateTimeUtils::DayNumber(engine::LocalDateTime time) {
  return date::floor<date::days>(time).time_since_epoch().count();
}

// Consecutive months differ by 1 across a year end: December 2023 is 2023 × 12 + 12 = 24288 and
// January 2024 is 2024 × 12 + 1 = 24289.
std::int64_t DateTimeUtils::MonthNumber(engine::LocalDateTime time) {
  const date::year_month_day ymd{date::floor<date::days>(time)};
  return static_cast<std::int64_t>(static_cast<int>(ymd.year())) * 12 +
         static_cast<unsigned>(ymd.month());
}

// Counts midnights crossed, not 24-hour spans: from 23:59 to 00:01 the next day is 1, though only
// two minutes have passed.
std::int64_t DateTimeUtils::DaysBetween(engine::LocalDateTime from, engine::LocalDateTime to) {
  return DayNumber(to) - DayNumber(from);
}

// duration_cast cuts towards zero, so 1.5 s gives 1 and -1.5 s gives -1.
std::int64_t DateTimeUtils::SecondsBetween(engine::LocalDateTime from, engine::LocalDateTime to) {
  return duration_cast<seconds>(to - from).count();
}

std::int64_t DateTimeUtils::HoursBetween(engine::LocalDateTime from, engine::LocalDateTime to) {
  return duration_cast<hours>(to - from).count();
}

}  // namespace vexilora

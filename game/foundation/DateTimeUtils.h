#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Clock.h"

namespace vexilora {

// The server's date-time texts and the calendar arithmetic that the daily and
// weekly decisions use. All values are local date-times without a zone: the
// server's text is taken as it stands, with no time-zone conversion.
class DateTimeUtils {
 public:
  // The years a date-time may name. A server clock outside them is wrong, and
  // a day it stored would switch a daily reward off for ever (9999) or
  // restart the monthly card (1970).
  static constexpr int MIN_YEAR = 2000;
  static constexpr int MAX_YEAR = 2199;

  // Reads "yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd" and ISO
  // 8601 "yyyy-MM-ddTHH:mm:ss" (optionally with a fraction of a second and a
  // "Z" or "±hh:mm" suffix, which is ignored), in the years MIN_YEAR …
  // MAX_YEAR. Throws std::invalid_argument for any other text, so a bad
  // server answer ends in the caller's failure path; a stored text that
  // does not read counts as never set.
  static engine::LocalDateTime Parse(const std::string& text);
  // The same, with no value instead of an exception.
  static std::optional<engine::LocalDateTime> TryParse(const std::string& text);

  // "yyyy/MM/dd", the local date form.
  static std::string FormatDate(engine::LocalDateTime time);
  // "yyyy-MM-dd HH:mm:ss", the heart recovery anchor form.
  static std::string FormatDateTime(engine::LocalDateTime time);

  // Calendar day as a day count (only differences matter).
  static std::int64_t DayNumber(engine::LocalDateTime time);
  // Month number: year × 12 + month.
  static std::int64_t MonthNumber(engine::LocalDateTime time);
  // Calendar days from `from` to `to` (positive when `to` is a later day).
  static std::int64_t DaysBetween(engine::LocalDateTime from, engine::LocalDateTime to);
  // Whole seconds and whole hours from `from` to `to`, the fraction cut off.
  static std::int64_t SecondsBetween(engine::LocalDateTime from, engine::LocalDateTime to);
  static std::int64_t HoursBetween(engine::LocalDateTime from, engine::LocalDateTime to);
};

}  // namespace vexilora

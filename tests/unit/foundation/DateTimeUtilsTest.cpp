/*
 * Pins down which date texts are readable, how times are written back, and how differences are
 * counted. Parsing has a throwing form and an optional-returning form, and both must agree on what
 * they refuse. Differences come in two kinds: days and months follow the calendar, while hours and
 * seconds count whole elapsed units.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "game/foundation/DateTimeUtils.h"

using namespace vexilora;
using namespace std::chrono;

namespace {

// Builds the expected values with the date library alone, so the parser is not checked against
// itself. Parts left out are zero, which gives midnight for a plain date.
engine::LocalDateTime At(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
  return engine::LocalDateTime{date::local_days{date::year{y} / mo / d}.time_since_epoch()} +
         hours{h} + minutes{mi} + seconds{s};
}

TEST(DateTimeUtils, ParsesTheFourServerForms) {
  struct Case {
    const char* text;
    engine::LocalDateTime expected;
  };
  const Case cases[] = {
      {"2026-12-23 10:11:53", At(2026, 12, 23, 10, 11, 53)},
      {"2026/12/23 10:11:53", At(2026, 12, 23, 10, 11, 53)},
      {"2026/12/23", At(2026, 12, 23)},
      {"2026-12-23T10:11:53", At(2026, 12, 23, 10, 11, 53)},
      {"2026-12-23T10:11:53Z", At(2026, 12, 23, 10, 11, 53)},
      {"2026-12-23T10:11:53+09:00", At(2026, 12, 23, 10, 11, 53)},  // zone ignored
      {"2026-12-23T10:11:53.250", At(2026, 12, 23, 10, 11, 53) + milliseconds{250}},
      {"2024-02-29 00:00:00", At(2024, 2, 29)},
      {"2000-01-01 00:00:00", At(2000, 1, 1)},           // the first readable year
      {"2199-12-31 23:59:59", At(2199, 12, 31, 23, 59, 59)},  // the last
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTimeUtils::Parse(c.text), c.expected) << c.text;
  }
}

TEST(DateTimeUtils, RejectsOtherTexts) {
  // Many of these are one step from an accepted text: a date alone needs slashes, a T needs
  // dashes, both separators must match, and 2025 has no 29 February although 2024 does. The years
  // 1999 and 2200 lie just outside the readable range.
  for (const char* text : {"", "2026", "2026-12-23", "2026/12/23T10:11:53", "2026-13-01 00:00:00",
                           "2025-02-29 00:00:00", "2026-12-23 24:00:00", "2026-12-23 10:11",
                           "2026-12-23 10:11:53 extra", "2026-12/23 10:11:53", " 2026/12/23",
                           "abcd/ef/gh", "1999-12-31 23:59:59", "2200-01-01 00:00:00",
                           "1970-01-01 00:00:00", "9999-12-31 23:59:59", "10000-01-01 00:00:00"}) {
    EXPECT_FALSE(DateTimeUtils::TryParse(text).has_value()) << text;
    EXPECT_THROW(DateTimeUtils::Parse(text), std::invalid_argument) << text;
  }
}

TEST(DateTimeUtils, FormatsAndRoundTrips) {
  const auto t = At(2027, 1, 5, 7, 8, 9) + milliseconds{999};
  EXPECT_EQ(DateTimeUtils::FormatDate(t), "2027/01/05");
  EXPECT_EQ(DateTimeUtils::FormatDateTime(t), "2027-01-05 07:08:09");
  // The 999 milliseconds are cut off, not rounded up, so the second stays 9.
  EXPECT_EQ(DateTimeUtils::Parse(DateTimeUtils::FormatDateTime(t)), At(2027, 1, 5, 7, 8, 9));
  EXPECT_EQ(DateTimeUtils::Parse(DateTimeUtils::FormatDate(t)), At(2027, 1, 5));
}

TEST(DateTimeUtils, CalendarDaysMonthsAndWholeUnits) {
  // 23:50 to 00:05 is ten minutes but one calendar day.
  EXPECT_EQ(DateTimeUtils::DaysBetween(At(2026, 3, 9, 23, 50), At(2026, 3, 10, 0, 5)), 1);
  EXPECT_EQ(DateTimeUtils::DaysBetween(At(2026, 3, 9, 0, 0), At(2026, 3, 9, 23, 59)), 0);
  EXPECT_EQ(DateTimeUtils::DaysBetween(At(2026, 12, 31), At(2027, 1, 1)), 1);
  EXPECT_EQ(DateTimeUtils::MonthNumber(At(2027, 1, 1)) - DateTimeUtils::MonthNumber(At(2026, 12, 31)),
            1);
  // Months are numbered in one unbroken run: December 2026 is 24324 and January 2027 is 24325, so
  // subtracting works across a year's end.
  EXPECT_EQ(DateTimeUtils::MonthNumber(At(2026, 5, 1)), 2026 * 12 + 5);
  EXPECT_EQ(DateTimeUtils::HoursBetween(At(2026, 1, 1), At(2026, 1, 1, 23, 59, 59)), 23);
  EXPECT_EQ(DateTimeUtils::HoursBetween(At(2026, 1, 1), At(2026, 1, 2)), 24);
  // 1.999 seconds count as one, since a part of a unit is dropped.
  EXPECT_EQ(DateTimeUtils::SecondsBetween(At(2026, 1, 1), At(2026, 1, 1) + milliseconds{1999}), 1);
  // The result is the second argument minus the first, so it turns negative when the later time is
  // given first.
  EXPECT_EQ(DateTimeUtils::SecondsBetween(At(2026, 1, 1, 0, 0, 10), At(2026, 1, 1)), -10);
}

}  // namespace

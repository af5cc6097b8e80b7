#include "backend/PointCounts.h"

#include <limits>
#include <map>
#include <tuple>

namespace vexilora::backend {

std::vector<CountRange> RangesAbove(std::int64_t points) {
  std::vector<CountRange> ranges;
  std::int64_t bucket = points;
  constexpr std::int64_t kSiblings = (std::int64_t{1} << kCountShift) - 1;
  for (int level = 0; level < kCountLevels; ++level) {
    const bool top = level == kCountLevels - 1;
    ranges.push_back({level, bucket, top ? std::numeric_limits<std::int64_t>::max() : bucket | kSiblings});
    bucket >>= kCountShift;
  }
  return ranges;
}

std::vector<RankedSlot> RankedSlots(const CountedPoints& points) {
  std::vector<RankedSlot> slots;
  for (const bool fans : {false, true}) {
    if (fans && points.favorite.empty()) continue;
    const std::string member = fans ? points.favorite : std::string();
    // The rows a player counts in, as PointCountRows gives them.
    const std::pair<std::int64_t, const std::string*> periods[] = {
        {points.total, nullptr}, {points.week, &points.weekKey}, {points.month, &points.monthKey}};
    for (int period = 0; period < 3; ++period) {
      const auto& [value, key] = periods[period];
      if (value > 0) slots.push_back({member, period, key ? *key : std::string(), value});
    }
  }
  return slots;
}

std::vector<PointCountChange> PointCountChanges(const CountedPoints& before, const CountedPoints& after) {
  // Every bucket of every slot the player leaves loses them and every one it
  // enters gains them; a bucket they stay in is left alone.
  std::map<std::tuple<std::string, int, std::string, int, std::int64_t>, int> deltas;
  for (const auto& [points, sign] : {std::pair{&before, -1}, std::pair{&after, 1}}) {
    for (const RankedSlot& slot : RankedSlots(*points)) {
      for (int level = 0; level < kCountLevels; ++level)
        deltas[{slot.member, slot.period, slot.periodKey, level, slot.points >> (kCountShift * level)}] += sign;
    }
  }
  std::vector<PointCountChange> changes;
  for (const auto& [row, delta] : deltas) {
    const auto& [member, period, periodKey, level, bucket] = row;
    if (delta != 0) changes.push_back({member, period, periodKey, level, bucket, delta});
  }
  return changes;
}

std::string PlayerRow(const std::string& row) {
  std::string out = "(SELECT";
  const char* sep = " ";
  for (const char* column : {"app_id", "favorite", "point_total", "point_week", "week_key", "point_month", "month_key"}) {
    out += sep + row + "." + column + " AS " + column;
    sep = ", ";
  }
  return out + ")";
}

std::string PointCountRows(const std::string& players, int sign) {
  std::string levels = "SELECT 0 AS level";
  for (int level = 1; level < kCountLevels; ++level) levels += " UNION ALL SELECT " + std::to_string(level);
  return "SELECT u.app_id AS app_id, CASE s.fan WHEN 0 THEN '' ELSE u.favorite END AS member, p.period AS period, "
         "CASE p.period WHEN 0 THEN '' WHEN 1 THEN u.week_key ELSE u.month_key END AS period_key, l.level AS level, "
         "(CASE p.period WHEN 0 THEN u.point_total WHEN 1 THEN u.point_week ELSE u.point_month END) >> (" +
         std::to_string(kCountShift) + " * l.level) AS bucket, " + std::to_string(sign) + " AS players FROM " +
         players + " u CROSS JOIN (SELECT 0 AS fan UNION ALL SELECT 1) s "
         "CROSS JOIN (SELECT 0 AS period UNION ALL SELECT 1 UNION ALL SELECT 2) p CROSS JOIN (" + levels + ") l "
         "WHERE (s.fan = 0 OR u.favorite <> '') AND "
         "CASE p.period WHEN 0 THEN u.point_total WHEN 1 THEN u.point_week ELSE u.point_month END > 0";
}

std::string AddPointCounts(const std::string& deltas) {
  return "INSERT INTO user_point_counts(app_id, member, period, period_key, level, bucket, players) "
         "SELECT app_id, member, period, period_key, level, bucket, SUM(players) FROM (" + deltas + ") d "
         "GROUP BY app_id, member, period, period_key, level, bucket HAVING SUM(players) <> 0 "
         "ORDER BY app_id, member, period, period_key, level, bucket "
         "ON CONFLICT(app_id, member, period, period_key, level, bucket) "
         "DO UPDATE SET players = user_point_counts.players + excluded.players";
}

std::string DropEmptyPointCounts(const std::string& rows) {
  return "DELETE FROM user_point_counts WHERE players = 0 AND (app_id, member, period, period_key, level, bucket) "
         "IN (SELECT app_id, member, period, period_key, level, bucket FROM (" + rows + ") r)";
}

}  // namespace vexilora::backend

/*
 * Keeps player points as bucket counts at several widths, and reads a rank back from them.
 * RangesAbove gives the bucket ranges a rank sums. RankedSlots, SlotMoves and PointCountChanges
 * work out in memory which counts one player's change touches, each built on the one before. The
 * remaining functions write the same bookkeeping as SQL text, which the caller nests and runs.
 * Both sides must agree on period numbers, keys and the shift, or the counts drift apart.
 */
#include "backend/PointCounts.h"

#include <limits>

namespace vexilora::backend {

// For 1000 points, level 0 gives 1000 < bucket <= 1023, level 1 gives 31 < bucket <= 31, which is
// empty, and level 2 gives 0 < bucket <= 31, the points from 1024 to 32767. Each level starts
// where the one below ended, so no player is counted twice.
std::vector<CountRange> RangesAbove(std::int64_t points) {
  std::vector<CountRange> ranges;
  std::int64_t bucket = points;
  constexpr std::int64_t kSiblings = (std::int64_t{1} << kCountShift) - 1;
  for (int level = 0; level < kCountLevels; ++level) {
    const bool top = level == kCountLevels - 1;
    // Setting the low bits names the last sibling under the same parent; the top level has no
    // parent and so no upper end.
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
    // The index is stored as the period number, so this order must match the CASE p.period
    // branches in PointCountRows.
    for (int period = 0; period < 3; ++period) {
      const auto& [value, key] = periods[period];
      if (value > 0) slots.push_back({member, period, key ? *key : std::string(), value});
    }
  }
  return slots;
}

// Slots pair up only when scope, period and key are all equal. A new week key therefore gives two
// moves, one that only leaves the old week and one that only joins the new.
std::vector<SlotMove> SlotMoves(const CountedPoints& before, const CountedPoints& after) {
  const std::vector<RankedSlot> from = RankedSlots(before);
  std::vector<RankedSlot> to = RankedSlots(after);
  std::vector<SlotMove> moves;
  std::vector<bool> taken(to.size(), false);
  for (const RankedSlot& old : from) {
    SlotMove move{old, std::nullopt};
    for (std::size_t i = 0; i < to.size(); ++i) {
      // The taken flag is tested first because a taken slot has been moved from and its strings no
      // longer hold its key.
      if (!taken[i] && to[i].member == old.member && to[i].period == old.period && to[i].periodKey == old.periodKey) {
        taken[i] = true;
        move.to = std::move(to[i]);
        break;
      }
    }
    moves.push_back(std::move(move));
  }
  for (std::size_t i = 0; i < to.size(); ++i) {
    if (!taken[i]) moves.push_back({std::nullopt, std::move(to[i])});
  }
  return moves;
}

// Going from 30 to 40 points changes bucket 30 to 40 at level 0 and 0 to 1 at level 1; from level
// 2 up both are in bucket 0, so four changes result.
std::vector<PointCountChange> PointCountChanges(const CountedPoints& before, const CountedPoints& after) {
  std::vector<PointCountChange> changes;
  for (const SlotMove& move : SlotMoves(before, after)) {
    for (int level = 0; level < kCountLevels; ++level) {
      const int shift = kCountShift * level;
      // A bucket the player stays in is left alone.
      if (move.from && move.to && (move.from->points >> shift) == (move.to->points >> shift)) continue;
      for (const auto& [slot, delta] : {std::pair{&move.from, -1}, std::pair{&move.to, 1}}) {
        // A player who joins or leaves a ranking has one side only, and gets a change at every
        // level.
        if (!*slot) continue;
        const RankedSlot& s = **slot;
        changes.push_back({s.member, s.period, s.periodKey, level, s.points >> shift, delta});
      }
    }
  }
  return changes;
}

// The row name goes into the SQL unquoted, so it must be a plain row alias. Columns keep their
// names, which lets PointCountRows read the result like the users table.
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
  // Each player is crossed with 2 scopes, 3 periods and all levels, at most 42 rows with 7 levels;
  // the WHERE drops the same slots RankedSlots leaves out.
  return "SELECT u.app_id AS app_id, CASE s.fan WHEN 0 THEN '' ELSE u.favorite END AS member, p.period AS period, "
         "CASE p.period WHEN 0 THEN '' WHEN 1 THEN u.week_key ELSE u.month_key END AS period_key, l.level AS level, "
         "(CASE p.period WHEN 0 THEN u.point_total WHEN 1 THEN u.point_week ELSE u.point_month END) >> (" +
         std::to_string(kCountShift) + " * l.level) AS bucket, " + std::to_string(sign) + " AS players FROM " +
         players + " u CROSS JOIN (SELECT 0 AS fan UNION ALL SELECT 1) s "
         "CROSS JOIN (SELECT 0 AS period UNION ALL SELECT 1 UNION ALL SELECT 2) p CROSS JOIN (" + levels + ") l "
         "WHERE (s.fan = 0 OR u.favorite <> '') AND "
         "CASE p.period WHEN 0 THEN u.point_total WHEN 1 THEN u.point_week ELSE u.point_month END > 0";
}

// Summing first cancels the -1 and +1 of a bucket the player stays in, and leaves one row per key
// for the upsert.
std::string AddPointCounts(const std::string& deltas) {
  return "INSERT INTO user_point_counts(app_id, member, period, period_key, level, bucket, players) "
         "SELECT app_id, member, period, period_key, level, bucket, SUM(players) FROM (" + deltas + ") d "
         "GROUP BY app_id, member, period, period_key, level, bucket HAVING SUM(players) <> 0 "
         "ORDER BY app_id, member, period, period_key, level, bucket "
         "ON CONFLICT(app_id, member, period, period_key, level, bucket) "
         "DO UPDATE SET players = user_point_counts.players + excluded.players";
}

// Meant to run after the counts were added; rows only names the keys to look at, so its sign does
// not matter.
std::string DropEmptyPointCounts(const std::string& rows) {
  return "DELETE FROM user_point_counts WHERE players = 0 AND (app_id, member, period, period_key, level, bucket) "
         "IN (SELECT app_id, member, period, period_key, level, bucket FROM (" + rows + ") r)";
}

}  // namespace vexilora::backend

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How many players hold each score, so that a player's rank and the number of
// ranked players cost a few short index ranges instead of a count over every
// player. Both stores keep the table `user_point_counts` up to date with
// triggers on `users` (whatever writes a player: votes, favourites, the seed):
// for every app, scope (member "" = every player, else the fans of that
// member), period (0 total, 1 week, 2 month) and period key ("" for the
// total, else the week's or month's key) it holds, at each of kCountLevels
// levels, the number of players whose points >> (kCountShift * level) equal
// `bucket`. Players without points in a period are not counted in it.
namespace vexilora::backend {

// 32 buckets to a parent: a rank reads at most 31 rows of each level below
// the top, whose buckets hold 2^30 points each.
constexpr int kCountLevels = 7;
constexpr int kCountShift = 5;

// One range of buckets of one level: above < bucket <= upTo.
struct CountRange {
  int level = 0;
  std::int64_t above = 0;
  std::int64_t upTo = 0;
};

// The ranges whose counts add up to the number of players with more than
// `points` (points >= 0): at each level the buckets after the one holding
// points inside its parent bucket, and at the top level every later bucket.
// Each range holds at most 2^kCountShift - 1 buckets below the top level.
std::vector<CountRange> RangesAbove(std::int64_t points);

// What of a player the counts read.
struct CountedPoints {
  std::string favorite;
  std::int64_t total = 0;
  std::int64_t week = 0;
  std::string weekKey;
  std::int64_t month = 0;
  std::string monthKey;
};

// A place where a player is ranked: a scope (member "" = every player), a
// period and its key, with the player's points there (always above 0).
struct RankedSlot {
  std::string member;
  int period = 0;
  std::string periodKey;
  std::int64_t points = 0;
};

// The slots a player with these points is ranked in, in a fixed order: every
// player's total, week and month, then the same among the favourite's fans;
// a period without points, and the fans' scope without a favourite, is left
// out.
std::vector<RankedSlot> RankedSlots(const CountedPoints& points);

// How a player's place changes in one ranking when their points go from
// before to after: the slot they leave (none when they join the ranking) and
// the one they take (none when they leave it); points only grow within one.
struct SlotMove {
  std::optional<RankedSlot> from;
  std::optional<RankedSlot> to;
};
std::vector<SlotMove> SlotMoves(const CountedPoints& before, const CountedPoints& after);

// One row of user_point_counts (of the player's app) and what to add to it.
struct PointCountChange {
  std::string member;
  int period = 0;
  std::string periodKey;
  int level = 0;
  std::int64_t bucket = 0;
  int delta = 0;
};

// The changes a player's counts need when their points go from `before` to
// `after`: at each level only the buckets the player leaves and enters.
std::vector<PointCountChange> PointCountChanges(const CountedPoints& before, const CountedPoints& after);

// A one-row table of the columns of a player row that the counts read, from
// a trigger's OLD or NEW.
std::string PlayerRow(const std::string& row);

// A SELECT of the rows of user_point_counts that the players of `players`
// (the table users, or a PlayerRow) count in, each with the column `players`
// = sign: columns app_id, member, period, period_key, level, bucket,
// players. The same text serves both stores' SQL.
std::string PointCountRows(const std::string& players, int sign);

// The statement that adds `deltas` (a SELECT with the columns of
// PointCountRows, several rows per key allowed) to user_point_counts, in key
// order (concurrent writers lock the rows they change in one order).
std::string AddPointCounts(const std::string& deltas);

// The statement that removes the counts that dropped to 0 among the rows of
// `rows` (a SELECT as PointCountRows).
std::string DropEmptyPointCounts(const std::string& rows);

}  // namespace vexilora::backend

#include "backend/PgStore.h"

#include "backend/Nickname.h"
#include "backend/PointCounts.h"
#include "backend/UserSecret.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <unordered_map>

namespace vexilora::backend {

namespace {

const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS settings(
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS groups(
  app_id TEXT PRIMARY KEY,
  app_type TEXT NOT NULL,
  group_name TEXT NOT NULL,
  position INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS members(
  id BIGSERIAL PRIMARY KEY,
  app_id TEXT NOT NULL REFERENCES groups(app_id),
  name TEXT NOT NULL,
  position INTEGER NOT NULL,
  UNIQUE(app_id, name));
CREATE TABLE IF NOT EXISTS elections(
  number INTEGER PRIMARY KEY,
  starts BIGINT NOT NULL,
  ends BIGINT NOT NULL,
  closed SMALLINT NOT NULL DEFAULT 0,
  closed_at BIGINT);
CREATE INDEX IF NOT EXISTS elections_open ON elections(closed, number);
CREATE TABLE IF NOT EXISTS votes(
  election INTEGER NOT NULL,
  member_id BIGINT NOT NULL REFERENCES members(id),
  shard SMALLINT NOT NULL,
  points BIGINT NOT NULL,
  PRIMARY KEY(election, member_id, shard));
CREATE TABLE IF NOT EXISTS results(
  election INTEGER NOT NULL,
  member_id BIGINT NOT NULL REFERENCES members(id),
  points BIGINT NOT NULL,
  PRIMARY KEY(election, member_id));
CREATE TABLE IF NOT EXISTS users(
  id BIGSERIAL PRIMARY KEY,
  app_id TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  favorite TEXT NOT NULL DEFAULT '',
  level INTEGER NOT NULL DEFAULT 1,
  image TEXT NOT NULL DEFAULT '',
  point_total BIGINT NOT NULL DEFAULT 0,
  point_week BIGINT NOT NULL DEFAULT 0,
  week_key TEXT NOT NULL DEFAULT '',
  point_month BIGINT NOT NULL DEFAULT 0,
  month_key TEXT NOT NULL DEFAULT '',
  created TEXT NOT NULL,
  secret_hash TEXT NOT NULL DEFAULT '',
  last_vote_id TEXT NOT NULL DEFAULT '');
ALTER TABLE users ADD COLUMN IF NOT EXISTS last_vote_id TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN IF NOT EXISTS name_key TEXT NOT NULL DEFAULT '';
CREATE UNIQUE INDEX IF NOT EXISTS users_name_key ON users(app_id, name_key) WHERE name_key <> '';
CREATE TABLE IF NOT EXISTS nickname_clashes(
  app_id TEXT NOT NULL,
  user_id BIGINT NOT NULL,
  name TEXT NOT NULL,
  holder_id BIGINT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS users_name ON users(app_id, name) WHERE name <> '';
CREATE INDEX IF NOT EXISTS users_total ON users(app_id, point_total DESC, id);
CREATE INDEX IF NOT EXISTS users_week ON users(app_id, week_key, point_week DESC, id);
CREATE INDEX IF NOT EXISTS users_month ON users(app_id, month_key, point_month DESC, id);
CREATE INDEX IF NOT EXISTS users_fav_total ON users(app_id, favorite, point_total DESC, id);
CREATE INDEX IF NOT EXISTS users_fav_week ON users(app_id, favorite, week_key, point_week DESC, id);
CREATE INDEX IF NOT EXISTS users_fav_month ON users(app_id, favorite, month_key, point_month DESC, id);
CREATE TABLE IF NOT EXISTS user_point_counts(
  app_id TEXT NOT NULL,
  member TEXT NOT NULL,
  period INTEGER NOT NULL,
  period_key TEXT NOT NULL,
  level INTEGER NOT NULL,
  bucket BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY(app_id, member, period, period_key, level, bucket));
CREATE TABLE IF NOT EXISTS quiz_sets(
  number INTEGER PRIMARY KEY,
  imported TEXT NOT NULL,
  body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS mistake_reports(
  id BIGSERIAL PRIMARY KEY,
  reported TEXT NOT NULL,
  app_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  quiz_id BIGINT NOT NULL);
)SQL";

// Advisory lock keys, the same in every process sharing the database.
constexpr const char* kLockSchema = "SELECT pg_advisory_xact_lock(7661001)";
constexpr const char* kLockElections = "SELECT pg_advisory_xact_lock(7661002)";
constexpr const char* kShareElections = "SELECT pg_advisory_xact_lock_shared(7661002)";
constexpr const char* kLockQuizSets = "SELECT pg_advisory_xact_lock(7661003)";
// The vote rows a writer holds: (kVoteShardLock, shard), for its session.
constexpr int kVoteShardLock = 7661004;

// Rows each member's running votes are spread over: more than the vote
// writers of all processes.
constexpr int kVoteShards = 64;


// ReadElection reads these by position, so the order here and its indexes must change together.
const char* kElectionColumns = "number, starts, ends, closed";

ElectionInfo ReadElection(const pg::Result& r, int row) {
  ElectionInfo e;
  e.number = static_cast<int>(r.Int(row, 0));
  e.starts = FromStoredSeconds(r.Int(row, 1));
  e.ends = FromStoredSeconds(r.Int(row, 2));
  e.closed = r.Int(row, 3) != 0;
  return e;
}

const char* kUserColumns =
    "id, app_id, name, favorite, level, image, point_total, point_week, week_key, point_month, month_key, "
    "last_vote_id";

// Reads the columns of kUserColumns; weekly and monthly points of another
// week or month than the keys' (WeekKey, MonthKey) read as 0.
User ReadUser(const pg::Result& r, int row, const std::string& week, const std::string& month) {
  User u;
  u.id = r.Int(row, 0);
  u.appId = r.Text(row, 1);
  u.name = r.Text(row, 2);
  u.favorite = r.Text(row, 3);
  u.level = static_cast<int>(r.Int(row, 4));
  u.image = r.Text(row, 5);
  u.pointTotal = r.Int(row, 6);
  u.pointWeek = r.Text(row, 8) == week ? r.Int(row, 7) : 0;
  u.pointMonth = r.Text(row, 10) == month ? r.Int(row, 9) : 0;
  u.lastVoteId = r.Text(row, 11);
  return u;
}

// The rows of user_point_counts that the players of an UPDATE (a statement
// trigger's old_rows and new_rows) leave, with `players` -1, and enter, with
// 1: as PointCountChanges has it, a player whose points stay in one ranking
// (app, scope, period and key) leaves alone each level's bucket that still
// holds them. Columns as PointCountRows.
std::string MovedPointCounts() {
  const auto points = [](const char* row) {
    return std::string("CASE WHEN s.fan = 1 AND ") + row + ".favorite = '' THEN 0 WHEN p.period = 0 THEN " + row +
           ".point_total WHEN p.period = 1 THEN " + row + ".point_week ELSE " + row + ".point_month END";
  };
  const auto side = [](const char* at, int sign) {
    return std::string("SELECT ") + at + "_app, " + at + "_member, period, " + at + "_key, level, " + at +
           "_points >> (" + std::to_string(kCountShift) + " * level), " + std::to_string(sign) + " FROM m WHERE " +
           at + "_points > 0 AND NOT stays";
  };
  const std::string slots =
      "SELECT o.app_id AS old_app, n.app_id AS new_app, p.period, "
      "CASE s.fan WHEN 0 THEN '' ELSE o.favorite END AS old_member, "
      "CASE s.fan WHEN 0 THEN '' ELSE n.favorite END AS new_member, "
      "CASE p.period WHEN 0 THEN '' WHEN 1 THEN o.week_key ELSE o.month_key END AS old_key, "
      "CASE p.period WHEN 0 THEN '' WHEN 1 THEN n.week_key ELSE n.month_key END AS new_key, " +
      points("o") + " AS old_points, " + points("n") + " AS new_points "
      "FROM old_rows o JOIN new_rows n ON n.id = o.id CROSS JOIN (VALUES (0), (1)) s(fan) "
      "CROSS JOIN (VALUES (0), (1), (2)) p(period) "
      "WHERE (o.app_id, o.favorite, o.point_total, o.point_week, o.week_key, o.point_month, o.month_key) IS DISTINCT "
      "FROM (n.app_id, n.favorite, n.point_total, n.point_week, n.week_key, n.point_month, n.month_key)";
  return "WITH m AS (SELECT v.*, l.level, v.old_app = v.new_app AND v.old_member = v.new_member AND "
         "v.old_key = v.new_key AND v.old_points > 0 AND v.new_points > 0 AND "
         "v.old_points >> (" + std::to_string(kCountShift) + " * l.level) = v.new_points >> (" +
         std::to_string(kCountShift) + " * l.level) AS stays FROM (" + slots + ") v "
         "CROSS JOIN generate_series(0, " + std::to_string(kCountLevels - 1) + ") l(level)) " +
         "SELECT r.* FROM (" + side("old", -1) + " UNION ALL " + side("new", 1) +
         ") r(app_id, member, period, period_key, level, bucket, players)";
}

std::optional<ElectionInfo> QueryRunning(pg::Connection& db) {
  const auto r = db.Query(std::string("SELECT ") + kElectionColumns +
                          " FROM elections WHERE closed = 0 ORDER BY number DESC LIMIT 1");
  if (r.Rows() == 0) return std::nullopt;
  return ReadElection(r, 0);
}

}  // namespace

// A pooled connection, handed back when it goes out of scope.
class PgStore::Lease {
 public:
  Lease(PgStore& store, Pooled pooled) : store_(store), pooled_(std::move(pooled)) {}
  Lease(Lease&& other) noexcept : store_(other.store_), pooled_(std::move(other.pooled_)) {}
  ~Lease() {
    if (pooled_.db) store_.Release(std::move(pooled_));
  }
  pg::Connection& operator*() { return *pooled_.db; }
  pg::Connection* operator->() { return pooled_.db.get(); }

 private:
  PgStore& store_;
  Pooled pooled_;
};

PgStore::Lease PgStore::Take() {
  std::unique_lock lock(poolMutex_);
  if (waiters_.empty() && !idle_.empty()) {
    Pooled pooled = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(pooled));
  }
  if (!waiters_.empty() || open_ >= maxConnections_) {
    // In line behind the requests that came first; each is woken only for
    // its own turn.
    Waiter me;
    waiters_.push_back(&me);
    me.wake.wait(lock, [&] { return me.handed || me.mayOpen; });
    if (me.handed) return Lease(*this, std::move(*me.handed));
  } else {
    ++open_;
  }
  lock.unlock();
  try {
    return Lease(*this, Pooled{pg::RetryWhileBusy([this] { return std::make_unique<pg::Connection>(conninfo_); })});
  } catch (...) {
    Release(Pooled{});
    throw;
  }
}

// Hands a connection (none: a slot whose connection broke or never opened)
// to the first in line, or back to the idle ones.
void PgStore::Release(Pooled pooled) {
  std::lock_guard lock(poolMutex_);
  // A connection with a transaction still open, or one that lost its server, fails this test and
  // is closed when pooled is destroyed.
  const bool reusable = pooled.db && pooled.db->Reusable();
  if (waiters_.empty()) {
    if (reusable) {
      idle_.push_back(std::move(pooled));
    } else {
      --open_;
    }
    return;
  }
  Waiter* next = waiters_.front();
  waiters_.pop_front();
  if (reusable) {
    next->handed = std::move(pooled);
  } else {
    next->mayOpen = true;  // the slot passes on: open_ stays
  }
  // Notified with the mutex still held: the woken thread cannot leave wait, and so cannot destroy
  // its Waiter, before this call is done.
  next->wake.notify_one();
}

PgStore::PgStore(const std::string& conninfo, std::size_t maxConnections)
    // One of the connections is the vote writer's.
    : conninfo_(conninfo), maxConnections_(std::max<std::size_t>(2, maxConnections) - 1) {
  auto db = Take();
  pg::Transaction tx(*db);
  db->Exec(kLockSchema);
  const bool counted = db->Query("SELECT to_regclass('user_point_counts') IS NOT NULL").Text(0, 0) == "t";
  const bool keyed = db->Query("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() AND "
                               "table_name = 'users' AND column_name = 'name_key'")
                         .Rows() > 0;
  db->Exec(kSchema);
  if (!keyed) KeyStoredNicknames(*db);
  // Keeps user_point_counts equal to what the players' rows count in it, once
  // per statement over every row it wrote: a statement that writes many
  // players (a group of votes) changes each count row once, and in key
  // order, so that concurrent ones never deadlock on the counts. A changed
  // player moves only in the buckets they leave and enter. (Earlier
  // databases counted row by row, and then took every changed player out of
  // all their buckets and put them back.)
  db->Exec("DROP TRIGGER IF EXISTS users_counts ON users; DROP FUNCTION IF EXISTS users_counts()");
  const std::string added = "CREATE OR REPLACE FUNCTION users_counts_added() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN " + AddPointCounts(PointCountRows("new_rows", 1)) + "; RETURN NULL; END $$";
  // The counts a statement emptied are dropped by where the update of the
  // counts left them (their rows stay locked until the commit), not by a
  // search of every count.
  const std::string changed =
      "CREATE OR REPLACE FUNCTION users_counts_changed() RETURNS trigger LANGUAGE plpgsql AS $$ "
      "DECLARE emptied tid[]; "
      "BEGIN WITH c AS (" + AddPointCounts(MovedPointCounts()) + " RETURNING ctid, players) "
      "SELECT array_agg(ctid) INTO emptied FROM c WHERE players = 0; "
      "IF emptied IS NOT NULL THEN DELETE FROM user_point_counts WHERE ctid = ANY(emptied) AND players = 0; END IF; "
      "RETURN NULL; END $$";
  db->Exec(added.c_str());
  db->Exec(changed.c_str());
  db->Exec("CREATE OR REPLACE TRIGGER users_counts_added AFTER INSERT ON users REFERENCING NEW TABLE AS new_rows "
           "FOR EACH STATEMENT EXECUTE FUNCTION users_counts_added()");
  db->Exec("CREATE OR REPLACE TRIGGER users_counts_changed AFTER UPDATE ON users "
           "REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT "
           "EXECUTE FUNCTION users_counts_changed()");
  // A database made before the counts were kept counts its players once.
  if (!counted) db->Exec(AddPointCounts(PointCountRows("users", 1)).c_str());
  tx.Commit();
}

void PgStore::KeyStoredNicknames(pg::Connection& db) {
  // Names stay as they were stored. A name whose key an earlier player's
  // name already has keeps no key (its bytes stay unique) and is kept as a
  // clash for the admin to settle.
  const auto named = db.Query("SELECT id, app_id, name FROM users WHERE name <> '' ORDER BY id");
  for (int i = 0; i < named.Rows(); ++i) {
    const std::int64_t id = named.Int(i, 0);
    const std::string appId = named.Text(i, 1), name = named.Text(i, 2);
    const std::string key = NicknameKey(name);
    if (key.empty()) continue;
    const auto holder = db.Query("SELECT id FROM users WHERE app_id = $1 AND name_key = $2", appId, key);
    if (holder.Rows() > 0) {
      db.Query("INSERT INTO nickname_clashes(app_id, user_id, name, holder_id) VALUES($1, $2, $3, $4)", appId, id,
               name, holder.Int(0, 0));
    } else {
      db.Query("UPDATE users SET name_key = $1 WHERE id = $2", key, id);
    }
  }
}

PgStore::~PgStore() {
  // Votes already cast are written before the connections go.
  {
    std::lock_guard lock(voteMutex_);
    stopping_ = true;
  }
  voteQueued_.notify_one();
  if (voteWriter_.joinable()) voteWriter_.join();
}

// ---------------------------------------------------------------- settings

bool PgStore::IsSeeded() {
  // Seed writes this row in the same transaction as the content, so it is there only when the
  // seeding is complete.
  auto db = Take();
  return db->Query("SELECT 1 FROM settings WHERE key = 'seeded_at'").Rows() > 0;
}

void PgStore::Seed(const SeedContent& content, LocalSeconds now, const ElectionSchedule& schedule) {
  auto db = Take();
  pg::Transaction tx(*db);
  db->Exec(kLockSchema);
  if (db->Query("SELECT 1 FROM settings WHERE key = 'seeded_at'").Rows() > 0) return;  // another process did
  int groupPos = 0;
  for (const Group& g : content.groups) {
    db->Query("INSERT INTO groups(app_id, app_type, group_name, position) VALUES($1, $2, $3, $4)", g.appId,
              g.appType, g.groupName, groupPos++);
    int memberPos = 0;
    for (const std::string& name : g.members) {
      db->Query("INSERT INTO members(app_id, name, position) VALUES($1, $2, $3)", g.appId, name, memberPos++);
    }
  }
  const int past = static_cast<int>(content.pastElections.size());
  const LocalSeconds thisMonth = StartOfMonth(now);
  for (int i = 0; i < past; ++i) {
    const int number = i + 1;
    const LocalSeconds starts = AddMonths(thisMonth, i - past);
    const LocalSeconds ends = AddMonths(thisMonth, i - past + 1);
    db->Query("INSERT INTO elections(number, starts, ends, closed, closed_at) VALUES($1, $2, $3, 1, $3)", number,
              StoredSeconds(starts), StoredSeconds(ends));
    // Every member gets a frozen row, with 0 for those the content leaves out.
    db->Query("INSERT INTO results(election, member_id, points) SELECT $1::integer, id, 0 FROM members", number);
    for (const auto& [appId, points] : content.pastElections[static_cast<std::size_t>(i)]) {
      for (const auto& [member, value] : points) {
        db->Query("UPDATE results SET points = $1 WHERE election = $2 AND member_id = "
                  "(SELECT id FROM members WHERE app_id = $3 AND name = $4)",
                  value, number, appId, member);
      }
    }
  }
  const LocalSeconds runningStart = schedule.AlignedStart(now);
  db->Query("INSERT INTO elections(number, starts, ends, closed) VALUES($1, $2, $3, 0)", past + 1,
            StoredSeconds(runningStart), StoredSeconds(schedule.EndFor(runningStart)));
  std::vector<std::vector<pg::Value>> players;
  std::map<std::pair<std::string, std::string>, std::int64_t> votes;  // (app, member) → points
  players.reserve(content.samplePlayers.size());
  for (const User& u : content.samplePlayers) {
    players.push_back({pg::Arg(u.id), u.appId, u.name, u.favorite, pg::Arg(u.level), u.image, pg::Arg(u.pointTotal),
                       pg::Arg(u.pointWeek), WeekKey(now), pg::Arg(u.pointMonth), MonthKey(now), FormatDateTime(now),
                       NicknameKey(u.name)});
    // What they earned this month they cast as votes for their favourite.
    votes[{u.appId, u.favorite}] += u.pointMonth;
  }
  db->Copy("users(id, app_id, name, favorite, level, image, point_total, point_week, week_key, point_month, "
           "month_key, created, name_key)",
           players);
  for (const auto& [member, points] : votes) {
    db->Query("INSERT INTO votes(election, member_id, shard, points) "
              "SELECT $1::integer, id, 0, $2::bigint FROM members WHERE app_id = $3 AND name = $4",
              past + 1, points, member.first, member.second);
  }
  // Sample players keep their ids; real players are issued ids above them.
  db->Query("SELECT setval(pg_get_serial_sequence('users', 'id'), COALESCE(MAX(id), 0) + 1, false) FROM users");
  db->Query("INSERT INTO quiz_sets(number, imported, body) VALUES(1, $1, $2)", FormatDateTime(now),
            content.quizSet.value_or(R"({"quiz":[],"choice":[]})"));
  db->Query("INSERT INTO settings(key, value) VALUES('seeded_at', $1)", FormatDateTime(now));
  tx.Commit();
}

// ---------------------------------------------------------------- players

std::int64_t PgStore::AddUser(const std::string& appId, const std::string& secretHash, LocalSeconds now) {
  auto db = Take();
  return db->Query("INSERT INTO users(app_id, created, secret_hash) VALUES($1, $2, $3) RETURNING id", appId,
                   FormatDateTime(now), secretHash)
      .Int(0, 0);
}

std::optional<std::string> PgStore::SecretHash(const std::string& appId, std::int64_t id) {
  auto db = Take();
  const auto r = db->Query("SELECT secret_hash FROM users WHERE id = $1 AND app_id = $2", id, appId);
  // None means no such player in this app, whereas an empty string is a player stored without a
  // hash.
  if (r.Rows() == 0) return std::nullopt;
  return r.Text(0, 0);
}

std::optional<User> PgStore::FindUser(const std::string& appId, std::int64_t id, LocalSeconds now) {
  auto db = Take();
  const auto r = db->Query(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = $1 AND app_id = $2", id,
                           appId);
  if (r.Rows() == 0) return std::nullopt;
  return ReadUser(r, 0, WeekKey(now), MonthKey(now));
}

NameChange PgStore::SetUserName(const std::string& appId, std::int64_t id, const std::string& name) {
  const std::string key = NicknameKey(name);
  auto db = Take();
  if (db->Query("SELECT 1 FROM users WHERE app_id = $1 AND name_key = $2 AND name_key <> '' AND id <> $3", appId,
                key, id)
          .Rows() > 0)
    return NameChange::Taken;
  try {
    const auto r =
        db->Query("UPDATE users SET name = $1, name_key = $2 WHERE id = $3 AND app_id = $4", name, key, id, appId);
    return r.Affected() == 0 ? NameChange::UnknownUser : NameChange::Stored;
  } catch (const pg::Error& e) {
    // Another server took the name between the check and the update.
    if (e.IsUniqueViolation()) return NameChange::Taken;
    throw;
  }
}

bool PgStore::SetFavorite(const std::string& appId, std::int64_t id, const std::string& member) {
  auto db = Take();
  return db->Query("UPDATE users SET favorite = $1 WHERE id = $2 AND app_id = $3", member, id, appId).Affected() > 0;
}

std::optional<bool> PgStore::RaiseLevel(const std::string& appId, std::int64_t id, int maxLevel) {
  auto db = Take();
  // Test and increment are one statement, so parallel calls cannot pass maxLevel. With maxLevel
  // 10, level 9 becomes 10 and answers true; the next call changes nothing and answers false; an
  // unknown player answers none.
  if (db->Query("UPDATE users SET level = level + 1 WHERE id = $1 AND app_id = $2 AND level < $3", id, appId,
                maxLevel)
          .Affected() > 0)
    return true;
  if (db->Query("SELECT 1 FROM users WHERE id = $1 AND app_id = $2", id, appId).Rows() == 0) return std::nullopt;
  return false;
}

std::optional<std::string> PgStore::SetUserImage(const std::string& appId, std::int64_t id,
                                                 const std::string& image) {
  auto db = Take();
  pg::Transaction tx(*db);
  // FOR UPDATE holds the row until Commit, so of two parallel changes the second reads the first
  // one's image as the old one, and no replaced name goes unanswered.
  const auto r = db->Query("SELECT image FROM users WHERE id = $1 AND app_id = $2 FOR UPDATE", id, appId);
  if (r.Rows() == 0) return std::nullopt;
  db->Query("UPDATE users SET image = $1 WHERE id = $2", image, id);
  tx.Commit();
  return r.Text(0, 0);
}

UserRanking PgStore::RankUsers(const RankingQuery& query) {
  const std::string week = WeekKey(query.now), month = MonthKey(query.now);
  const char* column = "point_total";
  const char* keyColumn = nullptr;
  std::string key;
  switch (query.period) {
    case RankingPeriod::Total: break;
    case RankingPeriod::Week: column = "point_week"; keyColumn = "week_key"; key = week; break;
    case RankingPeriod::Month: column = "point_month"; keyColumn = "month_key"; key = month; break;
  }
  // The SQL is put together from the program's own column names only; every
  // value is bound.
  std::vector<pg::Value> values{query.appId};
  std::string where = " WHERE app_id = $1";
  if (!query.member.empty()) {
    values.push_back(query.member);
    where += " AND favorite = $" + std::to_string(values.size());
  }
  if (keyColumn) {
    values.push_back(key);
    where += std::string(" AND ") + keyColumn + " = $" + std::to_string(values.size());
  }
  where += std::string(" AND ") + column + " > ";
  const std::string next = "$" + std::to_string(values.size() + 1);

  auto db = Take();
  UserRanking out;
  {
    auto withLimit = values;
    withLimit.push_back(std::to_string(query.limit));
    const auto r = db->Run(std::string("SELECT ") + kUserColumns + " FROM users" + where + "0 ORDER BY " + column +
                               " DESC, id LIMIT " + next,
                           withLimit);
    std::int64_t previousPoints = -1;
    int previousRank = 0;
    for (int i = 0; i < r.Rows(); ++i) {
      RankedUser ranked{ReadUser(r, i, week, month), 0};
      const std::int64_t points = query.period == RankingPeriod::Total  ? ranked.user.pointTotal
                                  : query.period == RankingPeriod::Week ? ranked.user.pointWeek
                                                                        : ranked.user.pointMonth;
      ranked.rank = points == previousPoints ? previousRank : i + 1;
      previousPoints = points;
      previousRank = ranked.rank;
      out.top.push_back(std::move(ranked));
    }
  }
  // From the per-score counts: every counted player has points, so the top
  // level's buckets hold each ranked player once.
  out.rankedCount = db->Query("SELECT COALESCE(SUM(players), 0) FROM user_point_counts WHERE app_id = $1 AND "
                              "member = $2 AND period = $3 AND period_key = $4 AND level = $5",
                              query.appId, query.member, static_cast<int>(query.period), key, kCountLevels - 1)
                        .Int(0, 0);
  if (query.requester) {
    const auto r = db->Query(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = $1 AND app_id = $2",
                             *query.requester, query.appId);
    if (r.Rows() > 0) {
      const User me = ReadUser(r, 0, week, month);
      out.requesterPoints = query.period == RankingPeriod::Total  ? me.pointTotal
                            : query.period == RankingPeriod::Week ? me.pointWeek
                                                                  : me.pointMonth;
      const bool fan = query.member.empty() || me.favorite == query.member;
      if (fan && out.requesterPoints > 0) {
        // The players with more points: a few short ranges of the counts,
        // one index range each.
        std::vector<pg::Value> rankValues{query.appId, query.member, std::to_string(static_cast<int>(query.period)),
                                          key};
        std::string ranges;
        for (const CountRange& range : RangesAbove(out.requesterPoints)) {
          rankValues.push_back(std::to_string(range.above));
          rankValues.push_back(std::to_string(range.upTo));
          ranges += std::string(ranges.empty() ? "" : " UNION ALL ") +
                    "SELECT players FROM user_point_counts WHERE app_id = $1 AND member = $2 AND period = $3 AND "
                    "period_key = $4 AND level = " + std::to_string(range.level) + " AND bucket > $" +
                    std::to_string(rankValues.size() - 1) + " AND bucket <= $" + std::to_string(rankValues.size());
        }
        out.requesterRank = db->Run("SELECT COALESCE(SUM(players), 0) FROM (" + ranges + ") r", rankValues).Int(0, 0) + 1;
      } else if (fan) {
        // A player of the list without points in the period stands after
        // every ranked player, and is counted with them.
        out.requesterRank = ++out.rankedCount;
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------- elections

void PgStore::CloseLocked(pg::Connection& db, const ElectionInfo& running, LocalSeconds closedAt,
                          const ElectionSchedule& schedule) {
  if (db.Query("UPDATE elections SET closed = 1, closed_at = $1, ends = $1 WHERE number = $2 AND closed = 0",
               StoredSeconds(closedAt), running.number)
          .Affected() == 0)
    return;
  db.Query("INSERT INTO results(election, member_id, points) "
           "SELECT $1::integer, m.id, COALESCE(SUM(v.points), 0) FROM members m "
           "LEFT JOIN votes v ON v.member_id = m.id AND v.election = $1::integer GROUP BY m.id",
           running.number);
  db.Query("INSERT INTO elections(number, starts, ends, closed) VALUES($1, $2, $3, 0)", running.number + 1,
           StoredSeconds(closedAt), StoredSeconds(schedule.EndFor(closedAt)));
}

// Runs inside a transaction holding the exclusive election lock.
std::vector<ElectionInfo> PgStore::AdvanceLocked(pg::Connection& db, LocalSeconds now,
                                                 const ElectionSchedule& schedule) {
  std::vector<ElectionInfo> closed;
  for (;;) {
    std::optional<ElectionInfo> running = QueryRunning(db);
    if (!running) {
      // Only when the running row went missing: open one so votes have a home.
      const int last = static_cast<int>(db.Query("SELECT COALESCE(MAX(number), 0) FROM elections").Int(0, 0));
      const LocalSeconds start = schedule.AlignedStart(now);
      db.Query("INSERT INTO elections(number, starts, ends, closed) VALUES($1, $2, $3, 0)", last + 1,
               StoredSeconds(start), StoredSeconds(schedule.EndFor(start)));
      continue;
    }
    if (running->ends > now) break;
    CloseLocked(db, *running, running->ends, schedule);
    running->closed = true;
    closed.push_back(*running);
  }
  return closed;
}

std::vector<ElectionInfo> PgStore::Advance(pg::Connection& db, LocalSeconds now, const ElectionSchedule& schedule) {
  {
    // Most calls find nothing due; they take no lock.
    std::optional<ElectionInfo> running = QueryRunning(db);
    // Read without the lock, so it only serves to skip work; AdvanceLocked looks again once the
    // lock is held, and when another process was faster it closes nothing.
    if (running && running->ends > now) return {};
  }
  pg::Transaction tx(db);
  db.Exec(kLockElections);
  auto closed = AdvanceLocked(db, now, schedule);
  tx.Commit();
  return closed;
}

std::vector<ElectionInfo> PgStore::AdvanceElections(LocalSeconds now, const ElectionSchedule& schedule) {
  auto db = Take();
  return Advance(*db, now, schedule);
}

ElectionClose PgStore::CloseRunningElection(LocalSeconds now, const ElectionSchedule& schedule) {
  auto db = Take();
  pg::Transaction tx(*db);
  db->Exec(kLockElections);
  // Overdue elections are closed first, at their own ends; otherwise an election long past its end
  // would be closed as of now.
  AdvanceLocked(*db, now, schedule);
  std::optional<ElectionInfo> running = QueryRunning(*db);
  if (!running) return {};
  // Closing at or before the start would leave an election of no length, so the caller is told
  // instead.
  if (now <= running->starts) return {ElectionClose::Outcome::BeforeStart, *running};
  CloseLocked(*db, *running, now, schedule);
  tx.Commit();
  running->ends = now;
  running->closed = true;
  return {ElectionClose::Outcome::Closed, *running};
}

std::optional<ElectionInfo> PgStore::RunningElection() {
  auto db = Take();
  return QueryRunning(*db);
}

std::optional<ElectionInfo> PgStore::FindElection(int number) {
  auto db = Take();
  const auto r = db->Query(std::string("SELECT ") + kElectionColumns + " FROM elections WHERE number = $1", number);
  if (r.Rows() == 0) return std::nullopt;
  return ReadElection(r, 0);
}

std::vector<ElectionInfo> PgStore::ClosedElections() {
  auto db = Take();
  const auto r =
      db->Query(std::string("SELECT ") + kElectionColumns + " FROM elections WHERE closed = 1 ORDER BY number");
  std::vector<ElectionInfo> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadElection(r, i));
  return out;
}

std::vector<RankedPerson> PgStore::ElectionRanking(int number, const std::vector<std::string>& appIds) {
  auto db = Take();
  bool closed = false;
  {
    const auto r = db->Query("SELECT closed FROM elections WHERE number = $1", number);
    if (r.Rows() == 0) return {};
    closed = r.Int(0, 0) != 0;
  }
  struct Row {
    RankedPerson person;
    std::int64_t groupPos;
    std::int64_t memberPos;
  };
  std::vector<Row> rows;
  for (const std::string& appId : appIds) {
    // A closed election answers its frozen rows, the running one the live count.
    const auto r = db->Query(
        closed ? "SELECT m.name, m.app_id, g.group_name, r.points, g.position, m.position "
                 "FROM results r JOIN members m ON m.id = r.member_id JOIN groups g ON g.app_id = m.app_id "
                 "WHERE r.election = $1 AND m.app_id = $2"
               : "SELECT m.name, m.app_id, g.group_name, "
                 "COALESCE((SELECT SUM(v.points) FROM votes v WHERE v.member_id = m.id AND v.election = $1), 0), "
                 "g.position, m.position FROM members m JOIN groups g ON g.app_id = m.app_id WHERE m.app_id = $2",
        number, appId);
    for (int i = 0; i < r.Rows(); ++i) {
      rows.push_back(
          Row{RankedPerson{r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), r.Int(i, 3), 0}, r.Int(i, 4), r.Int(i, 5)});
    }
  }
  // Points are negated so that one ascending comparison puts the highest first; ties fall back to
  // the group's and then the member's position.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::make_tuple(-a.person.points, a.groupPos, a.memberPos) <
           std::make_tuple(-b.person.points, b.groupPos, b.memberPos);
  });
  std::vector<RankedPerson> out;
  // Nobody wins a closed election without votes.
  if (closed && (rows.empty() || rows.front().person.points == 0)) return out;
  out.reserve(rows.size());
  for (Row& r : rows) out.push_back(std::move(r.person));
  AssignRanks(out);
  return out;
}

std::optional<std::int64_t> PgStore::MemberId(pg::Connection& db, const std::string& appId,
                                              const std::string& member) {
  const auto key = std::make_pair(appId, member);
  {
    // The cache relies on a member's id never changing; this class inserts members only in Seed
    // and does not delete them.
    std::lock_guard lock(membersMutex_);
    auto it = memberIds_.find(key);
    if (it != memberIds_.end()) return it->second;
  }
  // Queried without the mutex, so a slow database does not hold up cached lookups; two threads may
  // both store the same id. A name not found is not remembered.
  const auto r = db.Query("SELECT id FROM members WHERE app_id = $1 AND name = $2", appId, member);
  if (r.Rows() == 0) return std::nullopt;
  std::lock_guard lock(membersMutex_);
  memberIds_[key] = r.Int(0, 0);
  return r.Int(0, 0);
}

void PgStore::CastVote(VoteOrder vote, VoteDone done) {
  bool queued = false;
  {
    std::lock_guard lock(voteMutex_);
    if (!stopping_) {
      if (!voteWriter_.joinable()) voteWriter_ = std::thread([this] { VoteWriterLoop(); });
      voteQueue_.push_back(PendingVote{std::move(vote), std::move(done), {}, nullptr, 0, std::nullopt});
      queued = true;
    }
  }
  if (queued) {
    voteQueued_.notify_one();
  } else {
    done(VoteResult{}, std::make_exception_ptr(std::runtime_error("the store is closing")));
  }
}

// One thread writes every vote group of this process: a group is written in
// two round trips however many votes it holds, and each vote's caller is told
// once the transaction that holds it has committed.
void PgStore::VoteWriterLoop() {
  std::unique_lock lock(voteMutex_);
  std::vector<PendingVote> group;
  for (;;) {
    voteQueued_.wait(lock, [this] { return stopping_ || !voteQueue_.empty(); });
    if (voteQueue_.empty()) return;  // stopping, nothing left
    group.swap(voteQueue_);
    lock.unlock();
    WriteVotes(group);
    for (PendingVote& vote : group) {
      try {
        vote.done(vote.result, vote.error);
      } catch (const std::exception& e) {
        spdlog::error("a vote's answer failed: {}", e.what());
      }
    }
    group.clear();
    lock.lock();
  }
}

pg::Connection& PgStore::VoteWriter() {
  if (writer_ && writer_->Reusable()) return *writer_;
  writer_.reset();
  auto db = pg::RetryWhileBusy([this] { return std::make_unique<pg::Connection>(conninfo_); });
  // The first free row from a random one; with every row held by another
  // writer (more than kVoteShards of them), a random row all the same.
  const int start = static_cast<int>(std::random_device{}() % kVoteShards);
  const auto free = db->Query("SELECT s FROM (SELECT (g + $1::integer) % $2::integer AS s "
                              "FROM generate_series(0, $2::integer - 1) g) r "
                              "WHERE pg_try_advisory_lock($3::integer, s) LIMIT 1",
                              start, kVoteShards, kVoteShardLock);
  writerShard_ = free.Rows() > 0 ? static_cast<int>(free.Int(0, 0)) : start;
  writer_ = std::move(db);
  return *writer_;
}

namespace {

// An array literal of PostgreSQL's text form: every element quoted, NULL for
// none.
std::string ArrayOf(const std::vector<pg::Value>& values) {
  std::string out = "{";
  for (const pg::Value& v : values) {
    if (out.size() > 1) out += ',';
    if (!v) {
      out += "NULL";
      continue;
    }
    out += '"';
    for (char c : *v) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

}  // namespace

void PgStore::WriteVotes(std::vector<PendingVote>& group) {
  try {
    pg::Connection& db = VoteWriter();
    // The secrets of the group's players, in one query. A vote for a player
    // it may not act for is refused whole, before anything else of it.
    std::vector<pg::Value> ids;
    for (const PendingVote& vote : group) {
      if (vote.order.userId) ids.push_back(pg::Arg(*vote.order.userId));
    }
    std::unordered_map<std::int64_t, std::pair<std::string, std::string>> hashes;  // id → app, secret hash
    if (!ids.empty()) {
      const auto r = db.Query("SELECT id, app_id, secret_hash FROM users WHERE id = ANY($1::bigint[])", ArrayOf(ids));
      for (int i = 0; i < r.Rows(); ++i) hashes[r.Int(i, 0)] = {r.Text(i, 1), r.Text(i, 2)};
    }
    std::vector<PendingVote*> todo;
    for (PendingVote& vote : group) {
      const VoteOrder& order = vote.order;
      if (order.userId) {
        // Only a player found here, of the vote's app, is raised with it: a
        // vote naming another app's player, or none yet, counts for the
        // member alone.
        const auto hash = hashes.find(*order.userId);
        if (hash != hashes.end() && hash->second.first == order.appId) {
          if (!MayActFor(order.secretHash, hash->second.second, order.requireSecret)) {
            vote.result.wrongSecret = true;
            continue;
          }
          vote.player = order.userId;
        }
      }
      const auto memberId = MemberId(db, order.appId, order.member);
      if (!memberId) continue;
      vote.memberId = *memberId;
      todo.push_back(&vote);
    }
    // A vote belongs to the election running at its moment. Votes past the
    // running election's end step back; it is closed under the exclusive
    // lock, and they try again.
    for (int attempt = 0; attempt < 3 && !todo.empty(); ++attempt) {
      std::vector<PendingVote*> left;
      // Runs of votes of one week and month (nearly always the whole group),
      // since a player's period points restart with a new week or month.
      std::vector<PendingVote*> run;
      std::string runWeek, runMonth;
      for (PendingVote* vote : todo) {
        std::string week = WeekKey(vote->order.now), month = MonthKey(vote->order.now);
        if (!run.empty() && (week != runWeek || month != runMonth)) {
          WriteVoteRun(db, run, runWeek, runMonth, left);
          run.clear();
        }
        runWeek = std::move(week);
        runMonth = std::move(month);
        run.push_back(vote);
      }
      if (!run.empty()) WriteVoteRun(db, run, runWeek, runMonth, left);
      todo = std::move(left);
      if (todo.empty()) break;
      const auto first = *std::min_element(todo.begin(), todo.end(), [](const PendingVote* a, const PendingVote* b) {
        return a->order.now < b->order.now;
      });
      pg::RetryWhileBusy([&] { return Advance(db, first->order.now, first->order.schedule); });
    }
  } catch (...) {
    // The votes not yet committed (nor refused) hear why; those of runs
    // committed before keep their answers.
    const std::exception_ptr error = std::current_exception();
    for (PendingVote& vote : group) {
      if (!vote.result.counted && !vote.result.wrongSecret) vote.error = error;
    }
  }
}

void PgStore::WriteVoteRun(pg::Connection& db, const std::vector<PendingVote*>& run, const std::string& week,
                           const std::string& month, std::vector<PendingVote*>& left) {
  std::vector<pg::Value> index, apps, members, points, moments, users, userPoints, voteIds, players;
  for (std::size_t i = 0; i < run.size(); ++i) {
    const VoteOrder& order = run[i]->order;
    index.push_back(pg::Arg(static_cast<std::int64_t>(i)));
    apps.push_back(order.appId);
    members.push_back(pg::Arg(run[i]->memberId));
    points.push_back(pg::Arg(order.points));
    moments.push_back(pg::Arg(StoredSeconds(order.now)));
    users.push_back(run[i]->player ? pg::Arg(*run[i]->player) : pg::Arg(std::nullopt));
    userPoints.push_back(pg::Arg(order.userPoints));
    voteIds.push_back(order.voteId);
    if (run[i]->player) players.push_back(pg::Arg(*run[i]->player));
  }
  // One transaction in one round trip: the shared election lock; the
  // players' rows locked in id order, and then the votes' rows and the
  // counts' (in member and key order), so that writers of several processes
  // never deadlock; then every vote of the run, each member's points and
  // each player's added up (a statement may change a row only once).
  const auto results = pg::RetryWhileBusy([&] {
    return db.Batch({
        {kShareElections, {}},
        {"SELECT 1 FROM users WHERE id = ANY($1::bigint[]) ORDER BY id FOR NO KEY UPDATE", {ArrayOf(players)}},
        {"WITH r AS (SELECT number, ends FROM elections WHERE closed = 0 ORDER BY number DESC LIMIT 1), "
         "b AS (SELECT v.*, r.number AS election FROM r, unnest($1::integer[], $2::text[], $3::bigint[], "
         "      $4::bigint[], $5::bigint[], $6::bigint[], $7::bigint[], $8::text[]) "
         "      AS v(i, app_id, member_id, points, at, user_id, user_points, vote_id) WHERE v.at < r.ends), "
         "m AS (INSERT INTO votes(election, member_id, shard, points) "
         "      SELECT election, member_id, $9::smallint, SUM(points) FROM b GROUP BY election, member_id "
         "      ORDER BY member_id "
         "      ON CONFLICT(election, member_id, shard) DO UPDATE SET points = votes.points + excluded.points), "
         "p AS (SELECT user_id, app_id, SUM(user_points) AS points, "
         "      (array_agg(vote_id ORDER BY i DESC) FILTER (WHERE vote_id <> ''))[1] AS vote_id "
         "      FROM b WHERE user_id IS NOT NULL GROUP BY user_id, app_id), "
         "u AS (UPDATE users SET point_total = point_total + p.points, "
         "      point_week = CASE WHEN week_key = $10::text THEN point_week + p.points ELSE p.points END, "
         "      week_key = $10::text, "
         "      point_month = CASE WHEN month_key = $11::text THEN point_month + p.points ELSE p.points END, "
         "      month_key = $11::text, last_vote_id = COALESCE(p.vote_id, users.last_vote_id) "
         "      FROM p WHERE users.id = p.user_id AND users.app_id = p.app_id RETURNING users.id, users.app_id) "
         "SELECT b.i, b.election, EXISTS (SELECT 1 FROM u WHERE u.id = b.user_id AND u.app_id = b.app_id) FROM b",
         {ArrayOf(index), ArrayOf(apps), ArrayOf(members), ArrayOf(points), ArrayOf(moments), ArrayOf(users),
          ArrayOf(userPoints), ArrayOf(voteIds), pg::Arg(writerShard_), week, month}},
    });
  });
  std::vector<bool> placed(run.size(), false);
  const pg::Result& r = results[2];
  for (int row = 0; row < r.Rows(); ++row) {
    PendingVote& vote = *run[static_cast<std::size_t>(r.Int(row, 0))];
    placed[static_cast<std::size_t>(r.Int(row, 0))] = true;
    vote.result.counted = true;
    vote.result.election = static_cast<int>(r.Int(row, 1));
    vote.result.userCounted = r.Text(row, 2) == "t";
  }
  // Nothing of these was written: the running election is due (or missing).
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (!placed[i]) left.push_back(run[i]);
  }
}

// ---------------------------------------------------------------- quizzes, reports

int PgStore::ImportQuizSet(const std::string& body, LocalSeconds now) {
  auto db = Take();
  pg::Transaction tx(*db);
  // Held to Commit: the number is read and then inserted, and a second import in between would
  // read the same one. An empty table gives 1.
  db->Exec(kLockQuizSets);
  const int number = static_cast<int>(db->Query("SELECT COALESCE(MAX(number), 0) + 1 FROM quiz_sets").Int(0, 0));
  db->Query("INSERT INTO quiz_sets(number, imported, body) VALUES($1, $2, $3)", number, FormatDateTime(now), body);
  tx.Commit();
  return number;
}

StoreStats PgStore::Stats() {
  auto db = Take();
  StoreStats s;
  auto count = [&](const char* sqlText) { return db->Query(sqlText).Int(0, 0); };
  s.players = count("SELECT COUNT(*) FROM users");
  s.playersWithName = count("SELECT COUNT(*) FROM users WHERE name <> ''");
  s.mistakeReports = count("SELECT COUNT(*) FROM mistake_reports");
  s.closedElections = static_cast<int>(count("SELECT COUNT(*) FROM elections WHERE closed = 1"));
  s.quizSet = static_cast<int>(count("SELECT COALESCE(MAX(number), 0) FROM quiz_sets"));
  const auto clashes = db->Query("SELECT c.app_id, c.user_id, c.name, c.holder_id, COALESCE(h.name, '') "
                                 "FROM nickname_clashes c LEFT JOIN users h ON h.id = c.holder_id ORDER BY c.user_id");
  for (int i = 0; i < clashes.Rows(); ++i) {
    s.nicknameClashes.push_back(
        {clashes.Text(i, 0), clashes.Int(i, 1), clashes.Text(i, 2), clashes.Int(i, 3), clashes.Text(i, 4)});
  }
  s.running = QueryRunning(*db);
  if (s.running) {
    s.runningPoints = db->Query("SELECT COALESCE(SUM(points), 0) FROM votes WHERE election = $1", s.running->number)
                          .Int(0, 0);
  }
  return s;
}

}  // namespace vexilora::backend

// ---------------------------------------------------------------- operators' console

namespace vexilora::backend {

namespace {

// A row of a result, for the SQL the stores share.
class ResultRow final : public SqlRunner::Row {
 public:
  ResultRow(const pg::Result& r, int row) : r_(r), row_(row) {}
  std::int64_t Int(int column) const override { return r_.Int(row_, column); }
  std::string Text(int column) const override { return r_.Text(row_, column); }

 private:
  const pg::Result& r_;
  int row_;
};

// The SQL the stores share, run on one of the pool's connections.
class ConnectionRunner final : public SqlRunner {
 public:
  explicit ConnectionRunner(pg::Connection& db) : SqlRunner(SqlDialect(SqlDialect::Kind::kPostgres)), db_(db) {}

 protected:
  void RunSql(const std::string& sqlText, const std::vector<Value>& values, const OnRow& onRow) override {
    std::vector<pg::Value> args;
    args.reserve(values.size());
    for (const Value& v : values) std::visit([&](const auto& x) { args.push_back(pg::Arg(x)); }, v);
    const pg::Result r = db_.Run(sqlText, args);
    for (int i = 0; onRow && i < r.Rows(); ++i) onRow(ResultRow(r, i));
  }
  void ExecSql(const std::string& sqlText) override { db_.Exec(sqlText.c_str()); }

 private:
  pg::Connection& db_;
};

}  // namespace

void PgStore::ReadSql(const SqlWork& work) {
  auto db = Take();
  ConnectionRunner runner(*db);
  work(runner);
}

// A transaction that found the database busy was rolled back whole, so it is
// run again, as a single statement outside one would be.
void PgStore::WriteSql(const SqlWork& work) {
  auto db = Take();
  pg::RetryWhileBusy([&] {
    pg::Transaction tx(*db);
    ConnectionRunner runner(*db);
    work(runner);
    tx.Commit();
  });
}

void PgStore::MakeTables(const SqlWork& work) {
  auto db = Take();
  pg::Transaction tx(*db);
  db->Exec(kLockSchema);
  ConnectionRunner runner(*db);
  work(runner);
  tx.Commit();
}

std::vector<User> PgStore::SearchUsers(const std::string& text, LocalSeconds now, int limit) {
  auto db = Take();
  // strpos() matches the text as it is: no LIKE wildcards to escape.
  const auto r = db->Query(std::string("SELECT ") + kUserColumns +
                               " FROM users WHERE id::text = $1 OR ($1 <> '' AND strpos(name, $1) > 0) "
                               "ORDER BY id LIMIT $2",
                           text, limit);
  std::vector<User> out;
  const std::string week = WeekKey(now), month = MonthKey(now);
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadUser(r, i, week, month));
  return out;
}

bool PgStore::SetRunningElectionEnd(LocalSeconds ends) {
  auto db = Take();
  pg::Transaction tx(*db);
  db->Exec(kLockElections);
  const auto running = QueryRunning(*db);
  if (!running) return false;
  db->Query("UPDATE elections SET ends = $1 WHERE number = $2", StoredSeconds(ends), running->number);
  tx.Commit();
  return true;
}

std::map<std::string, std::int64_t> PgStore::Health() {
  std::map<std::string, std::int64_t> out;
  {
    std::lock_guard lock(poolMutex_);
    out["connections_open"] = static_cast<std::int64_t>(open_);
    out["connections_waited_for"] = static_cast<std::int64_t>(waiters_.size());
  }
  {
    std::lock_guard lock(voteMutex_);
    out["votes_queued"] = static_cast<std::int64_t>(voteQueue_.size());
  }
  auto db = Take();
  out["store_bytes"] = db->Query("SELECT pg_database_size(current_database())").Int(0, 0);
  return out;
}

}  // namespace vexilora::backend

#include "backend/SqliteStore.h"

#include "backend/AnswerBatch.h"
#include "backend/Nickname.h"
#include "backend/PointCounts.h"
#include "backend/UserSecret.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <stdexcept>
#include <tuple>

namespace vexilora::backend {

using sql::Query;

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
  id INTEGER PRIMARY KEY,
  app_id TEXT NOT NULL REFERENCES groups(app_id),
  name TEXT NOT NULL,
  position INTEGER NOT NULL,
  UNIQUE(app_id, name));
CREATE TABLE IF NOT EXISTS elections(
  number INTEGER PRIMARY KEY,
  starts INTEGER NOT NULL,
  ends INTEGER NOT NULL,
  closed INTEGER NOT NULL DEFAULT 0,
  closed_at INTEGER);
CREATE INDEX IF NOT EXISTS elections_open ON elections(closed, number);
CREATE TABLE IF NOT EXISTS votes(
  election INTEGER NOT NULL,
  member_id INTEGER NOT NULL REFERENCES members(id),
  points INTEGER NOT NULL,
  PRIMARY KEY(election, member_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS results(
  election INTEGER NOT NULL,
  member_id INTEGER NOT NULL REFERENCES members(id),
  points INTEGER NOT NULL,
  PRIMARY KEY(election, member_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  app_id TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  favorite TEXT NOT NULL DEFAULT '',
  level INTEGER NOT NULL DEFAULT 1,
  image TEXT NOT NULL DEFAULT '',
  point_total INTEGER NOT NULL DEFAULT 0,
  point_week INTEGER NOT NULL DEFAULT 0,
  week_key TEXT NOT NULL DEFAULT '',
  point_month INTEGER NOT NULL DEFAULT 0,
  month_key TEXT NOT NULL DEFAULT '',
  created TEXT NOT NULL,
  secret_hash TEXT NOT NULL DEFAULT '',
  last_vote_id TEXT NOT NULL DEFAULT '',
  name_key TEXT NOT NULL DEFAULT '');
CREATE UNIQUE INDEX IF NOT EXISTS users_name ON users(app_id, name) WHERE name <> '';
-- The first players of each ranking (app, scope: member "" = every player,
-- else that member's fans, period, period key), by points and then id: up to
-- kLeaders of them. A ranking in whose row of user_leader_sets `whole` is 0
-- has players beyond them; one without a row has none.
CREATE TABLE IF NOT EXISTS user_leaders(
  app_id TEXT NOT NULL,
  member TEXT NOT NULL,
  period INTEGER NOT NULL,
  period_key TEXT NOT NULL,
  points INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  PRIMARY KEY(app_id, member, period, period_key, points DESC, user_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS user_leader_sets(
  app_id TEXT NOT NULL,
  member TEXT NOT NULL,
  period INTEGER NOT NULL,
  period_key TEXT NOT NULL,
  whole INTEGER NOT NULL,
  PRIMARY KEY(app_id, member, period, period_key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS user_point_counts(
  app_id TEXT NOT NULL,
  member TEXT NOT NULL,
  period INTEGER NOT NULL,
  period_key TEXT NOT NULL,
  level INTEGER NOT NULL,
  bucket INTEGER NOT NULL,
  players INTEGER NOT NULL,
  PRIMARY KEY(app_id, member, period, period_key, level, bucket)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS nickname_clashes(
  app_id TEXT NOT NULL,
  user_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  holder_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS quiz_sets(
  number INTEGER PRIMARY KEY,
  imported TEXT NOT NULL,
  body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS mistake_reports(
  id INTEGER PRIMARY KEY,
  reported TEXT NOT NULL,
  app_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  quiz_id INTEGER NOT NULL);
)SQL";

// Enough for every request thread to keep its own: opening one costs far more
// than a query.
constexpr std::size_t kIdleReaders = 256;
constexpr auto kServerBusyTimeout = std::chrono::milliseconds(1500);


ElectionInfo ReadElection(sql::Statement& s) {
  ElectionInfo e;
  e.number = static_cast<int>(s.Int(0));
  e.starts = FromStoredSeconds(s.Int(1));
  e.ends = FromStoredSeconds(s.Int(2));
  e.closed = s.Int(3) != 0;
  return e;
}

const char* kUserColumns =
    "id, app_id, name, favorite, level, image, point_total, point_week, week_key, point_month, month_key, "
    "last_vote_id";

// kUserColumns of the table named u in a join.
const std::string& JoinedUserColumns() {
  static const std::string columns = [] {
    std::string out = "u.";
    for (const char* c = kUserColumns; *c; ++c) out += *c == ' ' ? std::string(" u.") : std::string(1, *c);
    return out;
  }();
  return columns;
}

// Reads the columns of kUserColumns; weekly and monthly points of another
// week or month than the keys' (WeekKey, MonthKey) read as 0.
User ReadUser(sql::Statement& s, const std::string& week, const std::string& month) {
  User u;
  u.id = s.Int(0);
  u.appId = s.Text(1);
  u.name = s.Text(2);
  u.favorite = s.Text(3);
  u.level = static_cast<int>(s.Int(4));
  u.image = s.Text(5);
  u.pointTotal = s.Int(6);
  u.pointWeek = s.Text(8) == week ? s.Int(7) : 0;
  u.pointMonth = s.Text(10) == month ? s.Int(9) : 0;
  u.lastVoteId = s.Text(11);
  return u;
}

std::optional<ElectionInfo> QueryRunning(sql::Connection& db) {
  Query q(db, "SELECT number, starts, ends, closed FROM elections WHERE closed = 0 ORDER BY number DESC LIMIT 1");
  if (!q->Step()) return std::nullopt;
  return ReadElection(*q);
}

// Keeps user_point_counts equal to what the players' rows count in it for
// new players and changed favourites. A vote's points are counted by the
// vote writer itself (VoteGroup::WritePlayer), which knows what changed: a
// trigger's general query costs the writer more than the rest of a group.
void CreatePointCountTriggers(sql::Connection& db) {
  const std::string insert = "CREATE TRIGGER IF NOT EXISTS users_counts_insert AFTER INSERT ON users BEGIN " +
                             AddPointCounts(PointCountRows(PlayerRow("NEW"), 1)) + "; END";
  db.Exec(insert.c_str());
  const std::string update =
      "CREATE TRIGGER IF NOT EXISTS users_counts_favorite AFTER UPDATE OF app_id, favorite ON users BEGIN " +
      AddPointCounts(PointCountRows(PlayerRow("OLD"), -1) + " UNION ALL " + PointCountRows(PlayerRow("NEW"), 1)) +
      "; " + DropEmptyPointCounts(PointCountRows(PlayerRow("OLD"), -1)) + "; END";
  db.Exec(update.c_str());
}

}  // namespace

void AssignRanks(std::vector<RankedPerson>& people) {
  for (std::size_t i = 0; i < people.size(); ++i) {
    people[i].rank = (i > 0 && people[i].points == people[i - 1].points) ? people[i - 1].rank
                                                                         : static_cast<int>(i + 1);
  }
}

// ---------------------------------------------------------------- leaders

namespace {

// Each ranking keeps its first kLeaders players; one that has players beyond
// them is filled up again from the players' rows once players who left it
// (a favourite changed) bring it below kLeadersAtLeast. A ranking asked for
// more players than that reads the rows themselves.
constexpr std::int64_t kLeaders = 256;
constexpr std::int64_t kLeadersAtLeast = 128;

// The players' columns of each period: points, and the key of the period they
// belong to (none for the total).
const char* PointsColumn(int period) {
  return period == 0 ? "point_total" : period == 1 ? "point_week" : "point_month";
}
const char* KeyColumn(int period) { return period == 1 ? "week_key" : period == 2 ? "month_key" : nullptr; }

// The players of one ranking read from their rows, best first: ?1 the app,
// ?2 the member (for the fans' ranking), ?3 the period's key (but for the
// total), ?4 how many. The SQL is put together from the program's own column
// names only; every value is bound (BindRankingScan).
std::string RankingScan(const std::string& columns, int period, bool fans) {
  const std::string points = PointsColumn(period);
  std::string sqlText = "SELECT " + columns + " FROM users WHERE app_id = ?1 AND " + points + " > 0";
  if (fans) sqlText += " AND favorite = ?2";
  if (const char* keyColumn = KeyColumn(period)) sqlText += std::string(" AND ") + keyColumn + " = ?3";
  return sqlText + " ORDER BY " + points + " DESC, id LIMIT ?4";
}

void BindRankingScan(sql::Statement& q, const std::string& appId, const std::string& member, int period,
                     const std::string& periodKey, std::int64_t limit) {
  q.Bind(1, appId).Bind(4, limit);
  if (!member.empty()) q.Bind(2, member);
  if (KeyColumn(period)) q.Bind(3, periodKey);
}

}  // namespace

// The leaders of the rankings, changed through the writer's connection in its
// transactions, with what it has learnt of each ranking: how many leaders,
// whether the ranking is whole, and the last leader. A ranking's leaders are
// always its first players, so a player at or ahead of the last is one of
// them. What it has learnt holds while only this connection writes.
class SqliteStore::Leaders {
 public:
  explicit Leaders(sql::Connection& db) : db_(db) {}

  // Before the first change of a transaction: forgets what another connection
  // (an admin command) may have changed since.
  void Begin();
  // After a transaction that changed them was rolled back.
  void Forget() { boards_.clear(); }
  // A player's points went from before to after (their favourite too).
  void Move(const std::string& appId, std::int64_t id, const CountedPoints& before, const CountedPoints& after);
  // Makes every ranking's leaders afresh from the players' rows.
  void Rebuild();

 private:
  using Key = std::tuple<std::string, std::string, int, std::string>;  // app, member, period, key
  struct Entry {
    std::int64_t points = 0;
    std::int64_t id = 0;
    bool operator==(const Entry& other) const { return points == other.points && id == other.id; }
  };
  // Ahead in a ranking: more points, or as many and a lower id.
  static bool Ahead(const Entry& a, const Entry& b) {
    return a.points > b.points || (a.points == b.points && a.id < b.id);
  }
  struct Board {
    std::int64_t size = 0;
    bool whole = true;
    std::optional<Entry> last;
  };
  static Key KeyOf(const std::string& appId, const RankedSlot& slot) {
    return {appId, slot.member, slot.period, slot.periodKey};
  }
  Board& BoardOf(const Key& key);
  void LoadLast(const Key& key, Board& board);
  void Insert(const Key& key, const Entry& entry);
  void Delete(const Key& key, const Entry& entry);
  void Remove(const Key& key, const Entry& entry);
  void Add(const Key& key, const Entry& entry);
  void SetWhole(const Key& key, Board& board, bool whole);
  void Refill(const Key& key, Board& board);

  sql::Connection& db_;
  std::map<Key, Board> boards_;
  std::int64_t dataVersion_ = -1;  // of the file as this connection last saw others change it
};

void SqliteStore::Leaders::Begin() {
  Query q(db_, "PRAGMA data_version");
  q->Step();
  if (q->Int(0) != dataVersion_) boards_.clear();
  dataVersion_ = q->Int(0);
}

SqliteStore::Leaders::Board& SqliteStore::Leaders::BoardOf(const Key& key) {
  auto [it, added] = boards_.try_emplace(key);
  Board& board = it->second;
  if (!added) return board;
  const auto& [appId, member, period, periodKey] = key;
  {
    Query q(db_, "SELECT COUNT(*) FROM user_leaders WHERE app_id = ? AND member = ? AND period = ? AND period_key = ?");
    q->Bind(1, appId).Bind(2, member).Bind(3, period).Bind(4, periodKey);
    q->Step();
    board.size = q->Int(0);
  }
  {
    Query q(db_,
            "SELECT whole FROM user_leader_sets WHERE app_id = ? AND member = ? AND period = ? AND period_key = ?");
    q->Bind(1, appId).Bind(2, member).Bind(3, period).Bind(4, periodKey);
    board.whole = !q->Step() || q->Int(0) != 0;
  }
  LoadLast(key, board);
  return board;
}

void SqliteStore::Leaders::LoadLast(const Key& key, Board& board) {
  const auto& [appId, member, period, periodKey] = key;
  Query q(db_,
          "SELECT points, user_id FROM user_leaders WHERE app_id = ? AND member = ? AND period = ? AND period_key = ? "
          "ORDER BY points, user_id DESC LIMIT 1");
  q->Bind(1, appId).Bind(2, member).Bind(3, period).Bind(4, periodKey);
  board.last.reset();
  if (q->Step()) board.last = Entry{q->Int(0), q->Int(1)};
}

void SqliteStore::Leaders::Insert(const Key& key, const Entry& entry) {
  const auto& [appId, member, period, periodKey] = key;
  Query(db_, "INSERT INTO user_leaders(app_id, member, period, period_key, points, user_id) VALUES(?, ?, ?, ?, ?, ?)")
      ->Bind(1, appId).Bind(2, member).Bind(3, period).Bind(4, periodKey).Bind(5, entry.points).Bind(6, entry.id)
      .Run();
}

void SqliteStore::Leaders::Delete(const Key& key, const Entry& entry) {
  const auto& [appId, member, period, periodKey] = key;
  Query(db_,
        "DELETE FROM user_leaders WHERE app_id = ? AND member = ? AND period = ? AND period_key = ? AND points = ? "
        "AND user_id = ?")
      ->Bind(1, appId).Bind(2, member).Bind(3, period).Bind(4, periodKey).Bind(5, entry.points).Bind(6, entry.id)
      .Run();
}

void SqliteStore::Leaders::SetWhole(const Key& key, Board& board, bool whole) {
  const auto& [appId, member, period, periodKey] = key;
  Query(db_,
        "INSERT INTO user_leader_sets(app_id, member, period, period_key, whole) VALUES(?, ?, ?, ?, ?) "
        "ON CONFLICT(app_id, member, period, period_key) DO UPDATE SET whole = excluded.whole")
      ->Bind(1, appId).Bind(2, member).Bind(3, period).Bind(4, periodKey).Bind(5, whole ? 1 : 0).Run();
  board.whole = whole;
}

void SqliteStore::Leaders::Remove(const Key& key, const Entry& entry) {
  Board& board = BoardOf(key);
  if (!board.last || Ahead(*board.last, entry)) return;  // not among the leaders
  Delete(key, entry);
  --board.size;
  if (entry == *board.last) LoadLast(key, board);
  if (!board.whole && board.size < kLeadersAtLeast) Refill(key, board);
}

void SqliteStore::Leaders::Add(const Key& key, const Entry& entry) {
  Board& board = BoardOf(key);
  // Behind the last leader a player joins only a ranking that holds everyone.
  if (!board.whole && !(board.last && Ahead(entry, *board.last))) return;
  Insert(key, entry);
  ++board.size;
  if (!board.last || Ahead(*board.last, entry)) board.last = entry;
  if (board.size > kLeaders) {
    Delete(key, *board.last);
    --board.size;
    LoadLast(key, board);
    if (board.whole) SetWhole(key, board, false);
  }
}

void SqliteStore::Leaders::Refill(const Key& key, Board& board) {
  const auto& [appId, member, period, periodKey] = key;
  Query(db_, "DELETE FROM user_leaders WHERE app_id = ? AND member = ? AND period = ? AND period_key = ?")
      ->Bind(1, appId).Bind(2, member).Bind(3, period).Bind(4, periodKey).Run();
  std::vector<Entry> found;
  {
    Query q(db_, RankingScan(std::string(PointsColumn(period)) + ", id", period, !member.empty()));
    BindRankingScan(*q, appId, member, period, periodKey, kLeaders + 1);
    while (q->Step()) found.push_back({q->Int(0), q->Int(1)});
  }
  const bool whole = static_cast<std::int64_t>(found.size()) <= kLeaders;
  if (!whole) found.pop_back();
  for (const Entry& entry : found) Insert(key, entry);
  board.size = static_cast<std::int64_t>(found.size());
  board.last = found.empty() ? std::nullopt : std::optional<Entry>(found.back());
  SetWhole(key, board, whole);
}

void SqliteStore::Leaders::Move(const std::string& appId, std::int64_t id, const CountedPoints& before,
                                const CountedPoints& after) {
  for (const SlotMove& move : SlotMoves(before, after)) {
    if (!move.to) {
      Remove(KeyOf(appId, *move.from), {move.from->points, id});
    } else if (!move.from) {
      Add(KeyOf(appId, *move.to), {move.to->points, id});
    } else if (move.to->points != move.from->points) {
      // A leader stays one, now further ahead.
      const Key key = KeyOf(appId, *move.to);
      Board& board = BoardOf(key);
      const Entry was{move.from->points, id};
      if (board.last && !Ahead(*board.last, was)) {
        Delete(key, was);
        Insert(key, {move.to->points, id});
        if (was == *board.last) LoadLast(key, board);
      } else {
        Add(key, {move.to->points, id});
      }
    }
  }
}

void SqliteStore::Leaders::Rebuild() {
  boards_.clear();
  db_.Exec("DELETE FROM user_leaders");
  db_.Exec("DELETE FROM user_leader_sets");
  // Each ranking's first kLeaders + 1 players, worst first; the one beyond
  // kLeaders only tells that the ranking is not whole.
  auto behind = [](const Entry& a, const Entry& b) { return Ahead(a, b); };
  std::map<Key, std::vector<Entry>> rankings;
  {
    Query q(db_, "SELECT id, app_id, favorite, point_total, point_week, week_key, point_month, month_key FROM users");
    while (q->Step()) {
      const std::int64_t id = q->Int(0);
      const std::string appId = q->Text(1);
      const CountedPoints points{q->Text(2), q->Int(3), q->Int(4), q->Text(5), q->Int(6), q->Text(7)};
      for (const RankedSlot& slot : RankedSlots(points)) {
        std::vector<Entry>& heap = rankings[KeyOf(appId, slot)];
        const Entry entry{slot.points, id};
        if (static_cast<std::int64_t>(heap.size()) > kLeaders) {
          if (!Ahead(entry, heap.front())) continue;
          std::pop_heap(heap.begin(), heap.end(), behind);
          heap.back() = entry;
        } else {
          heap.push_back(entry);
        }
        std::push_heap(heap.begin(), heap.end(), behind);
      }
    }
  }
  Board board;
  for (auto& [key, heap] : rankings) {
    if (static_cast<std::int64_t>(heap.size()) > kLeaders) {
      std::pop_heap(heap.begin(), heap.end(), behind);
      heap.pop_back();
      SetWhole(key, board, false);
    }
    for (const Entry& entry : heap) Insert(key, entry);
  }
}

// A pooled read connection, handed back when it goes out of scope.
class SqliteStore::Reader {
 public:
  Reader(SqliteStore& store, std::unique_ptr<sql::Connection> db) : store_(store), db_(std::move(db)) {}
  Reader(Reader&& other) noexcept : store_(other.store_), db_(std::move(other.db_)) {}
  ~Reader() {
    if (!db_) return;
    std::lock_guard lock(store_.poolMutex_);
    if (store_.idleReaders_.size() < kIdleReaders) store_.idleReaders_.push_back(std::move(db_));
  }
  sql::Connection& operator*() { return *db_; }

 private:
  SqliteStore& store_;
  std::unique_ptr<sql::Connection> db_;
};

SqliteStore::SqliteStore(const std::filesystem::path& file, bool backgroundCheckpoints) : file_(file) {
  writer_ = std::make_unique<sql::Connection>(file);
  leaders_ = std::make_unique<Leaders>(*writer_);
  // Room for every page a vote group touches, so that the writer reads none
  // back from the file (SQLite's default is 2 MB); taken only as pages come.
  writer_->Exec("PRAGMA cache_size=-262144");
  std::lock_guard lock(writeMutex_);
  {
    sql::Transaction tx(*writer_);
    auto has = [this](const char* name) {
      Query q(*writer_, "SELECT 1 FROM sqlite_schema WHERE name = ?");
      q->Bind(1, name);
      return q->Step();
    };
    const bool counted = has("user_point_counts");
    const bool led = has("user_leaders");
    // An older server kept an index of every player's points for each
    // ranking, which every vote had to update, and no leaders: a file it
    // wrote last has its leaders found afresh.
    const bool indexed = has("users_total");
    writer_->Exec(kSchema);
    for (const char* index : {"users_total", "users_week", "users_month", "users_fav_total", "users_fav_week",
                              "users_fav_month"})
      writer_->Exec((std::string("DROP INDEX IF EXISTS ") + index).c_str());
    CreatePointCountTriggers(*writer_);
    // A file made before the counts or the leaders were kept counts its
    // players once (and so does one whose counts were set aside).
    if (!counted) writer_->Exec(AddPointCounts(PointCountRows("users", 1)).c_str());
    if (!counted || !led || indexed) leaders_->Rebuild();
    tx.Commit();
  }
  {
    // Files made before players had secrets, vote ids or nickname keys gain
    // the columns; their players keep working without them.
    sql::Transaction tx(*writer_);
    bool keyed = true;
    for (const char* column : {"secret_hash", "last_vote_id", "name_key"}) {
      bool present = false;
      {
        Query columns(*writer_, "SELECT 1 FROM pragma_table_info('users') WHERE name = ?");
        columns->Bind(1, column);
        present = columns->Step();
      }
      if (!present) writer_->Exec((std::string("ALTER TABLE users ADD COLUMN ") + column + " TEXT NOT NULL DEFAULT ''").c_str());
      if (!present && std::string_view(column) == "name_key") keyed = false;
    }
    writer_->Exec("CREATE UNIQUE INDEX IF NOT EXISTS users_name_key ON users(app_id, name_key) WHERE name_key <> ''");
    if (!keyed) KeyStoredNicknames();
    tx.Commit();
  }
  if (backgroundCheckpoints) {
    // A server's writes wait only a moment for a lock another process (an
    // admin command) holds: every vote queued behind them waits too, and a
    // call that fails busy is answered as the protocol's failure, which the
    // game handles as any refused call.
    writer_->BusyTimeout(kServerBusyTimeout);
    // A checkpoint waits for the disk; inside a write it would hold every
    // queued vote back. CheckpointLoop() does them instead. The log is
    // reused from its start after each restart and is not cut back on the
    // way, unless a burst made it longer than 256 MB: shortening it takes
    // milliseconds inside the write that starts the log afresh, and growing
    // it again makes every sync of the log wait for the file system's
    // journal, which holds the vote writer's next write back meanwhile.
    writer_->Exec("PRAGMA wal_autocheckpoint=0");
    writer_->Exec("PRAGMA journal_size_limit=268435456");
    checkpointer_ = std::make_unique<sql::Connection>(file);
    checkpointer_->Exec("PRAGMA wal_autocheckpoint=0");
    checkpointThread_ = std::thread([this] { CheckpointLoop(); });
  }
}

void SqliteStore::CheckpointLoop() {
  std::unique_lock lock(voteMutex_);
  while (!stopping_) {
    lock.unlock();
    bool grew = false;
    try {
      grew = Checkpoint();
    } catch (const std::exception& e) {
      spdlog::error("checkpoint: {}", e.what());
    }
    lock.lock();
    // Often while votes come in, so that the log stays short and each
    // restart has little to copy; seldom while the store is idle.
    checkpointWake_.wait_for(lock, grew ? std::chrono::milliseconds(100) : std::chrono::seconds(1),
                             [this] { return stopping_; });
  }
}

bool SqliteStore::Checkpoint() {
  // A passive checkpoint copies the log back into the database without
  // holding any writer back. The log itself only starts afresh when a write
  // begins just as all of it has been copied, which under steady writes
  // hardly ever happens, so it would grow without end. Past a length, the
  // store's own writes are held for a restarting checkpoint, which makes the
  // next write begin the log afresh. (Left to wait for a gap between writes
  // by itself, a restart rarely finds one under load.)
  int logFrames = 0;
  auto passive = [this, &logFrames] {
    const auto start = std::chrono::steady_clock::now();
    int copied = 0;
    if (sqlite3_wal_checkpoint_v2(checkpointer_->Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                  &copied) != SQLITE_OK)
      return -1.0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  double took = passive();
  if (took < 0) return false;
  const bool grew = logFrames != checkpointedFrames_;
  checkpointedFrames_ = logFrames;
  constexpr int kRestartAboveFrames = 4096;  // 16 MB of 4 KB pages
  if (logFrames <= kRestartAboveFrames) return grew;
  // What a restart copies with writes held is what came in while the last
  // passive checkpoint ran, and most of its time is syncing that to the
  // disk. Each further passive pass syncs what came in during the one
  // before, so the window shrinks until only a moment's writes are left.
  for (int pass = 0; pass < 5 && took > 2; ++pass) {
    took = passive();
    if (took < 0) return grew;
  }
  std::lock_guard lock(writeMutex_);
  const auto start = std::chrono::steady_clock::now();
  sqlite3_wal_checkpoint_v2(writer_->Handle(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  checkpointedFrames_ = 0;
  const auto held = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // A few milliseconds is the rule; a slow disk shows here.
  if (held > 20) spdlog::warn("a write-ahead-log checkpoint held writes for {:.0f} ms", held);
  return grew;
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(voteMutex_);
    stopping_ = true;
  }
  checkpointWake_.notify_one();
  if (checkpointThread_.joinable()) checkpointThread_.join();
  voteQueued_.notify_one();
  if (voteWriter_.joinable()) voteWriter_.join();
  {
    std::lock_guard lock(answerMutex_);
    answersEnd_ = true;
  }
  answerQueued_.notify_one();
  if (answerer_.joinable()) answerer_.join();
}

void SqliteStore::KeyStoredNicknames() {
  // Names stay as they were stored. A name whose key an earlier player's
  // name already has keeps no key (its bytes stay unique) and is kept as a
  // clash for the admin to settle.
  std::vector<std::tuple<std::int64_t, std::string, std::string>> named;
  {
    Query q(*writer_, "SELECT id, app_id, name FROM users WHERE name <> '' ORDER BY id");
    while (q->Step()) named.emplace_back(q->Int(0), q->Text(1), q->Text(2));
  }
  for (const auto& [id, appId, name] : named) {
    const std::string key = NicknameKey(name);
    if (key.empty()) continue;
    std::optional<std::int64_t> holder;
    {
      Query q(*writer_, "SELECT id FROM users WHERE app_id = ? AND name_key = ?");
      q->Bind(1, appId).Bind(2, key);
      if (q->Step()) holder = q->Int(0);
    }
    if (holder) {
      Query(*writer_, "INSERT INTO nickname_clashes(app_id, user_id, name, holder_id) VALUES(?, ?, ?, ?)")
          ->Bind(1, appId).Bind(2, id).Bind(3, name).Bind(4, *holder).Run();
    } else {
      Query(*writer_, "UPDATE users SET name_key = ? WHERE id = ?")->Bind(1, key).Bind(2, id).Run();
    }
  }
}

SqliteStore::Reader SqliteStore::Read() {
  {
    std::lock_guard lock(poolMutex_);
    if (!idleReaders_.empty()) {
      auto db = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      return Reader(*this, std::move(db));
    }
  }
  return Reader(*this, std::make_unique<sql::Connection>(file_));
}

// ---------------------------------------------------------------- settings

bool SqliteStore::IsSeeded() {
  auto db = Read();
  Query q(*db, "SELECT 1 FROM settings WHERE key = 'seeded_at'");
  return q->Step();
}

void SqliteStore::Seed(const SeedContent& content, LocalSeconds now, const ElectionSchedule& schedule) {
  std::lock_guard lock(writeMutex_);
  sql::Connection& db = *writer_;
  sql::Transaction tx(db);
  {
    Query seeded(db, "SELECT 1 FROM settings WHERE key = 'seeded_at'");
    if (seeded->Step()) return;  // another process got there first
  }
  int groupPos = 0;
  for (const Group& g : content.groups) {
    Query(db, "INSERT INTO groups(app_id, app_type, group_name, position) VALUES(?, ?, ?, ?)")
        ->Bind(1, g.appId).Bind(2, g.appType).Bind(3, g.groupName).Bind(4, groupPos++).Run();
    int memberPos = 0;
    for (const std::string& name : g.members) {
      Query(db, "INSERT INTO members(app_id, name, position) VALUES(?, ?, ?)")
          ->Bind(1, g.appId).Bind(2, name).Bind(3, memberPos++).Run();
    }
  }
  const int past = static_cast<int>(content.pastElections.size());
  const LocalSeconds thisMonth = StartOfMonth(now);
  for (int i = 0; i < past; ++i) {
    const int number = i + 1;
    const LocalSeconds starts = AddMonths(thisMonth, i - past);
    const LocalSeconds ends = AddMonths(thisMonth, i - past + 1);
    Query(db, "INSERT INTO elections(number, starts, ends, closed, closed_at) VALUES(?, ?, ?, 1, ?)")
        ->Bind(1, number)
        .Bind(2, StoredSeconds(starts))
        .Bind(3, StoredSeconds(ends))
        .Bind(4, StoredSeconds(ends))
        .Run();
    // Every member gets a frozen row, with 0 for those the content leaves out.
    Query(db, "INSERT INTO results(election, member_id, points) SELECT ?, id, 0 FROM members")
        ->Bind(1, number).Run();
    for (const auto& [appId, points] : content.pastElections[static_cast<std::size_t>(i)]) {
      for (const auto& [member, value] : points) {
        Query(db,
              "UPDATE results SET points = ? WHERE election = ? AND member_id = "
              "(SELECT id FROM members WHERE app_id = ? AND name = ?)")
            ->Bind(1, value).Bind(2, number).Bind(3, appId).Bind(4, member).Run();
      }
    }
  }
  const LocalSeconds runningStart = schedule.AlignedStart(now);
  Query(db, "INSERT INTO elections(number, starts, ends, closed) VALUES(?, ?, ?, 0)")
      ->Bind(1, past + 1)
      .Bind(2, StoredSeconds(runningStart))
      .Bind(3, StoredSeconds(schedule.EndFor(runningStart)))
      .Run();
  // Sample players keep their ids; AUTOINCREMENT then issues real players
  // ids above the highest of them.
  for (const User& u : content.samplePlayers) {
    Query(db,
          "INSERT INTO users(id, app_id, name, favorite, level, image, point_total, point_week, week_key, "
          "point_month, month_key, created, name_key) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        ->Bind(1, u.id)
        .Bind(2, u.appId)
        .Bind(3, u.name)
        .Bind(4, u.favorite)
        .Bind(5, u.level)
        .Bind(6, u.image)
        .Bind(7, u.pointTotal)
        .Bind(8, u.pointWeek)
        .Bind(9, WeekKey(now))
        .Bind(10, u.pointMonth)
        .Bind(11, MonthKey(now))
        .Bind(12, FormatDateTime(now))
        .Bind(13, NicknameKey(u.name))
        .Run();
    // What they earned this month they cast as votes for their favourite.
    Query(db,
          "INSERT INTO votes(election, member_id, points) SELECT ?, id, ? FROM members WHERE app_id = ? AND name = ? "
          "ON CONFLICT(election, member_id) DO UPDATE SET points = points + excluded.points")
        ->Bind(1, past + 1).Bind(2, u.pointMonth).Bind(3, u.appId).Bind(4, u.favorite).Run();
  }
  leaders_->Rebuild();
  Query(db, "INSERT INTO quiz_sets(number, imported, body) VALUES(1, ?, ?)")
      ->Bind(1, FormatDateTime(now))
      .Bind(2, content.quizSet.value_or(R"({"quiz":[],"choice":[]})"))
      .Run();
  Query(db, "INSERT INTO settings(key, value) VALUES('seeded_at', ?)")->Bind(1, FormatDateTime(now)).Run();
  tx.Commit();
}

// ---------------------------------------------------------------- players

std::int64_t SqliteStore::AddUser(const std::string& appId, const std::string& secretHash, LocalSeconds now) {
  std::lock_guard lock(writeMutex_);
  sql::Transaction tx(*writer_);
  Query(*writer_, "INSERT INTO users(app_id, created, secret_hash) VALUES(?, ?, ?)")
      ->Bind(1, appId).Bind(2, FormatDateTime(now)).Bind(3, secretHash).Run();
  const std::int64_t id = writer_->LastInsertId();
  tx.Commit();
  return id;
}

std::optional<User> SqliteStore::FindUser(const std::string& appId, std::int64_t id, LocalSeconds now) {
  auto db = Read();
  Query q(*db, std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ? AND app_id = ?");
  q->Bind(1, id).Bind(2, appId);
  if (!q->Step()) return std::nullopt;
  return ReadUser(*q, WeekKey(now), MonthKey(now));
}

std::optional<std::string> SqliteStore::SecretHash(const std::string& appId, std::int64_t id) {
  auto db = Read();
  Query q(*db, "SELECT secret_hash FROM users WHERE id = ? AND app_id = ?");
  q->Bind(1, id).Bind(2, appId);
  if (!q->Step()) return std::nullopt;
  return q->Text(0);
}

NameChange SqliteStore::SetUserName(const std::string& appId, std::int64_t id, const std::string& name) {
  const std::string key = NicknameKey(name);
  std::lock_guard lock(writeMutex_);
  sql::Transaction tx(*writer_);
  {
    // "name_key <> ''" lets the lookup use the partial unique index on the
    // keys (a checked nickname never has an empty one) instead of scanning
    // every player while the write lock is held.
    Query taken(*writer_, "SELECT id FROM users WHERE app_id = ? AND name_key = ? AND name_key <> '' AND id <> ?");
    taken->Bind(1, appId).Bind(2, key).Bind(3, id);
    if (taken->Step()) return NameChange::Taken;
  }
  try {
    Query(*writer_, "UPDATE users SET name = ?, name_key = ? WHERE id = ? AND app_id = ?")
        ->Bind(1, name).Bind(2, key).Bind(3, id).Bind(4, appId).Run();
  } catch (const sql::Error& e) {
    // Another process took the name between the check and the update.
    if (e.IsConstraint()) return NameChange::Taken;
    throw;
  }
  if (writer_->Changes() == 0) return NameChange::UnknownUser;
  tx.Commit();
  return NameChange::Stored;
}

bool SqliteStore::SetFavorite(const std::string& appId, std::int64_t id, const std::string& member) {
  std::lock_guard lock(writeMutex_);
  sql::Transaction tx(*writer_);
  CountedPoints before;
  {
    Query q(*writer_,
            "SELECT favorite, point_total, point_week, week_key, point_month, month_key FROM users "
            "WHERE id = ? AND app_id = ?");
    q->Bind(1, id).Bind(2, appId);
    if (!q->Step()) return false;
    before = {q->Text(0), q->Int(1), q->Int(2), q->Text(3), q->Int(4), q->Text(5)};
  }
  // The counts follow by the trigger on favourite changes.
  Query(*writer_, "UPDATE users SET favorite = ? WHERE id = ? AND app_id = ?")
      ->Bind(1, member).Bind(2, id).Bind(3, appId).Run();
  CountedPoints after = before;
  after.favorite = member;
  try {
    leaders_->Begin();
    leaders_->Move(appId, id, before, after);
    tx.Commit();
  } catch (...) {
    leaders_->Forget();
    throw;
  }
  return true;
}

std::optional<bool> SqliteStore::RaiseLevel(const std::string& appId, std::int64_t id, int maxLevel) {
  std::lock_guard lock(writeMutex_);
  sql::Transaction tx(*writer_);
  Query(*writer_, "UPDATE users SET level = level + 1 WHERE id = ? AND app_id = ? AND level < ?")
      ->Bind(1, id).Bind(2, appId).Bind(3, maxLevel).Run();
  if (writer_->Changes() > 0) {
    tx.Commit();
    return true;
  }
  Query q(*writer_, "SELECT 1 FROM users WHERE id = ? AND app_id = ?");
  q->Bind(1, id).Bind(2, appId);
  if (!q->Step()) return std::nullopt;
  return false;
}

std::optional<std::string> SqliteStore::SetUserImage(const std::string& appId, std::int64_t id,
                                                     const std::string& image) {
  std::lock_guard lock(writeMutex_);
  sql::Transaction tx(*writer_);
  std::string previous;
  {
    Query q(*writer_, "SELECT image FROM users WHERE id = ? AND app_id = ?");
    q->Bind(1, id).Bind(2, appId);
    if (!q->Step()) return std::nullopt;
    previous = q->Text(0);
  }
  Query(*writer_, "UPDATE users SET image = ? WHERE id = ?")->Bind(1, image).Bind(2, id).Run();
  tx.Commit();
  return previous;
}

UserRanking SqliteStore::RankUsers(const RankingQuery& query) {
  const std::string week = WeekKey(query.now), month = MonthKey(query.now);
  const int period = static_cast<int>(query.period);
  const std::string key = query.period == RankingPeriod::Week    ? week
                          : query.period == RankingPeriod::Month ? month
                                                                 : std::string();
  auto db = Read();
  UserRanking out;
  {
    // The first players are the ranking's leaders; more than those are
    // looked for among every player.
    const bool leaders = query.limit <= kLeadersAtLeast;
    Query q(*db, leaders ? "SELECT " + JoinedUserColumns() +
                               " FROM user_leaders l JOIN users u ON u.id = l.user_id WHERE l.app_id = ?1 AND "
                               "l.member = ?2 AND l.period = ?3 AND l.period_key = ?4 ORDER BY l.points DESC, "
                               "l.user_id LIMIT ?5"
                         : RankingScan(kUserColumns, period, !query.member.empty()));
    if (leaders) q->Bind(1, query.appId).Bind(2, query.member).Bind(3, period).Bind(4, key).Bind(5, query.limit);
    else BindRankingScan(*q, query.appId, query.member, period, key, query.limit);
    std::int64_t previousPoints = -1;
    int previousRank = 0;
    int index = 0;
    while (q->Step()) {
      RankedUser r{ReadUser(*q, week, month), 0};
      const std::int64_t points = query.period == RankingPeriod::Total  ? r.user.pointTotal
                                  : query.period == RankingPeriod::Week ? r.user.pointWeek
                                                                        : r.user.pointMonth;
      ++index;
      r.rank = points == previousPoints ? previousRank : index;
      previousPoints = points;
      previousRank = r.rank;
      out.top.push_back(std::move(r));
    }
  }
  // The players with more than the given points, from the per-score counts.
  auto countAbove = [&](std::int64_t points) {
    Query q(*db,
            "SELECT COALESCE(SUM(players), 0) FROM user_point_counts WHERE app_id = ? AND member = ? AND period = ? "
            "AND period_key = ? AND level = ? AND bucket > ? AND bucket <= ?");
    std::int64_t above = 0;
    for (const CountRange& range : RangesAbove(points)) {
      q->Bind(1, query.appId)
          .Bind(2, query.member)
          .Bind(3, static_cast<int>(query.period))
          .Bind(4, key)
          .Bind(5, range.level)
          .Bind(6, range.above)
          .Bind(7, range.upTo);
      q->Step();
      above += q->Int(0);
      q->Reset();
    }
    return above;
  };
  {
    // Every counted player has points, so the top level's buckets hold each
    // ranked player once.
    Query q(*db,
            "SELECT COALESCE(SUM(players), 0) FROM user_point_counts WHERE app_id = ? AND member = ? AND period = ? "
            "AND period_key = ? AND level = ?");
    q->Bind(1, query.appId)
        .Bind(2, query.member)
        .Bind(3, static_cast<int>(query.period))
        .Bind(4, key)
        .Bind(5, kCountLevels - 1);
    q->Step();
    out.rankedCount = q->Int(0);
  }
  if (query.requester) {
    std::optional<User> me;
    {
      Query q(*db, std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ? AND app_id = ?");
      q->Bind(1, *query.requester).Bind(2, query.appId);
      if (q->Step()) me = ReadUser(*q, week, month);
    }
    if (me) {
      out.requesterPoints = query.period == RankingPeriod::Total  ? me->pointTotal
                            : query.period == RankingPeriod::Week ? me->pointWeek
                                                                  : me->pointMonth;
      const bool fan = query.member.empty() || me->favorite == query.member;
      // A player of the list without points in the period stands after
      // every ranked player, and is counted with them.
      if (fan) out.requesterRank = out.requesterPoints > 0 ? countAbove(out.requesterPoints) + 1 : ++out.rankedCount;
    }
  }
  return out;
}

// ---------------------------------------------------------------- elections

void SqliteStore::CloseLocked(const ElectionInfo& running, LocalSeconds closedAt, const ElectionSchedule& schedule) {
  sql::Connection& db = *writer_;
  Query(db, "UPDATE elections SET closed = 1, closed_at = ?, ends = ? WHERE number = ? AND closed = 0")
      ->Bind(1, StoredSeconds(closedAt)).Bind(2, StoredSeconds(closedAt)).Bind(3, running.number).Run();
  if (db.Changes() == 0) return;
  Query(db,
        "INSERT INTO results(election, member_id, points) "
        "SELECT ?1, m.id, COALESCE(v.points, 0) FROM members m "
        "LEFT JOIN votes v ON v.member_id = m.id AND v.election = ?1")
      ->Bind(1, running.number)
      .Run();
  Query(db, "INSERT INTO elections(number, starts, ends, closed) VALUES(?, ?, ?, 0)")
      ->Bind(1, running.number + 1)
      .Bind(2, StoredSeconds(closedAt))
      .Bind(3, StoredSeconds(schedule.EndFor(closedAt)))
      .Run();
}

std::vector<ElectionInfo> SqliteStore::AdvanceLocked(LocalSeconds now, const ElectionSchedule& schedule) {
  std::vector<ElectionInfo> closed;
  for (;;) {
    std::optional<ElectionInfo> running = QueryRunning(*writer_);
    if (!running) {
      // Only when the running row went missing: open one so votes have a home.
      int last = 0;
      {
        Query q(*writer_, "SELECT COALESCE(MAX(number), 0) FROM elections");
        q->Step();
        last = static_cast<int>(q->Int(0));
      }
      const LocalSeconds start = schedule.AlignedStart(now);
      Query(*writer_, "INSERT INTO elections(number, starts, ends, closed) VALUES(?, ?, ?, 0)")
          ->Bind(1, last + 1).Bind(2, StoredSeconds(start)).Bind(3, StoredSeconds(schedule.EndFor(start))).Run();
      continue;
    }
    if (running->ends > now) break;
    CloseLocked(*running, running->ends, schedule);
    running->closed = true;
    closed.push_back(*running);
  }
  return closed;
}

std::vector<ElectionInfo> SqliteStore::AdvanceElections(LocalSeconds now, const ElectionSchedule& schedule) {
  {
    // Most calls find nothing due; they need no write lock.
    auto db = Read();
    std::optional<ElectionInfo> running = QueryRunning(*db);
    if (running && running->ends > now) return {};
  }
  std::lock_guard lock(writeMutex_);
  sql::Transaction tx(*writer_);
  auto closed = AdvanceLocked(now, schedule);
  tx.Commit();
  return closed;
}

ElectionClose SqliteStore::CloseRunningElection(LocalSeconds now, const ElectionSchedule& schedule) {
  std::lock_guard lock(writeMutex_);
  sql::Transaction tx(*writer_);
  AdvanceLocked(now, schedule);
  std::optional<ElectionInfo> running = QueryRunning(*writer_);
  if (!running) return {};
  if (now <= running->starts) return {ElectionClose::Outcome::BeforeStart, *running};
  CloseLocked(*running, now, schedule);
  tx.Commit();
  running->ends = now;
  running->closed = true;
  return {ElectionClose::Outcome::Closed, *running};
}

std::optional<ElectionInfo> SqliteStore::RunningElection() {
  auto db = Read();
  return QueryRunning(*db);
}

std::optional<ElectionInfo> SqliteStore::FindElection(int number) {
  auto db = Read();
  Query q(*db, "SELECT number, starts, ends, closed FROM elections WHERE number = ?");
  q->Bind(1, number);
  if (!q->Step()) return std::nullopt;
  return ReadElection(*q);
}

std::vector<ElectionInfo> SqliteStore::ClosedElections() {
  auto db = Read();
  Query q(*db, "SELECT number, starts, ends, closed FROM elections WHERE closed = 1 ORDER BY number");
  std::vector<ElectionInfo> out;
  while (q->Step()) out.push_back(ReadElection(*q));
  return out;
}

std::vector<RankedPerson> SqliteStore::ElectionRanking(int number, const std::vector<std::string>& appIds) {
  auto db = Read();
  bool closed = false;
  {
    Query q(*db, "SELECT closed FROM elections WHERE number = ?");
    q->Bind(1, number);
    if (!q->Step()) return {};
    closed = q->Int(0) != 0;
  }
  struct Row {
    RankedPerson person;
    std::int64_t groupPos;
    std::int64_t memberPos;
  };
  std::vector<Row> rows;
  for (const std::string& appId : appIds) {
    // A closed election answers its frozen rows, the running one the live count.
    Query q(*db, closed ? "SELECT m.name, m.app_id, g.group_name, r.points, g.position, m.position "
                          "FROM results r JOIN members m ON m.id = r.member_id JOIN groups g ON g.app_id = m.app_id "
                          "WHERE r.election = ? AND m.app_id = ?"
                        : "SELECT m.name, m.app_id, g.group_name, COALESCE(v.points, 0), g.position, m.position "
                          "FROM members m JOIN groups g ON g.app_id = m.app_id "
                          "LEFT JOIN votes v ON v.member_id = m.id AND v.election = ? WHERE m.app_id = ?");
    q->Bind(1, number).Bind(2, appId);
    while (q->Step()) {
      rows.push_back(Row{RankedPerson{q->Text(0), q->Text(1), q->Text(2), q->Int(3), 0}, q->Int(4), q->Int(5)});
    }
  }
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

// One group of votes, inside its transaction. Votes for one member, and votes
// of one player, add up: each member's points are written once per election
// the group's votes go to, and each player's once per week and month, however
// many votes the group holds, with the same totals as writing the votes one
// by one in their order. Its statements are OR FAIL rather than SQLite's
// default OR ABORT: a statement that fails fails the whole transaction
// anyway, so none needs an undo journal of its own, which would copy every
// page it touches and free the copies again.
class SqliteStore::VoteGroup {
 public:
  explicit VoteGroup(SqliteStore& store) : store_(store), db_(*store.writer_) {}

  VoteResult Add(const VoteOrder& vote);
  // Writes what is still added up.
  void Finish();

 private:
  struct Player {
    std::string appId;
    std::int64_t id = 0;
    bool exists = false;
    std::string secretHash;
    // Points added up since the last write, for the week and month of the keys.
    std::int64_t points = 0;
    std::string voteId;  // the last vote id added up, "" for none
    bool pending = false;
    std::string weekKey;
    std::string monthKey;
    CountedPoints stored;  // as the row holds them, written points included
  };
  struct PeriodKeys {
    LocalSeconds at{};
    std::string week;
    std::string month;
  };
  std::optional<std::int64_t> MemberId(const std::string& appId, const std::string& member);
  Player& PlayerOf(const std::string& appId, std::int64_t id);
  // The week and month keys of a moment; votes come in runs of one second.
  const PeriodKeys& KeysAt(LocalSeconds t);
  void WriteMembers();
  void WritePlayer(Player& player);

  SqliteStore& store_;
  sql::Connection& db_;
  std::optional<ElectionInfo> running_;               // the election of the votes so far
  std::map<std::int64_t, std::int64_t> memberPoints_;  // member id → points for running_
  std::map<std::pair<std::string, std::int64_t>, Player> players_;
  std::optional<PeriodKeys> keys_;
  // What the group's players add to each row of user_point_counts (app,
  // member, period, key, level, bucket), written once by Finish.
  std::map<std::tuple<std::string, std::string, int, std::string, int, std::int64_t>, std::int64_t> counts_;
  Leaders& leaders_{*store_.leaders_};
};

std::optional<std::int64_t> SqliteStore::VoteGroup::MemberId(const std::string& appId, const std::string& member) {
  auto& known = store_.memberIds_;
  if (auto it = known.find({appId, member}); it != known.end()) return it->second;
  Query q(db_, "SELECT id FROM members WHERE app_id = ? AND name = ?");
  q->Bind(1, appId).Bind(2, member);
  if (!q->Step()) return std::nullopt;
  const std::int64_t id = q->Int(0);
  known.emplace(std::make_pair(appId, member), id);
  return id;
}

SqliteStore::VoteGroup::Player& SqliteStore::VoteGroup::PlayerOf(const std::string& appId, std::int64_t id) {
  auto [it, added] = players_.try_emplace({appId, id});
  Player& player = it->second;
  if (added) {
    player.appId = appId;
    player.id = id;
    Query q(db_,
            "SELECT secret_hash, favorite, point_total, point_week, week_key, point_month, month_key FROM users "
            "WHERE id = ? AND app_id = ?");
    q->Bind(1, id).Bind(2, appId);
    if (q->Step()) {
      player.exists = true;
      player.secretHash = q->Text(0);
      player.stored = {q->Text(1), q->Int(2), q->Int(3), q->Text(4), q->Int(5), q->Text(6)};
    }
  }
  return player;
}

const SqliteStore::VoteGroup::PeriodKeys& SqliteStore::VoteGroup::KeysAt(LocalSeconds t) {
  if (!keys_ || keys_->at != t) keys_ = PeriodKeys{t, WeekKey(t), MonthKey(t)};
  return *keys_;
}

VoteResult SqliteStore::VoteGroup::Add(const VoteOrder& vote) {
  VoteResult result;
  const auto memberId = MemberId(vote.appId, vote.member);
  if (!memberId) return result;
  Player* player = vote.userId ? &PlayerOf(vote.appId, *vote.userId) : nullptr;
  // A vote for a player it may not act for is refused whole; one naming an
  // unknown player counts for the member alone.
  if (player && player->exists && !MayActFor(vote.secretHash, player->secretHash, vote.requireSecret)) {
    result.wrongSecret = true;
    return result;
  }
  // The vote belongs to the election running at its moment, so a period that
  // has just ended is closed first (after the votes before this one), in the
  // same transaction.
  if (!running_ || running_->ends <= vote.now) {
    WriteMembers();
    store_.AdvanceLocked(vote.now, vote.schedule);
    running_ = QueryRunning(db_);
  }
  if (!running_) return result;
  memberPoints_[*memberId] += vote.points;
  result.counted = true;
  result.election = running_->number;
  if (player && player->exists) {
    const PeriodKeys& keys = KeysAt(vote.now);
    // Points of another week or month than those added up so far restart
    // that period's count, so what came before is written first.
    if (player->pending && (player->weekKey != keys.week || player->monthKey != keys.month)) WritePlayer(*player);
    player->weekKey = keys.week;
    player->monthKey = keys.month;
    player->points += vote.userPoints;
    if (!vote.voteId.empty()) player->voteId = vote.voteId;
    player->pending = true;
    result.userCounted = true;
  }
  return result;
}

void SqliteStore::VoteGroup::WriteMembers() {
  for (const auto& [memberId, points] : memberPoints_) {
    Query(db_, "UPDATE OR FAIL votes SET points = points + ? WHERE election = ? AND member_id = ?")
        ->Bind(1, points).Bind(2, running_->number).Bind(3, memberId).Run();
    if (db_.Changes() == 0) {
      Query(db_, "INSERT OR FAIL INTO votes(election, member_id, points) VALUES(?, ?, ?)")
          ->Bind(1, running_->number).Bind(2, memberId).Bind(3, points).Run();
    }
  }
  memberPoints_.clear();
}

void SqliteStore::VoteGroup::WritePlayer(Player& player) {
  Query(db_,
        "UPDATE OR FAIL users SET point_total = point_total + ?1, "
        "point_week = CASE WHEN week_key = ?2 THEN point_week + ?1 ELSE ?1 END, week_key = ?2, "
        "point_month = CASE WHEN month_key = ?3 THEN point_month + ?1 ELSE ?1 END, month_key = ?3, "
        "last_vote_id = CASE WHEN ?6 = '' THEN last_vote_id ELSE ?6 END "
        "WHERE id = ?4 AND app_id = ?5")
      ->Bind(1, player.points)
      .Bind(2, player.weekKey)
      .Bind(3, player.monthKey)
      .Bind(4, player.id)
      .Bind(5, player.appId)
      .Bind(6, player.voteId)
      .Run();
  const CountedPoints& before = player.stored;
  CountedPoints after = before;
  after.total += player.points;
  after.week = (before.weekKey == player.weekKey ? before.week : 0) + player.points;
  after.weekKey = player.weekKey;
  after.month = (before.monthKey == player.monthKey ? before.month : 0) + player.points;
  after.monthKey = player.monthKey;
  for (const PointCountChange& c : PointCountChanges(before, after))
    counts_[{player.appId, c.member, c.period, c.periodKey, c.level, c.bucket}] += c.delta;
  leaders_.Move(player.appId, player.id, before, after);
  player.stored = std::move(after);
  player.points = 0;
  player.voteId.clear();
  player.pending = false;
}

void SqliteStore::VoteGroup::Finish() {
  WriteMembers();
  for (auto& [key, player] : players_) {
    if (player.pending) WritePlayer(player);
  }
  // Players of one score in a ranking share its count rows: each is written
  // once for the whole group, and dropped once nobody is counted in it.
  for (const auto& [row, delta] : counts_) {
    if (delta == 0) continue;
    const auto& [appId, member, period, periodKey, level, bucket] = row;
    Query q(db_,
            "UPDATE OR FAIL user_point_counts SET players = players + ? WHERE app_id = ? AND member = ? AND "
            "period = ? AND period_key = ? AND level = ? AND bucket = ? RETURNING players");
    q->Bind(1, delta).Bind(2, appId).Bind(3, member).Bind(4, period).Bind(5, periodKey).Bind(6, level).Bind(7, bucket);
    // A statement with RETURNING makes its change at its first step.
    if (!q->Step()) {
      Query(db_,
            "INSERT OR FAIL INTO user_point_counts(app_id, member, period, period_key, level, bucket, players) "
            "VALUES(?, ?, ?, ?, ?, ?, ?)")
          ->Bind(1, appId).Bind(2, member).Bind(3, period).Bind(4, periodKey).Bind(5, level).Bind(6, bucket).Bind(7, delta)
          .Run();
    } else if (q->Int(0) == 0) {
      Query(db_,
            "DELETE FROM user_point_counts WHERE app_id = ? AND member = ? AND period = ? AND period_key = ? AND "
            "level = ? AND bucket = ?")
          ->Bind(1, appId).Bind(2, member).Bind(3, period).Bind(4, periodKey).Bind(5, level).Bind(6, bucket).Run();
    }
  }
  counts_.clear();
}

void SqliteStore::WriteVotes(std::vector<PendingVote>& batch) {
  std::lock_guard lock(writeMutex_);
  try {
    sql::Transaction tx(*writer_);
    leaders_->Begin();
    VoteGroup group(*this);
    for (PendingVote& vote : batch) vote.result = group.Add(vote.order);
    group.Finish();
    tx.Commit();
  } catch (...) {
    // Nothing of the group was stored; every caller in it hears why.
    leaders_->Forget();
    const std::exception_ptr error = std::current_exception();
    for (PendingVote& vote : batch) {
      vote.result = VoteResult{};
      vote.error = error;
    }
  }
}

void SqliteStore::CastVote(VoteOrder vote, VoteDone done) {
  bool queued = false;
  bool wake = false;
  {
    std::lock_guard lock(voteMutex_);
    if (!stopping_) {
      if (!voteWriter_.joinable()) {
        answerer_ = std::thread([this] { AnswerLoop(); });
        voteWriter_ = std::thread([this] { VoteWriterLoop(); });
      }
      voteQueue_.push_back(PendingVote{std::move(vote), std::move(done), {}, nullptr});
      votesQueued_.store(true, std::memory_order_release);
      queued = true;
      wake = writerAsleep_;
    }
  }
  if (wake) voteQueued_.notify_one();
  if (!queued) done(VoteResult{}, std::make_exception_ptr(std::runtime_error("the store is closing")));
}

// One thread writes every vote group: under steady votes it never sleeps, so
// no group waits for a writer to wake up, and no caller writes for others.
// Once a group's transaction has committed, it goes to the answering thread.
void SqliteStore::VoteWriterLoop() {
  std::unique_lock lock(voteMutex_);
  std::vector<PendingVote> batch;
  for (;;) {
    if (voteQueue_.empty() && !stopping_) {
      // Under steady votes the next one comes within microseconds: the
      // writer looks out for it a moment before it sleeps, since falling
      // asleep and being woken costs it (and the thread that wakes it) more.
      lock.unlock();
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(30);
      while (!votesQueued_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) {
      }
      lock.lock();
      writerAsleep_ = true;
      voteQueued_.wait(lock, [this] { return stopping_ || !voteQueue_.empty(); });
      writerAsleep_ = false;
    }
    if (voteQueue_.empty()) return;  // stopping, nothing left
    batch.swap(voteQueue_);
    votesQueued_.store(false, std::memory_order_relaxed);
    lock.unlock();
    WriteVotes(batch);
    bool wake = false;
    {
      std::lock_guard answers(answerMutex_);
      if (answerQueue_.empty()) {
        // The vectors trade places, so neither allocates again.
        answerQueue_.swap(batch);
      } else {
        std::move(batch.begin(), batch.end(), std::back_inserter(answerQueue_));
        batch.clear();
      }
      wake = answererAsleep_;
    }
    if (wake) answerQueued_.notify_one();
    lock.lock();
  }
}

// Tells the callers of the written groups, in their order, and frees what
// their votes held.
void SqliteStore::AnswerLoop() {
  std::unique_lock lock(answerMutex_);
  std::vector<PendingVote> written;
  for (;;) {
    answererAsleep_ = true;
    answerQueued_.wait(lock, [this] { return answersEnd_ || !answerQueue_.empty(); });
    answererAsleep_ = false;
    if (answerQueue_.empty()) return;  // the writer has stopped, nothing left
    written.swap(answerQueue_);
    lock.unlock();
    {
      // Each event loop the answers go to is woken once for all of them.
      AnswerBatch batch;
      for (PendingVote& vote : written) {
        try {
          vote.done(vote.result, vote.error);
        } catch (const std::exception& e) {
          spdlog::error("a vote's answer failed: {}", e.what());
        }
      }
    }
    written.clear();
    lock.lock();
  }
}

// ---------------------------------------------------------------- quizzes, reports

int SqliteStore::ImportQuizSet(const std::string& body, LocalSeconds now) {
  std::lock_guard lock(writeMutex_);
  sql::Transaction tx(*writer_);
  int number = 0;
  {
    Query q(*writer_, "SELECT COALESCE(MAX(number), 0) + 1 FROM quiz_sets");
    q->Step();
    number = static_cast<int>(q->Int(0));
  }
  Query(*writer_, "INSERT INTO quiz_sets(number, imported, body) VALUES(?, ?, ?)")
      ->Bind(1, number).Bind(2, FormatDateTime(now)).Bind(3, body).Run();
  tx.Commit();
  return number;
}

StoreStats SqliteStore::Stats() {
  auto db = Read();
  StoreStats s;
  auto count = [&](const char* sqlText) {
    Query q(*db, sqlText);
    q->Step();
    return q->Int(0);
  };
  s.players = count("SELECT COUNT(*) FROM users");
  s.playersWithName = count("SELECT COUNT(*) FROM users WHERE name <> ''");
  s.mistakeReports = count("SELECT COUNT(*) FROM mistake_reports");
  s.closedElections = static_cast<int>(count("SELECT COUNT(*) FROM elections WHERE closed = 1"));
  s.quizSet = static_cast<int>(count("SELECT COALESCE(MAX(number), 0) FROM quiz_sets"));
  {
    Query q(*db, "SELECT c.app_id, c.user_id, c.name, c.holder_id, COALESCE(h.name, '') FROM nickname_clashes c "
                 "LEFT JOIN users h ON h.id = c.holder_id ORDER BY c.user_id");
    while (q->Step()) s.nicknameClashes.push_back({q->Text(0), q->Int(1), q->Text(2), q->Int(3), q->Text(4)});
  }
  s.running = QueryRunning(*db);
  if (s.running) {
    Query q(*db, "SELECT COALESCE(SUM(points), 0) FROM votes WHERE election = ?");
    q->Bind(1, s.running->number);
    q->Step();
    s.runningPoints = q->Int(0);
  }
  return s;
}

}  // namespace vexilora::backend

// ---------------------------------------------------------------- operators' console

namespace vexilora::backend {

namespace {

std::int64_t FileBytes(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

// A row of a statement's answer, for the SQL the stores share.
class StatementRow final : public SqlRunner::Row {
 public:
  explicit StatementRow(const sql::Statement& s) : s_(s) {}
  std::int64_t Int(int column) const override { return s_.Int(column); }
  std::string Text(int column) const override { return s_.Text(column); }

 private:
  const sql::Statement& s_;
};

// The SQL the stores share, run on one of this file's connections.
class ConnectionRunner final : public SqlRunner {
 public:
  explicit ConnectionRunner(sql::Connection& db) : SqlRunner(SqlDialect(SqlDialect::Kind::kSqlite)), db_(db) {}

 protected:
  void RunSql(const std::string& sqlText, const std::vector<Value>& values, const OnRow& onRow) override {
    Query q(db_, sqlText);
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::visit([&](const auto& v) { q->Bind(static_cast<int>(i) + 1, v); }, values[i]);
    }
    const StatementRow row(*q);
    while (q->Step()) {
      if (onRow) onRow(row);
    }
  }
  void ExecSql(const std::string& sqlText) override { db_.Exec(sqlText.c_str()); }

 private:
  sql::Connection& db_;
};

}  // namespace

void SqliteStore::ReadSql(const SqlWork& work) {
  auto db = Read();
  ConnectionRunner runner(*db);
  work(runner);
}

void SqliteStore::WriteSql(const SqlWork& work) {
  std::lock_guard lock(writeMutex_);
  sql::Transaction tx(*writer_);
  ConnectionRunner runner(*writer_);
  work(runner);
  tx.Commit();
}

void SqliteStore::MakeTables(const SqlWork& work) {
  std::lock_guard lock(writeMutex_);
  ConnectionRunner runner(*writer_);
  work(runner);
}

std::vector<User> SqliteStore::SearchUsers(const std::string& text, LocalSeconds now, int limit) {
  auto db = Read();
  // instr() matches the text as it is: no LIKE wildcards to escape.
  Query q(*db, std::string("SELECT ") + kUserColumns +
                   " FROM users WHERE CAST(id AS TEXT) = ? OR (? <> '' AND instr(name, ?) > 0) ORDER BY id LIMIT ?");
  q->Bind(1, text).Bind(2, text).Bind(3, text).Bind(4, limit);
  std::vector<User> out;
  const std::string week = WeekKey(now), month = MonthKey(now);
  while (q->Step()) out.push_back(ReadUser(*q, week, month));
  return out;
}

bool SqliteStore::SetRunningElectionEnd(LocalSeconds ends) {
  std::lock_guard lock(writeMutex_);
  sql::Transaction tx(*writer_);
  const auto running = QueryRunning(*writer_);
  if (!running) return false;
  Query(*writer_, "UPDATE elections SET ends = ? WHERE number = ?")
      ->Bind(1, StoredSeconds(ends)).Bind(2, running->number).Run();
  tx.Commit();
  return true;
}

std::map<std::string, std::int64_t> SqliteStore::Health() {
  std::map<std::string, std::int64_t> out;
  out["store_bytes"] = FileBytes(file_);
  out["log_bytes"] = FileBytes(file_.string() + "-wal");
  {
    std::lock_guard lock(voteMutex_);
    out["votes_queued"] = static_cast<std::int64_t>(voteQueue_.size());
  }
  return out;
}

}  // namespace vexilora::backend

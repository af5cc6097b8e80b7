/*
 * Runs the settings, group, quiz, report and console queries that both stores share. Each method
 * wraps its statements in a callback that ReadSql or WriteSql runs on a connection; row callbacks
 * fill a local result, returned once the work is done. Console methods call ConsoleTables first,
 * since their queries need the tables it makes. Several writes lean on primary keys and ON
 * CONFLICT to replace, keep or add to a row in one statement.
 */
#include "backend/SqlStore.h"

#include <map>

namespace vexilora::backend {

namespace {

// The expires, at and hour columns hold StoredSeconds counts, while created is FormatDateTime
// text. IF NOT EXISTS leaves a table that is already there as it is, so a column added here
// doesn't reach an existing database.
constexpr const char* kConsoleSchema = R"SQL(
CREATE TABLE IF NOT EXISTS console_tokens(
  label TEXT PRIMARY KEY,
  hash TEXT NOT NULL,
  created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS console_sessions(
  hash TEXT PRIMARY KEY,
  label TEXT NOT NULL,
  expires {int64} NOT NULL);
CREATE TABLE IF NOT EXISTS console_audit(
  id {serial} PRIMARY KEY,
  who TEXT NOT NULL,
  at {int64} NOT NULL,
  what TEXT NOT NULL,
  before TEXT NOT NULL,
  after TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS console_activity(
  day TEXT NOT NULL,
  app_id TEXT NOT NULL,
  user_id {int64} NOT NULL,
  plays {int64} NOT NULL,
  PRIMARY KEY(day, app_id, user_id)){keyed};
CREATE TABLE IF NOT EXISTS console_vote_samples(
  election INTEGER NOT NULL,
  hour {int64} NOT NULL,
  points {int64} NOT NULL,
  first_points {int64} NOT NULL,
  PRIMARY KEY(election, hour)){keyed};
)SQL";


}  // namespace

// ---------------------------------------------------------------- settings, groups

std::map<std::string, std::string> SqlStore::Settings() {
  std::map<std::string, std::string> out;
  ReadSql([&](SqlRunner& db) {
    db.Run("SELECT key, value FROM settings", {}, [&](const SqlRunner::Row& r) { out[r.Text(0)] = r.Text(1); });
  });
  return out;
}

void SqlStore::SetSetting(const std::string& key, const std::string& value) {
  WriteSql([&](SqlRunner& db) {
    db.Run("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
           {key, value});
  });
}

void SqlStore::DefaultSetting(const std::string& key, const std::string& value) {
  WriteSql([&](SqlRunner& db) {
    // DO NOTHING keeps a value that is already set: with "a" stored, a default of "b" changes
    // nothing.
    db.Run("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO NOTHING", {key, value});
  });
}

std::vector<Group> SqlStore::Groups() {
  std::vector<Group> out;
  ReadSql([&](SqlRunner& db) {
    db.Run("SELECT app_id, app_type, group_name FROM groups ORDER BY position", {},
           [&](const SqlRunner::Row& r) { out.push_back(Group{r.Text(0), r.Text(1), r.Text(2), {}}); });
    // Members are read once the group query has ended and out no longer grows, so references into
    // it stay valid.
    for (Group& g : out) {
      db.Run("SELECT name FROM members WHERE app_id = ? ORDER BY position", {g.appId},
             [&](const SqlRunner::Row& r) { g.members.push_back(r.Text(0)); });
    }
  });
  return out;
}

// ---------------------------------------------------------------- quizzes, reports

std::optional<QuizSet> SqlStore::CurrentQuizSet() {
  std::optional<QuizSet> out;
  ReadSql([&](SqlRunner& db) {
    // The highest number wins; an empty table leaves the result without a value.
    db.Run("SELECT number, body FROM quiz_sets ORDER BY number DESC LIMIT 1", {},
           [&](const SqlRunner::Row& r) { out = QuizSet{static_cast<int>(r.Int(0)), r.Text(1)}; });
  });
  return out;
}

void SqlStore::AddMistakeReport(const std::string& appId, const std::string& userId, std::int64_t quizId,
                                LocalSeconds now) {
  WriteSql([&](SqlRunner& db) {
    db.Run("INSERT INTO mistake_reports(reported, app_id, user_id, quiz_id) VALUES(?, ?, ?, ?)",
           {FormatDateTime(now), appId, userId, quizId});
  });
}

std::vector<MistakeReport> SqlStore::MistakeReports(int limit) {
  std::vector<MistakeReport> out;
  ReadSql([&](SqlRunner& db) {
    db.Run("SELECT id, reported, app_id, user_id, quiz_id FROM mistake_reports ORDER BY id DESC LIMIT ?", {limit},
           [&](const SqlRunner::Row& r) {
             // A time that doesn't parse becomes the clock's zero, 1970-01-01 00:00:00, rather
             // than dropping the report.
             out.push_back(MistakeReport{r.Int(0), ParseDateTime(r.Text(1)).value_or(LocalSeconds{}), r.Text(2),
                                         r.Text(3), r.Int(4)});
           });
  });
  return out;
}

// ---------------------------------------------------------------- operators' console

void SqlStore::ConsoleTables() {
  // Concurrent first callers wait until the tables exist. If MakeTables throws, the flag stays
  // unset and the next call tries again.
  std::call_once(consoleTables_, [this] { MakeTables([](SqlRunner& db) { db.Exec(kConsoleSchema); }); });
}

void SqlStore::SetConsoleToken(const std::string& label, const std::string& hash, LocalSeconds now) {
  ConsoleTables();
  WriteSql([&](SqlRunner& db) {
    db.Run("INSERT INTO console_tokens(label, hash, created) VALUES(?, ?, ?) "
           "ON CONFLICT(label) DO UPDATE SET hash = excluded.hash, created = excluded.created",
           {label, hash, FormatDateTime(now)});
    // FindConsoleSession matches tokens by label alone, so sessions opened under the old hash
    // would go on working if they weren't deleted here, in the same transaction.
    db.Run("DELETE FROM console_sessions WHERE label = ?", {label});
  });
}

std::vector<ConsoleToken> SqlStore::ConsoleTokens() {
  ConsoleTables();
  std::vector<ConsoleToken> out;
  ReadSql([&](SqlRunner& db) {
    db.Run("SELECT label, hash FROM console_tokens ORDER BY label", {},
           [&](const SqlRunner::Row& r) { out.push_back(ConsoleToken{r.Text(0), r.Text(1)}); });
  });
  return out;
}

void SqlStore::AddConsoleSession(const std::string& hash, const ConsoleSession& session) {
  ConsoleTables();
  WriteSql([&](SqlRunner& db) {
    db.Run("INSERT INTO console_sessions(hash, label, expires) VALUES(?, ?, ?)",
           {hash, session.label, StoredSeconds(session.expires)});
  });
}

std::optional<ConsoleSession> SqlStore::FindConsoleSession(const std::string& hash, LocalSeconds now) {
  ConsoleTables();
  std::optional<ConsoleSession> out;
  ReadSql([&](SqlRunner& db) {
    // The join lets a session count only while its label still has a token. Expiry is strict: a
    // session with expires 1000 is found at 999 but not at 1000.
    db.Run("SELECT s.label, s.expires FROM console_sessions s JOIN console_tokens t ON t.label = s.label "
           "WHERE s.hash = ? AND s.expires > ?",
           {hash, StoredSeconds(now)},
           [&](const SqlRunner::Row& r) { out = ConsoleSession{r.Text(0), FromStoredSeconds(r.Int(1))}; });
  });
  return out;
}

void SqlStore::EndConsoleSession(const std::string& hash, LocalSeconds now) {
  ConsoleTables();
  WriteSql([&](SqlRunner& db) {
    // Also clears out expired sessions, whichever label they belong to; <= is the exact opposite
    // of the > in FindConsoleSession, so no session that could still be found is removed for its
    // age.
    db.Run("DELETE FROM console_sessions WHERE hash = ? OR expires <= ?", {hash, StoredSeconds(now)});
  });
}

void SqlStore::AddAuditEntry(const AuditEntry& entry) {
  ConsoleTables();
  WriteSql([&](SqlRunner& db) {
    db.Run("INSERT INTO console_audit(who, at, what, before, after) VALUES(?, ?, ?, ?, ?)",
           {entry.who, StoredSeconds(entry.when), entry.what, entry.before, entry.after});
  });
}

std::vector<AuditEntry> SqlStore::AuditLog(int limit) {
  ConsoleTables();
  std::vector<AuditEntry> out;
  ReadSql([&](SqlRunner& db) {
    db.Run(
        "SELECT id, who, at, what, before, after FROM console_audit ORDER BY id DESC LIMIT ?", {limit},
        [&](const SqlRunner::Row& r) {
          out.push_back(AuditEntry{r.Int(0), r.Text(1), FromStoredSeconds(r.Int(2)), r.Text(3), r.Text(4), r.Text(5)});
        });
  });
  return out;
}

void SqlStore::RecordActivity(const std::vector<Activity>& seen) {
  if (seen.empty()) return;
  ConsoleTables();
  WriteSql([&](SqlRunner& db) {
    for (const Activity& a : seen) {
      // Adds to the plays already stored for that player, app and day: 3 stored and 2 more give 5.
      // The table name before plays is needed because PostgreSQL finds the bare name ambiguous
      // beside excluded. The batch is one transaction, so a failure adds none of it.
      db.Run("INSERT INTO console_activity(day, app_id, user_id, plays) VALUES(?, ?, ?, ?) "
             "ON CONFLICT(day, app_id, user_id) DO UPDATE SET plays = console_activity.plays + excluded.plays",
             {a.day, a.appId, a.userId, a.plays});
    }
  });
}

std::vector<PlayerDay> SqlStore::PlayerDays(const std::string& from) {
  ConsoleTables();
  // Two queries fill one map by day, so a day found in just one of them still appears, and the map
  // hands the days back in order.
  std::map<std::string, PlayerDay> days;
  ReadSql([&](SqlRunner& db) {
    // Compares as text: with from "2026-12-01", a created of "2026-12-01 08:00:00" sorts after it,
    // so the first day is included whole.
    db.Run("SELECT substr(created, 1, 10) AS day, COUNT(*) FROM users WHERE created >= ? GROUP BY day", {from},
           [&](const SqlRunner::Row& r) { days[r.Text(0)].created = r.Int(1); });
    // Rows with a user_id of 0 or less add their plays but don't count as active. A player seen in
    // two apps counts twice, as the key holds the app.
    db.Run("SELECT day, COUNT(*) FILTER (WHERE user_id > 0), SUM(plays) FROM console_activity WHERE day >= ? "
           "GROUP BY day",
           {from}, [&](const SqlRunner::Row& r) {
             PlayerDay& d = days[r.Text(0)];
             d.active = r.Int(1);
             d.plays = r.Int(2);
           });
  });
  std::vector<PlayerDay> out;
  for (auto& [day, d] : days) {
    d.day = day;
    out.push_back(d);
  }
  return out;
}

void SqlStore::RecordVoteSample(const VoteSample& sample) {
  ConsoleTables();
  WriteSql([&](SqlRunner& db) {
    // The first sample of an hour sets first_points, which is then left alone, while points can
    // only rise: samples of 120, 150 and 140 leave 120 and 150.
    db.Run("INSERT INTO console_vote_samples(election, hour, points, first_points) VALUES(?, ?, ?, ?) "
           "ON CONFLICT(election, hour) DO UPDATE SET "
           "points = {greatest}(console_vote_samples.points, excluded.points)",
           {sample.election, StoredSeconds(sample.hour), sample.points, sample.points});
  });
}

std::vector<VoteSample> SqlStore::VoteSamples(int fromElection) {
  ConsoleTables();
  std::vector<VoteSample> out;
  ReadSql([&](SqlRunner& db) {
    db.Run("SELECT election, hour, points, first_points FROM console_vote_samples WHERE election >= ? "
           "ORDER BY election, hour",
           {fromElection}, [&](const SqlRunner::Row& r) {
             out.push_back(VoteSample{static_cast<int>(r.Int(0)), FromStoredSeconds(r.Int(1)), r.Int(2), r.Int(3)});
           });
  });
  return out;
}

}  // namespace vexilora::backend

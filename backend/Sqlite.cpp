/*
 * Wraps SQLite's C calls, turning error codes into Error and releasing handles in destructors. A
 * Connection opens and configures the database and hands out Statements, which are bound, stepped
 * and read; they use its handle, so it must outlive them. Transaction runs its BEGIN, COMMIT and
 * ROLLBACK through the connection.
 */
#include "backend/Sqlite.h"

namespace vexilora::backend::sql {

namespace {
[[noreturn]] void Fail(sqlite3* db, int code, const std::string& what) {
  throw Error(what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)), code);
}
}  // namespace

Connection::Connection(const std::filesystem::path& file) {
  // Nothing reads SQLite's memory statistics, and keeping them takes a
  // process-wide mutex on every allocation of every connection. The setting
  // holds only before SQLite's first use, so it is made before the first open.
  [[maybe_unused]] static const int noStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  // NOMUTEX leaves out SQLite's lock on the connection, so no two threads may use one at the same
  // time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(file.string().c_str(), &db_, flags, nullptr);
  // A failed open can still leave a handle, and no destructor runs after a throw here, so it is
  // closed by hand once its message is copied.
  if (rc != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw Error("cannot open the database " + file.string() + ": " + message, rc);
  }
  // Extended codes name the exact cause; Error masks them to the low byte: 2067 & 0xff is 19,
  // SQLITE_CONSTRAINT.
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 10000);
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
  Exec("PRAGMA foreign_keys=ON");
}

Connection::~Connection() {
  cache_.clear();
  sqlite3_close_v2(db_);
}

void Connection::Exec(const char* sqlText) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sqlText, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw Error(std::string("SQL failed (") + sqlText + "): " + text, rc);
  }
}

void Connection::BusyTimeout(std::chrono::milliseconds wait) {
  sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
}

Statement Connection::Prepare(std::string_view sqlText) { return Statement(db_, sqlText); }

Statement& Connection::Cached(const std::string& sqlText) {
  auto& slot = cache_[sqlText];
  // If preparing throws, the slot stays empty and the next call tries again.
  if (!slot) slot = std::make_unique<Statement>(db_, sqlText);
  return *slot;
}

std::int64_t Connection::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Connection::Changes() const { return sqlite3_changes(db_); }

Statement::Statement(sqlite3* db, std::string_view sqlText) : db_(db) {
  const int rc = sqlite3_prepare_v2(db, sqlText.data(), static_cast<int>(sqlText.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) Fail(db, rc, "cannot prepare " + std::string(sqlText));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
  other.stmt_ = nullptr;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) Fail(db_, rc, "bind");
  return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT copies the text, as the view may be gone before the step.
  const int rc = sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) Fail(db_, rc, "bind");
  return *this;
}

Statement& Statement::BindNull(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) Fail(db_, rc, "bind");
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const std::string what = std::string("step ") + sqlite3_sql(stmt_);
  sqlite3_reset(stmt_);
  Fail(db_, rc, what);
}

void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  // Rewinding alone would keep the old values bound.
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
  // The byte count is asked for after the text, so it measures the UTF-8 form; NULL reads as
  // empty.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// IMMEDIATE takes the write lock at once, so the wait for it comes here and not midway.
Transaction::Transaction(Connection& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      // An exception must not leave a destructor, so a failed ROLLBACK is swallowed.
      db_.Exec("ROLLBACK");
    } catch (...) {
    }
  }
}

void Transaction::Commit() {
  db_.Exec("COMMIT");
  // Set after COMMIT succeeds; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace vexilora::backend::sql

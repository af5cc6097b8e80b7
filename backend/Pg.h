#pragma once

#include "backend/StoreBusy.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// A thin RAII layer over libpq: a connection, statements prepared once per
// connection and always run with bound values (never spliced into the SQL
// text), and their results. A statement or connection that fails because the
// database is busy throws StoreBusy, any other failure Error.
namespace vexilora::backend::pg {

class Error : public std::runtime_error {
 public:
  Error(const std::string& what, std::string sqlState) : std::runtime_error(what), sqlState_(std::move(sqlState)) {}
  const std::string& SqlState() const { return sqlState_; }
  bool IsUniqueViolation() const { return sqlState_ == "23505"; }

 private:
  std::string sqlState_;
};

// One bound value: text, or none for SQL NULL.
using Value = std::optional<std::string>;
inline Value Arg(const std::string& v) { return v; }
inline Value Arg(const char* v) { return std::string(v); }
inline Value Arg(std::int64_t v) { return std::to_string(v); }
inline Value Arg(int v) { return std::to_string(v); }
inline Value Arg(std::nullopt_t) { return std::nullopt; }
inline Value Arg(const Value& v) { return v; }

// Runs attempt() again while it throws StoreBusy, after pauses that double
// from 5 ms (0.6 s of them in all); then lets the last StoreBusy through.
// Only for work that a busy failure left undone (a statement on its own, a
// transaction rolled back whole).
template <typename F>
auto RetryWhileBusy(F&& attempt) -> decltype(attempt()) {
  auto pause = std::chrono::milliseconds(5);
  for (int tries = 1;; ++tries) {
    try {
      return attempt();
    } catch (const StoreBusy&) {
      if (tries == 8) throw;
    }
    std::this_thread::sleep_for(pause);
    pause *= 2;
  }
}

class Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result& operator=(Result&&) = delete;
  Result(const Result&) = delete;

  int Rows() const { return PQntuples(r_); }
  bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
  std::string Text(int row, int col) const { return PQgetvalue(r_, row, col); }
  std::int64_t Int(int row, int col) const;
  // Rows changed by an INSERT, UPDATE or DELETE.
  std::int64_t Affected() const;

 private:
  PGresult* r_;
};

class Connection {
 public:
  // Connects with a libpq connection string or postgresql:// URI. Throws
  // StoreBusy with libpq's reason (no connection slot to spare, the server
  // starting, unreachable or refusing the login: nothing was sent, so the
  // call may be tried again); the reason never repeats the password.
  explicit Connection(const std::string& conninfo);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs SQL without values, possibly several statements (schema, BEGIN).
  void Exec(const char* sqlText);
  // Runs one statement with bound values, prepared on first use on this
  // connection (the SQL text is always the program's own). Outside a
  // transaction a statement that failed busy is run again (RetryWhileBusy).
  Result Run(const std::string& sqlText, const std::vector<Value>& values = {});
  template <typename... A>
  Result Query(const std::string& sqlText, const A&... args) {
    return Run(sqlText, std::vector<Value>{Arg(args)...});
  }
  // Runs statements as one transaction in one round trip (libpq's pipeline
  // mode), committed when the last has run; answers their results in order.
  // An error in any rolls back all and throws.
  struct Statement {
    std::string sql;
    std::vector<Value> values;
  };
  std::vector<Result> Batch(const std::vector<Statement>& statements);
  // Loads rows into `target` ("table(col, ...)") with COPY: one round trip
  // for any number of rows.
  void Copy(const std::string& target, const std::vector<std::vector<Value>>& rows);
  // False once the server went away or a transaction was left open; such a
  // connection is not reused.
  bool Reusable() const { return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE; }

 private:
  const std::string& Prepared(const std::string& sqlText);

  PGconn* conn_ = nullptr;
  std::unordered_map<std::string, std::string> prepared_;  // SQL text → statement name
};

// BEGIN … COMMIT, rolled back when left by an exception.
class Transaction {
 public:
  explicit Transaction(Connection& db) : db_(db) { db_.Exec("BEGIN"); }
  ~Transaction();
  void Commit();

 private:
  Connection& db_;
  bool done_ = false;
};

}  // namespace vexilora::backend::pg

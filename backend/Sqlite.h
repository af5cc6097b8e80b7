#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <memory>
#include <unordered_map>

// A thin RAII layer over SQLite: a connection and prepared statements whose
// values are always bound, never spliced into the SQL text.
namespace vexilora::backend::sql {

class Error : public std::runtime_error {
 public:
  Error(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
  int Code() const { return code_; }
  // True for a UNIQUE or other constraint violation.
  bool IsConstraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }
  // True when another connection held the lock the statement needed for
  // longer than the connection waits (BusyTimeout).
  bool IsBusy() const { return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED; }

 private:
  int code_;
};

class Statement;

class Connection {
 public:
  // Opens (creating when missing) the database file in WAL mode with a busy
  // timeout, so that several connections and processes share it.
  explicit Connection(const std::filesystem::path& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs SQL without values (schema, pragmas, BEGIN/COMMIT).
  void Exec(const char* sqlText);
  // How long a statement waits for a lock another connection holds before
  // it fails busy (10 s from the start).
  void BusyTimeout(std::chrono::milliseconds wait);
  Statement Prepare(std::string_view sqlText);
  // A statement prepared once per connection and kept, by its SQL text (which
  // is always the program's own). Hold it through a Query, which rewinds it.
  Statement& Cached(const std::string& sqlText);
  std::int64_t LastInsertId() const;
  int Changes() const;
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sqlText);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  // Binding by position, 1-based, chainable.
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
  Statement& Bind(int index, std::string_view value);
  Statement& Bind(int index, const std::string& value) { return Bind(index, std::string_view(value)); }
  Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
  Statement& BindNull(int index);

  // Steps once: true while a row is available.
  bool Step();
  // Steps to the end (statements with no rows).
  void Run();
  // Clears the bindings and rewinds, so the statement can run again.
  void Reset();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// One use of a cached statement: rewound and unbound when it goes out of
// scope, so that no read stays open on the connection.
class Query {
 public:
  Query(Connection& db, const std::string& sqlText) : stmt_(db.Cached(sqlText)) {}
  ~Query() { stmt_.Reset(); }
  Query(const Query&) = delete;
  Statement* operator->() { return &stmt_; }
  Statement& operator*() { return stmt_; }

 private:
  Statement& stmt_;
};

// BEGIN IMMEDIATE … COMMIT, rolled back when left by an exception.
class Transaction {
 public:
  explicit Transaction(Connection& db);
  ~Transaction();
  void Commit();

 private:
  Connection& db_;
  bool done_ = false;
};

}  // namespace vexilora::backend::sql

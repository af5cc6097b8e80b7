#pragma once

#include <string>
#include <string_view>

namespace vexilora::backend {

// Where the SQL of the SQLite store and of the PostgreSQL store differs, in one
// place, so that a table or a query is written once for both. Such SQL marks
// each bound value with `?` (never inside a quoted literal) and writes these
// words where the two differ:
//   {int64}     a 64-bit integer column: INTEGER / BIGINT
//   {serial}    a key the database numbers itself: INTEGER (SQLite's row id) / BIGSERIAL
//   {keyed}     after a table kept in the order of its primary key: WITHOUT ROWID / nothing
//   {greatest}  the larger of two values: MAX / GREATEST
class SqlDialect {
 public:
  enum class Kind { kSqlite, kPostgres };
  explicit SqlDialect(Kind kind) : kind_(kind) {}

  // The text in this dialect; for PostgreSQL each `?` becomes $1, $2, ... in
  // order.
  std::string Sql(std::string_view text) const;

 private:
  Kind kind_;
};

}  // namespace vexilora::backend

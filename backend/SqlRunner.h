#pragma once

#include "backend/SqlDialect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexilora::backend {

// One database connection as the SQL both stores share sees it (SqlStore):
// statements written once (SqlDialect) run with their values always bound,
// never spliced into the text. Each store runs it on its own connections.
class SqlRunner {
 public:
  // A bound value: a number, or a text.
  using Value = std::variant<std::int64_t, std::string>;
  // One row of an answer, by column from 0.
  class Row {
   public:
    virtual std::int64_t Int(int column) const = 0;
    virtual std::string Text(int column) const = 0;

   protected:
    ~Row() = default;
  };
  using OnRow = std::function<void(const Row&)>;

  // Runs one statement with values bound to its `?` in order, handing each
  // row of its answer to onRow.
  void Run(std::string_view text, const std::vector<Value>& values = {}, const OnRow& onRow = {});
  // Runs statements without values (a schema).
  void Exec(std::string_view text);

 protected:
  explicit SqlRunner(SqlDialect dialect) : dialect_(dialect) {}
  ~SqlRunner() = default;
  // The same with the text in this connection's dialect.
  virtual void RunSql(const std::string& sql, const std::vector<Value>& values, const OnRow& onRow) = 0;
  virtual void ExecSql(const std::string& sql) = 0;

 private:
  SqlDialect dialect_;
};

}  // namespace vexilora::backend

/*
 * Translates each statement into the connection's dialect, then hands it to the store's own
 * override.
 */
#include "backend/SqlRunner.h"

namespace vexilora::backend {

void SqlRunner::Run(std::string_view text, const std::vector<Value>& values, const OnRow& onRow) {
  RunSql(dialect_.Sql(text), values, onRow);
}

void SqlRunner::Exec(std::string_view text) { ExecSql(dialect_.Sql(text)); }

}  // namespace vexilora::backend

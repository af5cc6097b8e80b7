#include "backend/Pg.h"

#include <cstdlib>
#include <exception>

namespace vexilora::backend::pg {

namespace {

std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The failures that say the database was busy rather than the statement
// wrong: a lock not had within lock_timeout, a serialization failure, a
// deadlock (PostgreSQL rolled back this side), no connection slot free, a
// server starting or stopping.
bool IsBusyState(const std::string& state) {
  return state == "55P03" || state == "40001" || state == "40P01" || state == "53300" || state == "57P03";
}

// Turns a failed result into an Error, or StoreBusy (and frees it).
Result Checked(PGresult* r, PGconn* conn, const std::string& what) {
  const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Result(r);
  const char* field = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  const std::string state = field ? field : "";
  const std::string message = what + ": " + Trimmed(r ? PQresultErrorMessage(r) : PQerrorMessage(conn));
  PQclear(r);
  if (IsBusyState(state)) throw StoreBusy(message);
  throw Error(message, state);
}

// Notices ("relation already exists, skipping") are not worth a line.
void IgnoreNotice(void*, const char*) {}

}  // namespace

// libpq gives an empty string for SQL NULL, which strtoll reads as 0; IsNull tells the two apart.
std::int64_t Result::Int(int row, int col) const {
  const char* text = PQgetvalue(r_, row, col);
  return std::strtoll(text, nullptr, 10);
}

std::int64_t Result::Affected() const {
  const char* text = PQcmdTuples(r_);
  return text && *text ? std::strtoll(text, nullptr, 10) : 0;
}

Connection::Connection(const std::string& conninfo) {
  conn_ = PQconnectdb(conninfo.c_str());
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    const std::string reason = Trimmed(conn_ ? PQerrorMessage(conn_) : "out of memory");
    PQfinish(conn_);
    conn_ = nullptr;
    throw StoreBusy("cannot connect to PostgreSQL: " + reason);
  }
  PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
}

Connection::~Connection() { PQfinish(conn_); }

void Connection::Exec(const char* sqlText) {
  PGresult* r = PQexec(conn_, sqlText);
  Checked(r, conn_, std::string("SQL failed (") + sqlText + ")");
}

// Names follow the map's size: s0, s1, s2. Entries are never removed, so a name is not given
// twice, and a failed prepare throws before anything is remembered.
const std::string& Connection::Prepared(const std::string& sqlText) {
  auto it = prepared_.find(sqlText);
  if (it == prepared_.end()) {
    const std::string name = "s" + std::to_string(prepared_.size());
    Checked(PQprepare(conn_, name.c_str(), sqlText.c_str(), 0, nullptr), conn_, "cannot prepare " + sqlText);
    it = prepared_.emplace(sqlText, name).first;
  }
  return it->second;
}

namespace {
// The pointers borrow the text in values, which must outlive the libpq call; a null pointer binds
// SQL NULL.
std::vector<const char*> Pointers(const std::vector<Value>& values) {
  std::vector<const char*> pointers;
  pointers.reserve(values.size());
  for (const Value& v : values) pointers.push_back(v ? v->c_str() : nullptr);
  return pointers;
}
}  // namespace

Result Connection::Run(const std::string& sqlText, const std::vector<Value>& values) {
  const std::string& name = Prepared(sqlText);
  const auto pointers = Pointers(values);
  auto once = [&] {
    PGresult* r =
        PQexecPrepared(conn_, name.c_str(), static_cast<int>(pointers.size()), pointers.data(), nullptr, nullptr, 0);
    return Checked(r, conn_, "SQL failed (" + sqlText + ")");
  };
  // A statement on its own that failed busy left nothing behind; inside a
  // transaction the whole transaction has failed and its owner decides.
  if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return RetryWhileBusy(once);
  return once();
}

std::vector<Result> Connection::Batch(const std::vector<Statement>& statements) {
  std::vector<const std::string*> names;
  for (const Statement& st : statements) names.push_back(&Prepared(st.sql));
  if (PQenterPipelineMode(conn_) != 1) throw Error("cannot enter pipeline mode", "");
  bool sent = true;
  for (std::size_t i = 0; i < statements.size() && sent; ++i) {
    const auto pointers = Pointers(statements[i].values);
    sent = PQsendQueryPrepared(conn_, names[i]->c_str(), static_cast<int>(pointers.size()), pointers.data(),
                               nullptr, nullptr, 0) == 1;
  }
  sent = sent && PQpipelineSync(conn_) == 1;
  // Every result is read, up to the sync, so that the connection is clean
  // whatever failed.
  std::vector<Result> results;
  std::exception_ptr failure;
  if (!sent) failure = std::make_exception_ptr(Error("cannot send: " + Trimmed(PQerrorMessage(conn_)), "08006"));
  for (std::size_t i = 0; i < statements.size() && sent; ++i) {
    PGresult* r = PQgetResult(conn_);
    while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);  // up to the null that ends each
    try {
      results.push_back(Checked(r, conn_, "SQL failed (" + statements[i].sql + ")"));
    } catch (...) {
      // The first failure is the one to tell; those after it only say that
      // the pipeline was aborted.
      if (!failure) failure = std::current_exception();
    }
  }
  if (sent) {
    PGresult* sync = PQgetResult(conn_);
    if (PQresultStatus(sync) != PGRES_PIPELINE_SYNC && !failure)
      failure = std::make_exception_ptr(Error("pipeline out of step: " + Trimmed(PQerrorMessage(conn_)), ""));
    PQclear(sync);
  }
  PQexitPipelineMode(conn_);
  if (failure) std::rethrow_exception(failure);
  return results;
}

namespace {
// A value in COPY's text format: \N for NULL, and the four characters that
// end a field or a row escaped.
void AppendCopyField(std::string& out, const Value& v) {
  // A value that is itself the text \N has its backslash doubled below, so it cannot be mistaken
  // for this NULL mark.
  if (!v) {
    out += "\\N";
    return;
  }
  for (char c : *v) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}
}  // namespace

void Connection::Copy(const std::string& target, const std::vector<std::vector<Value>>& rows) {
  const std::string sql = "COPY " + target + " FROM STDIN";
  PGresult* start = PQexec(conn_, sql.c_str());
  if (PQresultStatus(start) != PGRES_COPY_IN) {
    Checked(start, conn_, sql);
    PQclear(start);
    throw Error(sql + ": not started", "");
  }
  PQclear(start);
  std::string buffer;
  auto flush = [&] {
    if (PQputCopyData(conn_, buffer.data(), static_cast<int>(buffer.size())) != 1)
      throw Error("COPY failed: " + Trimmed(PQerrorMessage(conn_)), "");
    buffer.clear();
  };
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) buffer += '\t';
      AppendCopyField(buffer, row[i]);
    }
    buffer += '\n';
    // Past 1 MiB (1 << 20 bytes) the buffer goes out, so it stays near that size plus one row
    // however many rows there are.
    if (buffer.size() > (1 << 20)) flush();
  }
  if (!buffer.empty()) flush();
  if (PQputCopyEnd(conn_, nullptr) != 1) throw Error("COPY failed: " + Trimmed(PQerrorMessage(conn_)), "");
  PGresult* end = PQgetResult(conn_);
  // The COPY's result is followed by a null one before the next command.
  while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);
  Checked(end, conn_, sql);
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    db_.Exec("ROLLBACK");
  } catch (...) {
    // The connection is gone; the server has rolled back already.
  }
}

void Transaction::Commit() {
  db_.Exec("COMMIT");
  // Set only after COMMIT came through; if it throws, the destructor still tries ROLLBACK.
  done_ = true;
}

}  // namespace vexilora::backend::pg

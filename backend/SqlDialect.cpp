/*
 * Turns SQL written once for both databases into one database's text in a single left-to-right
 * pass: dialect words are swapped from a table, and for PostgreSQL the value marks are numbered.
 */
#include "backend/SqlDialect.h"

#include <array>

namespace vexilora::backend {

namespace {

struct Word {
  std::string_view word;
  std::string_view sqlite;
  std::string_view postgres;
};

constexpr std::array kWords{
    Word{"{int64}", "INTEGER", "BIGINT"},
    Word{"{serial}", "INTEGER", "BIGSERIAL"},
    Word{"{keyed}", " WITHOUT ROWID", ""},
    Word{"{greatest}", "MAX", "GREATEST"},
};

// The word that text starts with, if any.
const Word* WordAt(std::string_view text) {
  for (const Word& w : kWords) {
    if (text.starts_with(w.word)) return &w;
  }
  return nullptr;
}

}  // namespace

std::string SqlDialect::Sql(std::string_view text) const {
  std::string out;
  out.reserve(text.size() + 16);
  int values = 0;
  for (std::size_t i = 0; i < text.size();) {
    // For PostgreSQL, "VALUES(?, ?)" becomes "VALUES($1, $2)"; SQLite takes the marks as they are.
    if (text[i] == '?' && kind_ == Kind::kPostgres) {
      out += '$' + std::to_string(++values);
      ++i;
      continue;
    }
    // A brace that opens no known word is copied as it stands.
    if (const Word* w = text[i] == '{' ? WordAt(text.substr(i)) : nullptr) {
      out += kind_ == Kind::kSqlite ? w->sqlite : w->postgres;
      i += w->word.size();
      continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace vexilora::backend

#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

// The admin commands of `vexilora-server admin --data DIR ...` (or
// `--database URL`). Each opens the store (seeding it on first use, like the
// server), does one thing,
// writes what it did to out and answers the process exit code; a refused
// request writes the reason to err and answers 1. They are safe to run while
// a server uses the same folder.
namespace vexilora::backend::admin {

struct Context {
  std::filesystem::path dataDir;     // the SQLite store's folder
  std::filesystem::path contentDir;  // for seeding a new store
  std::optional<std::string> now;    // "yyyy-MM-dd HH:mm:ss"; the local time otherwise
  std::string database;              // a PostgreSQL store (postgresql://...) instead of dataDir
};

// Imports a quiz catalogue file as the next quiz set.
int ImportQuiz(const Context& c, const std::filesystem::path& file, std::ostream& out, std::ostream& err);
// Closes the running election now and opens the next.
int CloseElection(const Context& c, std::ostream& out, std::ostream& err);
int Set(const Context& c, const std::string& key, const std::string& value, std::ostream& out, std::ostream& err);
int Stats(const Context& c, std::ostream& out, std::ostream& err);

}  // namespace vexilora::backend::admin

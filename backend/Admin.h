#pragma once

#include "backend/ServerTime.h"

#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

// The admin commands of `vexilora-server admin --data DIR ...` (or
// `--database URL`). Each opens the store (seeding it on first use, like the
// server), does one thing,
// writes what it did to out and answers the process exit code; a refused
// request writes the reason to err and answers 1. They are safe to run while
// a server uses the same folder.
namespace vexilora::backend {
class Store;
}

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
// Reads an operator's token for the console from in (its first line) and
// stores its hash under label, ending that label's console logins.
int SetConsoleToken(const Context& c, const std::string& label, std::istream& in, std::ostream& out,
                    std::ostream& err);

// The changes themselves, on an open store: the commands above and the
// operators' console both make them through these, so that both follow the
// same rules. `message` says what was done, or why nothing was.
struct Outcome {
  bool done = false;
  std::string message;
};
// body: a catalogue already checked (NormalizeQuizSet).
Outcome ApplyQuizSet(Store& store, const std::string& body, LocalSeconds now);
Outcome ApplyCloseElection(Store& store, LocalSeconds now);
// Moves the running election's end to `ends`, which must lie after now (an
// end already past is a close: ApplyCloseElection).
Outcome ApplyElectionEnd(Store& store, LocalSeconds now, LocalSeconds ends);
Outcome ApplySetting(Store& store, const std::string& key, const std::string& value);
Outcome ApplyConsoleToken(Store& store, const std::string& label, const std::string& token, LocalSeconds now);
// The schedule new elections open with (the election_period setting).
ElectionSchedule ScheduleOf(Store& store);

}  // namespace vexilora::backend::admin

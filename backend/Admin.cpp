/*
 * Carries out the server's maintenance commands in two layers. The Apply functions work on a store
 * that is already open, at a time the caller passes in, and answer a refusal as an Outcome with
 * done false. The command functions check what they can first, open the store through WithStore,
 * call the matching Apply function and let Report turn the Outcome into a message and an exit
 * code; Stats prints its own lines instead. Exceptions from the store pass through the Apply
 * functions, so a caller that uses these directly has to catch them itself.
 */
#include "backend/Admin.h"

#include "backend/Api.h"
#include "backend/Content.h"
#include "backend/Server.h"
#include "backend/ServerTime.h"
#include "backend/Store.h"
#include "backend/UserSecret.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

namespace vexilora::backend::admin {

namespace {

// Opens the store and runs work on it; every failure becomes a message and exit code 1.
int WithStore(const Context& c, std::ostream& err,
              const std::function<int(Store&, ServerClock&)>& work) {
  try {
    // Declared before the store, which is opened with a reference to it: locals are destroyed in
    // reverse order, so the clock outlives the store, also when work throws.
    std::unique_ptr<ServerClock> clock;
    if (c.now) {
      const auto start = ParseDateTime(*c.now);
      // A malformed --now ends the command before the store is opened.
      if (!start) {
        err << "--now wants \"yyyy-MM-dd HH:mm:ss\", not \"" << *c.now << "\"\n";
        return 1;
      }
      clock = std::make_unique<ServerClock>(*start);
    } else {
      clock = std::make_unique<ServerClock>();
    }
    auto store = OpenStore(c.dataDir, c.database, c.contentDir, *clock);
    return work(*store, *clock);
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
}

// The outcome's message on out or err, as the exit code says.
int Report(const Outcome& outcome, std::ostream& out, std::ostream& err) {
  (outcome.done ? out : err) << outcome.message << "\n";
  return outcome.done ? 0 : 1;
}

// The cast to unsigned char is needed because std::isalnum is undefined for negative values, which
// a plain char can hold for bytes above 127.
bool IsTokenLabel(const std::string& label) {
  if (label.empty() || label.size() > 40) return false;
  return std::all_of(label.begin(), label.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}

}  // namespace

// The period is read from the settings at each call, so a changed setting counts from the next
// call on. A missing or unreadable value falls back to the monthly schedule, so callers get a
// schedule either way.
ElectionSchedule ScheduleOf(Store& store) {
  const auto settings = store.Settings();
  auto it = settings.find(setting::kElectionPeriod);
  if (it != settings.end()) {
    if (auto s = ElectionSchedule::Parse(it->second)) return *s;
  }
  return ElectionSchedule::Monthly();
}

Outcome ApplyQuizSet(Store& store, const std::string& body, LocalSeconds now) {
  // The import comes first; the body is parsed again only to count entries for the message. It
  // must be an object with "quiz" and "choice", since operator[] on a const JSON value does not
  // add a missing key.
  const int number = store.ImportQuizSet(body, now);
  const auto parsed = nlohmann::json::parse(body);
  return {true, "imported quiz set " + std::to_string(number) + ": " + std::to_string(parsed["quiz"].size()) +
                    " quizzes, " + std::to_string(parsed["choice"].size()) + " choices"};
}

Outcome ApplyCloseElection(Store& store, LocalSeconds now) {
  // The store decides and closes in this one call. The branches below only put its outcome into
  // words, so nothing has to be undone on a refusal.
  const ElectionClose close = store.CloseRunningElection(now, ScheduleOf(store));
  const ElectionInfo& closed = close.election;
  if (close.outcome == ElectionClose::Outcome::NoneRunning) return {false, "no election is running"};
  if (close.outcome == ElectionClose::Outcome::BeforeStart) {
    return {false, "election " + std::to_string(closed.number) + " started at " + FormatDateTime(closed.starts) +
                       "; it cannot be closed at " + FormatDateTime(now) +
                       " (check --now: a close must come after the start)"};
  }
  std::string message = "closed election " + std::to_string(closed.number) + " (" +
                        PeriodText(closed.starts, closed.ends) + ")";
  // Asked after the close, so this is the election that follows the closed one; the message leaves
  // the part out when none is running.
  if (const auto next = store.RunningElection())
    message += "; election " + std::to_string(next->number) + " runs " + PeriodText(next->starts, next->ends);
  return {true, message};
}

Outcome ApplyElectionEnd(Store& store, LocalSeconds now, LocalSeconds ends) {
  // The store closes a due election on the next request; the period already
  // reached is settled, so a new end lies ahead of the server's time.
  store.AdvanceElections(now, ScheduleOf(store));
  const auto running = store.RunningElection();
  if (!running) return {false, "no election is running"};
  // An end equal to the server time is refused too: at 12:00:00 the earliest end accepted is
  // 12:00:01.
  if (ends <= now) {
    return {false, "election " + std::to_string(running->number) + " cannot end at " + FormatDateTime(ends) +
                       ", which is not after the server time " + FormatDateTime(now) + " (close it instead)"};
  }
  // The store has the last word: when it reports false, the answer is the same as for no running
  // election, although one was read above.
  if (!store.SetRunningElectionEnd(ends)) return {false, "no election is running"};
  // The election read above still holds its old end, so the message pairs its start with the new
  // one.
  return {true, "election " + std::to_string(running->number) + " now runs " + PeriodText(running->starts, ends)};
}

Outcome ApplySetting(Store& store, const std::string& key, const std::string& value) {
  // Check answers with an empty text when the value is acceptable. It runs here as well as in Set,
  // so a caller that brings its own open store gets the same refusal.
  if (const std::string problem = setting::Check(key, value); !problem.empty()) return {false, problem};
  store.SetSetting(key, value);
  return {true, key + " = " + value};
}

Outcome ApplyConsoleToken(Store& store, const std::string& label, const std::string& token, LocalSeconds now) {
  if (!IsTokenLabel(label)) return {false, "the label is 1 to 40 of A-Z, a-z, 0-9, \"_\", \"-\" and \".\""};
  // It travels in a header and a form: visible ASCII only, and long enough
  // that it cannot be guessed in the tries the slowed logins allow.
  const bool visible = std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
  // Lengths of 16 and 256 are both accepted. Bytes of non-ASCII text fail the visible test whether
  // char is signed (they are negative) or unsigned (they are above 127).
  if (token.size() < 16 || token.size() > 256 || !visible)
    return {false, "the token is 16 to 256 visible ASCII characters (no spaces)"};
  // The store receives the hash and not the token, so the token cannot be read back from it later;
  // the reply names only the label.
  store.SetConsoleToken(label, HashUserSecret(token), now);
  return {true, "console token set for " + label};
}

// The file is read, parsed and normalized before the store is opened, so a bad file leaves the
// store untouched. What gets imported is the normalized text, not the file's own bytes.
int ImportQuiz(const Context& c, const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "cannot read " << file.string() << "\n";
    return 1;
  }
  std::stringstream text;
  // An empty file leaves the text empty, which the parser below rejects as invalid JSON.
  text << in.rdbuf();
  std::string body;
  try {
    body = NormalizeQuizSet(nlohmann::json::parse(text.str()));
  } catch (const nlohmann::json::exception& e) {
    err << file.string() << " is not valid JSON: " << e.what() << "\n";
    return 1;
  } catch (const ContentError& e) {
    err << file.string() << ": " << e.what() << "\n";
    return 1;
  }
  return WithStore(c, err, [&](Store& store, ServerClock& clock) {
    return Report(ApplyQuizSet(store, body, clock.Now()), out, err);
  });
}

// The close is judged at the clock's time, so --now decides whether the election has started yet.
int CloseElection(const Context& c, std::ostream& out, std::ostream& err) {
  return WithStore(c, err, [&](Store& store, ServerClock& clock) {
    return Report(ApplyCloseElection(store, clock.Now()), out, err);
  });
}

int Set(const Context& c, const std::string& key, const std::string& value, std::ostream& out, std::ostream& err) {
  // A refused value is refused before the store is opened (or made).
  if (const std::string problem = setting::Check(key, value); !problem.empty()) {
    err << problem << "\n";
    return 1;
  }
  return WithStore(c, err,
                   [&](Store& store, ServerClock&) { return Report(ApplySetting(store, key, value), out, err); });
}

int SetConsoleToken(const Context& c, const std::string& label, std::istream& in, std::ostream& out,
                    std::ostream& err) {
  std::string token;
  std::getline(in, token);
  // Input with Windows line ends leaves a "\r" that would fail the visible-character test. Empty
  // input gives an empty token, which ApplyConsoleToken refuses as too short.
  if (!token.empty() && token.back() == '\r') token.pop_back();
  return WithStore(c, err, [&](Store& store, ServerClock& clock) {
    return Report(ApplyConsoleToken(store, label, token, clock.Now()), out, err);
  });
}

int Stats(const Context& c, std::ostream& out, std::ostream& err) {
  return WithStore(c, err, [&](Store& store, ServerClock& clock) {
    const StoreStats s = store.Stats();
    out << "server time: " << FormatDateTime(clock.Now()) << "\n";
    out << "players: " << s.players << " (" << s.playersWithName << " with a nickname)\n";
    out << "closed elections: " << s.closedElections << "\n";
    // Without a running election both its period and its points are left out.
    if (s.running) {
      out << "running election: " << s.running->number << " (" << PeriodText(s.running->starts, s.running->ends)
          << "), " << s.runningPoints << " points so far\n";
    }
    out << "quiz set: " << s.quizSet << "\n";
    out << "mistake reports: " << s.mistakeReports << "\n";
    // Inside this loop the name c means the clash and hides the command's Context.
    for (const NicknameClash& c : s.nicknameClashes) {
      out << "nickname clash: player " << c.player << " (" << c.name << ") of " << c.appId << " reads as player "
          << c.holder << " (" << c.holderName << "), who keeps the name\n";
    }
    for (const auto& [key, value] : store.Settings()) out << "setting " << key << " = " << value << "\n";
    return 0;
  });
}

}  // namespace vexilora::backend::admin

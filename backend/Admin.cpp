#include "backend/Admin.h"

#include "backend/Api.h"
#include "backend/Content.h"
#include "backend/Server.h"
#include "backend/ServerTime.h"
#include "backend/Store.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>

namespace vexilora::backend::admin {

namespace {

// Opens the store and runs work on it; every failure becomes a message and exit code 1.
int WithStore(const Context& c, std::ostream& err,
              const std::function<int(Store&, ServerClock&)>& work) {
  try {
    std::unique_ptr<ServerClock> clock;
    if (c.now) {
      const auto start = ParseDateTime(*c.now);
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

ElectionSchedule ScheduleOf(Store& store) {
  const auto settings = store.Settings();
  auto it = settings.find(setting::kElectionPeriod);
  if (it != settings.end()) {
    if (auto s = ElectionSchedule::Parse(it->second)) return *s;
  }
  return ElectionSchedule::Monthly();
}

}  // namespace

int ImportQuiz(const Context& c, const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "cannot read " << file.string() << "\n";
    return 1;
  }
  std::stringstream text;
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
    const int number = store.ImportQuizSet(body, clock.Now());
    const auto parsed = nlohmann::json::parse(body);
    out << "imported quiz set " << number << ": " << parsed["quiz"].size() << " quizzes, "
        << parsed["choice"].size() << " choices\n";
    return 0;
  });
}

int CloseElection(const Context& c, std::ostream& out, std::ostream& err) {
  return WithStore(c, err, [&](Store& store, ServerClock& clock) {
    const ElectionClose close = store.CloseRunningElection(clock.Now(), ScheduleOf(store));
    const ElectionInfo& closed = close.election;
    if (close.outcome == ElectionClose::Outcome::NoneRunning) {
      err << "no election is running\n";
      return 1;
    }
    if (close.outcome == ElectionClose::Outcome::BeforeStart) {
      err << "election " << closed.number << " started at " << FormatDateTime(closed.starts)
          << "; it cannot be closed at " << FormatDateTime(clock.Now())
          << " (check --now: a close must come after the start)\n";
      return 1;
    }
    const auto next = store.RunningElection();
    out << "closed election " << closed.number << " (" << PeriodText(closed.starts, closed.ends) << ")";
    if (next) out << "; election " << next->number << " runs " << PeriodText(next->starts, next->ends);
    out << "\n";
    return 0;
  });
}

int Set(const Context& c, const std::string& key, const std::string& value, std::ostream& out, std::ostream& err) {
  if (const std::string problem = setting::Check(key, value); !problem.empty()) {
    err << problem << "\n";
    return 1;
  }
  return WithStore(c, err, [&](Store& store, ServerClock&) {
    store.SetSetting(key, value);
    out << key << " = " << value << "\n";
    return 0;
  });
}

int Stats(const Context& c, std::ostream& out, std::ostream& err) {
  return WithStore(c, err, [&](Store& store, ServerClock& clock) {
    const StoreStats s = store.Stats();
    out << "server time: " << FormatDateTime(clock.Now()) << "\n";
    out << "players: " << s.players << " (" << s.playersWithName << " with a nickname)\n";
    out << "closed elections: " << s.closedElections << "\n";
    if (s.running) {
      out << "running election: " << s.running->number << " (" << PeriodText(s.running->starts, s.running->ends)
          << "), " << s.runningPoints << " points so far\n";
    }
    out << "quiz set: " << s.quizSet << "\n";
    out << "mistake reports: " << s.mistakeReports << "\n";
    for (const NicknameClash& c : s.nicknameClashes) {
      out << "nickname clash: player " << c.player << " (" << c.name << ") of " << c.appId << " reads as player "
          << c.holder << " (" << c.holderName << "), who keeps the name\n";
    }
    for (const auto& [key, value] : store.Settings()) out << "setting " << key << " = " << value << "\n";
    return 0;
  });
}

}  // namespace vexilora::backend::admin

#pragma once

#include "backend/ServerTime.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the server keeps, behind one interface, so that the storage engine can
// change (one SQLite file, or PostgreSQL shared by several server instances)
// without touching the endpoints. Every operation is one atomic step and is
// safe to call from any request thread (and, for a shared database, from any
// number of server processes at once).
namespace vexilora::backend {

struct Group {
  std::string appId;
  std::string appType;
  std::string groupName;
  std::vector<std::string> members;  // display names, in display order
};

struct ElectionInfo {
  int number = 0;
  LocalSeconds starts{};
  LocalSeconds ends{};  // exclusive
  bool closed = false;
};

// One person's place in an election: points and the shared competition rank
// (equal points share a rank, the next rank skips: 1, 2, 2, 4).
struct RankedPerson {
  std::string name;
  std::string appId;
  std::string groupName;
  std::int64_t points = 0;
  int rank = 0;
};

struct User {
  std::int64_t id = 0;
  std::string appId;
  std::string name;
  std::string favorite;
  int level = 1;
  std::string image;  // icon name in the image store, "" for none
  std::int64_t pointTotal = 0;
  std::int64_t pointWeek = 0;   // of the week holding the time asked about
  std::int64_t pointMonth = 0;  // of the month holding the time asked about
  std::string lastVoteId;       // the vote id of the last vote counted for them, "" for none
};

enum class NameChange { Stored, UnknownUser, Taken };

// What CloseRunningElection did: `election` is the election it closed, or the
// running one whose start lies at or after the time of the refused close.
struct ElectionClose {
  enum class Outcome { Closed, NoneRunning, BeforeStart };
  Outcome outcome = Outcome::NoneRunning;
  ElectionInfo election;
};

// One vote of add_point.py, as the endpoint hands it to the store.
struct VoteOrder {
  std::string appId;
  std::string member;
  std::int64_t points = 0;
  // The player whose totals the vote raises by userPoints too; none for an
  // anonymous vote.
  std::optional<std::int64_t> userId;
  std::int64_t userPoints = 0;
  // The client's id of the vote, kept as the player's last counted vote so
  // that a client stopped before the answer can tell whether it counted; ""
  // for none.
  std::string voteId;
  // A vote naming a player who exists is refused whole unless the call may
  // act for them (MayActFor): the SHA-256 of the secret it presented, and
  // whether players without a secret are refused too.
  std::string secretHash;
  bool requireSecret = false;
  LocalSeconds now{};
  ElectionSchedule schedule = ElectionSchedule::Monthly();
};

struct VoteResult {
  bool counted = false;      // false: refused, no running election or unknown member
  bool userCounted = false;  // the player's totals were raised too
  bool wrongSecret = false;  // refused whole: the call may not act for the player
  int election = 0;
};

// How a vote ended: its result, or the error that kept it (and nothing of it
// was stored).
using VoteDone = std::function<void(const VoteResult& result, std::exception_ptr error)>;

enum class RankingPeriod { Total = 0, Week = 1, Month = 2 };

struct RankingQuery {
  std::string appId;
  RankingPeriod period = RankingPeriod::Total;
  std::string member;  // "" for every player, else the fans of that member
  std::optional<std::int64_t> requester;
  LocalSeconds now{};
  int limit = 100;
};

struct RankedUser {
  User user;
  int rank = 0;
};

// A player counts as ranked in a period when they earned points in it (and,
// with a member filter, their favourite is that member). A requester of the
// list without points in the period is placed after every ranked player and
// counted with them in rankedCount.
struct UserRanking {
  std::vector<RankedUser> top;
  std::int64_t rankedCount = 0;
  std::int64_t requesterPoints = 0;
  std::optional<std::int64_t> requesterRank;  // none for a requester outside the list
};

struct QuizSet {
  int number = 0;
  std::string body;  // {"quiz": [...], "choice": [...]} as imported
};

// The sample content the server starts from.
struct SeedContent {
  std::vector<Group> groups;
  // Closed past elections, oldest first: app id → member → points.
  std::vector<std::map<std::string, std::map<std::string, std::int64_t>>> pastElections;
  std::optional<std::string> quizSet;  // body as in QuizSet
  // Invented players of a demo server, with their ids and their points of
  // the week and month of the seeding moment; empty for a real deployment.
  std::vector<User> samplePlayers;
};

// Two players whose nicknames, stored before nicknames were compared by
// their keys (NicknameKey), share a key: both keep their names, and only
// the holder's name keeps others from taking it.
struct NicknameClash {
  std::string appId;
  std::int64_t player = 0;
  std::string name;
  std::int64_t holder = 0;
  std::string holderName;
};

struct StoreStats {
  std::int64_t players = 0;
  std::int64_t playersWithName = 0;
  std::int64_t mistakeReports = 0;
  int closedElections = 0;
  std::optional<ElectionInfo> running;
  std::int64_t runningPoints = 0;
  int quizSet = 0;
  std::vector<NicknameClash> nicknameClashes;
};


// ---- the operators' console

// An operator's token, kept as its SHA-256 only, under the name the audit log
// gives its holder.
struct ConsoleToken {
  std::string label;
  std::string hash;
};

// A console login: the SHA-256 of the cookie's random value, whose token and
// until when.
struct ConsoleSession {
  std::string label;
  LocalSeconds expires{};
};

// One change made through the console: who (the token's label), when (server
// time), what, and the state before and after as text.
struct AuditEntry {
  std::int64_t id = 0;
  std::string who;
  LocalSeconds when{};
  std::string what;
  std::string before;
  std::string after;
};

struct MistakeReport {
  std::int64_t id = 0;
  LocalSeconds reported{};
  std::string appId;
  std::string userId;
  std::int64_t quizId = 0;
};

// One day's players: new ones (created that day), active ones (whose games
// named them in a request) and plays (votes).
struct PlayerDay {
  std::string day;  // "yyyy-MM-dd"
  std::int64_t created = 0;
  std::int64_t active = 0;
  std::int64_t plays = 0;
};

// Requests one server saw naming one player (userId 0: none) on one day.
struct Activity {
  std::string day;
  std::string appId;
  std::int64_t userId = 0;
  std::int64_t plays = 0;
};

// The running total of an election's points as first and last seen within
// an hour (totals only grow while an election runs).
struct VoteSample {
  int election = 0;
  LocalSeconds hour{};  // the hour's start
  std::int64_t points = 0;       // the last total seen
  std::int64_t firstPoints = 0;  // the first
};

class Store {
 public:
  virtual ~Store() = default;

  // ---- content and settings
  virtual bool IsSeeded() = 0;
  // Fills an empty store: groups, past elections dated to the calendar months
  // before the month of now, the election running now, quiz set 1, and the
  // sample players, whose points of this month are votes of the running
  // election. Player ids issued later follow the highest sample id.
  virtual void Seed(const SeedContent& content, LocalSeconds now, const ElectionSchedule& schedule) = 0;
  virtual std::map<std::string, std::string> Settings() = 0;
  virtual void SetSetting(const std::string& key, const std::string& value) = 0;
  // Sets the key only when it has no value yet.
  virtual void DefaultSetting(const std::string& key, const std::string& value) = 0;

  // ---- groups
  // Every group, in display order.
  virtual std::vector<Group> Groups() = 0;

  // ---- players
  // Creates a player with the hash of their secret ("" for none) and answers the new id.
  virtual std::int64_t AddUser(const std::string& appId, const std::string& secretHash, LocalSeconds now) = 0;
  // The hash of the player's secret: "" for a player created before secrets
  // existed, none for an unknown player.
  virtual std::optional<std::string> SecretHash(const std::string& appId, std::int64_t id) = 0;
  virtual std::optional<User> FindUser(const std::string& appId, std::int64_t id, LocalSeconds now) = 0;
  virtual NameChange SetUserName(const std::string& appId, std::int64_t id, const std::string& name) = 0;
  // False for an unknown player.
  virtual bool SetFavorite(const std::string& appId, std::int64_t id, const std::string& member) = 0;
  // Raises the level by one below maxLevel: true when raised, false at
  // maxLevel, none for an unknown player.
  virtual std::optional<bool> RaiseLevel(const std::string& appId, std::int64_t id, int maxLevel) = 0;
  // Records the player's new icon name and answers the one it replaces ("" for
  // none); none for an unknown player.
  virtual std::optional<std::string> SetUserImage(const std::string& appId, std::int64_t id,
                                                  const std::string& image) = 0;
  virtual UserRanking RankUsers(const RankingQuery& query) = 0;

  // ---- elections (numbers are shared by every group)
  // Closes every election whose period has ended by now, each exactly once,
  // freezing its points and opening the next. Answers those it closed.
  virtual std::vector<ElectionInfo> AdvanceElections(LocalSeconds now, const ElectionSchedule& schedule) = 0;
  // Closes the running election at now, whatever its period, and opens the
  // next. A close at or before the running election's start is refused: it
  // would give the election no period and open the next in the past.
  virtual ElectionClose CloseRunningElection(LocalSeconds now, const ElectionSchedule& schedule) = 0;
  virtual std::optional<ElectionInfo> RunningElection() = 0;
  virtual std::optional<ElectionInfo> FindElection(int number) = 0;
  virtual std::vector<ElectionInfo> ClosedElections() = 0;
  // Every member of the given groups in rank order: frozen points for a
  // closed election, the live count for the running one. A closed election
  // in which those groups got no points at all has no winner and answers
  // nobody; the running one always lists every member.
  virtual std::vector<RankedPerson> ElectionRanking(int number, const std::vector<std::string>& appIds) = 0;
  // Adds points to the member in the election running at the vote's time
  // (closing a due one first, in the same transaction) and, with a player of
  // the same app, to that player's total, weekly and monthly points; a vote
  // whose secret may not act for its player changes nothing. The caller does
  // not wait: done runs on a thread of the store's once the vote's
  // transaction has committed (or the vote was refused or failed). Never
  // blocks on the database; done must not block either.
  virtual void CastVote(VoteOrder vote, VoteDone done) = 0;
  // CastVote, waiting for the result (admin work and tests); throws the
  // vote's error.
  VoteResult AddVote(VoteOrder vote) {
    auto result = std::make_shared<std::promise<VoteResult>>();
    auto future = result->get_future();
    CastVote(std::move(vote), [result](const VoteResult& r, std::exception_ptr error) {
      if (error) result->set_exception(error);
      else result->set_value(r);
    });
    return future.get();
  }

  // ---- quizzes and reports
  // Stores a new quiz set and answers its number (one above the last).
  virtual int ImportQuizSet(const std::string& body, LocalSeconds now) = 0;
  virtual std::optional<QuizSet> CurrentQuizSet() = 0;
  virtual void AddMistakeReport(const std::string& appId, const std::string& userId, std::int64_t quizId,
                                LocalSeconds now) = 0;
  virtual StoreStats Stats() = 0;
  // ---- the operators' console
  // Sets (or replaces) the token of label; that label's logins end.
  virtual void SetConsoleToken(const std::string& label, const std::string& hash, LocalSeconds now) = 0;
  virtual std::vector<ConsoleToken> ConsoleTokens() = 0;
  virtual void AddConsoleSession(const std::string& hash, const ConsoleSession& session) = 0;
  // The login whose cookie hashes to hash, while it has not expired at now.
  virtual std::optional<ConsoleSession> FindConsoleSession(const std::string& hash, LocalSeconds now) = 0;
  // Ends one login; and every login expired at now.
  virtual void EndConsoleSession(const std::string& hash, LocalSeconds now) = 0;
  virtual void AddAuditEntry(const AuditEntry& entry) = 0;
  // The newest entries first.
  virtual std::vector<AuditEntry> AuditLog(int limit) = 0;
  // The newest reports first.
  virtual std::vector<MistakeReport> MistakeReports(int limit) = 0;
  // Players whose id is the text or whose nickname contains it, lowest id first.
  virtual std::vector<User> SearchUsers(const std::string& text, LocalSeconds now, int limit) = 0;
  // Adds what a server saw to the days' activity.
  virtual void RecordActivity(const std::vector<Activity>& seen) = 0;
  // The days from `from` ("yyyy-MM-dd") on, oldest first.
  virtual std::vector<PlayerDay> PlayerDays(const std::string& from) = 0;
  // Keeps the first total given for the sample's hour and the largest.
  virtual void RecordVoteSample(const VoteSample& sample) = 0;
  virtual std::vector<VoteSample> VoteSamples(int fromElection) = 0;
  // Moves the running election's end; false when none runs.
  virtual bool SetRunningElectionEnd(LocalSeconds ends) = 0;
  // Figures of the store's own workings, by name (its size, its write queue).
  virtual std::map<std::string, std::int64_t> Health() = 0;
};

// Competition ranks for people already sorted by points, largest first.
void AssignRanks(std::vector<RankedPerson>& people);

}  // namespace vexilora::backend

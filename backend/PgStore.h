#pragma once

#include "backend/Pg.h"
#include "backend/SqlStore.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexilora::backend {

// The store in a PostgreSQL database that any number of server processes
// share. Every rule holds across them:
// - votes are added in place (never read, changed and written back), the
//   votes that queue meanwhile as one group (two round trips however many),
//   into rows of a member's running votes that no other process writes at
//   the time;
// - opening and closing elections take an exclusive advisory lock, votes a
//   shared one, so an election closes exactly once, after every vote that
//   counted for it and before any that did not;
// - nicknames are unique by the database's own unique index;
// - the schema and the seed are written once, under an advisory lock.
// Each process keeps a small pool of connections and one more for its vote
// writer. A call that finds the database busy is retried briefly and then
// fails with StoreBusy, having changed nothing.
class PgStore : public SqlStore {
 public:
  // conninfo: a postgresql:// URI or libpq connection string.
  explicit PgStore(const std::string& conninfo, std::size_t maxConnections = 16);
  ~PgStore() override;

  bool IsSeeded() override;
  void Seed(const SeedContent& content, LocalSeconds now, const ElectionSchedule& schedule) override;


  std::int64_t AddUser(const std::string& appId, const std::string& secretHash, LocalSeconds now) override;
  std::optional<std::string> SecretHash(const std::string& appId, std::int64_t id) override;
  std::optional<User> FindUser(const std::string& appId, std::int64_t id, LocalSeconds now) override;
  NameChange SetUserName(const std::string& appId, std::int64_t id, const std::string& name) override;
  bool SetFavorite(const std::string& appId, std::int64_t id, const std::string& member) override;
  std::optional<bool> RaiseLevel(const std::string& appId, std::int64_t id, int maxLevel) override;
  std::optional<std::string> SetUserImage(const std::string& appId, std::int64_t id,
                                          const std::string& image) override;
  UserRanking RankUsers(const RankingQuery& query) override;

  std::vector<ElectionInfo> AdvanceElections(LocalSeconds now, const ElectionSchedule& schedule) override;
  ElectionClose CloseRunningElection(LocalSeconds now, const ElectionSchedule& schedule) override;
  std::optional<ElectionInfo> RunningElection() override;
  std::optional<ElectionInfo> FindElection(int number) override;
  std::vector<ElectionInfo> ClosedElections() override;
  std::vector<RankedPerson> ElectionRanking(int number, const std::vector<std::string>& appIds) override;
  void CastVote(VoteOrder vote, VoteDone done) override;

  int ImportQuizSet(const std::string& body, LocalSeconds now) override;
  StoreStats Stats() override;

  std::vector<User> SearchUsers(const std::string& text, LocalSeconds now, int limit) override;
  bool SetRunningElectionEnd(LocalSeconds ends) override;
  std::map<std::string, std::int64_t> Health() override;

 private:
  class Lease;
  Lease Take();
  // Gives the nicknames of a database made before nicknames had keys
  // theirs, inside the schema's transaction.
  void KeyStoredNicknames(pg::Connection& db);

  struct PendingVote {
    VoteOrder order;
    VoteDone done;
    VoteResult result;
    std::exception_ptr error;
    std::int64_t memberId = 0;
    std::optional<std::int64_t> player;  // the vote's player, found and checked
  };
  // Writes a group of votes, setting each one's result or error.
  void WriteVotes(std::vector<PendingVote>& group);
  // Writes votes of one week and month as one transaction; the votes it
  // could not place (the running election was due) go to `left`.
  void WriteVoteRun(pg::Connection& db, const std::vector<PendingVote*>& run, const std::string& week,
                    const std::string& month, std::vector<PendingVote*>& left);
  // The vote writer's connection, opened (again) when needed.
  pg::Connection& VoteWriter();
  void VoteWriterLoop();
  std::optional<std::int64_t> MemberId(pg::Connection& db, const std::string& appId, const std::string& member);
  std::vector<ElectionInfo> Advance(pg::Connection& db, LocalSeconds now, const ElectionSchedule& schedule);
  std::vector<ElectionInfo> AdvanceLocked(pg::Connection& db, LocalSeconds now, const ElectionSchedule& schedule);
  void CloseLocked(pg::Connection& db, const ElectionInfo& running, LocalSeconds closedAt,
                   const ElectionSchedule& schedule);

  std::string conninfo_;
  std::size_t maxConnections_;
  // The pool serves waiting requests in arrival order, so that none waits
  // long behind later ones.
  struct Pooled {
    std::unique_ptr<pg::Connection> db;
  };
  struct Waiter {
    std::condition_variable wake;
    std::optional<Pooled> handed;  // a connection handed over
    bool mayOpen = false;          // or the right to open one
  };
  void Release(Pooled pooled);
  std::mutex poolMutex_;
  std::vector<Pooled> idle_;
  std::deque<Waiter*> waiters_;
  std::size_t open_ = 0;
  // Members never change once the store is seeded, so their ids are kept.
  std::mutex membersMutex_;
  std::map<std::pair<std::string, std::string>, std::int64_t> memberIds_;
  // Votes wait in voteQueue_ for the vote writer thread (started by the
  // first vote), which writes whatever has queued as one group while the
  // next one queues, and then tells each vote's caller.
  std::mutex voteMutex_;
  std::vector<PendingVote> voteQueue_;
  std::condition_variable voteQueued_;
  bool stopping_ = false;
  std::thread voteWriter_;
  // The writer's own connection, and the row of each member's running votes
  // it adds to: one that no other live writer holds (a session advisory
  // lock), so that instances never wait on each other's vote rows.
  std::unique_ptr<pg::Connection> writer_;
  int writerShard_ = 0;
  // The connections the SQL shared with the other store runs on.
  void ReadSql(const SqlWork& work) override;
  void WriteSql(const SqlWork& work) override;
  void MakeTables(const SqlWork& work) override;
};

}  // namespace vexilora::backend

#pragma once

#include "backend/Sqlite.h"
#include "backend/SqlStore.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vexilora::backend {

// The store in one SQLite file (WAL mode). Writes go through one connection,
// one at a time, each in a BEGIN IMMEDIATE transaction (so another process,
// such as an admin command, can write the same file safely); reads take a
// connection of their own from a small pool and never wait for writes.
class SqliteStore : public SqlStore {
 public:
  // With backgroundCheckpoints, writes never copy the write-ahead log back
  // into the database themselves (that waits for the disk); a thread of the
  // store's does it instead, a few times a second while writes come in.
  explicit SqliteStore(const std::filesystem::path& file, bool backgroundCheckpoints = false);
  ~SqliteStore() override;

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
  class Reader;
  Reader Read();
  // Gives the nicknames of a file made before nicknames had keys theirs, in
  // the writer's open transaction.
  void KeyStoredNicknames();

  struct PendingVote {
    VoteOrder order;
    VoteDone done;
    VoteResult result;
    std::exception_ptr error;  // what kept the vote's group, if anything did
  };
  class VoteGroup;
  // The leading players of every ranking, kept beside the players' rows;
  // used under writeMutex_.
  class Leaders;
  std::unique_ptr<Leaders> leaders_;
  // Writes a group of votes in one transaction, and gives each its result,
  // or the error that kept all of them.
  void WriteVotes(std::vector<PendingVote>& batch);

  std::vector<ElectionInfo> AdvanceLocked(LocalSeconds now, const ElectionSchedule& schedule);
  void CloseLocked(const ElectionInfo& running, LocalSeconds closedAt, const ElectionSchedule& schedule);

  std::filesystem::path file_;
  std::mutex writeMutex_;
  std::unique_ptr<sql::Connection> writer_;
  // The background checkpoints: their connection and thread.
  void CheckpointLoop();
  // Copies the log back; answers whether it had grown since the last time.
  bool Checkpoint();
  std::unique_ptr<sql::Connection> checkpointer_;
  std::thread checkpointThread_;
  std::condition_variable checkpointWake_;
  int checkpointedFrames_ = 0;  // the log's length at the last checkpoint
  // Member ids by app id and name (members never change once seeded); used
  // under writeMutex_.
  std::map<std::pair<std::string, std::string>, std::int64_t> memberIds_;
  // Votes wait in voteQueue_ for the vote writer thread (started by the
  // first vote), which writes whatever has queued as one group while the
  // next one queues, and then tells each vote's caller.
  void VoteWriterLoop();
  std::mutex voteMutex_;
  std::vector<PendingVote> voteQueue_;
  std::condition_variable voteQueued_;
  std::atomic<bool> votesQueued_{false};  // voteQueue_ holds votes: the writer looks without the lock
  bool writerAsleep_ = false;             // the writer waits on voteQueued_ and must be woken
  bool stopping_ = false;
  std::thread voteWriter_;
  // Written groups wait in answerQueue_ for the answering thread (started
  // with the writer), which tells their callers and frees them, so that the
  // writer goes on to the next group at once.
  void AnswerLoop();
  std::mutex answerMutex_;
  std::vector<PendingVote> answerQueue_;
  std::condition_variable answerQueued_;
  bool answererAsleep_ = false;  // the answering thread waits on answerQueued_ and must be woken
  bool answersEnd_ = false;      // the writer has stopped: answer what is left and stop
  std::thread answerer_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<sql::Connection>> idleReaders_;
  // The connections the SQL shared with the other store runs on.
  void ReadSql(const SqlWork& work) override;
  void WriteSql(const SqlWork& work) override;
  void MakeTables(const SqlWork& work) override;
};

}  // namespace vexilora::backend

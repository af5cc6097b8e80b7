#pragma once

#include "backend/SqlRunner.h"
#include "backend/Store.h"

#include <functional>
#include <mutex>

namespace vexilora::backend {

// What the SQLite and the PostgreSQL store keep in the same tables with the
// same queries, written once (in each one's dialect, SqlDialect): settings,
// groups, the current quiz set, mistake reports, and the operators'
// console's tokens, logins, audit log, activity and vote samples. A store
// lends it its connections; the console's tables are made by the first call
// that needs them.
class SqlStore : public Store {
 public:
  std::map<std::string, std::string> Settings() override;
  void SetSetting(const std::string& key, const std::string& value) override;
  void DefaultSetting(const std::string& key, const std::string& value) override;
  std::vector<Group> Groups() override;
  std::optional<QuizSet> CurrentQuizSet() override;
  void AddMistakeReport(const std::string& appId, const std::string& userId, std::int64_t quizId,
                        LocalSeconds now) override;
  // The newest reports first.
  std::vector<MistakeReport> MistakeReports(int limit) override;

  void SetConsoleToken(const std::string& label, const std::string& hash, LocalSeconds now) override;
  std::vector<ConsoleToken> ConsoleTokens() override;
  void AddConsoleSession(const std::string& hash, const ConsoleSession& session) override;
  std::optional<ConsoleSession> FindConsoleSession(const std::string& hash, LocalSeconds now) override;
  void EndConsoleSession(const std::string& hash, LocalSeconds now) override;
  void AddAuditEntry(const AuditEntry& entry) override;
  std::vector<AuditEntry> AuditLog(int limit) override;
  void RecordActivity(const std::vector<Activity>& seen) override;
  std::vector<PlayerDay> PlayerDays(const std::string& from) override;
  void RecordVoteSample(const VoteSample& sample) override;
  std::vector<VoteSample> VoteSamples(int fromElection) override;

 protected:
  using SqlWork = std::function<void(SqlRunner&)>;
  // Runs work on a connection that reads.
  virtual void ReadSql(const SqlWork& work) = 0;
  // Runs work as one transaction, committed when it returns and rolled back
  // when it throws.
  virtual void WriteSql(const SqlWork& work) = 0;
  // Runs work that makes tables (each statement CREATE ... IF NOT EXISTS), so
  // that processes sharing the database make them once.
  virtual void MakeTables(const SqlWork& work) = 0;

 private:
  void ConsoleTables();
  std::once_flag consoleTables_;
};

}  // namespace vexilora::backend

/*
 * Checks the event log through the files it leaves on disk: events go in through AppLog, and the
 * text at AnalyticsClient's log path is read back and parsed. The cases cover the shape of a line,
 * logging that is switched off or cannot write, and the change to a new file at the size limit.
 * The enabled switch and the data directory are process-wide, so a case that changes them affects
 * every later call.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "game/foundation/DataDirectory.h"
#include "game/foundation/FileUtils.h"
#include "game/foundation/AnalyticsClient.h"
#include "game/ui/AppLog.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;

namespace {

std::vector<nlohmann::json> Lines() {
  std::vector<nlohmann::json> out;
  std::istringstream in(FileUtils::ReadText(AnalyticsClient::LogPath()));
  // parse throws on text that is not JSON, blank lines included, so a malformed line fails the
  // calling test. Empty text gives no lines.
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(AppLog, EachEventIsOneLineWithTimeNameAndParameters) {
  AnalyticsClient::Shared().SetEnabled(true);
  AppLog log;
  log.logType(AppLog::TapRanking, {{"type", "members_ranking"}});
  log.logType(AppLog::Tap, {{"name", "continue"}});
  log.logType(AppLog::DidReceiveDailyHeartGift, {{"bonus", "login"}});
  const auto lines = Lines();
  // Stops here on a wrong count, since the checks below index up to lines[2].
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "tap_ranking");
  EXPECT_EQ(lines[0]["parameters"], nlohmann::json({{"type", "members_ranking"}}));
  EXPECT_EQ(lines[1]["event"], "tap");
  EXPECT_EQ(lines[2]["event"], "did_receive_daily_heart_gift");
  EXPECT_EQ(lines[2]["parameters"]["bonus"], "login");
  EXPECT_EQ(lines[0]["time"].get<std::string>().size(), 23u);  // yyyy-MM-ddTHH:mm:ss.mmm
}

TEST(AppLog, AnUnavailableServiceChangesNothing) {
  AppLog log;
  AnalyticsClient::Shared().SetEnabled(false);
  EXPECT_NO_THROW(log.logType(AppLog::Tap, {{"name", "retry"}}));
  EXPECT_TRUE(Lines().empty());
  // Switched on again so that the next calls get past the switch and meet the unusable directory.
  AnalyticsClient::Shared().SetEnabled(true);

  // A data directory that cannot hold the log.
  const std::string blocker = vextest::DataFile("blocker");
  ASSERT_TRUE(FileUtils::WriteTextAtomic(blocker, "x"));
  DataDirectory::Set(blocker);
  EXPECT_NO_THROW(log.logType(AppLog::Tap, {{"name", "retry"}}));
  EXPECT_NO_THROW(log.logType(static_cast<AppLog::Types>(9), {}));
}

TEST(AppLog, AFullLogBecomesTheOldOneAndOnlyOneIsKept) {
  AppLog log;
  // One event short of full: the next line would pass the limit.
  const std::string nearlyFull(AnalyticsClient::MAX_LOG_BYTES - 10, 'a');
  // The filler is not JSON, so Lines() below would throw if any of it stayed in the current log.
  ASSERT_TRUE(FileUtils::WriteTextAtomic(AnalyticsClient::LogPath(), nearlyFull));
  ASSERT_TRUE(FileUtils::WriteTextAtomic(AnalyticsClient::OldLogPath(), "older\n"));
  log.logType(AppLog::Tap, {{"name", "retry"}});
  EXPECT_EQ(FileUtils::ReadText(AnalyticsClient::OldLogPath()), nearlyFull);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0]["parameters"]["name"], "retry");

  // Below the limit lines are appended; the old file stays as it is.
  for (int i = 0; i < 100; ++i) log.logType(AppLog::Tap, {{"name", "continue"}});
  // The retry event plus 100 more.
  EXPECT_EQ(Lines().size(), 101u);
  EXPECT_EQ(FileUtils::ReadText(AnalyticsClient::OldLogPath()).size(), nearlyFull.size());
}

}  // namespace

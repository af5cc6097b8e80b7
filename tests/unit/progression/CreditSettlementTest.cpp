#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "game/foundation/FileUtils.h"
#include "game/foundation/RecordTransaction.h"
#include "game/progression/ChallengeModel.h"
#include "game/progression/CreditSettlement.h"
#include "game/progression/PendingCreditModel.h"
#include "game/progression/ProgressionState.h"
#include "game/progression/UserModel.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;

namespace {

// A play of 120 points, 300 coins and 40 experience, the 15th play of the
// daily ladder's first step (15 plays; its reward a heart, 500 coins and an
// item), at level 6 (a level-up costs 500 coins there).
PendingVote Vote() {
  PendingVote vote;
  vote.voteId = "v1";
  vote.member = "氷室 あおい";
  vote.pointNum = 120;
  vote.expNum = 40;
  vote.coinNum = 300;
  vote.correctCount = 6;
  vote.wrongCount = 4;
  return vote;
}

void SetUpRecords(bool vote, bool levelup) {
  std::filesystem::remove_all(vextest::CurrentDataDir());
  std::filesystem::create_directories(vextest::CurrentDataDir());
  ResetProgressionState();
  UserModel user;
  auto& e = user.Entity();
  e.levelId = 6;
  e.expNum = 100;
  e.coinNum = 1000;
  e.pointNum = 500;
  e.heartNum = 5;
  user.Save();
  ChallengeModel challenge;
  challenge.Entity().steps = {13, 1, 2};
  challenge.Entity().sumPlayCount = 14;
  challenge.Save();
  PendingCreditModel pending;
  if (vote) pending.SetVote(Vote());
  if (levelup) pending.SetLevelup(PendingLevelup{6, 2});
  // What follows reads the records as a new process would.
  ResetProgressionState();
}

struct Expected {
  int level, coins, gems, exp, points, hearts, stepId;
  bool votePending, levelupPending;
};

// The server's copy at the next start settles what a stop left pending.
TEST(CreditSettlement, TheServersCopySettlesWhatAStopLeftPending) {
  struct Case {
    const char* what;
    bool vote, levelup, voteInFlight, levelupInFlight;
    int serverLevel, serverPoints;
    const char* lastVoteId;
    Expected expected;
  };
  const Case cases[] = {
      {"the vote was counted: credited, points from the copy", true, false, false, false, 6, 620, "v1",
       {6, 1800, 0, 118, 620, 6, 1, false, false}},
      {"another vote was counted last: dropped", true, false, false, false, 6, 500, "v0",
       {6, 1000, 0, 100, 500, 5, 0, false, false}},
      {"a server that keeps no vote ids: dropped", true, false, false, false, 6, 500, "",
       {6, 1000, 0, 100, 500, 5, 0, false, false}},
      {"the vote's own answer is on its way: left to it", true, false, true, false, 6, 620, "v1",
       {6, 1000, 0, 100, 620, 5, 0, true, false}},
      {"the level-up was made: paid with its reward", false, true, false, false, 7, 500, "",
       {7, 5500, 1, 0, 500, 5, 0, false, false}},
      {"the level-up was not made: dropped", false, true, false, false, 6, 500, "",
       {6, 1000, 0, 100, 500, 5, 0, false, false}},
      {"the level-up's answer is on its way: left to it", false, true, false, true, 7, 500, "",
       {7, 1000, 0, 100, 500, 5, 0, false, true}},
      {"both: the vote fills the gauge, then the level-up", true, true, false, false, 7, 620, "v1",
       {7, 6300, 1, 0, 620, 6, 1, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpRecords(c.vote, c.levelup);
    PendingCreditModel::voteInFlight = c.voteInFlight;
    PendingCreditModel::levelupInFlight = c.levelupInFlight;
    UserModel user;
    CreditSettlement::ApplyServerCopy(user, "", "", c.serverLevel, c.serverPoints, c.lastVoteId);
    // As stored: a new process reads it back.
    ResetProgressionState();
    const UserEntity& e = UserModel().Entity();
    const Expected& x = c.expected;
    EXPECT_EQ(e.levelId, x.level);
    EXPECT_EQ(e.coinNum, x.coins);
    EXPECT_EQ(e.gemNum, x.gems);
    EXPECT_EQ(e.expNum, x.exp);
    EXPECT_EQ(e.pointNum, x.points);
    EXPECT_EQ(e.heartNum, x.hearts);
    EXPECT_EQ(ChallengeModel().Entity().stepId, x.stepId);
    EXPECT_EQ(PendingCreditModel().Entity().vote.has_value(), x.votePending);
    EXPECT_EQ(PendingCreditModel().Entity().levelup.has_value(), x.levelupPending);
    EXPECT_FALSE(std::filesystem::exists(vextest::DataFile(RecordTransaction::JOURNAL_NAME)));
  }
}

// The answer and the next start may both report one vote or level-up: only
// the first credits it.
TEST(CreditSettlement, AVoteOrALevelupIsPaidOnce) {
  SetUpRecords(true, true);
  const auto first = CreditSettlement::CreditVote(Vote(), true);
  EXPECT_TRUE(first.credited);
  EXPECT_TRUE(first.stepFinished);
  EXPECT_EQ(first.stepId, 0);
  EXPECT_EQ(CreditSettlement::PayLevelup(), std::optional<int>(2));
  ResetProgressionState();
  EXPECT_FALSE(CreditSettlement::CreditVote(Vote(), true).credited);
  EXPECT_EQ(CreditSettlement::PayLevelup(), std::nullopt);
  UserModel user;
  CreditSettlement::ApplyServerCopy(user, "", "", 7, 620, "v1");
  // 1000 + 300 + 500 for the play and its step, - 500 + 5000 for the level.
  EXPECT_EQ(UserModel().Entity().coinNum, 6300);
  EXPECT_EQ(UserModel().Entity().levelId, 7);
  EXPECT_EQ(UserModel().Entity().gemNum, 1);
  EXPECT_EQ(ChallengeModel().Entity().stepId, 1);
  // The pending record's file holds nothing once all is settled.
  EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("pending_credit.txt")), "{}");
}

}  // namespace

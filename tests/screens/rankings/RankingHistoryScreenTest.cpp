// The election history screen: rows newest first, the centre counts on the
// plate and in the comment, the streak on the board, a row opening its
// election, failures and a screen left before its answer.
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "game/foundation/AppManager.h"
#include "game/common/SoundManager.h"
#include "game/rankings/RankingHeader.h"
#include "game/rankings/RankingHistoryViewController.h"
#include "game/server/Election.h"
#include "tests/screens/rankings/RankingScreensTest.h"

namespace vextest {
namespace {

using vexilora::AppManager;
using vexilora::Election;
using vexilora::RankingHistoryViewController;

class RankingHistoryScreenTest : public RankingScreensTest {
 protected:
  static std::string Row(int i) { return "HistoryList/Content/HistoryRow" + std::to_string(i); }
  RankingHistoryViewController* Controller() {
    return engine::SceneManager::Canvas().Get<RankingHistoryViewController>();
  }
};

TEST_F(RankingHistoryScreenTest, ListsTheElectionsNewestFirstWithCentreCountsAndTheStreak) {
  // 朝凪 ひより won four times, the last three in a row.
  server.Answer("/get_election_history_list.py", 200, HistoryAnswer({kHiyori, kAoi, kHiyori, kHiyori, kHiyori}));
  StartServer();
  Load("RankingHistory");
  Settle();

  EXPECT_EQ(server.LastRequest().query, "app_id=vexilora");
  EXPECT_EQ(vexilora::SoundManager::CurrentBgmName(), "Ranking");
  ASSERT_EQ(RowCount("HistoryList"), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(Row(i));
    const std::string number = std::to_string(5 - i);
    EXPECT_EQ(TextOf(Row(i) + "/Button/NameText"), "第" + number + "回総選挙結果");
    EXPECT_EQ(TextOf(Row(i) + "/Button/Text"), "投票期間：" + Period(number));
    EXPECT_TRUE(HasPicture(Row(i) + "/Button/IconImage"));
  }
  EXPECT_EQ(Controller()->mHistory.front().number, "1");  // kept oldest first
  EXPECT_EQ(Controller()->mTopCount, 4);
  EXPECT_EQ(Controller()->mConsecutiveTopCount, 3);
  EXPECT_EQ(BoardText(), "第5回総選挙は" + kHiyori + "の3連覇で幕を閉じました！！！　連覇継続中です！！！　" + kHiyori +
                             "ファンのみなさんおめでとうございます！！！　");
  EXPECT_EQ(TextOf("CommentCard/CommentText"), kHiyori + "が4回目のセンターを獲得中！！");

  // The plate: the members who were centre, most often first; the others
  // keep the template's face.
  EXPECT_EQ(TextOf(Plate("HistoryList") + "TitleImage/Text"), "センター獲得回数");
  EXPECT_TRUE(HasPicture(Plate("HistoryList") + "Image1"));
  EXPECT_TRUE(HasPicture(Plate("HistoryList") + "Image2"));
  EXPECT_FALSE(HasPicture(Plate("HistoryList") + "Image3"));
  EXPECT_EQ(ImageOf(Plate("HistoryList") + "Image3")->sprite, "icons/member_default");
  // The title sits one unit left of its place in the layout.
  EXPECT_FLOAT_EQ(Find("TitleBar/TitleText")->position().x, -1.0f);

  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Top");
}

TEST_F(RankingHistoryScreenTest, ARowOpensItsElectionAndTheRankingComesBackHere) {
  server.Answer("/get_election_history_list.py", 200, HistoryAnswer({kHiyori, kAoi, kRinka, kShizuku}));
  server.Answer("/get_election.py", 200, ElectionAnswer("2", FiveMembers()));
  StartServer();
  AppManager::SetPrevSceneName("Top");
  Load("RankingHistory");
  Settle();
  ASSERT_TRUE(Tap("HistoryList/Content/HistoryRow2/Button"));
  Advance(0.1);
  ASSERT_EQ(Scene(), "Ranking");
  EXPECT_EQ(AppManager::GetPrevSceneName(), "RankingHistory");
  EXPECT_EQ(Election::request, Election::Request::History);
  Settle();
  ASSERT_EQ(server.RequestsFor("/get_election.py").size(), 1u);
  EXPECT_EQ(server.LastRequest().Param("election"), "2");
  EXPECT_EQ(TextOf("RankingList/Content/RankingRow0/MemberPanel/NameText"), kAoi);

  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "RankingHistory");
  Settle();
  EXPECT_EQ(RowCount("HistoryList"), 4u);
}

// An empty history, a failed request and a refusal all leave the screen as
// it loaded: no rows, no comment, the plate's placeholder, an empty board.
TEST_F(RankingHistoryScreenTest, NoElectionsOrAFailedRequestLeaveTheEmptyScreen) {
  const std::vector<OtherAnswer> answers = {
      {"no elections yet", 200, HistoryAnswer({})},
      {"an error status, whatever the body", 500, HistoryAnswer({kHiyori})},
      {"an answer that is not JSON", 200, "<html>"},
      {"a refusal", 200, HistoryAnswer({kHiyori}, 130)},
  };
  ForEachAnswer("/get_election_history_list.py", answers, [&] {
    Load("RankingHistory");
    Settle();
    EXPECT_EQ(RowCount("HistoryList"), 0u);
    EXPECT_EQ(TextOf("CommentCard/CommentText"), "");
    EXPECT_EQ(TextOf(Plate("HistoryList") + "TitleImage/Text"), vexilora::RankingHeader::PLACEHOLDER_TITLE);
    EXPECT_FALSE(HasPicture(Plate("HistoryList") + "Image1"));
    EXPECT_EQ(BoardText(), "");
  });
}

TEST_F(RankingHistoryScreenTest, AnAnswerArrivingAfterTheScreenWasLeftTouchesNothing) {
  AnswerLate("/get_election_history_list.py", HistoryAnswer({kHiyori, kAoi}));
  StartServer();
  Load("RankingHistory");
  LeaveBeforeTheAnswer();
}

}  // namespace
}  // namespace vextest

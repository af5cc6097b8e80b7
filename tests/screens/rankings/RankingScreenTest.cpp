// The ranking screen: filled from the running or a past election, the rank
// column, failed answers, a screen left before its answer, and the way back
// to the screen it was opened from.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/Input.h"
#include "engine/net/Reachability.h"
#include "engine/core/SceneManager.h"
#include "game/foundation/AppManager.h"
#include "game/common/SoundManager.h"
#include "game/rankings/RankingHeader.h"
#include "game/rankings/RankingViewController.h"
#include "game/server/Election.h"
#include "game/server/ResponseRecords.h"
#include "tests/screens/rankings/RankingScreensTest.h"

namespace vextest {
namespace {

using vexilora::AppManager;
using vexilora::Election;

// Drives the ranking screen from outside: a test registers its answers, starts the server, opens
// the scene, lets the requests settle and then reads labels, pictures and rows by their node
// paths. What passes between the screens lives in static state, namely Election's request, number,
// period and ranking and AppManager's previous scene, so that state is set before the scene loads
// and checked again afterwards. The vote share is tested apart, as a plain function that needs
// neither screen nor server.
class RankingScreenTest : public RankingScreensTest {
 protected:
  // The forced offline flag is static and would carry over into the next test. Clearing it here
  // also covers a test that a failed ASSERT ended early.
  void TearDown() override {
    engine::Reachability::SetForcedOffline(false);
    RankingScreensTest::TearDown();
  }
  // The request and the previous scene are set before Load, because the loading screen picks its
  // endpoint from the one and its back button later follows the other. An empty prev means there
  // is nowhere to go back to.
  void Open(Election::Request request, const std::string& number, const std::string& prev = "Top") {
    Election::InitRequestData(request, number);
    AppManager::SetPrevSceneName(prev);
    Load("Ranking");
  }
  // Counts from 0, so Row(i) holds the member ranked i + 1.
  static std::string Row(int i) { return "RankingList/Content/RankingRow" + std::to_string(i); }
};

TEST_F(RankingScreenTest, TheRunningElectionFillsThePlateTheBoardThePeriodAndOneRowPerMember) {
  vexilora::UserModel().SetFavorite(kHiyori);
  server.Answer("/get_election_now.py", 200, ElectionAnswer("7", FiveMembers()));
  StartServer();
  // The 6 differs on purpose from the answer's 7: the check of Election::number below can only
  // pass if the number was taken from the answer.
  Open(Election::Request::Now, "6");
  Settle();

  ASSERT_EQ(server.RequestsFor("/get_election_now.py").size(), 1u);
  // The whole query is compared, which also shows that no election number is sent for the running
  // election.
  EXPECT_EQ(server.LastRequest().query, "app_id=vexilora");
  EXPECT_EQ(vexilora::SoundManager::CurrentBgmName(), "Ranking");
  EXPECT_EQ(TextOf("PeriodCard/PeriodText"), "投票期間：2026/07/01〜2026/07/28");
  EXPECT_EQ(TextOf(Plate("RankingList") + "TitleImage/Text"), "第7回総選挙");
  for (int face = 1; face <= 5; ++face)
    EXPECT_TRUE(HasPicture(Plate("RankingList") + "Image" + std::to_string(face))) << face;
  EXPECT_EQ(BoardText(), "第7回総選挙開催中！！！　投票期間は2026/07/01〜2026/07/28 24:00まで！！！　" + kHiyori +
                             "は現在2位。クイズに答えて" + kHiyori + "を応援しよう！！！");

  // Ranks 1 to 3 as medals, the crown on the first only, lower ranks as text;
  // the favourite's row in its own colours.
  const auto members = FiveMembers();
  // Fatal on purpose: the loop below dereferences the images of these rows, which would be null if
  // a row were missing.
  ASSERT_EQ(RowCount("RankingList"), members.size());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(Row(i));
    const std::string panel = Row(i) + "/MemberPanel/";
    EXPECT_EQ(TextOf(panel + "NameText"), members[static_cast<std::size_t>(i)].name);
    EXPECT_EQ(TextOf(panel + "PointText"), members[static_cast<std::size_t>(i)].point + " pt");
    EXPECT_TRUE(HasPicture(panel + "IconImage"));
    EXPECT_EQ(IsActive(panel + "RankingImage"), i < 3);
    EXPECT_EQ(IsActive(panel + "RankingText"), i >= 3);
    if (i < 3) {
      // The sprite names count from 1: row 0 wears rank01 and row 2 wears rank03.
      EXPECT_EQ(ImageOf(panel + "RankingImage")->sprite, "rank0" + std::to_string(i + 1));
    } else {
      EXPECT_EQ(TextOf(panel + "RankingText"), std::to_string(i + 1) + "位");
    }
    EXPECT_EQ(IsActive(panel + "CrownImage"), i == 0);
    // Row 1 is ひより, the favourite set at the top of the test.
    EXPECT_EQ(ImageOf(Row(i) + "/MemberPanel")->sprite, i == 1 ? "ranking/row_favorite" : "ranking/row");
  }
  EXPECT_EQ(Election::number, "7");
  EXPECT_EQ(Election::ranking.size(), 5u);

  // The rows stack under the plate, and the list scrolls to the last one by
  // a drag or the mouse wheel.
  auto* plate = Find("RankingList/Content/HeaderBase");
  // y grows downwards, so the plate's lower edge may at most touch the top of the first row.
  EXPECT_LE(plate->CanvasRect().y + plate->size().y, Find(Row(0))->CanvasRect().y);
  for (int i = 0; i + 1 < 5; ++i)
    EXPECT_LE(Find(Row(i))->CanvasRect().y + 150.0f, Find(Row(i + 1))->CanvasRect().y) << i;
  auto* list = Find("RankingList")->scrollList();
  // Without room to scroll, the drag and wheel checks below would have nothing to move.
  ASSERT_GT(list->MaxOffset(), 0.0f);
  EXPECT_FLOAT_EQ(list->dragThreshold, 15.0f);
  const engine::Vec2 start = Find(Row(0))->CanvasRect().Centre();
  engine::Input::PointerDown(start);
  // Moving the pointer up by 100 passes the threshold of 15, and the list then follows by the full
  // 100; the threshold is not taken off the distance.
  engine::Input::PointerMove(start + engine::Vec2{0, -100});
  engine::Input::PointerUp(start + engine::Vec2{0, -100});
  EXPECT_FLOAT_EQ(list->offset(), 100.0f);
  // The wheel carries the list on from 100 and must leave it exactly at its end, not beyond.
  engine::Input::Wheel(start, -50.0f);
  EXPECT_FLOAT_EQ(list->offset(), list->MaxOffset());
  auto* view = Find("RankingList");
  EXPECT_LE(Find(Row(4))->CanvasRect().y + 150.0f, view->CanvasRect().y + view->size().y);
}

// Only 300 and 100 count, a total of 400, so the shares are 300/400 = 0.75 and 100/400 = 0.25. If
// -5 were added in, the total would be 395 and the first share about 0.76.
TEST(RankingVoteShare, IsThePartOfAllTheVotesAndCountsUnreadablePointsAsNone) {
  using vexilora::MemberData;
  using vexilora::RankingViewController;
  const std::vector<MemberData> ranking = {{"a", "300", "1"}, {"b", "100", "2"}, {"c", "x", "3"}, {"d", "-5", "4"}};
  struct Case {
    const char* point;
    float share;
  };
  for (const Case& c : {Case{"300", 0.75f}, Case{"100", 0.25f}, Case{"x", 0.0f}, Case{"-5", 0.0f}, Case{"", 0.0f}})
    EXPECT_FLOAT_EQ(RankingViewController::VoteShare(c.point, ranking), c.share) << c.point;
  // No votes at all: every bar is empty.
  EXPECT_FLOAT_EQ(RankingViewController::VoteShare("0", {{"a", "0", "1"}, {"b", "0", "2"}}), 0.0f);
  // With no ranking the total is 0 even though the member has points, and the result must be 0
  // rather than a division by zero.
  EXPECT_FLOAT_EQ(RankingViewController::VoteShare("5", {}), 0.0f);
}

TEST_F(RankingScreenTest, APastElectionIsAskedForByItsNumberAndClosesTheBoard) {
  vexilora::UserModel().SetFavorite(kShizuku);
  server.Answer("/get_election.py", 200, ElectionAnswer("3", FiveMembers()));
  StartServer();
  Open(Election::Request::History, "3", "RankingHistory");
  Settle();
  ASSERT_EQ(server.RequestsFor("/get_election.py").size(), 1u);
  // Unlike the running election, a past one is named in the query.
  EXPECT_EQ(server.LastRequest().query, "app_id=vexilora&election=3");
  EXPECT_EQ(BoardText(), "第3回総選挙は" + kAoi + "の優勝で幕を閉じました！！！　" + kShizuku +
                             "は4位でした！！！　応援ありがとうございました！！！");
  EXPECT_EQ(RowCount("RankingList"), 5u);
  EXPECT_EQ(ImageOf(Row(3) + "/MemberPanel")->sprite, "ranking/row_favorite");

  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "RankingHistory");
}

// A failed request and a refusal leave the empty screen: the period label
// alone, the plate's placeholder, an empty board and no rows.
TEST_F(RankingScreenTest, AFailedOrRefusedRequestLeavesTheEmptyScreen) {
  // The first answer carries a complete election, so rows would appear if the status were ignored.
  // The second is JSON cut off in the middle.
  const std::vector<OtherAnswer> answers = {
      {"an error status, whatever the body", 500, ElectionAnswer("7", FiveMembers())},
      {"an answer that is not JSON", 200, "{\"ret\":1,\"number\":"},
      {"an unknown election", 200, ElectionAnswer("", {}, 130)},
  };
  ForEachAnswer("/get_election.py", answers, [&] {
    // The previous visit's election, emptied when the request goes out.
    Election::period = "2026/01/01〜2026/01/28";
    // Seeded before each visit so that the checks for an empty period and ranking prove a
    // clearing, not just a fresh start.
    Election::ranking = {{kHiyori, "10", "1"}};
    Open(Election::Request::History, "12");
    Settle();
    EXPECT_EQ(server.LastRequest().Param("election"), "12");
    EXPECT_EQ(TextOf("PeriodCard/PeriodText"), "投票期間：");
    EXPECT_EQ(TextOf(Plate("RankingList") + "TitleImage/Text"), vexilora::RankingHeader::PLACEHOLDER_TITLE);
    EXPECT_EQ(BoardText(), "");
    EXPECT_EQ(RowCount("RankingList"), 0u);
    // The number asked for survives the failure; the refusal's own empty number does not replace
    // it.
    EXPECT_EQ(Election::number, "12");
    EXPECT_EQ(Election::period, "");
    EXPECT_TRUE(Election::ranking.empty());
  });
}

TEST_F(RankingScreenTest, ARankThatIsNotANumberEndsTheListThere) {
  auto members = FiveMembers();
  // Starts with a digit, so a reading that stopped at the first letter would accept it as 3. The
  // members after it have valid ranks and are still left out.
  members[2].ranking = "3rd";
  server.Answer("/get_election_now.py", 200, ElectionAnswer("7", members));
  StartServer();
  Open(Election::Request::Now, "");
  Settle();
  EXPECT_EQ(RowCount("RankingList"), 2u);
  EXPECT_EQ(TextOf(Row(1) + "/MemberPanel/NameText"), kHiyori);
  // The unreadable member leaves no half-filled row behind.
  EXPECT_EQ(Find(Row(2)), nullptr);
  // What came before the list is shown.
  EXPECT_EQ(TextOf("PeriodCard/PeriodText"), "投票期間：2026/07/01〜2026/07/28");
  EXPECT_EQ(TextOf(Plate("RankingList") + "TitleImage/Text"), "第7回総選挙");
}

TEST_F(RankingScreenTest, AnAnswerArrivingAfterTheScreenWasLeftTouchesNothing) {
  AnswerLate("/get_election_now.py", ElectionAnswer("7", FiveMembers()));
  StartServer();
  Open(Election::Request::Now, "6");
  // An ASSERT inside the helper returns only from the helper; this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(LeaveBeforeTheAnswer());
  // Still the number given to Open: the late answer's 7 was not written into the shared election.
  EXPECT_EQ(Election::number, "6");
  EXPECT_TRUE(Election::ranking.empty());
}

TEST_F(RankingScreenTest, BackWithoutAPreviousScreenStays) {
  server.Answer("/get_election_now.py", 200, ElectionAnswer("7", FiveMembers()));
  StartServer();
  // With no request chosen the screen still asks for the running election, the only route served
  // here. No favourite is set either, so the board has no sentence about her rank.
  Open(Election::Request::None, "", "");
  Settle();
  EXPECT_EQ(RowCount("RankingList"), 5u);
  // Nothing asked for: the latest answer reads as a closed election.
  EXPECT_EQ(BoardText(), "第7回総選挙は" + kAoi + "の優勝で幕を閉じました！！！　応援ありがとうございました！！！");
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Ranking");
}

// Without a network both screens show the notice and still ask the server.
TEST_F(RankingScreenTest, WithoutANetworkTheNoticeShowsAndTheRequestStillGoes) {
  server.Answer("/get_election_now.py", 200, ElectionAnswer("7", FiveMembers()));
  server.Answer("/get_election_history_list.py", 200, HistoryAnswer({kHiyori, kAoi}));
  StartServer();
  // The flag changes only what the reachability check reports; the loopback server goes on
  // answering, which is why the rows still come.
  engine::Reachability::SetForcedOffline(true);
  Open(Election::Request::Now, "");
  Settle();
  EXPECT_TRUE(IsActive("NetworkPopup"));
  EXPECT_EQ(RowCount("RankingList"), 5u);
  Load("RankingHistory");
  Settle();
  EXPECT_TRUE(IsActive("NetworkPopup"));
  EXPECT_EQ(RowCount("HistoryList"), 2u);
}

TEST_F(RankingScreenTest, TheNoticesRetryAsksAgainForWhatHasNotCome) {
  // Each list is refused once, then given.
  std::atomic<int> asked{0};
  // The handlers run on the server's threads, hence the atomic counters. The first answer holds
  // all five members and is refused by ret 0 alone.
  server.Get("/get_election_now.py", [&asked](const httplib::Request&, httplib::Response& res) {
    res.set_content(ElectionAnswer("7", FiveMembers(), asked++ == 0 ? 0 : 1), "application/json");
  });
  std::atomic<int> histories{0};
  server.Get("/get_election_history_list.py", [&histories](const httplib::Request&, httplib::Response& res) {
    res.set_content(histories++ == 0 ? R"({"ret":0,"history":[]})" : HistoryAnswer({kHiyori, kAoi}), "application/json");
  });
  StartServer();
  for (const char* scene : {"Ranking", "RankingHistory"}) {
    SCOPED_TRACE(scene);
    const std::string list = std::string(scene) == "Ranking" ? "RankingList" : "HistoryList";
    // Set again for each screen, since the pass before ended online.
    engine::Reachability::SetForcedOffline(true);
    if (std::string(scene) == "Ranking")
      Open(Election::Request::Now, "");
    else
      Load(scene);
    Settle();
    EXPECT_EQ(RowCount(list), 0u);
    // Still offline: the notice stays.
    ASSERT_TRUE(Tap("NetworkPopup/Panel/RetryButton"));
    Settle();
    EXPECT_TRUE(IsActive("NetworkPopup"));
    // Back online: the list is asked for again and comes.
    engine::Reachability::SetForcedOffline(false);
    Advance(1.1);  // past the button's throttle
    ASSERT_TRUE(Tap("NetworkPopup/Panel/RetryButton"));
    Settle();
    EXPECT_FALSE(IsActive("NetworkPopup"));
    EXPECT_EQ(RowCount(list), std::string(scene) == "Ranking" ? 5u : 2u);
  }
  // One request from loading and one from the retry made online. A retry that asked while still
  // offline would make it 3.
  EXPECT_EQ(asked.load(), 2);
  EXPECT_EQ(histories.load(), 2);
}

// From the results screen to the ranking and back: the results screen is
// the previous screen and shows the election the ranking left in memory.
TEST_F(RankingScreenTest, FromTheResultsAndBackToThem) {
  vexilora::UserModel().SetFavorite(kHiyori);
  server.Answer("/get_election_now.py", 200, ElectionAnswer("7", FiveMembers()));
  StartServer();
  // With "Score" as the previous scene the results screen would take this for a return from the
  // ranking and only redraw.
  AppManager::SetPrevSceneName("Top");
  Load("Score");
  Settle();
  ASSERT_TRUE(Tap("Buttons/RankingButton"));
  Advance(0.1);
  ASSERT_EQ(Scene(), "Ranking");
  Settle();
  EXPECT_EQ(RowCount("RankingList"), 5u);
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Score");
  Settle();
  // One request from the first visit to the results and one from the ranking. Coming back adds
  // none, because the ranking's election is still in memory.
  EXPECT_EQ(server.RequestsFor("/get_election_now.py").size(), 2u);
  EXPECT_EQ(TextOf("FavoritePanel/RankingText"), "現在2位");
}

}  // namespace
}  // namespace vextest

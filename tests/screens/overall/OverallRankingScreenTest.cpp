// The overall ranking screen of one election: plate, board about the winner
// and the favourite, and one row per person with group, points and rank.
#include <gtest/gtest.h>

#include "game/foundation/AppManager.h"
#include "game/progression/UserModel.h"
#include "game/rankings/OverallViewController.h"
#include "game/ui/LoadingPopup.h"
#include "tests/screens/overall/OverallScreenTest.h"

namespace {

using vexilora::AppManager;

// Loads the ranking screen against canned answers and compares the node tree it builds, path by
// path, with what the answer held. The fixture first sets what the screen works from: the election
// id, the scene to go back to and the favourite. A test may then change the answer, a face or the
// network before loading. Where the moment before the answer matters, the answer is held back and
// released later.
const std::string kContent = "RankingList/Content/";
const std::string kPlate = kContent + "HeaderBase/OverallRankingHeader/";
const std::string kPeriod = kContent + "HeaderBase/PeriodCard/PeriodText";
const std::string kBoardText = "Board/Viewport/Mask/Content";

class OverallRankingScreenTest : public vextest::OverallScreenTest {
 protected:
  void SetUp() override {
    OverallScreenTest::SetUp();
    // The id goes out as the request's "election" parameter, which the first test reads back as
    // "2". The scene name is the place Back leads to, and two tests put another in its stead.
    AppManager::overallRankingHistoryIdStr = "2";
    AppManager::SetPrevSceneName("OverallHistory");
    vexilora::UserModel().SetFavorite("月見里 しずく");
  }
  bool Loading() { return Find("LoadingPopup")->Get<vexilora::LoadingPopup>()->IsOpen(); }
};

TEST_F(OverallRankingScreenTest, ShowsEveryPersonWithGroupPointsAndRankAndTheFavouriteMarked) {
  // One face is in the store, so row 1 gets a texture, while a request for 星川 こはる is answered 404
  // and row 4 stays without one.
  SetFace("白石 ゆめ", Jpeg(255, 0, 0));
  Open("Overall");
  const auto asked = server.RequestsFor(vextest::kOverallPath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("app_type"), "idol");
  EXPECT_EQ(asked[0].Param("election"), "2");
  EXPECT_EQ(vexilora::SoundManager::CurrentBgmName(), "Ranking");
  EXPECT_FALSE(Loading());

  EXPECT_EQ(TextOf(kPlate + "TitleImage/Text"), "第2回総選挙");
  EXPECT_EQ(TextOf(kPeriod), "投票期間：2026/10/01〜2026/10/31");
  EXPECT_EQ(TextOf(kBoardText),
            "第2回総選挙は朝凪 ひよりの優勝で幕を閉じました！！！\u3000"
            "月見里 しずくは4位でした！！！\u3000応援ありがとうございました！！！");

  ASSERT_EQ(ContentChildren("RankingList"), 6u);
  struct Expected {
    std::string row, group, name, points;
    const char* medal;  // null: the rank as text
    bool crown;
  };
  // Row names count from 0 and ranks from 1. The favourite's row has another name but keeps its
  // place in the count: Row2, FavoriteRow3, Row4. Two people share 6500 points and rank 4, so the
  // fifth row must say 4位, the rank in the answer and not its position.
  const std::vector<Expected> rows = {
      {"OverallRankingRow0", "ヴェクシローラ", "朝凪 ひより", "9100 pt", "rank01", true},
      {"OverallRankingRow1", "ルミエコー", "白石 ゆめ", "8800 pt", "rank02", false},
      {"OverallRankingRow2", "ミカヅキ☆ライン", "宵宮 つばさ", "7000 pt", "rank03", false},
      {"OverallRankingFavoriteRow3", "ヴェクシローラ", "月見里 しずく", "6500 pt", nullptr, false},
      {"OverallRankingRow4", "ルミエコー", "星川 こはる", "6500 pt", nullptr, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    const std::string panel = kContent + r.row + "/PersonPanel/";
    ASSERT_NE(Find(panel), nullptr);
    EXPECT_EQ(TextOf(panel + "GroupText"), r.group);
    EXPECT_EQ(TextOf(panel + "NameText"), r.name);
    EXPECT_EQ(TextOf(panel + "PointText"), r.points);
    EXPECT_EQ(IsActive(panel + "RankingImage"), r.medal != nullptr);
    EXPECT_EQ(IsActive(panel + "RankingText"), r.medal == nullptr);
    if (r.medal) {
      EXPECT_EQ(SpriteAt(panel + "RankingImage"), r.medal);
    } else {
      EXPECT_EQ(TextOf(panel + "RankingText"), "4位");
    }
    EXPECT_EQ(IsActive(panel + "CrownImage"), r.crown);
  }
  EXPECT_EQ(SpriteAt(kContent + "OverallRankingFavoriteRow3"), "ranking/row_favorite");
  EXPECT_EQ(SpriteAt(kContent + "OverallRankingRow4"), "ranking/row");

  // Faces: the app's own members from the app, others from the store.
  EXPECT_EQ(TextureAt(kContent + "OverallRankingRow0/PersonPanel/IconImage")->rgba,
            AppManager::GetMemberIconImage("朝凪 ひより")->rgba);
  EXPECT_EQ(FaceRequests("朝凪 ひより") + FaceRequests("月見里 しずく"), 0u);
  ASSERT_NE(TextureAt(kContent + "OverallRankingRow1/PersonPanel/IconImage"), nullptr);
  ASSERT_NE(TextureAt(kPlate + "Image2"), nullptr);
  EXPECT_EQ(TextureAt(kContent + "OverallRankingRow4/PersonPanel/IconImage"), nullptr);
}

TEST_F(OverallRankingScreenTest, TheLoadingPopupClosesHoweverTheRequestEnds) {
  // The first rank parses and the second, "二", does not. No row may come of this answer, not even
  // the valid one.
  const std::string badRank =
      R"({"ret":1,"number":"2","period":"p","ranking":[)"
      R"({"name":"朝凪 ひより","group_name":"g","point":"9","ranking":"1"},)"
      R"({"name":"白石 ゆめ","group_name":"g","point":"8","ranking":"二"}]})";
  const std::string placeholder = "第  回総選挙";
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::size_t rows;
    std::string title, period;
  };
  // The 503 case carries a body that is accepted with 200, so the status alone must turn it away.
  // An empty ranking is still an accepted answer: it fills title and period, but adds no row and
  // leaves the board empty.
  const std::vector<Case> cases = {
      {"accepted", 200, vextest::kOverall2, 5, "第2回総選挙", "投票期間：2026/10/01〜2026/10/31"},
      {"server error", 503, vextest::kOverall2, 0, placeholder, "投票期間："},
      {"not JSON", 200, "{\"ret\":1,", 0, placeholder, "投票期間："},
      {"refused", 200, R"({"ret":0})", 0, placeholder, "投票期間："},
      // The plate reads every rank before anything is shown.
      {"a rank that is no number", 200, badRank, 0, placeholder, "投票期間："},
      {"nobody ranked", 200, R"({"ret":1,"number":"2","period":"p","ranking":[]})", 0, "第2回総選挙", "投票期間：p"}};
  StartServer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.SetAnswer(vextest::kOverallPath, c.status, c.body);
    // Held before the load, or the answer could arrive before the open popup has been seen.
    answers.Hold(vextest::kOverallPath);
    Load("Overall");
    Advance(0.05);
    EXPECT_TRUE(Loading());
    EXPECT_EQ(TextOf("LoadingPopup/Card/ContentText").rfind("ロード中", 0), 0u);
    ASSERT_TRUE(answers.WaitUntilHeld(vextest::kOverallPath));
    answers.Release(vextest::kOverallPath);
    Settle();
    EXPECT_FALSE(Loading());
    // The plate is a child too and stays after a failure: 1 + 5 = 6 when accepted, 1 otherwise.
    EXPECT_EQ(ContentChildren("RankingList"), 1 + c.rows);
    EXPECT_EQ(TextOf(kPlate + "TitleImage/Text"), c.title);
    EXPECT_EQ(TextOf(kPeriod), c.period);
    if (c.rows == 0) {
      EXPECT_EQ(TextOf(kBoardText), "");
    }
  }
}

TEST_F(OverallRankingScreenTest, BackReturnsToThePreviousScreenOrStays) {
  Open("Overall");
  // Both names are set after the screen has loaded, so the tap itself must read the current one.
  // With "" the sound plays and the screen stays, which lets the same screen be tapped again with
  // "Top".
  AppManager::SetPrevSceneName("");
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Overall");
  EXPECT_TRUE(Played("sounds/off"));
  AppManager::SetPrevSceneName("Top");
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Top");
}

TEST_F(OverallRankingScreenTest, LeavingBeforeTheAnswerDropsIt) {
  AppManager::SetPrevSceneName("Top");
  LeaveBeforeTheAnswer("Overall", vextest::kOverallPath);
}

TEST_F(OverallRankingScreenTest, WithoutNetworkTheNoticeShowsAndTheRequestStillGoes) {
  // This changes the reported state; the loopback server still answers, so the five rows arrive
  // beside the plate. The base tear-down switches it back for the next test.
  engine::Reachability::SetForcedOffline(true);
  Open("Overall");
  EXPECT_TRUE(IsActive("NetworkPopup"));
  EXPECT_EQ(ContentChildren("RankingList"), 6u);
}

}  // namespace

// Loads of the player ranking that overlap or outlive the screen, and the
// way back.
#include <gtest/gtest.h>


#include "engine/core/SceneManager.h"
#include "game/ui/LoadingPopup.h"
#include "tests/screens/userranking/UserRankingScreenTest.h"

namespace {

using vexilora::AppManager;

class LoadingTest : public vextest::UserRankingScreenTest {};

TEST_F(LoadingTest, QuickPeriodChangesEndOnTheSelectedPeriodWithTheIndicatorUpToTheLastAnswer) {
  ReplyTo(1, vextest::RankingAnswer(vextest::Players(3)));
  // The month answer is held until after the total one.
  ReplyTo(2, vextest::RankingAnswer(vextest::Players(6), 1, "300", "1", "10"));
  ReplyTo(0, vextest::RankingAnswer(vextest::Players(2), 1, "100", "2", "10"));
  Open();
  Hold(2);
  ASSERT_TRUE(Tap("PeriodTabs/MonthToggle"));
  ASSERT_TRUE(Tap("PeriodTabs/TotalToggle"));
  EXPECT_EQ(Screen().loadsInFlight(), 2);

  // The total answer is applied; the month load still runs, and so does the
  // indicator.
  ASSERT_TRUE(RunUntil([&] { return Rows().size() == 2; }));
  EXPECT_EQ(RowText(Rows()[0], "PointText"), "11 pt");
  EXPECT_EQ(Screen().loadsInFlight(), 1);
  EXPECT_TRUE(Find("LoadingPopup")->Get<vexilora::LoadingPopup>()->IsOpen());

  // The late month answer is dropped; the last end closes the indicator.
  ASSERT_TRUE(WaitUntilHeld(2));
  Release(2);
  Settle();
  EXPECT_EQ(server.RequestsFor(kRanking).size(), 3u);
  EXPECT_EQ(Screen().loadsInFlight(), 0);
  EXPECT_FALSE(IsActive("LoadingPopup"));
  EXPECT_TRUE(Find("PeriodTabs/TotalToggle")->toggle()->isOn());
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(RowText(rows[0], "PointText"), "11 pt");
  EXPECT_EQ(TextOf(std::string(kOwnLine) + "/PointText"), "100pt");
}

TEST_F(LoadingTest, LeavingBeforeTheAnswerDropsItAndItsIcons) {
  ServeIcon("face1", vextest::JpegBytes(16, 16));
  ReplyTo(1, vextest::RankingAnswer(vextest::Players(3, "face")));
  Hold(1);
  StartServer();
  Load("UserRanking");
  ASSERT_TRUE(WaitUntilHeld(1));
  Advance(0.05);
  ClearSounds();
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  EXPECT_EQ(Sounds(), std::vector<std::string>{"sounds/off"});
  ASSERT_TRUE(RunUntil([&] { return Scene() == "Top"; }, 5.0));
  Release(1);
  Settle();
  EXPECT_EQ(Scene(), "Top");
  EXPECT_EQ(server.RequestsFor(kRanking).size(), 1u);
  EXPECT_EQ(IconRequests("face1"), 0u);  // the answer never reached a row
}

TEST_F(LoadingTest, BackReturnsToThePreviousScreenOrStays) {
  Open();
  AppManager::SetPrevSceneName("");
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Settle();
  EXPECT_EQ(Scene(), "UserRanking");
  AppManager::SetPrevSceneName("Top");
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Settle();
  EXPECT_EQ(Scene(), "Top");
}

}  // namespace

// The results screen against the reference server in the same process: the
// vote is counted for the player, the running election shows it, and the
// level-up the player pays for is the one the server records.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/server/ServerSettings.h"
#include "tests/fixtures/ReferenceServer.h"
#include "tests/screens/score/ScoreScreenTest.h"

namespace {

using vextest::ScoreScreenTest;

TEST_F(ScoreScreenTest, VoteAndLevelupAgreeWithTheReferenceServer) {
  vextest::ReferenceServer backend(root, startTime);
  vexilora::AppSettings::kServerUrl = backend.BaseUrl();

  const auto created = backend.Get("/add_user.py?app_id=vexilora&point=0");
  ASSERT_EQ(created["ret"], 1);
  const std::string id = created["user_id"].get<std::string>();
  vexilora::UserModel().SetId(id, backend.SecretOf(id));
  auto& user = User();
  user.favorite = kFavorite;
  user.expNum = 30;  // level 1 needs 60
  SetPlay(120, 40, 300, 6, 2, 2);

  Load("Score");
  Settle();

  EXPECT_EQ(user.pointNum, 120);
  EXPECT_EQ(user.coinNum, 300);
  EXPECT_EQ(user.expNum, 60);
  EXPECT_EQ(TextOf("FavoritePanel/PointText"), "120 pt");
  EXPECT_EQ(TextOf("FavoritePanel/RankingText"), "現在1位");

  ASSERT_TRUE(Shown("LevelupScreen"));
  Advance(0.5);
  ASSERT_TRUE(Tap("LevelupScreen/Popup/YesButton"));
  Advance(0.5);
  Settle();
  EXPECT_EQ(user.levelId, 2);
  EXPECT_TRUE(Shown("BonusScreen"));

  const auto stored = backend.Get("/get_user.py?app_id=vexilora&user_id=" + id);
  EXPECT_EQ(stored["user_level"], "2");
  EXPECT_EQ(stored["user_point"], "120");
  backend.Stop();
}

}  // namespace

// The player ranking as the window backend draws it, for all players and for
// the favourite's fans, written to BUILD/screenshots/user_ranking_*.png for a
// person to look at.
#include <gtest/gtest.h>

#include "tests/screens/userranking/UserRankingScreenTest.h"

namespace {

using vexilora::AppManager;
using vexilora::AppSettings::kMemberNames;
using vextest::Entry;

class UserRankingScreenshotTest : public vextest::UserRankingScreenTest {
 protected:
  void ShowList(const std::string& name) {
    ServeIcon("icon_b", vextest::JpegBytes(96, 96));
    std::vector<Entry> players = {
        {"7", "あかり", "", "980", "420", "610", "1", kMemberNames[1]},
        {"8", "", "icon_b", "950", "400", "590", "2", kMemberNames[2]},
        {"9", "そらまめ", "", "900", "380", "550", "3", ""},
        {"10", "とても長いニックネームのプレイヤーさんです", "", "870", "350", "530", "4", kMemberNames[3]},
        {"11", "みお", "", "860", "330", "500", "5", kMemberNames[4]},
        {"42", "ゆい", "", "800", "300", "480", "6", kMemberNames[0]},
        {"12", "はる", "", "790", "290", "470", "7", kMemberNames[0]},
        {"13", "りく", "", "700", "280", "460", "128", kMemberNames[1]},
    };
    ReplyTo(1, vextest::RankingAnswer(players, 1, "300", "6", "12345"));
    UseRenderer();
    Open();
    Screenshot(name);
  }
};

TEST_F(UserRankingScreenshotTest, AllPlayers) {
  ShowList("user_ranking_all");
  // Scrolled to the end, the last row is still whole above the bottom edge.
  auto* list = Find("RankingList")->scrollList();
  list->SetNormalizedPosition(0.0f);
  Screenshot("user_ranking_all_end");
  const auto last = Rows().back()->CanvasRect();
  EXPECT_LE(last.y + last.h, 1334.0f);
}

TEST_F(UserRankingScreenshotTest, FansOfTheFavourite) {
  AppManager::userRankingType = 1;
  ShowList("user_ranking_fans");
}

}  // namespace

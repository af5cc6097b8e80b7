// The player ranking as the window backend draws it, for all players and for
// the favourite's fans, published as BUILD/screenshots/user_ranking_*.png for
// a person to look at and checked for its medals, badges, icons and labels
// where the rows put them.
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
    // The week tab on; gold, silver and bronze medals on the first three
    // rows, the lilac badge from the fourth; the second player's downloaded
    // icon; the names, points and the player's own line written.
    const auto rows = Rows();
    ASSERT_GE(rows.size(), 5u);
    // A medal's metal beside its number.
    const auto medal = [](engine::Node* row, const char* what, const char* colour, int tolerance) {
      return vextest::On(row->Find("UserPanel/RankingImage"), what, colour, tolerance, 0.3f, 0.6f);
    };
    std::vector<engine::Node*> labels = {Find("TitleBar/TitleText"), Find("PeriodTabs/WeekToggle/On/Label"),
                                         Find(std::string(kOwnLine) + "/NameText"),
                                         Find(std::string(kOwnLine) + "/RankingText"),
                                         Find(std::string(kOwnLine) + "/PointText")};
    for (std::size_t i = 0; i < 5; ++i) {
      labels.push_back(rows[i]->Find("UserPanel/NameText"));
      labels.push_back(rows[i]->Find("UserPanel/PointText"));
    }
    ExpectPicture(name,
                  {vextest::On(Find("PeriodTabs/WeekToggle/On"), "the week tab on", "#FF6FA5", 30, 0.1f, 0.7f),
                   medal(rows[0], "rank 1's gold medal", "#FFC53D", 40),
                   medal(rows[1], "rank 2's silver medal", "#C0C7D6", 30),
                   medal(rows[2], "rank 3's bronze medal", "#E0A36B", 40),
                   vextest::On(rows[3]->Find("UserPanel/RankingText"), "rank 4's lilac badge", "#B79CFF", 30, 0.1f,
                               0.7f),
                   vextest::On(rows[1]->Find("UserPanel/IconImage"), "the second player's icon", "#8078C8", 30)},
                  labels);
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
  ExpectPicture("user_ranking_all_end",
                {vextest::On(Rows().back()->Find("UserPanel/RankingText"), "rank 128's lilac badge", "#B79CFF", 30,
                             0.1f, 0.7f)},
                {Rows().back()->Find("UserPanel/NameText"), Rows().back()->Find("UserPanel/RankingText")});
}

TEST_F(UserRankingScreenshotTest, FansOfTheFavourite) {
  AppManager::userRankingType = 1;
  ShowList("user_ranking_fans");
}

}  // namespace

// The two member election screens filled from answers, drawn as the window
// backend draws them and written to BUILD/screenshots/ranking.png,
// ranking_scrolled.png and ranking_history.png for a person to look at, and
// checked there: every row in its member's colour, the share-of-votes bars
// as long as the shares, the rank badge below the medals.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Components.h"
#include "engine/core/SceneManager.h"
#include "game/progression/UserModel.h"
#include "game/server/Election.h"
#include "tests/fixtures/Screenshots.h"
#include "tests/screens/progression/WidgetScreenTest.h"
#include "tests/screens/rankings/RankingScreensTest.h"

namespace vextest {
namespace {

class RankingScreenshotTest : public WidgetScreenTest {
 protected:
  void SetUp() override {
    WidgetScreenTest::SetUp();
    namespace fs = std::filesystem;
    for (const char* scene : {"Ranking.json", "RankingHistory.json"})
      fs::copy_file(fs::path(VEX_SOURCE_DIR) / "assets" / "layouts" / "scenes" / scene,
                    assets / "layouts" / "scenes" / scene);
  }
};

TEST_F(RankingScreenshotTest, RankingAndHistory) {
  vexilora::UserModel().SetFavorite(kHiyori);
  server.Answer("/get_election_now.py", 200, ElectionAnswer("12", FiveMembers()));
  server.Answer("/get_election_history_list.py", 200,
                HistoryAnswer({kHiyori, kAoi, kRinka, kHiyori, kAoi, kAoi, kShizuku, kHiyori, kHiyori, kHiyori,
                               kNanase}));
  StartServer();
  UseRenderer();

  vexilora::Election::InitRequestData(vexilora::Election::Request::Now, "");
  Load("Ranking");
  Settle();
  Advance(6.0);  // the board's message has come in from the right
  Screenshot("ranking");
  // The plate's gold No.1 and title, the period, and the first rows' names
  // and points written.
  const std::string content = "RankingList/Content/";
  ExpectPicture("ranking",
                {vextest::On(Find(content + "HeaderBase/RankingHeader/No1"), "the gold No.1", "#FFC53D", 40),
                 vextest::On(Find(content + "RankingRow0/MemberPanel/RankingImage"), "rank 1's gold medal", "#FFC53D",
                             40, 0.3f, 0.6f)},
                {Find("TitleBar/TitleText"), Find("PeriodCard/PeriodText"),
                 Find(content + "HeaderBase/RankingHeader/TitleImage/Text"),
                 Find(content + "RankingRow0/MemberPanel/NameText"),
                 Find(content + "RankingRow0/MemberPanel/PointText")});
  auto* list = Find("RankingList")->scrollList();
  list->SetOffset(list->MaxOffset());
  Advance(0.1);
  Screenshot("ranking_scrolled");
  // The five rows, 158 apart from the first at the top of the scrolled list;
  // a bar starts at x 295 and is 380 long for all the votes (67 010 here).
  renderer->Render(engine::SceneManager::World());
  const auto pixel = [this](int x, int y) { return renderer->Pixel(x, y); };
  struct Row {
    const char* colour;
    const char* accent;  // the colour at 22 % over the card
    int barEnd;          // 295 + 380 × the share
  };
  const Row rows[] = {{"#9C8CFF", "#ECE9FF", 399}, {"#FF8FB1", "#FFE1EA", 392}, {"#6FD6A8", "#E3F7EE", 380},
                      {"#7CC8FF", "#E2F3FF", 350}, {"#FFC861", "#FFF3DC", 338}};
  for (int i = 0; i < 5; ++i) {
    const int y = 607 + 158 * i;
    const std::string row = "ranking_scrolled row " + std::to_string(i + 1);
    vextest::ExpectShows(pixel, row,
                         {{"face ring", 72, y, rows[i].colour, 40},
                          {"bar filled to its share", rows[i].barEnd - 10, y + 48, rows[i].colour, 30},
                          {"bar's track after it", rows[i].barEnd + 12, y + 48, "#EFE6FA", 16},
                          {"card beside the bar", 600, y - 30, i == 1 ? "#FFE9F2" : "#FFFFFF", 16}});
    if (i != 1) vextest::ExpectShows(pixel, row, {{"tinted corner", 44, y + 50, rows[i].accent, 16}});
  }
  vextest::ExpectShows(pixel, "ranking_scrolled",
                       {{"rank 4's badge", 212, 1081, "#BFA6FF", 24}, {"rank 5's badge", 212, 1239, "#BFA6FF", 24}});

  Load("RankingHistory");
  Settle();
  Advance(6.0);
  Screenshot("ranking_history");
  // Newest first: ななせ's win, then three of ひより's.
  renderer->Render(engine::SceneManager::World());
  vextest::ExpectShows(pixel, "ranking_history",
                       {{"ななせ's ring", 72, 850, "#FFC861", 40},
                        {"ななせ's tint", 44, 895, "#FFF3DC", 16},
                        {"ひより's ring", 72, 1008, "#FF8FB1", 40},
                        {"ひより's tint", 44, 1053, "#FFE1EA", 16},
                        {"the card beyond the tint", 600, 850, "#FFFFFF", 16}});
}

}  // namespace
}  // namespace vextest

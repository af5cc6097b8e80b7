// The two member election screens filled from answers, drawn as the window
// backend draws them and written to BUILD/screenshots/ranking.png,
// ranking_scrolled.png and ranking_history.png for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Components.h"
#include "engine/core/SceneManager.h"
#include "game/progression/UserModel.h"
#include "game/server/Election.h"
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
  auto* list = Find("RankingList")->scrollList();
  list->SetOffset(list->MaxOffset());
  Advance(0.1);
  Screenshot("ranking_scrolled");

  Load("RankingHistory");
  Settle();
  Advance(6.0);
  Screenshot("ranking_history");
}

}  // namespace
}  // namespace vextest

// Both overall screens drawn as the window backend draws them, written to
// BUILD/screenshots/overall_*.png for a person to look at, with the faces the
// sample content ships in the image store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/render/Screen.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/foundation/AppManager.h"
#include "game/progression/UserModel.h"
#include "tests/fixtures/Screenshots.h"
#include "tests/screens/overall/OverallScreenTest.h"

namespace {

namespace fs = std::filesystem;

// Renders the two screens off screen, publishes each picture and probes it for expected colours
// and written labels. The fixture fills the image store and lends its renderer to the engine for
// the length of a test. A picture is made in a fixed order: bring the screen to its state, let
// virtual time pass, draw, then probe what was drawn. The single test walks from the history
// through a tapped row into the ranking and on to the end of its list, so each part builds on the
// one before.
class OverallScreenshotTest : public vextest::OverallScreenTest {
 protected:
  void SetUp() override {
    OverallScreenTest::SetUp();
    const fs::path faces = fs::path(VEX_BINARY_DIR) / "content" / "images" / "overall";
    for (const char* name : {"白石 ゆめ", "星川 こはる", "宵宮 つばさ", "花園 もも", "天野 みお"}) {
      std::ifstream in(faces / (std::string(name) + ".jpg"), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      // A file that is missing or empty yields no bytes, and a small pink JPEG takes its place, so
      // the test can run without the sample content.
      SetFace(name, bytes.str().empty() ? Jpeg(255, 200, 220) : bytes.str());
    }
    renderer = std::make_unique<engine::OffscreenRenderer>();
    engine::Engine::Instance().SetRenderer(renderer.get());
  }

  void TearDown() override {
    // The engine was given a plain pointer to the renderer the fixture owns. It is taken back
    // before the renderer is destroyed; the other way round the engine would keep a dangling
    // pointer.
    engine::Engine::Instance().SetRenderer(nullptr);
    renderer.reset();
    OverallScreenTest::TearDown();
    engine::Screen::Reset();
  }

  // Draws the screen and publishes it as BUILD/screenshots/NAME.png; the
  // renderer's picture is the one written until the tree is drawn again.
  void Screenshot(const std::string& name) {
    const auto file = vextest::ScreenshotDraft("", name);
    std::string error;
    // A failed ASSERT returns from this helper, so a picture that could not be drawn is not
    // published. The calling test itself runs on.
    ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), file, error)) << error;
    vextest::PublishScreenshot(file, "");
  }
  void ExpectPicture(const std::string& name, const std::vector<vextest::Probe>& probes,
                     const std::vector<engine::Node*>& labels = {}) {
    vextest::ExpectPicture(*renderer, engine::SceneManager::World(), name, probes, labels);
  }

  std::unique_ptr<engine::OffscreenRenderer> renderer;
};

TEST_F(OverallScreenshotTest, HistoryAndRanking) {
  Open("OverallHistory");
  Advance(2.5);  // the board's message has come in from the right
  Screenshot("overall_history");
  const std::string history = "HistoryList/Content/";
  ExpectPicture("overall_history",
                {vextest::On(Find(history + "HeaderBase/OverallRankingHeader/No1"), "the gold No.1", "#FFC53D", 40),
                 vextest::On(Find(history + "HeaderBase/OverallRankingHeader/TitleImage"), "the title ribbon",
                             "#FF6FA5", 50, 0.15f, 0.5f),
                 vextest::On(Find(history + "OverallHistoryRow1"), "the first row's card", "#FFFFFF", 8, 0.97f, 0.5f)},
                {Find("TitleBar/TitleText"), Find(history + "HeaderBase/CommentCard/CommentText"),
                 Find(history + "OverallHistoryRow1/Button/NameText"),
                 Find(history + "OverallHistoryRow1/Button/Text")});

  // Set between the two screens: the history is already drawn, and the ranking has yet to load and
  // mark its favourite.
  vexilora::UserModel().SetFavorite("月見里 しずく");
  std::string body = R"({"ret":1,"number":"2","period":"2026/10/01〜2026/10/31","ranking":[)";
  const char* people[][2] = {{"朝凪 ひより", "ヴェクシローラ"}, {"白石 ゆめ", "ルミエコー"},
                             {"宵宮 つばさ", "ミカヅキ☆ライン"}, {"月見里 しずく", "ヴェクシローラ"},
                             {"花園 もも", "キャンディ・パレード"}, {"星川 こはる", "ルミエコー"},
                             {"天野 みお", "ルミエコー"}, {"小鳥遊 ねね", "キャンディ・パレード"}};
  int rank = 1;
  for (const auto& p : people) {
    // A comma goes before each entry but the first. Points fall by 1130 a rank, from 10870 for
    // rank 1 to 2960 for rank 8, so they stay distinct and positive. Points and rank are written
    // as JSON strings, as in kOverall2.
    body += std::string(rank > 1 ? "," : "") + R"({"name":")" + p[0] + R"(","group_name":")" + p[1] +
            R"(","point":")" + std::to_string(12000 - rank * 1130) + R"(","ranking":")" + std::to_string(rank) + "\"}";
    ++rank;
  }
  // In place before the tap, because the ranking screen sends its request when it loads.
  answers.SetAnswer(vextest::kOverallPath, 200, body + "]}");
  ASSERT_TRUE(Tap("HistoryList/Content/OverallHistoryRow1/Button"));
  Settle();
  ASSERT_EQ(Scene(), "Overall");
  // Settle ends with the request and the downloads; the board's message needs this extra time, as
  // on the history screen.
  Advance(2.5);
  Screenshot("overall_ranking");
  const std::string rows = "RankingList/Content/";
  ExpectPicture("overall_ranking",
                {vextest::On(Find(rows + "HeaderBase/OverallRankingHeader/No1"), "the gold No.1", "#FFC53D", 40),
                 vextest::On(Find(rows + "OverallRankingRow0/PersonPanel/RankingImage"), "rank 1's gold medal",
                             "#FFC53D", 40),
                 vextest::On(Find(rows + "OverallRankingRow1/PersonPanel/RankingImage"), "rank 2's silver medal",
                             "#C0C7D6", 30),
                 vextest::On(Find(rows + "OverallRankingRow2/PersonPanel/RankingImage"), "rank 3's bronze medal",
                             "#E0A36B", 40)},
                {Find("TitleBar/TitleText"), Find(rows + "HeaderBase/PeriodCard/PeriodText"),
                 Find(rows + "OverallRankingRow0/PersonPanel/NameText"),
                 Find(rows + "OverallRankingRow0/PersonPanel/PointText"),
                 Find(rows + "OverallRankingRow2/PersonPanel/GroupText")});

  auto* list = Find("RankingList")->scrollList();
  // Read once the rows are in, since the largest offset depends on how much the list holds. The
  // favourite at index 3 and the last row at index 7 are both expected in this one picture.
  list->SetOffset(list->MaxOffset());
  Advance(0.1);
  Screenshot("overall_ranking_scrolled");
  // The favourite's row framed in pink with its rank in the lilac badge, the
  // last row whole on screen.
  ExpectPicture("overall_ranking_scrolled",
                {vextest::On(Find(rows + "OverallRankingFavoriteRow3"), "the favourite's pink frame", "#FF6FA5", 30,
                             0.5f, 0.06f),
                 vextest::On(Find(rows + "OverallRankingFavoriteRow3/PersonPanel/RankingText"), "its rank badge",
                             "#B79CFF", 30, 0.15f, 0.7f)},
                {Find(rows + "OverallRankingFavoriteRow3/PersonPanel/NameText"),
                 Find(rows + "OverallRankingFavoriteRow3/PersonPanel/RankingText"),
                 Find(rows + "OverallRankingRow7/PersonPanel/NameText"),
                 Find(rows + "OverallRankingRow7/PersonPanel/PointText")});
}

}  // namespace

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
#include "tests/screens/overall/OverallScreenTest.h"

namespace {

namespace fs = std::filesystem;

// Produces three PNG files for a person to judge; the assertions cover only the way there and the
// writing of the files, not the pixels. SetUp stores the members' faces and puts an offscreen
// renderer into the engine singleton, the test then walks from the history scene to the ranking
// scene on a prepared server answer, and TearDown takes the renderer out again. The fixture owns
// the renderer and the engine gets a raw pointer, so it has to live as long as it is installed.
class OverallScreenshotTest : public vextest::OverallScreenTest {
 protected:
  void SetUp() override {
    OverallScreenTest::SetUp();
    const fs::path faces = fs::path(VEX_BINARY_DIR) / "content" / "images" / "overall";
    // A picture that cannot be opened yields no bytes, and a plain generated JPEG takes its place,
    // so the test also runs where the images were not built.
    for (const char* name : {"白石 ゆめ", "星川 こはる", "宵宮 つばさ", "花園 もも", "天野 みお"}) {
      std::ifstream in(faces / (std::string(name) + ".jpg"), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      SetFace(name, bytes.str().empty() ? Jpeg(255, 200, 220) : bytes.str());
    }
    renderer = std::make_unique<engine::OffscreenRenderer>();
    engine::Engine::Instance().SetRenderer(renderer.get());
  }

  void TearDown() override {
    // The engine lets go of the pointer before the renderer is freed; the other way round it would
    // hold a dangling one.
    engine::Engine::Instance().SetRenderer(nullptr);
    renderer.reset();
    OverallScreenTest::TearDown();
    engine::Screen::Reset();
  }

  void Screenshot(const std::string& name) {
    const auto dir = fs::path(VEX_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    std::string error;
    EXPECT_TRUE(renderer->Screenshot(engine::SceneManager::World(), dir / (name + ".png"), error)) << error;
  }

  std::unique_ptr<engine::OffscreenRenderer> renderer;
};

TEST_F(OverallScreenshotTest, HistoryAndRanking) {
  Open("OverallHistory");
  Advance(2.5);  // the board's message has come in from the right
  Screenshot("overall_history");

  vexilora::UserModel().SetFavorite("月見里 しずく");
  std::string body = R"({"ret":1,"number":"2","period":"2026/10/01〜2026/10/31","ranking":[)";
  const char* people[][2] = {{"朝凪 ひより", "ヴェクシローラ"}, {"白石 ゆめ", "ルミエコー"},
                             {"宵宮 つばさ", "ミカヅキ☆ライン"}, {"月見里 しずく", "ヴェクシローラ"},
                             {"花園 もも", "キャンディ・パレード"}, {"星川 こはる", "ルミエコー"},
                             {"天野 みお", "ルミエコー"}, {"小鳥遊 ねね", "キャンディ・パレード"}};
  int rank = 1;
  for (const auto& p : people) {
    // Numbers travel as quoted strings. Points fall by 1130 a rank, from 10870 for rank 1 to 2960
    // for rank 8, so the order of the list agrees with the ranks.
    body += std::string(rank > 1 ? "," : "") + R"({"name":")" + p[0] + R"(","group_name":")" + p[1] +
            R"(","point":")" + std::to_string(12000 - rank * 1130) + R"(","ranking":")" + std::to_string(rank) + "\"}";
    ++rank;
  }
  // The answer has to be in place before the tap, which leads to the scene that shows it.
  answers.SetAnswer(vextest::kOverallPath, 200, body + "]}");
  ASSERT_TRUE(Tap("HistoryList/Content/OverallHistoryRow1/Button"));
  Settle();
  ASSERT_EQ(Scene(), "Overall");
  Advance(2.5);
  Screenshot("overall_ranking");

  auto* list = Find("RankingList")->scrollList();
  list->SetOffset(list->MaxOffset());
  Advance(0.1);
  Screenshot("overall_ranking_scrolled");
}

}  // namespace

#pragma once

// Screen tests of the results screen: the real "Score" layout and its
// popups on virtual time, against a loopback server that answers the vote,
// the running election and the level-up as each test says. "Top", "Start"
// and "Ranking" are stand-ins, so that leaving the screen shows which scene
// was asked for without that scene talking to the server.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Components.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/media/AudioSource.h"
#include "engine/render/Screen.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/foundation/AppManager.h"
#include "game/play/PlayModel.h"
#include "game/common/SoundManager.h"
#include "game/progression/ChallengeModel.h"
#include "game/progression/UserModel.h"
#include "game/progression/WeekChallengeModel.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/fixtures/Screenshots.h"

namespace vextest {

class ScoreScreenTest : public ScreenTest {
 protected:
  static inline const std::string kFavorite = "月見里 しずく";

  void SetUp() override {
    ScreenTest::SetUp();
    namespace fs = std::filesystem;
    const fs::path real = fs::path(VEX_SOURCE_DIR) / "assets";
    const fs::path assets = root / "assets";
    fs::create_directories(assets / "layouts" / "scenes");
    fs::create_directory_symlink(real / "layouts" / "templates", assets / "layouts" / "templates");
    fs::create_directory_symlink(real / "text", assets / "text");
    fs::copy_file(real / "layouts" / "scenes" / "Score.json", assets / "layouts" / "scenes" / "Score.json");
    for (const char* name : {"Top", "Start", "Ranking"}) {
      std::ofstream out(assets / "layouts" / "scenes" / (std::string(name) + ".json"), std::ios::trunc);
      out << R"({"name": "Canvas", "size": [750, 1334], "children": [{"name": "StandIn", "text": {"value": ")"
          << name << R"("}}]})";
    }
    engine::Resources::SetAssetsRoot(assets);

    Route("/add_point.py", &voteAnswer);
    Route("/get_election_now.py", &electionAnswer);
    Route("/add_level.py", &levelAnswer);

    vexilora::UserModel().Load();
    vexilora::AppManager::SetPrevSceneName("Quiz");
  }

  void TearDown() override {
    engine::Engine::Instance().SetRenderer(nullptr);
    renderer.reset();
    ScreenTest::TearDown();
    engine::Screen::Reset();
  }

  // {status, body} of an endpoint; may change while the screen runs. The
  // endpoint answers once the server's gate named by its path is open.
  using Answer = std::pair<int, std::string>;
  void Route(const std::string& path, Answer* answer) {
    server.Get(path, [this, answer, path](const httplib::Request&, httplib::Response& res) {
      server.WaitAtGate(path);
      Answer copy;
      {
        std::lock_guard<std::mutex> lock(mutex);
        copy = *answer;
      }
      res.status = copy.first;
      res.set_content(copy.second, "application/json");
    });
  }
  void SetAnswer(Answer& slot, Answer value) {
    std::lock_guard<std::mutex> lock(mutex);
    slot = std::move(value);
  }

  // An election answer with the members and their points in rank order.
  static std::string ElectionBody(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string ranking;
    int rank = 1;
    for (const auto& [name, point] : members) {
      if (!ranking.empty()) ranking += ",";
      ranking += R"({"name":")" + name + R"(","point":")" + point + R"(","ranking":")" + std::to_string(rank++) + R"("})";
    }
    return R"({"ret":1,"number":"12","period":"2026/12/01〜2026/12/31","ranking":[)" + ranking + "]}";
  }

  // The finished play as the quiz screen leaves it.
  static void SetPlay(int pointNum, int expNum, int coinNum, int correct, int wrong, int pass) {
    vexilora::PlayModel::bonus = {pointNum, expNum, coinNum};
    auto& e = vexilora::PlayModel::entity;
    e.pointNum = pointNum;
    e.correctCount = correct;
    e.wrongCount = wrong;
    e.passCount = pass;
    e.excellentCount = 4;
    e.maxComboCount = correct == 10 ? 10 : 5;
    e.sumComboCount = correct;
  }

  static vexilora::UserEntity& User() { return vexilora::UserModel().Entity(); }
  static vexilora::ChallengeEntity& Daily() { return vexilora::ChallengeModel().Entity(); }
  static vexilora::WeekChallengeEntity& Weekly() { return vexilora::WeekChallengeModel().Entity(); }

  // Loads the screen and lets every request it sends be answered.
  void Open() {
    StartServer();
    Load("Score");
    Settle();
  }

  std::string SpriteOf(const std::string& path) {
    auto* n = Find(path);
    return n && n->image() ? n->image()->sprite : "<no image at " + path + ">";
  }
  bool Shown(const std::string& name) { return IsActive(name); }
  std::string Message() { return TextOf("YesPopup/Panel/TitleText"); }
  std::size_t Requests(const std::string& path) { return server.RequestsFor(path).size(); }

  bool Played(const std::string& clip) {
    auto* player = vexilora::SoundManager::Instance();
    auto* silent = player ? dynamic_cast<engine::SilentAudio*>(&player->Source()) : nullptr;
    if (!silent) return false;
    for (const auto& s : silent->OneShots())
      if (s == clip) return true;
    return false;
  }

  void UseRenderer() {
    renderer = std::make_unique<engine::OffscreenRenderer>();
    engine::Engine::Instance().SetRenderer(renderer.get());
  }
  // Draws the whole screen and publishes it as
  // BUILD/screenshots/score/<name>.png; the renderer's picture is the one
  // written until the tree is drawn again.
  void Screenshot(const std::string& name) {
    ASSERT_TRUE(renderer) << "UseRenderer() first";
    const auto file = ScreenshotDraft("score", name);
    std::string error;
    ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), file, error)) << error;
    PublishScreenshot(file, "score");
  }
  // Checks the probes, and that the labels' letters show, on the picture
  // drawn last.
  void ExpectPicture(const std::string& name, const std::vector<Probe>& probes,
                     const std::vector<engine::Node*>& labels = {}) {
    vextest::ExpectPicture(*renderer, engine::SceneManager::World(), name, probes, labels);
  }

  std::mutex mutex;
  Answer voteAnswer{200, R"({"ret":1,"ret_user":1})"};
  Answer electionAnswer{200, ElectionBody({{"朝凪 ひより", "20480"}, {"月見里 しずく", "18230"}})};
  Answer levelAnswer{200, R"({"ret":1,"data":"1"})"};
  std::unique_ptr<engine::OffscreenRenderer> renderer;
};

}  // namespace vextest

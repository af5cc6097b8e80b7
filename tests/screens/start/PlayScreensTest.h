#pragma once

// Screen tests of the level select and the pre-play screens: the real
// layouts and behaviours on virtual time against a loopback server that
// answers the server time, the review gate and the quiz pictures as each
// test says. "Top" and "Quiz" are stand-ins (their own screens talk to the
// server when they load, which is not what these tests are about); every
// other layout is the real one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Components.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Picture.h"
#include "engine/media/PictureCodec.h"
#include "engine/render/Screen.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/play/PlayModel.h"
#include "game/common/SoundManager.h"
#include "game/progression/UserModel.h"
#include "game/quiz/QuizModel.h"
#include "game/quiz/QuizResponseData.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/fixtures/Screenshots.h"

namespace vextest {

class PlayScreensTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    namespace fs = std::filesystem;
    const fs::path real = fs::path(VEX_SOURCE_DIR) / "assets";
    const fs::path assets = root / "assets";
    fs::create_directories(assets / "layouts" / "scenes");
    fs::create_directory_symlink(real / "layouts" / "templates", assets / "layouts" / "templates");
    fs::create_directory_symlink(real / "text", assets / "text");
    for (const auto& entry : fs::directory_iterator(real / "layouts" / "scenes"))
      fs::copy_file(entry.path(), assets / "layouts" / "scenes" / entry.path().filename());
    for (const char* name : {"Top", "Quiz"}) {
      std::ofstream out(assets / "layouts" / "scenes" / (std::string(name) + ".json"), std::ios::trunc);
      out << R"({"name": "Canvas", "size": [750, 1334], "children": [{"name": "StandIn", "text": {"value": ")"
          << name << R"("}}]})";
    }
    engine::Resources::SetAssetsRoot(assets);

    server.Get("/get_datetime.py", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      const std::size_t i = std::min(timeCalls++, timeAnswers.size() - 1);
      res.status = timeAnswers[i].first;
      res.set_content(timeAnswers[i].second, "application/json");
    });
    server.Get("/ref.py", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      res.set_content(refAnswer, "application/json");
    });
    server.Get(R"(/images/vexilora/photos/(.+)\.jpg)", [this](const httplib::Request&, httplib::Response& res) {
      // A test that looks at the screen while the pictures load closes this.
      server.WaitAtGate("pictures");
      std::lock_guard<std::mutex> lock(mutex);
      if (!picturesOk) {
        res.status = 404;
        return;
      }
      const auto jpeg = engine::PictureCodec::EncodeJpeg(engine::Picture(8, 8, {255, 160, 200, 255}));
      res.set_content(std::string(jpeg.begin(), jpeg.end()), "image/jpeg");
    });
  }

  void TearDown() override {
    engine::Engine::Instance().SetRenderer(nullptr);
    renderer.reset();
    ScreenTest::TearDown();
    engine::Screen::Reset();
  }

  // The server's time answers in the order they are asked for, the last one
  // repeating: {status, body}.
  void AnswerTimes(std::vector<std::pair<int, std::string>> answers) {
    std::lock_guard<std::mutex> lock(mutex);
    timeAnswers = std::move(answers);
    timeCalls = 0;
  }
  static std::pair<int, std::string> Time(const std::string& now) {
    return {200, R"({"ret":1,"datetime_now":")" + now + R"("})"};
  }
  void AnswerRef(const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex);
    refAnswer = body;
  }
  void PicturesFail() {
    std::lock_guard<std::mutex> lock(mutex);
    picturesOk = false;
  }
  std::size_t TimeRequests() { return server.RequestsFor("/get_datetime.py").size(); }

  // A catalogue that fills every level: 10 quizzes in each of the 11 groups,
  // each with a question picture.
  static void LoadCatalogue() {
    vexilora::QuizResponseData data;
    data.ret = 1;
    int id = 1;
    for (int group = 1; group <= 11; ++group)
      for (int k = 0; k < 10; ++k, ++id) {
        vexilora::QuizData q;
        q.id = std::to_string(id);
        q.type = group >= 9 ? "10" : "1";
        q.question = "Q" + q.id;
        q.answer = "A";
        q.choice_id = "c";
        q.question_image = "q" + q.id;
        q.group = std::to_string(group);
        data.quiz.push_back(q);
      }
    data.choice.push_back({"c", "B"});
    vexilora::QuizModel::LoadQuizData(data);
    vexilora::QuizModel::LoadChoiceData(data);
  }

  static vexilora::UserEntity& User() { return vexilora::UserModel().Entity(); }
  static vexilora::PlayModel Play() { return {}; }

  engine::Toggle* ToggleAt(const std::string& path) {
    auto* n = Find(path);
    return n ? n->toggle() : nullptr;
  }
  bool Interactable(const std::string& path) {
    auto* n = Find(path);
    if (!n) return false;
    if (n->button()) return n->button()->interactable;
    if (n->toggle()) return n->toggle()->interactable;
    return false;
  }
  std::string SpriteOf(const std::string& path) {
    auto* n = Find(path);
    return n && n->image() ? n->image()->sprite : "<no image at " + path + ">";
  }
  // A popup is shown when a node of that name sits on the canvas.
  bool Shown(const std::string& name) { return Find(name) != nullptr; }
  // The message of the YesPopup on the canvas.
  std::string Message() { return TextOf("YesPopup/Panel/TitleText"); }

  std::vector<std::string> Sounds() {
    auto* player = vexilora::SoundManager::Instance();
    auto* silent = player ? dynamic_cast<engine::SilentAudio*>(&player->Source()) : nullptr;
    return silent ? silent->OneShots() : std::vector<std::string>{};
  }
  bool Played(const std::string& clip) {
    for (const auto& s : Sounds())
      if (s == clip) return true;
    return false;
  }

  void UseRenderer() {
    renderer = std::make_unique<engine::OffscreenRenderer>();
    engine::Engine::Instance().SetRenderer(renderer.get());
  }
  // Draws the whole screen and publishes it as
  // BUILD/screenshots/<folder>/<name>.png; the renderer's picture is the one
  // written until the tree is drawn again.
  void Screenshot(const std::string& folder, const std::string& name) {
    ASSERT_TRUE(renderer) << "UseRenderer() first";
    const auto file = vextest::ScreenshotDraft(folder, name);
    std::string error;
    ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), file, error)) << error;
    vextest::PublishScreenshot(file, folder);
  }
  // Checks the probes, and that the labels' letters show, on the picture
  // drawn last.
  void ExpectPicture(const std::string& name, const std::vector<vextest::Probe>& probes,
                     const std::vector<engine::Node*>& labels = {}) {
    vextest::ExpectPicture(*renderer, engine::SceneManager::World(), name, probes, labels);
  }

  std::mutex mutex;
  std::vector<std::pair<int, std::string>> timeAnswers{Time("2026-12-23 10:00:00")};
  std::size_t timeCalls = 0;
  std::string refAnswer = R"({"ret":1,"data":"0"})";
  bool picturesOk = true;
  std::unique_ptr<engine::OffscreenRenderer> renderer;
};

}  // namespace vextest

#pragma once

// Screen tests of the quiz screen: the real "Quiz" layout with its views and
// overlays, headless on virtual time, against a loopback server that takes
// the mistake reports. "Top", "Level" and "Score" are stand-ins (the real
// ones talk to the server when they load, which is not what these tests are
// about), so a test sees which screen the quiz screen asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/media/AudioSource.h"
#include "engine/render/Screen.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/render/sdl/TestPicture.h"
#include "game/play/AnswerScreen.h"
#include "game/play/GameOverScreen.h"
#include "game/play/PlayModel.h"
#include "game/play/QuizViewController.h"
#include "game/play/TypeBaseView.h"
#include "game/common/SoundManager.h"
#include "game/progression/UserModel.h"
#include "game/quiz/QuizImages.h"
#include "game/quiz/QuizModel.h"
#include "game/quiz/QuizResponseData.h"
#include "game/quiz/QuizType.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/fixtures/Screenshots.h"

namespace quizscreen {

using vexilora::QuizType;

class QuizScreenTest : public vextest::ScreenTest {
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
    for (const char* name : {"Top", "Level", "Score"}) {
      std::ofstream out(assets / "layouts" / "scenes" / (std::string(name) + ".json"), std::ios::trunc);
      out << R"({"name": "Canvas", "size": [750, 1334], "children": [{"name": "StandIn", "text": {"value": ")"
          << name << R"("}}]})";
    }
    engine::Resources::SetAssetsRoot(assets);

    server.Get("/report_mistake.py", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      res.status = reportStatus;
      res.set_content(R"({"ret":1,"data":""})", "application/json");
    });
    StartServer();

    vexilora::UserModel user;
    user.SetId("42");
    auto question = engine::MakeTestPicture(500, 256);
    vexilora::QuizImages::textures["q"] = question;
    auto answer = std::make_shared<engine::Texture>(*question);
    for (std::size_t i = 0; i + 3 < answer->rgba.size(); i += 4) answer->rgba[i + 2] /= 2;
    vexilora::QuizImages::textures["qa"] = answer;
  }

  void TearDown() override {
    // The engine holds a plain pointer to the renderer, so it has to let go before the renderer is
    // destroyed.
    engine::Engine::Instance().SetRenderer(nullptr);
    renderer.reset();
    ScreenTest::TearDown();
    engine::Screen::Reset();
  }

  // A catalogue in which every group holds ten quizzes of `type`, numbered
  // from 1, with answers the tests know.
  static void LoadCatalogue(QuizType type) {
    vexilora::QuizResponseData data;
    data.ret = 1;
    int id = 1;
    const int t = static_cast<int>(type);
    // The id runs on across groups: group 1 has 1 to 10, group 2 starts at 11 and group 11 ends at
    // 110. Question and answer are the same throughout, so it does not matter which quizzes are
    // drawn.
    for (int group = 1; group <= 11; ++group)
      for (int k = 0; k < 10; ++k, ++id) {
        vexilora::QuizData q;
        q.id = std::to_string(id);
        q.type = std::to_string(t);
        q.question = "ひよりのメンバーカラーは何色？";
        q.answer = "ピンク";
        q.choice_id = "colors";
        if (type == QuizType::YesNo) {
          q.question = "ひよりのメンバーカラーは";
          q.question_ext = "である。";
        } else if (type == QuizType::Blank) {
          q.question = "ひよりのニックネームは？";
          q.answer = "ひよりん";
          q.choice_id = "a";
        } else if (type == QuizType::TextInput) {
          q.question = "デビュー曲のタイトルは？";
          q.answer = "はじまりのステージ";
        } else if (type == QuizType::Order) {
          q.question = "デビューが早い順に並べてね";
          // The titles are joined by semicolons in the order that counts as right.
          q.answer = "はじまりのステージ;ミルキーウェイ・デイズ;約束のリボン;夏色シグナル";
        } else if (type == QuizType::Multi) {
          q.question = "ななせの好きな色をすべて選んでね";
          q.answer = "黄色;オレンジ";
        } else if (vexilora::IsImageSceneType(static_cast<int>(vexilora::SceneTypeOf(t)))) {
          q.question = "この写真に写っているメンバーは誰？";
          q.answer = "朝凪 ひより";
          q.choice_id = "members";
          q.question_image = "q";
          q.answer_image = "qa";
        }
        q.group = std::to_string(group);
        data.quiz.push_back(q);
      }
    // Each quiz's choice_id picks its list here. The right answers must be in it, such as both 黄色
    // and オレンジ for the several-answer quiz.
    for (const char* c : {"ピンク", "水色", "黄色", "紫", "緑", "オレンジ", "白", "赤"})
      data.choice.push_back({"colors", c});
    for (const char* m : {"朝凪 ひより", "月見里 しずく", "柚木 ななせ", "氷室 あおい", "夏目 りんか"})
      data.choice.push_back({"members", m});
    vexilora::QuizModel::LoadQuizData(data);
    vexilora::QuizModel::LoadChoiceData(data);
  }

  // What the pre-play screen has done when the quiz screen opens: the
  // session reset and started at `level`, the play drawn.
  void StartPlay(int level, QuizType type = QuizType::Choice4) {
    // The catalogue has to be in place before SetupPlayQuiz draws from it, and the draw must be
    // done before "Quiz" loads, or the screen goes back to "Top".
    LoadCatalogue(type);
    vexilora::PlayModel play;
    play.SetPlayLevel(level);
    // Written for every level, so a weekly play does not leave the flag on for the next one.
    play.SetWeekChallenge(level == 6);
    play.Reset();
    play.PlayStart();
    vexilora::QuizModel::SetupPlayQuiz(level);
    Load("Quiz");
    ASSERT_NE(Controller(), nullptr);
  }

  // Null once another scene such as "Score" is open. Answer and GameOver pass that null on, while
  // ViewName, Part and ChoiceToggle need the quiz screen to be there.
  static vexilora::QuizViewController* Controller() {
    return engine::SceneManager::Canvas().Get<vexilora::QuizViewController>();
  }
  static vexilora::AnswerScreen* Answer() { return Controller() ? Controller()->answerScreen : nullptr; }
  static vexilora::GameOverScreen* GameOver() { return Controller() ? Controller()->gameOverScreen : nullptr; }
  static vexilora::PlayEntity& Entity() { return vexilora::PlayModel::entity; }
  // The reference comes from a temporary UserModel, which works because the entity is shared and
  // outlives it.
  static vexilora::UserEntity& User() { return vexilora::UserModel().Entity(); }

  std::string ViewName() const {
    return vexilora::QuizViewController::VIEW_NAMES[Controller()->quiz().sceneTypeId];
  }
  std::string Part(const std::string& part) const { return ViewName() + "/Panel/" + part; }

  // Until the choices of the question on screen are open and usable.
  void WaitChoosing() {
    ASSERT_TRUE(RunUntil([] {
      auto* view = Controller() ? Controller()->CurrentView() : nullptr;
      return view && view->IsChoosing() && Controller()->IsTimerRunning();
    }));
    // The timer is already running, so these 0.4 s come off the answer time; tests that check
    // times must count them.
    Advance(0.4);
  }
  // Until the answer screen is open and its entrance has played.
  void WaitAnswerScreen() {
    ASSERT_TRUE(RunUntil([] { return Answer() && Answer()->IsOpen(); }));
    Advance(0.8);
  }

  // The path of the four-choice toggle that shows (or, with `right` false,
  // does not show) the answer.
  std::string ChoiceToggle(bool right) {
    const std::string answer = Controller()->quiz().answer;
    for (int i = 1; i <= 4; ++i) {
      const std::string path = Part("Toggle" + std::to_string(i));
      if (!IsActive(path)) continue;
      // Comparing the match with `right` serves both cases. If Toggle1 shows the answer, it is
      // returned for true and skipped for false, where the next shown toggle is taken.
      if ((TextOf(path + "/Text") == answer) == right) return path;
    }
    // Names no node, so a missing toggle comes to light in the caller's Tap.
    return "<no such toggle>";
  }
  void AnswerChoice(bool right) {
    WaitChoosing();
    ASSERT_TRUE(Tap(ChoiceToggle(right)));
    ASSERT_TRUE(Tap(Part("OkButton")));
    WaitAnswerScreen();
  }
  void PassQuestion() {
    WaitChoosing();
    ASSERT_TRUE(Tap(Part("PassButton")));
    WaitAnswerScreen();
  }
  void TimeOut() {
    WaitChoosing();
    // 30 s is more than the longest limit, 20 s plus 5 s of plus time.
    ASSERT_TRUE(RunUntil([] { return Answer()->IsOpen(); }, 30.0));
    Advance(0.8);
  }
  void Next() {
    ASSERT_TRUE(Tap("AnswerScreen/Panel/NextButton"));
    Advance(0.5);
  }

  std::string SpriteOf(const std::string& path) {
    auto* n = Find(path);
    // The path is part of the fallback text, so a failed comparison tells which image was missing.
    return n && n->image() ? n->image()->sprite : "<no image at " + path + ">";
  }
  bool Interactable(const std::string& path) {
    auto* n = Find(path);
    // False for a missing node or one without a button too, not just for a grey one.
    return n && n->button() && n->button()->interactable;
  }
  std::vector<std::string> Sounds() {
    auto* player = vexilora::SoundManager::Instance();
    auto* silent = player ? dynamic_cast<engine::SilentAudio*>(&player->Source()) : nullptr;
    // Without the silent player the list is empty, and Played then gives 0.
    return silent ? silent->OneShots() : std::vector<std::string>{};
  }
  int Played(const std::string& clip) {
    int n = 0;
    // Each comparison adds 1 or 0, so repeats of a clip are counted.
    for (const auto& s : Sounds()) n += s == clip;
    return n;
  }
  std::size_t Reports() { return server.RequestsFor("/report_mistake.py").size(); }

  void UseRenderer() {
    renderer = std::make_unique<engine::OffscreenRenderer>();
    engine::Engine::Instance().SetRenderer(renderer.get());
  }
  // Draws the whole screen and publishes it as
  // BUILD/screenshots/quiz/<name>.png; the renderer's picture is the one
  // written until the tree is drawn again.
  void Screenshot(const std::string& name) {
    ASSERT_TRUE(renderer) << "UseRenderer() first";
    const auto file = vextest::ScreenshotDraft("quiz", name);
    std::string error;
    ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), file, error)) << error;
    vextest::PublishScreenshot(file, "quiz");
  }
  // Checks the probes, and that the labels' letters show, on the picture
  // drawn last.
  void ExpectPicture(const std::string& name, const std::vector<vextest::Probe>& probes,
                     const std::vector<engine::Node*>& labels = {}) {
    vextest::ExpectPicture(*renderer, engine::SceneManager::World(), name, probes, labels);
  }

  // Guards reportStatus, which the server thread reads; hold it when changing the status during a
  // test.
  std::mutex mutex;
  int reportStatus = 200;
  std::unique_ptr<engine::OffscreenRenderer> renderer;
};

}  // namespace quizscreen

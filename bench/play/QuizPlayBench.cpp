// The play's start, on the real layouts and behaviours: from the start tap
// on the pre-play screen to the first question's choices on screen, the ten
// pictures of a picture level coming from an image store on loopback (the
// sample pictures the server ships), on the real clock as a player waits.
// The benchmark's time is the whole wait; the counters split it: to_quiz_ms
// (the tap until the quiz screen is up: heart spent, pictures downloaded and
// decoded, scene built) and to_text_ms (until the first letter of the
// question shows, after the screen's one-second pause); the rest is the
// letter-by-letter question and the choices' entrance. longest_frame_ms is
// the longest frame the UI thread ran from the tap to the quiz screen (the
// pictures are decoded on the network worker; the quiz screen's build is in
// it). (A drawn frame of the quiz screen is measured by bench_render_frame.)
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/core/Components.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/play/PlayModel.h"
#include "game/play/QuizViewController.h"
#include "game/play/TypeBaseView.h"
#include "game/progression/UserModel.h"
#include "game/quiz/QuizImages.h"
#include "game/quiz/QuizModel.h"
#include "game/quiz/QuizResponseData.h"

namespace {

namespace fs = std::filesystem;
using namespace vexbench;

const fs::path kPhotos = fs::path(VEX_BINARY_DIR) / "content" / "images" / "vexilora" / "photos";
// Ten sample pictures: two for group 9, two for group 10, six for group 11,
// the draw of level 4.
const char* const kPictures[] = {"p_aoi_wink",    "p_shizuku_smile", "st_pink",       "st_green",
                                 "st_blue",       "x_mic_star_ribbon", "x_camera_flower", "x_moon_star_heart",
                                 "g_hiyori_nanase_aoi", "p_rinka_calm"};
constexpr int kPictureLevel = 4;

// Circle-mask picture quizzes (four choices of the members), group 9 to 11
// as level 4 draws them, one sample picture each.
void LoadPictureCatalogue() {
  vexilora::QuizResponseData data;
  data.ret = 1;
  const int groups[] = {9, 9, 10, 10, 11, 11, 11, 11, 11, 11};
  for (int i = 0; i < 10; ++i) {
    vexilora::QuizData q;
    q.id = std::to_string(i + 1);
    q.type = "18";  // Multi4ImageCircleMask
    q.question = "スポットライトの中にいるメンバーは誰？";
    q.answer = "朝凪 ひより";
    q.choice_id = "member";
    q.question_image = kPictures[i];
    q.group = std::to_string(groups[i]);
    data.quiz.push_back(q);
  }
  for (const char* m : {"朝凪 ひより", "月見里 しずく", "柚木 ななせ", "氷室 あおい", "夏目 りんか"})
    data.choice.push_back({"member", m});
  vexilora::QuizModel::LoadQuizData(data);
  vexilora::QuizModel::LoadChoiceData(data);
}

vexilora::QuizViewController* Quiz() {
  return engine::SceneManager::Canvas().Get<vexilora::QuizViewController>();
}
bool Choosing() {
  auto* quiz = Quiz();
  auto* view = quiz ? quiz->CurrentView() : nullptr;
  return view && view->IsChoosing() && quiz->IsTimerRunning();
}

void BM_StartTapToFirstQuestion(benchmark::State& state) {
  std::map<std::string, std::string> pictures;
  for (const char* key : kPictures) pictures[key] = Slurp(kPhotos / (std::string(key) + ".jpg"));
  if (pictures.begin()->second.empty()) {
    state.SkipWithError("the sample pictures are not built (target vex_content)");
    return;
  }
  // The image store and the two game-server calls the pre-play screen makes.
  LoopbackServer server;
  server.http.Get("/get_datetime.py", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ret":1,"datetime_now":"2026-12-23 10:00:00"})", "application/json");
  });
  server.http.Get("/ref.py", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ret":1,"data":"0"})", "application/json");
  });
  server.http.Get(R"(/images/vexilora/photos/(.+)\.jpg)", [&](const httplib::Request& req, httplib::Response& res) {
    auto it = pictures.find(req.matches[1].str());
    if (it == pictures.end()) {
      res.status = 404;
      return;
    }
    res.set_content(it->second, "image/jpeg");
  });
  server.Start();

  double toQuiz = 0, toText = 0, longestFrame = 0;
  int runs = 0;
  for (auto _ : state) {
    FreshGame(fs::path(VEX_BINARY_DIR) / "bench_play" / "start", true);
    server.ServeTheGame();
    LoadPictureCatalogue();
    vexilora::UserModel user;
    user.SetId("1");
    user.Entity().heartNum = 5;
    vexilora::PlayModel play;
    play.SetPlayLevel(kPictureLevel);
    play.SetWeekChallenge(false);
    engine::SceneManager::LoadNow("Start");
    RunRealUntil(Idle, 10);
    RunRealUntil([] { return false; }, 0.1);

    const auto start = std::chrono::steady_clock::now();
    if (!Press("StartButton")) {
      state.SkipWithError("the start button did not take the tap");
      break;
    }
    double longest = 0;
    if (!RunRealUntil([] { return engine::SceneManager::CurrentName() == "Quiz" && Quiz(); }, 30, &longest)) {
      state.SkipWithError("the quiz screen did not open");
      break;
    }
    const auto atQuiz = std::chrono::steady_clock::now();
    auto* questionText = engine::SceneManager::Canvas().Find("QuestionCard/QuestionText");
    if (!RunRealUntil([&] { return questionText && questionText->text() && !questionText->text()->value.empty(); },
                      10)) {
      state.SkipWithError("the first question's text did not start");
      break;
    }
    const auto atText = std::chrono::steady_clock::now();
    if (!RunRealUntil(Choosing, 10)) {
      state.SkipWithError("the first question did not open");
      break;
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    toQuiz += std::chrono::duration<double, std::milli>(atQuiz - start).count();
    toText += std::chrono::duration<double, std::milli>(atText - start).count();
    longestFrame += longest;
    ++runs;
    if (vexilora::QuizImages::textures.size() != 10) {
      state.SkipWithError("not ten pictures loaded");
      break;
    }
    TearDown();
  }
  TearDown();
  if (runs > 0) {
    state.counters["to_quiz_ms"] = toQuiz / runs;
    state.counters["to_text_ms"] = toText / runs;
    state.counters["longest_frame_ms"] = longestFrame / runs;
  }
}
BENCHMARK(BM_StartTapToFirstQuestion)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

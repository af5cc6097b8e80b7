// Drawn frames of the real screens, through the frame entry point the game's
// loop calls (Engine::Frame, here by Engine::Advance on virtual time), with
// SDL's software renderer drawing every frame into its 750 x 1334 picture.
// The time is the CPU time of one whole frame: behaviours, tweens and the
// drawing.
//
//   BM_QuizFrame/effect:N — the quiz screen while a four-picture question is
//     being answered: the scene built from its layout, the answer timer
//     running and the question picture (a sample photo) under effect N
//     (1 Mosaic, 2 TwoPhoto, 3 BarVMask, 4 BarHMask, 5 CircleMask,
//     6 TwoBarVMask, 7 TwoBarHMask) moving every frame. Aim: 2 ms with the
//     circle mask (printed as aim_ms beside the figure).
//   BM_TopFrame — the top screen after a fresh start against the reference
//     server in this process, its bonus popups closed. Aim: 2 ms.
//   BM_TopOfflineFrames — not a timing: saves the offline top screen with
//     its popup fading in and shown (see VEX_BENCH_SCREENSHOTS).
//   BM_DeepTreeFrame/depth:N — a frame of 256 small cards, each at the end
//     of a chain of N nodes; ns_per_link is what one node of a chain adds to
//     the frame (against the same cards straight on the canvas). Aim: 60 ns
//     a link at any depth (aim_ns_per_link).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/automation/AutomationRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/net/Reachability.h"
#include "engine/render/Renderer.h"
#include "backend/Server.h"
#include "game/foundation/AppSettings.h"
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

const char* const kEffects[] = {"", "Mosaic", "TwoPhoto", "BarVMask", "BarHMask", "CircleMask", "TwoBarVMask",
                                "TwoBarHMask"};
constexpr int kPictureLevel = 4;
// A link of a chain costs what a node without drawing costs near the root
// (about 50 ns of frame loop and drawing on this machine), whatever its
// depth.
constexpr double kAimNsPerLink = 60.0;

// Ten four-picture quizzes of one effect, in the groups level 4 draws from,
// all showing the same sample photo.
void LoadPictureCatalogue(int effect) {
  vexilora::QuizResponseData data;
  data.ret = 1;
  const int groups[] = {9, 9, 10, 10, 11, 11, 11, 11, 11, 11};
  for (int i = 0; i < 10; ++i) {
    vexilora::QuizData q;
    q.id = std::to_string(i + 1);
    q.type = std::to_string(10 + (effect - 1) * 2);  // the Multi4Image type of the effect
    q.question = "この写真に写っているメンバーは誰？";
    q.answer = "氷室 あおい";
    q.choice_id = "member";
    q.question_image = "photo" + std::to_string(i);
    q.answer_image = q.question_image;
    q.group = std::to_string(groups[i]);
    data.quiz.push_back(q);
  }
  for (const char* m : {"朝凪 ひより", "月見里 しずく", "柚木 ななせ", "氷室 あおい", "夏目 りんか"})
    data.choice.push_back({"member", m});
  vexilora::QuizModel::LoadQuizData(data);
  vexilora::QuizModel::LoadChoiceData(data);
}

// With VEX_BENCH_SCREENSHOTS set to a folder, the frame each benchmark ends
// on is saved there as NAME.png: the same frames every run (virtual time,
// a fixed random seed, no network), for comparing how two builds draw.
void SaveFrame(const std::string& name) {
  const char* dir = std::getenv("VEX_BENCH_SCREENSHOTS");
  if (!dir || !*dir || !engine::Engine::Instance().renderer()) return;
  std::string error;
  if (!engine::Engine::Instance().renderer()->Screenshot(engine::SceneManager::World(),
                                                         fs::path(dir) / (name + ".png"), error))
    std::cerr << error << "\n";
}

bool Choosing() {
  auto* quiz = engine::SceneManager::Canvas().Get<vexilora::QuizViewController>();
  auto* view = quiz ? quiz->CurrentView() : nullptr;
  return view && view->IsChoosing() && quiz->IsTimerRunning();
}

bool ShowsEffect(const engine::Node& n, const std::string& material) {
  if (n.ActiveInHierarchy() && n.image() && n.image()->material == material && n.image()->texture) return true;
  for (auto& c : n.children())
    if (ShowsEffect(*c, material)) return true;
  return false;
}

void BM_QuizFrame(benchmark::State& state) {
  const int effect = static_cast<int>(state.range(0));
  state.SetLabel(kEffects[effect]);
  FreshGame(fs::path(VEX_BINARY_DIR) / "bench_render" / "quiz");
  FrameRenderer renderer(true);
  const fs::path photo = fs::path(VEX_BINARY_DIR) / "content" / "images" / "vexilora" / "photos" / "p_aoi_wink.jpg";
  const std::string bytes = Slurp(photo);
  auto texture = vexilora::QuizImages::DecodeTexture(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  if (!texture) {
    state.SkipWithError("the sample pictures are not built (target vex_content)");
    TearDown();
    return;
  }
  LoadPictureCatalogue(effect);
  for (int i = 0; i < 10; ++i) vexilora::QuizImages::textures["photo" + std::to_string(i)] = texture;
  vexilora::UserModel().SetId("1");
  vexilora::PlayModel play;
  play.SetPlayLevel(kPictureLevel);
  play.SetWeekChallenge(false);
  play.Reset();
  play.PlayStart();
  vexilora::QuizModel::SetupPlayQuiz(kPictureLevel);
  engine::SceneManager::LoadNow("Quiz");
  if (!RunUntil(Choosing, 20)) {
    state.SkipWithError("the first question did not open");
    TearDown();
    return;
  }
  if (!ShowsEffect(engine::SceneManager::Canvas(), effect == 2 ? "" : kEffects[effect])) {
    state.SkipWithError("the question picture does not carry its effect");
    TearDown();
    return;
  }
  // A picture question gives 15 s (900 frames) at this level; the
  // iterations stay inside it, so every frame is one of answering.
  for (auto _ : state) engine::Engine::Instance().Advance(engine::Engine::kFixedStep);
  if (!Choosing()) state.SkipWithError("the question ended during the measurement");
  if (effect == 5) state.counters["aim_ms"] = 2.0;
  SaveFrame(std::string("quiz_") + kEffects[effect]);
  TearDown();
}
BENCHMARK(BM_QuizFrame)->ArgName("effect")->DenseRange(1, 7)->Iterations(600)->Unit(benchmark::kMillisecond);

// The top screen as a player sees it on a fresh start, against the reference
// game server running in this process on loopback: the login bonus card
// and the daily heart gift closed as a player does, the answers in. Header,
// the scrolling board, the election plate with its five round faces, the
// favourite member's round icon, the round buttons and the pulsing play
// button. (The answers arrive on the real clock, so the saved frame may
// differ from run to run by where the board has scrolled to.)
void BM_TopFrame(benchmark::State& state) {
  const fs::path root = fs::path(VEX_BINARY_DIR) / "bench_render" / "top";
  FreshGame(root);
  vexilora::backend::ServerOptions options;
  options.dataDir = root / "server";
  options.now = "2026-12-23 10:00:00";
  options.samplePlayers = true;
  options.threads = 4;
  vexilora::backend::Server server;
  server.Start(options);
  const std::string savedServer = vexilora::AppSettings::kServerUrl, savedImages = vexilora::AppSettings::kS3Path;
  vexilora::AppSettings::kServerUrl = server.BaseUrl();
  vexilora::AppSettings::kS3Path = server.ImagesUrl();
  {
    FrameRenderer renderer(true);
    engine::SceneManager::LoadNow("Top");
    engine::AutomationRunner runner;
    bool ok = true;
    for (const char* step : {"wait-for DailyHeartGiftPopup/Panel/DoneButton 60", "wait 1",
                             "tap DailyHeartGiftPopup/Panel/DoneButton", "wait 1", "tap LoginBonusScreen/Card/DoneButton",
                             "wait-for LoginBonusPopup/Panel/DoneButton 10", "wait 1",
                             "tap LoginBonusPopup/Panel/DoneButton", "wait 3"})
      ok = ok && runner.Execute(step).ok;
    ok = ok && RunUntil(Idle, 30);
    if (!ok) {
      state.SkipWithError("the top screen did not settle");
    } else {
      for (auto _ : state) engine::Engine::Instance().Advance(engine::Engine::kFixedStep);
      state.counters["aim_ms"] = 2.0;
      SaveFrame("top");
    }
  }
  TearDown();
  server.Stop();
  vexilora::AppSettings::kServerUrl = savedServer;
  vexilora::AppSettings::kS3Path = savedImages;
}
BENCHMARK(BM_TopFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

// The top screen with no network (nothing arrives at a time of its own, so
// its frames are the same every run): the network popup over it, fading in,
// then shown. Saved for comparing builds; not timed.
void BM_TopOfflineFrames(benchmark::State& state) {
  FreshGame(fs::path(VEX_BINARY_DIR) / "bench_render" / "top_offline");
  engine::Reachability::SetForcedOffline(true);
  {
    FrameRenderer renderer(true);
    engine::SceneManager::LoadNow("Top");
    RunUntil([] { return false; }, 0.1);
    SaveFrame("top_offline_popup_fading");
    RunUntil([] { return false; }, 3.0);
    SaveFrame("top_offline");
    for (auto _ : state) engine::Engine::Instance().Advance(engine::Engine::kFixedStep);
  }
  engine::Reachability::SetForcedOffline(false);
  TearDown();
}
BENCHMARK(BM_TopOfflineFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// 256 small cards on the canvas, each at the end of a chain of `depth`
// nodes (depth 1: the card is a child of the canvas). Inactive until used.
engine::Node& Chains(const std::string& name, int depth) {
  engine::Node& set = engine::SceneManager::Canvas().CreateChild(name);
  set.SetActive(false);
  for (int i = 0; i < 256; ++i) {
    engine::Node* n = &set.CreateChild("Chain");
    n->SetPosition({static_cast<float>(i % 16) * 44.0f - 330.0f, static_cast<float>(i / 16) * 80.0f - 600.0f});
    n->SetSize({24, 24});
    for (int d = 1; d < depth; ++d) {
      n = &n->CreateChild("Link");
      n->SetSize({24, 24});
    }
    n->AddPanel().fill = engine::Color{0xFF, 0x6F, 0xA5, 0xFF};
  }
  return set;
}

void BM_DeepTreeFrame(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  FreshGame(fs::path(VEX_BINARY_DIR) / "bench_render" / "deep");
  FrameRenderer renderer(true);
  engine::Node& flat = Chains("Flat", 1);
  engine::Node& deep = Chains("Deep", depth);
  auto frame = [] {
    const double start = ThreadCpuSeconds();
    engine::Engine::Instance().Advance(engine::Engine::kFixedStep);
    return ThreadCpuSeconds() - start;
  };
  // Deep frames are the benchmark's time; between them, untimed, the same
  // cards straight on the canvas. The medians of both give what the links
  // add, steady against other work on the machine.
  std::vector<double> deepFrames, flatFrames;
  deep.SetActive(true);
  frame();
  for (auto _ : state) {
    deepFrames.push_back(frame());
    state.PauseTiming();
    deep.SetActive(false);
    flat.SetActive(true);
    flatFrames.push_back(frame());
    flat.SetActive(false);
    deep.SetActive(true);
    state.ResumeTiming();
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  if (depth > 1 && !deepFrames.empty()) {
    state.counters["ns_per_link"] = (median(deepFrames) - median(flatFrames)) * 1e9 / (256.0 * (depth - 1));
    state.counters["aim_ns_per_link"] = kAimNsPerLink;
  }
  TearDown();
}
BENCHMARK(BM_DeepTreeFrame)->ArgName("depth")->Arg(8)->Arg(32)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

// The quiz catalogue as the game gets it: the top screen's play button
// downloads the server's answer (N quizzes and 2N choices, shaped like the
// sample content) and opens the level screen once it is loaded.
//
//   BM_CatalogueTapToLevel/N — the real top screen and level screen, the
//     answer from a server on loopback, frames on the real clock: from the
//     tap to the level screen. Counters: longest_frame_ms, the longest frame
//     the UI thread ran meanwhile (the hand-over of the answer to the
//     catalogue and the level screen's build are in it; row 0, with the
//     catalogue already loaded, is the build alone); handover_aim_ms, the aim
//     for the hand-over's part of it.
//   BM_ReadQuizAnswer/N — reading the answer text and building the catalogue
//     from it, as the server call does it (on the network worker).
//   BM_HandOverCatalogue/N — the built catalogue put in place of the old one
//     and the old one freed, as the top screen does it (on the UI thread).
// Aims at 10,000 quizzes: read and hand-over together 20 ms; the UI thread's
// share a few milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchGame.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "game/progression/UserModel.h"
#include "game/quiz/QuizModel.h"
#include "game/server/NetworUtils.h"

namespace {

namespace fs = std::filesystem;

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
using vexilora::QuizModel;
using vexilora::QuizCatalogueAnswer;

// An answer shaped like the server's: every group and kind represented, and
// records the size of the game's sample content (about 230 bytes a quiz and
// 55 bytes a choice as compact JSON; some 3.3 MB at 10,000 quizzes).
const std::string& CatalogueText(int quizzes) {
  static std::map<int, std::string> texts;
  auto& text = texts[quizzes];
  if (!text.empty()) return text;
  const int choiceKeys = std::max(1, quizzes / 5);
  nlohmann::json quizList = nlohmann::json::array();
  for (int i = 0; i < quizzes; ++i) {
    const int type = i % 23 + 1;
    quizList.push_back({
        {"id", std::to_string(i + 1)},
        {"type", std::to_string(type)},
        {"question", "第" + std::to_string(i) + "問：初めてセンターを務めたのは誰？"},
        {"question_ext", type == 2 ? "である。○か×か？" : ""},
        {"choice_id", "choice_" + std::to_string(i % choiceKeys)},
        {"answer", type == 8 ? "春;夏;秋;冬" : "柚木 ななせ"},
        {"question_image", type >= 10 ? "q" + std::to_string(i) : ""},
        {"answer_image", type >= 10 ? "a" + std::to_string(i) : ""},
        {"group", std::to_string(i % 11 + 1)},
    });
  }
  nlohmann::json choices = nlohmann::json::array();
  for (int i = 0; i < 2 * quizzes; ++i) {
    choices.push_back({{"choice_id", "choice_" + std::to_string(i % choiceKeys)},
                       {"choice", "選択肢その" + std::to_string(i)}});
  }
  text = nlohmann::json{{"ret", 1}, {"mode", 0}, {"quiz", quizList}, {"choice", choices}}.dump();
  return text;
}

// The read the game's server call makes of the catalogue answer: the text
// read and the catalogue built.
QuizCatalogueAnswer ReadAnswer(const std::string& text) {
  return vexilora::NetworUtils::ReadAnswer<QuizCatalogueAnswer>(text);
}

// The top screen's hand-over, as its continuation makes it: the old
// catalogue, left in the answer, is freed with it.
void HandOver(QuizCatalogueAnswer& answer) { QuizModel::InstallCatalogue(answer.catalogue); }

void BM_CatalogueTapToLevel(benchmark::State& state) {
  // Arg 0: the catalogue (10,000 quizzes) is in memory already, so the tap
  // only builds the level screen: the frame the other rows add to.
  const int quizzes = static_cast<int>(state.range(0));
  const std::string& answer = CatalogueText(quizzes == 0 ? 10000 : quizzes);
  vexbench::LoopbackServer server;
  server.http.Get("/get_quiz.py", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(answer, "application/json");
  });
  server.Start();

  double longestSum = 0;
  int runs = 0;
  for (auto _ : state) {
    vexbench::FreshGame(fs::path(VEX_BINARY_DIR) / "bench_catalogue", true);
    server.ServeTheGame();
    vexilora::UserModel user;
    user.SetId("1");
    user.SetFavorite("氷室 あおい");
    if (quizzes == 0) {
      QuizCatalogueAnswer loaded = ReadAnswer(answer);
      HandOver(loaded);
    }
    engine::SceneManager::LoadNow("Top");
    // The top screen's own start-up calls are answered (404) and applied.
    vexbench::RunRealUntil(vexbench::Idle, 10);
    vexbench::RunRealUntil([] { return false; }, 0.05);

    const auto start = std::chrono::steady_clock::now();
    if (!vexbench::Press("LevelButton")) {
      state.SkipWithError("the play button did not take the tap");
      break;
    }
    double longest = 0;
    const bool opened =
        vexbench::RunRealUntil([] { return engine::SceneManager::CurrentName() == "Level"; }, 30, &longest);
    const auto end = std::chrono::steady_clock::now();
    if (!opened) {
      state.SkipWithError("the level screen did not open");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    longestSum += longest;
    ++runs;
    vexbench::TearDown();
  }
  vexbench::TearDown();
  if (runs > 0) state.counters["longest_frame_ms"] = longestSum / runs;
  // The hand-over's aim, on top of the level screen's build (row 0).
  if (quizzes > 0) state.counters["handover_aim_ms"] = 5;
  state.counters["json_bytes"] = static_cast<double>(answer.size());
}
BENCHMARK(BM_CatalogueTapToLevel)
    ->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)
    ->UseManualTime()->Iterations(5)->ComputeStatistics("min", Min)->Unit(benchmark::kMillisecond);

void BM_ReadQuizAnswer(benchmark::State& state) {
  const std::string& text = CatalogueText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ReadAnswer(text).catalogue.quizDict.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadQuizAnswer)->Arg(1000)->Arg(10000)->Arg(100000)->ComputeStatistics("min", Min)->Unit(benchmark::kMillisecond);

void BM_HandOverCatalogue(benchmark::State& state) {
  const std::string& text = CatalogueText(static_cast<int>(state.range(0)));
  // A catalogue is in memory already, as on a second download.
  QuizCatalogueAnswer first = ReadAnswer(text);
  HandOver(first);
  for (auto _ : state) {
    state.PauseTiming();
    QuizCatalogueAnswer answer = ReadAnswer(text);
    state.ResumeTiming();
    HandOver(answer);
    answer = QuizCatalogueAnswer();
    benchmark::DoNotOptimize(QuizModel::IsQuizDataLoaded());
  }
}
BENCHMARK(BM_HandOverCatalogue)->Arg(1000)->Arg(10000)->Arg(100000)->ComputeStatistics("min", Min)->Unit(benchmark::kMillisecond);

// Read and hand-over together, the whole CPU cost of a catalogue: aim 20 ms
// at 10,000 quizzes.
void BM_ReadAndHandOver(benchmark::State& state) {
  const std::string& text = CatalogueText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QuizCatalogueAnswer answer = ReadAnswer(text);
    HandOver(answer);
    benchmark::DoNotOptimize(QuizModel::IsQuizDataLoaded());
  }
  state.counters["aim_ms"] = 20.0 * static_cast<double>(state.range(0)) / 10000.0;
}
BENCHMARK(BM_ReadAndHandOver)->Arg(1000)->Arg(10000)->Arg(100000)->ComputeStatistics("min", Min)->Unit(benchmark::kMillisecond);

void BM_DrawOnePlay(benchmark::State& state) {
  QuizCatalogueAnswer data = ReadAnswer(CatalogueText(10000));
  HandOver(data);
  engine::Random::Shared().Seed(1);
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QuizModel::SetupPlayQuiz(level);
    benchmark::DoNotOptimize(QuizModel::QuizList().data());
  }
}
// Level 2 draws from ten groups, level 4 six from the last group.
BENCHMARK(BM_DrawOnePlay)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

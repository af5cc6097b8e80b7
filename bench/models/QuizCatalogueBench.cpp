// The quiz catalogue: loading a server answer of 10,000 quizzes and 20,000
// choices from its JSON text, and drawing one play from it.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "game/quiz/QuizModel.h"

namespace {

using vexilora::QuizModel;
using vexilora::QuizResponseData;

// An answer shaped like the server's: every group and kind represented, and
// records the size of the game's sample content (about 230 bytes a quiz and
// 55 bytes a choice as compact JSON; some 3.3 MB in all).
const std::string& CatalogueText() {
  static const std::string text = [] {
    nlohmann::json quizzes = nlohmann::json::array();
    for (int i = 0; i < 10000; ++i) {
      const int type = i % 23 + 1;
      quizzes.push_back({
          {"id", std::to_string(i + 1)},
          {"type", std::to_string(type)},
          {"question", "第" + std::to_string(i) + "問：初めてセンターを務めたのは誰？"},
          {"question_ext", type == 2 ? "である。○か×か？" : ""},
          {"choice_id", "choice_" + std::to_string(i % 2000)},
          {"answer", type == 8 ? "春;夏;秋;冬" : "柚木 ななせ"},
          {"question_image", type >= 10 ? "q" + std::to_string(i) : ""},
          {"answer_image", type >= 10 ? "a" + std::to_string(i) : ""},
          {"group", std::to_string(i % 11 + 1)},
      });
    }
    nlohmann::json choices = nlohmann::json::array();
    for (int i = 0; i < 20000; ++i) {
      choices.push_back({{"choice_id", "choice_" + std::to_string(i % 2000)},
                         {"choice", "選択肢その" + std::to_string(i)}});
    }
    return nlohmann::json{{"ret", 1}, {"mode", 0}, {"quiz", quizzes}, {"choice", choices}}
        .dump();
  }();
  return text;
}

// Arg 1: the parsed answer is handed over (its texts are moved into the
// catalogue); arg 0: the catalogue copies them and the answer stays intact.
void BM_LoadCatalogueFromJson(benchmark::State& state) {
  const std::string& text = CatalogueText();
  const bool handOver = state.range(0) == 1;
  for (auto _ : state) {
    QuizResponseData data = QuizResponseData::Parse(text);
    if (handOver) {
      QuizModel::LoadQuizData(std::move(data));
      QuizModel::LoadChoiceData(std::move(data));
    } else {
      QuizModel::LoadQuizData(data);
      QuizModel::LoadChoiceData(data);
    }
    benchmark::DoNotOptimize(QuizModel::IsQuizDataLoaded());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadCatalogueFromJson)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The parser alone.
void BM_ParseQuizAnswer(benchmark::State& state) {
  const std::string& text = CatalogueText();
  for (auto _ : state) benchmark::DoNotOptimize(QuizResponseData::Parse(text).quiz.size());
}
BENCHMARK(BM_ParseQuizAnswer)->Unit(benchmark::kMillisecond);

void BM_DrawOnePlay(benchmark::State& state) {
  const QuizResponseData data = QuizResponseData::Parse(CatalogueText());
  QuizModel::LoadQuizData(data);
  QuizModel::LoadChoiceData(data);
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

// BM_HistoryRowTapToFilledRanking — on the real layouts and behaviours,
// headless, on the real clock as a player waits: from the tap on an election
// of the history screen to the ranking screen showing that election (the
// plate, the board and every member's row), the game server on loopback.
// The counter to_scene_ms splits off the part until the ranking screen is
// built; the rest is the request and the filling of the screen (most of it
// decoding the members' pictures for the plate and the rows).
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/BenchGame.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/foundation/AppSettings.h"

namespace {

namespace fs = std::filesystem;
using namespace vexbench;

// Twelve finished elections and the members' places in one of them, as the
// reference server words them.
const char* const kHistory =
    R"({"ret":1,"history":[)"
    R"({"number":"1","period":"2026/01/01〜2026/01/31","name":"朝凪 ひより"},)"
    R"({"number":"2","period":"2026/02/01〜2026/02/28","name":"氷室 あおい"},)"
    R"({"number":"3","period":"2026/03/01〜2026/03/31","name":"朝凪 ひより"},)"
    R"({"number":"4","period":"2026/04/01〜2026/04/30","name":"夏目 りんか"},)"
    R"({"number":"5","period":"2026/05/01〜2026/05/31","name":"朝凪 ひより"},)"
    R"({"number":"6","period":"2026/06/01〜2026/06/30","name":"月見里 しずく"},)"
    R"({"number":"7","period":"2026/07/01〜2026/07/31","name":"柚木 ななせ"},)"
    R"({"number":"8","period":"2026/08/01〜2026/08/31","name":"朝凪 ひより"},)"
    R"({"number":"9","period":"2026/09/01〜2026/09/30","name":"朝凪 ひより"},)"
    R"({"number":"10","period":"2026/10/01〜2026/10/31","name":"氷室 あおい"},)"
    R"({"number":"11","period":"2026/11/01〜2026/11/30","name":"氷室 あおい"},)"
    R"({"number":"12","period":"2026/12/01〜2026/12/31","name":"氷室 あおい"}]})";
const char* const kElection =
    R"({"ret":1,"number":"12","period":"2026/12/01〜2026/12/31","ranking":[)"
    R"({"name":"氷室 あおい","point":"18360","ranking":"1"},)"
    R"({"name":"朝凪 ひより","point":"17210","ranking":"2"},)"
    R"({"name":"夏目 りんか","point":"15040","ranking":"3"},)"
    R"({"name":"月見里 しずく","point":"9800","ranking":"4"},)"
    R"({"name":"柚木 ななせ","point":"7600","ranking":"5"}]})";

bool Shows(const char* scene, const std::string& path) {
  return engine::SceneManager::CurrentName() == scene && engine::SceneManager::Canvas().Find(path) != nullptr;
}

void BM_HistoryRowTapToFilledRanking(benchmark::State& state) {
  LoopbackServer server;
  server.http.Get("/get_election_history_list.py", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kHistory, "application/json");
  });
  server.http.Get("/get_election.py", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kElection, "application/json");
  });
  server.Start();
  const std::string lastRow = "RankingList/Content/RankingRow4/MemberPanel/NameText";

  double toScene = 0;
  int runs = 0;
  for (auto _ : state) {
    FreshGame(fs::path(VEX_BINARY_DIR) / "bench_rankings", true);
    vexilora::AppSettings::kServerUrl = server.BaseUrl();
    engine::SceneManager::LoadNow("RankingHistory");
    if (!RunRealUntil([] { return Shows("RankingHistory", "HistoryList/Content/HistoryRow11"); }, 10)) {
      state.SkipWithError("the history did not fill");
      break;
    }
    RunRealUntil([] { return false; }, 0.05);

    // The finger goes down and up on the newest election's row; the frames
    // that follow run at the loop's pace (the automation runner's tap would
    // add a 60 Hz frame of its own).
    const engine::Vec2 row =
        engine::SceneManager::Canvas().Find("HistoryList/Content/HistoryRow0/Button")->CanvasRect().Centre();
    const auto start = std::chrono::steady_clock::now();
    engine::Input::PointerDown(row);
    engine::Input::PointerUp(row);
    if (!RunRealUntil([] { return engine::SceneManager::CurrentName() == "Ranking"; }, 10)) {
      state.SkipWithError("the ranking screen did not open");
      break;
    }
    const auto atScene = std::chrono::steady_clock::now();
    if (!RunRealUntil([&] { return Shows("Ranking", lastRow); }, 10)) {
      state.SkipWithError("the ranking did not fill");
      break;
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    toScene += std::chrono::duration<double, std::milli>(atScene - start).count();
    ++runs;
    TearDown();
  }
  TearDown();
  if (runs > 0) state.counters["to_scene_ms"] = toScene / runs;
}
BENCHMARK(BM_HistoryRowTapToFilledRanking)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

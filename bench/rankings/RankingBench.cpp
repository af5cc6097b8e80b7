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
#include <thread>

#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/net/Http.h"
#include "engine/platform/Paths.h"
#include "game/GameSetup.h"
#include "game/foundation/AppSettings.h"
#include "game/foundation/DateTimeUtils.h"
#include "game/server/ServerSettings.h"

namespace {

namespace fs = std::filesystem;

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

// A fresh game process state on the real clock with the real assets and an
// empty data and cache folder.
void FreshGame(const fs::path& root) {
  engine::Engine::Instance().Reset();
  engine::Http::Instance().Reset();
  engine::BehaviourRegistry::Reset();
  vexilora::RegisterBehaviours();
  vexilora::ResetAllState();
  engine::MainThreadQueue::Instance().Clear();
  engine::Clock::Instance().UseRealTime(vexilora::DateTimeUtils::TryParse("2026-12-23 10:00:00"));
  engine::Random::Shared().Seed(1);
  engine::Resources::SetAssetsRoot(fs::path(VEX_SOURCE_DIR) / "assets");
  engine::Resources::SetGeneratedRoot(fs::path(VEX_BINARY_DIR) / "assets");
  fs::remove_all(root);
  fs::create_directories(root / "data");
  fs::create_directories(root / "cache");
  engine::Paths::SetDataDir((root / "data").string());
  engine::Paths::SetCacheDir((root / "cache").string());
}

void TearDown() {
  engine::Engine::Instance().Reset();
  engine::Http::Instance().Reset();
  engine::MainThreadQueue::Instance().Clear();
  vexilora::ResetAllState();
}

// Frames on the real clock, about a thousand a second, each with the time
// that really passed, until `done` holds or `seconds` have passed.
template <typename Pred>
bool RunRealUntil(Pred done, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  while (!done()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<double>(now - start).count() > seconds) return done();
    engine::Engine::Instance().Frame(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  return true;
}

bool Shows(const char* scene, const std::string& path) {
  return engine::SceneManager::CurrentName() == scene && engine::SceneManager::Canvas().Find(path) != nullptr;
}

void BM_HistoryRowTapToFilledRanking(benchmark::State& state) {
  httplib::Server server;
  server.Get("/get_election_history_list.py", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kHistory, "application/json");
  });
  server.Get("/get_election.py", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kElection, "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const std::string savedServer = vexilora::AppSettings::kServerUrl;
  const std::string lastRow = "RankingList/Content/RankingRow4/MemberPanel/NameText";

  double toScene = 0;
  int runs = 0;
  for (auto _ : state) {
    FreshGame(fs::path(VEX_BINARY_DIR) / "bench_rankings");
    vexilora::AppSettings::kServerUrl = base;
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
  vexilora::AppSettings::kServerUrl = savedServer;
  server.stop();
  serving.join();
}
BENCHMARK(BM_HistoryRowTapToFilledRanking)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

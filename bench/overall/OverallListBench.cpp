// BM_OverallListScrollFrame/draw:1 — one frame of the real overall ranking
// screen while the player drags its list of 100 people (faces of four
// groups from an image store on loopback, the sample faces the server
// ships), drawn by the software renderer into its 750 x 1334 picture.
// /draw:0 is the same frame with no drawing, for comparison. Aim: under
// 4 ms a frame with drawing.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/foundation/AppManager.h"

namespace {

namespace fs = std::filesystem;
using namespace vexbench;

constexpr int kPeople = 100;
// The per-frame finger movement: a brisk drag, 360 units a second.
constexpr float kDragPerFrame = 6.0f;

// The people of the sample groups, repeated with a number until there are
// 100, ranked by falling points; the repeats share the faces of the sample.
std::string OverallAnswer(const std::vector<std::pair<std::string, std::string>>& people) {
  std::string body = R"({"ret":1,"number":"3","period":"2026/11/01〜2026/11/30","ranking":[)";
  for (int i = 0; i < kPeople; ++i) {
    const auto& [name, group] = people[static_cast<std::size_t>(i) % people.size()];
    body += std::string(i ? "," : "") + R"({"name":")" + name + R"(","group_name":")" + group +
            R"(","point":")" + std::to_string(50000 - i * 317) + R"(","ranking":")" + std::to_string(i + 1) +
            "\"}";
  }
  return body + "]}";
}

void BM_OverallListScrollFrame(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  const fs::path faces = fs::path(VEX_BINARY_DIR) / "content" / "images" / "overall";
  const std::vector<std::pair<std::string, std::string>> people = {
      {"白石 ゆめ", "ルミエコー"},          {"星川 こはる", "ルミエコー"},
      {"天野 みお", "ルミエコー"},          {"橘 かれん", "ルミエコー"},
      {"宵宮 つばさ", "ミカヅキ☆ライン"},   {"藤咲 まひる", "ミカヅキ☆ライン"},
      {"水瀬 ことね", "ミカヅキ☆ライン"},   {"桐谷 れいな", "ミカヅキ☆ライン"},
      {"花園 もも", "キャンディ・パレード"}, {"小鳥遊 ねね", "キャンディ・パレード"},
      {"朝凪 ひより", "ヴェクシローラ"},    {"月見里 しずく", "ヴェクシローラ"}};
  std::map<std::string, std::string> store;
  for (const auto& [name, group] : people) store[name] = Slurp(faces / (name + ".jpg"));
  if (store.begin()->second.empty()) {
    state.SkipWithError("the sample faces are not built (target vex_content)");
    return;
  }

  const std::string answer = OverallAnswer(people);
  LoopbackServer server;
  server.http.Get("/get_election_overall.py", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(answer, "application/json");
  });
  server.http.Get(R"(/images/overall/(.+)\.jpg)", [&](const httplib::Request& req, httplib::Response& res) {
    auto it = store.find(req.matches[1].str());
    if (it == store.end() || it->second.empty()) {
      res.status = 404;
      return;
    }
    res.set_content(it->second, "image/jpeg");
  });
  server.Start();
  server.ServeTheGame();

  FreshGame(fs::path(VEX_BINARY_DIR) / "bench_overall");
  FrameRenderer renderer(draw);

  vexilora::AppManager::overallRankingHistoryIdStr = "3";
  engine::SceneManager::LoadNow("Overall");
  // Until the answer is shown and every face has arrived.
  engine::Node* content = engine::SceneManager::Canvas().Find("RankingList/Content");
  for (int i = 0; i < 20000 && (!content || content->ChildCount() < kPeople + 1 || !Idle()); ++i) Step();
  engine::Node* list = engine::SceneManager::Canvas().Find("RankingList");
  if (!content || content->ChildCount() != kPeople + 1 || !list || !list->scrollList()) {
    state.SkipWithError("the ranking did not fill");
  } else {
    auto* scroll = list->scrollList();
    const engine::Vec2 start = list->CanvasRect().Centre();
    engine::Vec2 finger = start;
    float direction = -1.0f;  // up the screen: further down the list
    engine::Input::PointerDown(finger);
    for (auto _ : state) {
      finger.y += direction * kDragPerFrame;
      engine::Input::PointerMove(finger);
      engine::Engine::Instance().Advance(engine::Engine::kFixedStep);
      if (scroll->offset() >= scroll->MaxOffset() || (direction > 0 && scroll->offset() <= 0)) direction = -direction;
    }
    engine::Input::PointerUp(finger);
    state.counters["rows"] = static_cast<double>(content->ChildCount() - 1);
    state.counters["offset"] = scroll->offset();  // how far down the list the drag went
  }

  TearDown();
}
BENCHMARK(BM_OverallListScrollFrame)->ArgName("draw")->Arg(1)->Arg(0)->Iterations(1200)->Unit(benchmark::kMillisecond);

}  // namespace

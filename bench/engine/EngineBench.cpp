// Frame-loop and layout-loading costs of the engine core.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Tween.h"

namespace {

// Gives a node a small piece of work on every frame, so the cost of calling behaviours is part of
// what is measured.
struct Ticker : engine::Behaviour {
  double total = 0;
  void OnFrame(double dt) override { total += dt; }
};

// Run at both ends of each benchmark so that one does not build on another's state. It resets the
// behaviour registry too, so names must be registered after it.
void Fresh() {
  engine::Engine::Instance().Reset();
  engine::BehaviourRegistry::Reset();
  engine::Clock::Instance().UseVirtualTime();
}

// A tree of 2,000 nodes (40 panels of 49 labelled buttons), 200 endless
// tweens and a behaviour on every panel; one frame per iteration.
void BM_FrameWith2000NodesAnd200Tweens(benchmark::State& state) {
  Fresh();
  engine::Node& canvas = engine::SceneManager::Canvas();
  int nodes = 1;
  std::vector<engine::Node*> leaves;
  for (int p = 0; p < 40; ++p) {
    engine::Node& panel = canvas.CreateChild("Panel" + std::to_string(p));
    panel.AddPanel().cornerRadius = 28;
    panel.AddBehaviour<Ticker>();
    ++nodes;
    // The canvas counts as a node, so 40 full panels would make 1 + 40 * 50 = 2001; the bound
    // stops the last panel at 48 buttons and the total at 2000.
    for (int b = 0; b < 49 && nodes < 2000; ++b, ++nodes) {
      engine::Node& button = panel.CreateChild("Button" + std::to_string(b));
      button.AddButton();
      button.AddText().value = "ボタン";
      leaves.push_back(&button);
    }
  }
  for (int i = 0; i < 200; ++i) {
    // Spreads the tweens evenly over the 1959 buttons: i = 1 picks leaf 9 and i = 199 picks leaf
    // 1949. Multiplying before dividing keeps the steps even, and no button gets two tweens.
    engine::Node& n = *leaves[static_cast<std::size_t>(i) * leaves.size() / 200];
    // Durations run from 0.5 to 2.49 seconds, so the tweens drift out of step instead of all
    // turning in the same frame.
    engine::Tweens::Scale(n, 1.2f, 0.5 + i * 0.01).SetEase(engine::Ease::BackOut).SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (auto _ : state) {
    engine::Clock::Instance().Advance(engine::Engine::kFixedStep);
    engine::Engine::Instance().Frame(engine::Engine::kFixedStep);
  }
  state.counters["nodes"] = nodes;
  state.counters["tweens"] = static_cast<double>(engine::Tweens::Count());
  Fresh();
}
BENCHMARK(BM_FrameWith2000NodesAnd200Tweens)->Unit(benchmark::kMicrosecond);

// Builds and starts a 500-node scene from its file, parsing it each time.
void BM_Load500NodeLayout(benchmark::State& state) {
  Fresh();
  engine::BehaviourRegistry::Register<Ticker>("Ticker");
  auto root = std::filesystem::path(VEX_BINARY_DIR) / "bench-engine";
  std::filesystem::create_directories(root / "layouts" / "scenes");
  nlohmann::json scene = {{"name", "Canvas"}, {"size", {750, 1334}}, {"behaviours", {"Ticker"}}};
  nlohmann::json rows = nlohmann::json::array();
  int count = 1;
  // Only the node count ends this loop. A full row adds five nodes, so 99 rows bring the count to
  // 496, and the hundredth gets three labels to land on 500.
  for (int r = 0; count < 500; ++r) {
    nlohmann::json row = {{"name", "Row" + std::to_string(r)},
                          {"pos", {0, 600 - r * 110}},
                          {"size", {700, 100}},
                          {"panel", {{"fill", "#FFFFFF"}, {"radius", 28},
                                     {"shadow", {{"offset", {0, 6}}, {"blur", 16}, {"color", "#783C8C2E"}}}}},
                          {"button", nlohmann::json::object()}};
    ++count;
    nlohmann::json kids = nlohmann::json::array();
    for (int k = 0; k < 4 && count < 500; ++k, ++count)
      kids.push_back({{"name", "Label" + std::to_string(k)},
                      {"pos", {-240 + k * 160, 0}},
                      {"size", {150, 60}},
                      {"text", {{"value", "ラベル" + std::to_string(k)}, {"size", 24}, {"color", "#4A3B5C"}}}});
    row["children"] = kids;
    rows.push_back(row);
  }
  scene["children"] = rows;
  // The temporary stream is closed at the end of this statement, so the whole file is written
  // before the first load reads it.
  std::ofstream(root / "layouts" / "scenes" / "Big.json") << scene.dump(2);
  engine::Resources::SetAssetsRoot(root);
  for (auto _ : state) {
    engine::LayoutBuilder::Reset();  // parse the file every time
    engine::SceneManager::LoadNow("Big");
  }
  state.counters["nodes"] = count;
  Fresh();
  // Undoes the assets root set above, which points at this benchmark's own folder.
  engine::Resources::Reset();
}
BENCHMARK(BM_Load500NodeLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

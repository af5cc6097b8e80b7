// The player ranking's two timings, on the real layouts and behaviours:
//
//   BM_PeriodTapToRebuiltList/cold_icons:1 — from the tap on the month tab
//     to the rebuilt list of 100 rows with every player's icon shown, the
//     answer from a game server and the 100 icons (96 x 96 JPEGs) from an
//     image store, both on loopback, on the real clock as a player waits.
//     /cold_icons:0 is the same with the icons already in the image cache.
//   BM_ScrollFrame/draw:1 — one frame of that list while it scrolls (the
//     offset moves every frame, up and down the whole list), drawn by the
//     software renderer into its 750 x 1334 picture. /draw:0 is the same
//     frame with no drawing, for comparison. Aim: under 4 ms a frame with
//     drawing.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchGame.h"
#include "engine/automation/AutomationRunner.h"
#include "engine/core/Clock.h"
#include "engine/core/Components.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/media/PictureCodec.h"
#include "game/foundation/AppSettings.h"
#include "game/foundation/DateTimeUtils.h"
#include "game/progression/UserModel.h"
#include "game/quiz/ImageCache.h"
#include "game/rankings/UserRankingViewController.h"

namespace {

namespace fs = std::filesystem;
using namespace vexbench;
using Controller = vexilora::UserRankingViewController;

constexpr int kRows = 100;

// The game server's ranking (the week empty, the month 100 players with an
// icon each) and the image store, on loopback.
class RankingServer {
 public:
  RankingServer() {
    nlohmann::json month = {{"ret", 1}, {"user_point", "480"}, {"user_ranking", "6"}, {"user_num", "12345"}};
    month["ranking"] = nlohmann::json::array();
    for (int i = 1; i <= kRows; ++i) {
      const std::string n = std::to_string(i);
      month["ranking"].push_back({{"id", "p" + n}, {"name", "プレイヤー" + n}, {"image", "icon" + n},
                                  {"point", n}, {"point_w", n}, {"point_m", std::to_string(5000 - i)},
                                  {"ranking", n},
                                  {"member", vexilora::AppSettings::kMemberNames[static_cast<std::size_t>(i) % 5]}});
    }
    const std::string monthBody = month.dump();
    const std::string empty = R"({"ret":1,"user_point":"0","user_ranking":"0","user_num":"0","ranking":[]})";
    mServer.http.Get("/get_user_ranking.py", [monthBody, empty](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_param_value("ranking_type") == "2" ? monthBody : empty, "application/json");
    });
    engine::Picture picture(96, 96);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x)
        picture.Set(x, y, {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 200, 255});
    const auto jpeg = engine::PictureCodec::EncodeJpeg(picture, 80);
    const std::string icon(jpeg.begin(), jpeg.end());
    mServer.http.Get(R"(/images/user_image/vexilora/(.+)\.jpg)", [icon](const httplib::Request&, httplib::Response& res) {
      res.set_content(icon, "image/jpeg");
    });
    mServer.Start();
    mServer.ServeTheGame();
  }

 private:
  vexbench::LoopbackServer mServer;
};

// A fresh game on the real clock and a player with a nickname and a
// favourite member.
void FreshGameWithPlayer(const fs::path& root) {
  FreshGame(root, true);
  vexilora::UserModel user;
  user.SetId("1");
  user.SetName("ベンチ");
  user.SetFavorite(vexilora::AppSettings::kMemberNames[0]);
}

// The rows of the list whose icon has arrived.
int RowsWithIcons() {
  auto* content = engine::SceneManager::Canvas().Find("RankingList/Content");
  if (!content) return 0;
  int n = 0;
  for (const auto& row : content->children()) {
    if (row->name() != Controller::ROW_NAME || row->IsDestroyed()) continue;
    auto* icon = row->Find("UserPanel/IconImage");
    if (icon && icon->image() && icon->image()->texture) ++n;
  }
  return n;
}

// Opens the screen on its (empty) weekly list and taps the month tab; true
// once the 100 rows show their icons.
bool TapMonthAndWait(engine::AutomationRunner& runner) {
  return runner.Execute("tap PeriodTabs/MonthToggle").ok &&
         RunRealUntil([] { return RowsWithIcons() == kRows && Idle(); }, 30);
}

void OpenScreen() {
  engine::SceneManager::LoadNow("UserRanking");
  RunRealUntil(Idle, 10);
}

void BM_PeriodTapToRebuiltList(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  RankingServer server;
  FreshGameWithPlayer(fs::path(VEX_BINARY_DIR) / "bench_userranking" / "tap");
  engine::AutomationRunner runner;
  if (!cold) {  // one visit fills the image cache
    OpenScreen();
    if (!TapMonthAndWait(runner)) {
      state.SkipWithError("the icons did not arrive to fill the cache");
      TearDown();
      return;
    }
  }
  for (auto _ : state) {
    if (cold) vexilora::ImageCache::ClearCache();
    OpenScreen();
    const auto start = std::chrono::steady_clock::now();
    if (!TapMonthAndWait(runner)) {
      state.SkipWithError("the month list with its icons did not arrive");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  TearDown();
}
BENCHMARK(BM_PeriodTapToRebuiltList)
    ->ArgName("cold_icons")->Arg(1)->Arg(0)
    ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  RankingServer server;
  FreshGameWithPlayer(fs::path(VEX_BINARY_DIR) / "bench_userranking" / "scroll");
  engine::AutomationRunner runner;
  OpenScreen();
  if (!TapMonthAndWait(runner)) {
    state.SkipWithError("the month list with its icons did not arrive");
    TearDown();
    return;
  }
  // Virtual time from here: each iteration is one fixed-step frame.
  engine::Clock::Instance().UseVirtualTime(vexilora::DateTimeUtils::TryParse("2026-12-23 10:00:00"));
  FrameRenderer renderer(draw);
  auto* list = engine::SceneManager::Canvas().Find("RankingList")->scrollList();
  float step = 40.0f;  // canvas units a frame, a brisk flick
  for (auto _ : state) {
    if (list->offset() + step > list->MaxOffset() || list->offset() + step < 0) step = -step;
    list->SetOffset(list->offset() + step);
    engine::Engine::Instance().Advance(engine::Engine::kFixedStep);
  }
  state.counters["list_height"] = list->content()->size().y;
  TearDown();
}
BENCHMARK(BM_ScrollFrame)->ArgName("draw")->Arg(1)->Arg(0)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

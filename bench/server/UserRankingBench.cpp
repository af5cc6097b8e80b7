// Latency of get_user_ranking.py and of a nickname change (edit_user_name.py,
// which looks the nickname up among every player of the app while it holds
// the write lock) with 100,000 players, over real HTTP on loopback: a server seeded from the sample content, players written straight
// into its database (about 70% with points this week, 85% this month, fans
// spread over the five members), then one keep-alive client asking for each
// period, with and without the member filter, as the ranking screen does.

#include "backend/Server.h"
#include "backend/ServerTime.h"
#include "backend/Sqlite.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vexilora::backend;

constexpr int kPlayers = 100000;
const char* kNow = "2026-12-23 10:00:00";
const char* kMembers[] = {"朝凪 ひより", "月見里 しずく", "柚木 ななせ", "氷室 あおい", "夏目 りんか"};
const char* kMembersEscaped[] = {
    "%E6%9C%9D%E5%87%AA+%E3%81%B2%E3%82%88%E3%82%8A", "%E6%9C%88%E8%A6%8B%E9%87%8C+%E3%81%97%E3%81%9A%E3%81%8F",
    "%E6%9F%9A%E6%9C%A8+%E3%81%AA%E3%81%AA%E3%81%9B", "%E6%B0%B7%E5%AE%A4+%E3%81%82%E3%81%8A%E3%81%84",
    "%E5%A4%8F%E7%9B%AE+%E3%82%8A%E3%82%93%E3%81%8B"};

struct Fixture {
  fs::path dir;
  Server server;
  std::unique_ptr<httplib::Client> client;

  Fixture() {
    dir = fs::temp_directory_path() / ("vex-bench-ranking-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    ServerOptions options;
    options.dataDir = dir;
    options.now = kNow;
    server.Start(options);  // seeds the folder
    server.Stop();
    AddPlayers();
    const int port = server.Start(options);
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    client->set_url_encode(false);
  }
  ~Fixture() {
    client.reset();
    server.Stop();
    fs::remove_all(dir);
  }

  void AddPlayers() {
    const LocalSeconds now = *ParseDateTime(kNow);
    const std::string week = WeekKey(now), lastWeek = WeekKey(now - std::chrono::hours(24 * 7));
    const std::string month = MonthKey(now), lastMonth = MonthKey(now - std::chrono::hours(24 * 31));
    sql::Connection db(dir / "vexilora.db");
    std::mt19937 random(42);
    db.Exec("BEGIN");
    auto insert = db.Prepare(
        "INSERT INTO users(app_id, name, favorite, level, image, point_total, point_week, week_key, point_month, "
        "month_key, created) VALUES('vexilora', ?, ?, ?, '', ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kPlayers; ++i) {
      const int monthPoints = static_cast<int>(random() % 20000);
      const int weekPoints = static_cast<int>(random() % 5000);
      insert.Bind(1, i % 3 == 0 ? std::string() : "fan" + std::to_string(i))
          .Bind(2, kMembers[random() % 5])
          .Bind(3, static_cast<int>(1 + random() % 99))
          .Bind(4, static_cast<std::int64_t>(monthPoints + random() % 200000))
          .Bind(5, weekPoints)
          .Bind(6, random() % 10 < 7 ? week : lastWeek)
          .Bind(7, monthPoints)
          .Bind(8, random() % 100 < 85 ? month : lastMonth)
          .Bind(9, kNow);
      insert.Run();
      insert.Reset();
    }
    db.Exec("COMMIT");
  }

  void Ask(benchmark::State& state, const std::string& target) {
    for (auto _ : state) {
      auto res = client->Get(target.c_str());
      if (!res || res->status != 200 || res->body.rfind(R"({"ret":1,)", 0) != 0) {
        state.SkipWithError("the request failed");
        return;
      }
      benchmark::DoNotOptimize(res->body.data());
    }
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_UserRanking(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const bool fans = state.range(1) != 0;
  const std::string target = std::string("/get_user_ranking.py?app_id=vexilora&user_id=4242&user_member=") +
                             (fans ? kMembersEscaped[1] : "") + "&ranking_type=" + std::to_string(type);
  Shared().Ask(state, target);
  state.SetLabel(std::string(type == 0 ? "total" : type == 1 ? "week" : "month") + (fans ? ", fans of one member" : ", all players"));
}
BENCHMARK(BM_UserRanking)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A player takes a new nickname each time (checked against the 100,000).
void BM_EditUserName(benchmark::State& state) {
  Fixture& f = Shared();
  int n = 0;
  for (auto _ : state) {
    const std::string target = "/edit_user_name.py?app_id=vexilora&user_id=4242&user_name=renamed" + std::to_string(n++);
    auto res = f.client->Get(target.c_str());
    if (!res || res->status != 200 || res->body.rfind(R"({"ret":1,)", 0) != 0) {
      state.SkipWithError("the nickname change failed");
      return;
    }
  }
}
BENCHMARK(BM_EditUserName)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Three vexilora-server processes on one PostgreSQL database, as behind a
// load balancer: concurrent voters spread over them, each voting for their
// own player with its secret, while the running election's period ends. The
// totals are exact and the election is closed once.

#include <gtest/gtest.h>

#include "ServerProcess.h"
#include "tests/fixtures/PgCluster.h"

#include <atomic>
#include <fstream>
#include <map>

namespace e2eserver {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* kMembers[] = {"朝凪 ひより", "月見里 しずく", "柚木 ななせ", "氷室 あおい", "夏目 りんか"};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::int64_t Sum(const json& election) {
  std::int64_t total = 0;
  for (const json& m : election["ranking"]) total += std::stoll(m["point"].get<std::string>());
  return total;
}

TEST(ScaleOutE2E, ThreeServersOnOneDatabaseCountEveryVoteAndCloseTheElectionOnce) {
  const fs::path dir = fs::temp_directory_path() / ("vex-e2e-scaleout-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto& cluster = pgtest::Cluster::Shared();
  const std::string database = cluster.Uri(cluster.NewDatabase());

  // December's election ends two seconds into the run (each clock runs on in real time).
  const std::vector<std::string> options = {"--data", (dir / "data").string(), "--database", database,
                                            "--now", "2026-12-31 23:59:58", "--content", kFixtureContent,
                                            "--content-images", "/nonexistent", "--threads", "16"};
  ServerProcess servers[3];
  // Started together: one of them seeds the new database, the others wait for it.
  std::vector<std::thread> starting;
  std::atomic<int> started{0};
  for (int i = 0; i < 3; ++i) {
    starting.emplace_back([&, i] {
      if (servers[i].Start(options, dir / ("server" + std::to_string(i) + ".log"))) ++started;
    });
  }
  for (auto& t : starting) t.join();
  ASSERT_EQ(started.load(), 3);

  constexpr int kVoters = 12;
  constexpr int kMinVotes = 150;
  struct Voter {
    std::string id, secret;
    std::int64_t points = 0;
  };
  std::vector<Voter> voters(kVoters);
  for (int v = 0; v < kVoters; ++v) {
    const json created = servers[v % 3].Get("/add_user.py?app_id=vexilora&point=0");
    voters[v].id = created["user_id"];
    voters[v].secret = created["user_secret"];
  }

  std::atomic<bool> closedSeen{false};
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::thread watcher([&] {
    while (!stop) {
      if (servers[0].Get("/get_election_now.py?app_id=vexilora").value("number", "") == "4") closedSeen = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::vector<std::thread> threads;
  for (int v = 0; v < kVoters; ++v) {
    threads.emplace_back([&, v] {
      // Each vote goes to the next server, as a round-robin balancer sends it.
      std::unique_ptr<httplib::Client> clients[3] = {servers[0].Client(), servers[1].Client(), servers[2].Client()};
      const httplib::Headers headers = {{"X-User-Secret", voters[v].secret}};
      int n = 0;
      // Voting goes on until the election has closed, and a little beyond.
      for (int after = 0; n < kMinVotes || after < 30; ++n) {
        if (closedSeen) ++after;
        const int points = (v + n) % 9 + 1;
        const std::string target = "/add_point.py?app_id=vexilora&name=" + Escape(kMembers[(v + n) % 5]) +
                                   "&point=" + std::to_string(points) + "&user_id=" + voters[v].id +
                                   "&user_point=" + std::to_string(points);
        auto res = clients[(v + n) % 3]->Get(target.c_str(), headers);
        if (res && res->status == 200 && res->body == R"({"ret":1,"ret_user":1})") {
          voters[v].points += points;
        } else {
          ++failures;
        }
        if (n > 20000) break;  // the election never closed: reported below
      }
    });
  }
  for (auto& t : threads) t.join();
  stop = true;
  watcher.join();
  EXPECT_EQ(failures.load(), 0);
  ASSERT_TRUE(closedSeen.load());

  std::int64_t sent = 0;
  for (const Voter& v : voters) sent += v.points;
  for (int i = 0; i < 3; ++i) {
    const ServerProcess& s = servers[i];
    const json closed = s.Get("/get_election.py?app_id=vexilora&election=3");
    const json running = s.Get("/get_election_now.py?app_id=vexilora");
    EXPECT_EQ(running["number"], "4") << "server " << i;
    EXPECT_EQ(running["period"], "2027/01/01〜2027/01/31") << "server " << i;
    EXPECT_EQ(closed["period"], "2026/12/01〜2026/12/31") << "server " << i;
    // Every counted vote is in exactly one of the two elections.
    EXPECT_GT(Sum(closed), 0);
    EXPECT_GT(Sum(running), 0);
    EXPECT_EQ(Sum(closed) + Sum(running), sent) << "server " << i;
    // Closed once: one more past election, not two.
    EXPECT_EQ(s.Get("/get_election_history_list.py?app_id=vexilora")["history"].size(), 3u) << "server " << i;
  }
  for (const Voter& v : voters) {
    EXPECT_EQ(servers[1].Get("/get_user.py?app_id=vexilora&user_id=" + v.id)["user_point"], std::to_string(v.points));
  }

  // An icon uploaded through one instance is served by the others (they share the picture folder).
  std::string jpeg;
  for (const auto& e : fs::directory_iterator(fs::path(VEX_BINARY_DIR) / "content/images/user_image/vexilora")) {
    jpeg = Slurp(e.path());  // a sample player's icon, as the build drew it
    break;
  }
  ASSERT_FALSE(jpeg.empty());
  httplib::MultipartFormDataItems form = {{"app_id", "vexilora", "", ""},
                                          {"user_id", voters[0].id, "", ""},
                                          {"file", jpeg, "vexilora.jpg", "image/jpeg"}};
  auto uploaded = servers[0].Client()->Post("/upload_user_image.py", {{"X-User-Secret", voters[0].secret}}, form);
  ASSERT_TRUE(uploaded);
  const std::string icon = json::parse(uploaded->body).value("data", "");
  ASSERT_FALSE(icon.empty()) << uploaded->body;
  for (int i = 1; i < 3; ++i) {
    auto res = servers[i].Client()->Get(("/images/user_image/vexilora/" + icon + ".jpg").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << "server " << i;
    EXPECT_EQ(res->body, jpeg);
  }

  // The admin commands work against the shared database too.
  const fs::path adminLog = dir / "admin.log";
  EXPECT_EQ(RunServerCommand({"admin", "--database", database, "stats"}, adminLog), 0);
  EXPECT_NE(Slurp(adminLog).find("closed elections: 3"), std::string::npos) << Slurp(adminLog);

  for (auto& s : servers) EXPECT_EQ(s.Stop(), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace e2eserver

// Many clients at once, an election closing under load, restarts, and the
// real sample content.

#include "BackendTestSupport.h"

#include <thread>

namespace backendtest {
namespace {

// Runs the vote server over HTTP under many client threads, past a month's end, through a restart
// and with a second server on the same data, and checks that points are neither lost nor counted
// twice. The parameterised tests take their store kind from GetParam; the two plain tests at the
// end check how content files seed a new server. Votes go in through /add_point.py, and the totals
// expected are worked out in the test and compared with the election and user answers. The clock
// tests rely on election 3 being December 2026 and election 4 January 2027.
const char* kMembers[] = {"朝凪 ひより", "月見里 しずく", "柚木 ななせ", "氷室 あおい", "夏目 りんか"};

// Returns -1 for a member the ranking does not list, so that an absent member cannot pass for one
// with 0 points. Points arrive as strings, and text that is not a number makes std::stoll throw,
// which fails the test.
std::int64_t PointsOf(const json& election, const std::string& member) {
  for (const json& m : election["ranking"]) {
    if (m["name"] == member) return std::stoll(m["point"].get<std::string>());
  }
  return -1;
}

// An empty ranking gives 0, the same as one where nobody has points.
std::int64_t Sum(const json& election) {
  std::int64_t total = 0;
  for (const json& m : election["ranking"]) total += std::stoll(m["point"].get<std::string>());
  return total;
}

// Rules every store keeps, whatever engine is underneath.
class StoreDurabilityTest : public ::testing::TestWithParam<StoreKind> {};
VEX_FOR_EACH_STORE(StoreDurabilityTest);

// Member and points follow from client c and vote v, so the totals can be recomputed afterwards
// without recording anything. With c = 3 and v = 4 the sum is 7: member 7 % 5 = 2 receives 7 % 7 +
// 1 = 1 point. Many clients add to the same five members at once, so a lost update leaves a total
// short.
TEST_P(StoreDurabilityTest, SixtyFourClientsCastingFiveHundredVotesEachLeaveExactTotals) {
  TestServer server(GetParam());
  server.Start();
  constexpr int kClients = 64;
  constexpr int kVotes = 500;
  std::vector<std::string> users;
  // The users exist before the first thread starts, so the vector does not grow while the threads
  // read from it.
  for (int i = 0; i < kClients; ++i) users.push_back(server.NewUser());

  // Workers count bad answers and the main thread checks the count after joining, which gives one
  // result instead of up to 32,000 messages.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server.Port());
      // The name in the target is already escaped, so the client has to send the target as it
      // stands.
      client.set_url_encode(false);
      client.set_tcp_nodelay(true);
      for (int v = 0; v < kVotes; ++v) {
        // Points run from 1 to 7 and never 0, because a lost vote of 0 would not show in the
        // totals.
        const int points = (c + v) % 7 + 1;
        const std::string target = "/add_point.py?app_id=vexilora&name=" + Escape(kMembers[(c + v) % 5]) +
                                   "&point=" + std::to_string(points) + "&user_id=" + users[c] +
                                   "&user_point=" + std::to_string(points);
        // ret is 1 even when the points reach no player, so the whole body is compared and
        // ret_user has to be 1 as well.
        auto res = client.Get(target.c_str(), server.SecretOf(users[c]));
        if (!res || res->status != 200 || res->body != R"({"ret":1,"ret_user":1})") ++failures;
      }
    });
  }
  // After the joins no vote is still under way, so the totals read below are final.
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);

  std::map<std::string, std::int64_t> memberTotals;
  std::vector<std::int64_t> userTotals(kClients, 0);
  for (int c = 0; c < kClients; ++c) {
    for (int v = 0; v < kVotes; ++v) {
      // This repeats the workers' formula, and the two must change together. Client 0, for
      // example, makes 71 full rounds of 1 to 7 (71 × 28 = 1988) and then adds 1 + 2 + 3, which
      // makes 1994.
      memberTotals[kMembers[(c + v) % 5]] += (c + v) % 7 + 1;
      userTotals[c] += (c + v) % 7 + 1;
    }
  }
  const json now = server.Get("/get_election_now.py?app_id=vexilora");
  for (const auto& [member, total] : memberTotals) EXPECT_EQ(PointsOf(now, member), total) << member;
  for (int c = 0; c < kClients; ++c) {
    EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=" + users[c])["user_point"],
              std::to_string(userTotals[c]));
  }
}

// The clock starts one hour before election 3 ends and is moved while votes keep arriving. Which
// election a vote lands in depends on timing, so the test fixes the sum of both instead: 16 × 300
// votes of 3 points make 14,400.
TEST_P(StoreDurabilityTest, AnElectionClosingWhileVotesArriveClosesOnceAndLosesNone) {
  TestServer server(GetParam(), "2026-12-31 23:00:00");
  server.Start();
  constexpr int kClients = 16;
  constexpr int kVotes = 300;
  std::atomic<int> sent{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server.Port());
      client.set_url_encode(false);
      client.set_tcp_nodelay(true);
      for (int v = 0; v < kVotes; ++v) {
        const std::string target =
            "/add_point.py?app_id=vexilora&name=" + Escape(kMembers[(c + v) % 5]) + "&point=3";
        auto res = client.Get(target.c_str());
        // These votes name no player, so ret_user is 0 here.
        if (!res || res->status != 200 || res->body != R"({"ret":1,"ret_user":0})") ++failures;
        // Counted after the answer, and for failed requests too. The main thread then knows that
        // this many votes were dealt with, and its wait ends even if requests fail.
        ++sent;
      }
    });
  }
  while (sent.load() < kClients * kVotes / 3) std::this_thread::yield();
  // At least 1600 of the 4800 votes have been answered by now, so election 3 has points before its
  // period ends.
  server.Server().AdvanceClock(std::chrono::hours(1));  // past midnight: December's election ends
  for (auto& t : threads) t.join();
  // The sum below holds only if the server accepted each vote, so a failure ends the test here.
  ASSERT_EQ(failures.load(), 0);

  const json closed = server.Get("/get_election.py?app_id=vexilora&election=3");
  const json running = server.Get("/get_election_now.py?app_id=vexilora");
  EXPECT_EQ(running["number"], "4");
  EXPECT_GT(Sum(closed), 0);
  EXPECT_GT(Sum(running), 0);
  EXPECT_EQ(Sum(closed) + Sum(running), 3 * kClients * kVotes);
  const json history = server.Get("/get_election_history_list.py?app_id=vexilora")["history"];
  // Elections 1 and 2 come with the fixture and the third entry is the one just closed; closing it
  // twice would make the list longer.
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[2]["number"], "3");
  // Frozen: asking again later answers the same.
  EXPECT_EQ(server.Get("/get_election.py?app_id=vexilora&election=3"), closed);
}

// Gives one player a name, a member, a level, points and an icon, lets an election close, and
// compares the answers from before and after a new start on the same options.
TEST_P(StoreDurabilityTest, ARestartKeepsEverything) {
  TestServer server(GetParam());
  server.Start();
  const std::string me = server.NewUser();
  ASSERT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=" + me + "&user_name=" + Escape("ずっと")), 1);
  ASSERT_EQ(server.Ret("/edit_user_member.py?app_id=vexilora&user_id=" + me + "&user_member=" + Escape("夏目 りんか")), 1);
  ASSERT_EQ(server.Ret("/add_level.py?app_id=vexilora&user_id=" + me), 1);
  server.Vote("夏目 りんか", 77, me);
  httplib::MultipartFormDataItems form = {
      {"app_id", "vexilora", "", ""}, {"user_id", me, "", ""}, {"file", MakeJpeg(20, 20), "a.jpg", "image/jpeg"}};
  // The answer holds the icon's name without its extension, so .jpg is added where the picture is
  // fetched below.
  const std::string icon =
      json::parse(server.Client().Post("/upload_user_image.py", server.SecretOf(me), form)->body)["data"];
  server.Server().AdvanceClock(std::chrono::hours(24 * 10));  // December's election closes
  ASSERT_EQ(server.Get("/get_election_now.py?app_id=vexilora")["number"], "4");

  // These answers are recorded after the election has closed, so that only the restart lies
  // between the two readings.
  const json user = server.Get("/get_user.py?app_id=vexilora&user_id=" + me);
  const json ranking = server.Get("/get_user_ranking.py?app_id=vexilora&user_id=" + me + "&user_member=&ranking_type=0");
  const json history = server.Get("/get_election_history_list.py?app_id=vexilora");
  const json result = server.Get("/get_election_result.py?app_id=vexilora");
  server.Stop();

  auto options = server.Options();
  // The new start has to fall in January 2027, the period of election 4. A later month would close
  // that election and change the history being compared.
  options.now = "2027-01-02 09:00:00";
  server.Start(options);
  EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=" + me), user);
  EXPECT_EQ(server.Get("/get_user_ranking.py?app_id=vexilora&user_id=" + me + "&user_member=&ranking_type=0")["ranking"],
            ranking["ranking"]);
  EXPECT_EQ(server.Get("/get_election_history_list.py?app_id=vexilora"), history);
  EXPECT_EQ(server.Get("/get_election_result.py?app_id=vexilora"), result);
  // Two equal answers could both be wrong, so the 77 points voted above are checked as a known
  // value.
  EXPECT_EQ(PointsOf(result, "夏目 りんか"), 77);
  EXPECT_EQ(server.Get("/get_election_now.py?app_id=vexilora")["number"], "4");
  EXPECT_EQ(RawStatus(server.Port(), "GET", "/images/user_image/vexilora/" + icon + ".jpg"), 200);
  // Ids have to go on rising after a restart, or a new player could be given the id of an existing
  // one.
  EXPECT_GT(std::stoll(server.NewUser()), std::stoll(me));
}

// 11 points go in through the first server and 4 through the second. The player read from the
// first and the election read from the second must both show 15, so neither server may answer from
// a copy that misses the other's writes.
TEST_P(StoreDurabilityTest, TwoServersOnOneStoreShareItsData) {
  TestServer first(GetParam());
  first.Start();
  vexilora::backend::Server second;
  const int port = second.Start(first.Options());
  httplib::Client other("127.0.0.1", port);
  other.set_url_encode(false);
  const std::string me = first.NewUser();
  first.Vote("柚木 ななせ", 11, me);
  // This checks only that an answer arrived; whether the vote counted shows in the 15 below.
  ASSERT_TRUE(other.Get(("/add_point.py?app_id=vexilora&name=" + Escape("柚木 ななせ") + "&point=4&user_id=" + me +
                         "&user_point=4").c_str(),
                        first.SecretOf(me)));
  EXPECT_EQ(first.Get("/get_user.py?app_id=vexilora&user_id=" + me)["user_point"], "15");
  const json now = json::parse(other.Get("/get_election_now.py?app_id=vexilora")->body);
  EXPECT_EQ(now["number"], "3");
  EXPECT_EQ(PointsOf(now, "柚木 ななせ"), 15);
  second.Stop();
}

TEST(DurabilityTest, MissingContentFilesAreSkippedAndBrokenOnesStopTheStart) {
  TempDir dir;
  const fs::path content = dir.Path() / "content";
  fs::create_directories(content);
  // With groups.json alone in the folder, the other content files are the missing ones.
  fs::copy_file(FixtureContent() / "groups.json", content / "groups.json");
  {
    vexilora::backend::Server server;
    vexilora::backend::ServerOptions options;
    options.dataDir = dir.Path() / "partial";
    options.contentDir = content;
    options.contentImagesDir = dir.Path() / "no-pictures";
    const int port = server.Start(options);
    httplib::Client client("127.0.0.1", port);
    auto get = [&](const char* target) { return json::parse(client.Get(target)->body); };
    // No past elections were seeded, so numbering begins at 1.
    EXPECT_EQ(get("/get_election_now.py?app_id=vexilora")["number"], "1");
    EXPECT_EQ(get("/get_election_result.py?app_id=vexilora")["ret"], 131);  // nothing has closed yet
    EXPECT_EQ(get("/get_election_history_list.py?app_id=vexilora")["history"], json::array());
    const json quiz = get("/get_quiz.py?app_id=vexilora");
    EXPECT_EQ(quiz["ret"], 1);
    EXPECT_EQ(quiz["quiz"], json::array());
    EXPECT_EQ(get("/check_update.py?app_id=vexilora")["quiz_update"], "1");
  }

  WriteFile(content / "quizzes.json", R"({"quiz":[{"id":"1"}],"choice":[]})");
  vexilora::backend::Server server;
  vexilora::backend::ServerOptions options;
  // A separate data folder keeps this start away from the store that the first server has already
  // filled.
  options.dataDir = dir.Path() / "broken";
  options.contentDir = content;
  try {
    // A normal return runs on into ADD_FAILURE, and an exception of a type other than
    // std::runtime_error is not caught here and fails the test too.
    server.Start(options);
    ADD_FAILURE() << "a broken catalogue was seeded";
  } catch (const std::runtime_error& e) {
    // The message has to name the entry by its position counted from 0, not by its id, which is 1.
    EXPECT_NE(std::string(e.what()).find("quiz 0"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(server.Running());
}

TEST(DurabilityTest, TheSampleContentSeedsWithoutError) {
  const fs::path content = vexilora::backend::DefaultContentDir();
  if (!fs::exists(content / "groups.json") || !fs::exists(content / "elections.json") ||
      !fs::exists(content / "quizzes.json") || !fs::exists(content / "players.json")) {
    GTEST_SKIP() << "the sample content is not there yet";
  }
  TempDir dir;
  vexilora::backend::Server server;
  vexilora::backend::ServerOptions options;
  options.dataDir = dir.Path();
  // The sample history runs from November 2025 to November 2026, which is 13 elections, so on this
  // date number 14 is running.
  options.now = "2026-12-23 10:00:00";
  options.samplePlayers = true;
  const int port = server.Start(options);
  httplib::Client client("127.0.0.1", port);
  client.set_url_encode(false);
  auto get = [&](const std::string& target) { return json::parse(client.Get(target.c_str())->body); };
  auto status = [&](const std::string& target) { return client.Get(target.c_str())->status; };

  const json now = get("/get_election_now.py?app_id=vexilora");
  EXPECT_EQ(now["number"], "14");
  std::vector<std::string> members;
  for (const json& m : now["ranking"]) members.push_back(m["name"]);
  EXPECT_EQ(members.size(), 5u);
  EXPECT_GT(Sum(now), 0) << "the sample players voted this month";

  const json history = get("/get_election_history_list.py?app_id=vexilora")["history"];
  ASSERT_EQ(history.size(), 13u);
  std::vector<std::string> winners;
  for (const json& h : history) winners.push_back(h["name"]);
  // Winners are in election order: entry 0 belongs to election 1 and entry 12 to election 13.
  EXPECT_EQ(winners, (std::vector<std::string>{"朝凪 ひより", "月見里 しずく", "氷室 あおい", "朝凪 ひより", "夏目 りんか",
                                               "月見里 しずく", "柚木 ななせ", "朝凪 ひより", "月見里 しずく", "夏目 りんか",
                                               "氷室 あおい", "氷室 あおい", "氷室 あおい"}));
  EXPECT_EQ(history[0]["period"], "2025/11/01〜2025/11/30");
  EXPECT_EQ(history[12]["number"], "13");
  EXPECT_EQ(history[12]["period"], "2026/11/01〜2026/11/30");

  // The overall winners come from every group; everyone named has a face.
  const json overall = get("/get_election_overall_histories.py?app_type=idol")["histories"];
  ASSERT_EQ(overall.size(), 13u);
  // The sets drop repeats. 13 histories of ten people give 130 entries, but each person's picture
  // is requested once.
  std::set<std::string> winningGroups, named;
  for (const json& h : overall) {
    EXPECT_EQ(h["ranking"].size(), 10u);
    winningGroups.insert(h["group_name"]);
    for (const json& p : h["ranking"]) named.insert(p["name"]);
  }
  EXPECT_EQ(winningGroups.size(), 4u);
  EXPECT_GT(get("/get_quiz.py?app_id=vexilora")["quiz"].size(), 100u);

  const json rivals = get("/get_user_ranking.py?app_id=vexilora&user_id=1&user_member=&ranking_type=0");
  EXPECT_EQ(rivals["user_num"], "36");
  const fs::path pictures = vexilora::backend::DefaultContentImagesDir();
  // Without the folder of overall pictures, the player icons go unchecked as well.
  if (fs::exists(pictures / "overall")) {
    for (const std::string& name : named) EXPECT_EQ(status("/images/overall/" + PathEscape(name) + ".jpg"), 200) << name;
    for (const json& r : rivals["ranking"]) {
      EXPECT_EQ(status("/images/user_image/vexilora/" + r["image"].get<std::string>() + ".jpg"), 200) << r["id"];
    }
  }
}

}  // namespace
}  // namespace backendtest

// The invented rival players of a demo server over real HTTP: seeded only
// into a new data folder and only when asked, ranked with the points of the
// seeding week and month, voting in the running election, with their icons
// served like uploaded ones.

#include "BackendTestSupport.h"

#include <functional>
#include <map>

namespace backendtest {
namespace {

const std::string kIcon1 = "1_0123456789abcdef0123456789abcdef";
const std::string kIcon3 = "3_fedcba9876543210fedcba9876543210";

using Rows = std::vector<std::vector<std::string>>;  // id, name, image, point, point_w, point_m, ranking, member

json Ranking(TestServer& server, int type, const std::string& requester = "1") {
  return server.Get("/get_user_ranking.py?app_id=vexilora&user_id=" + requester + "&user_member=&ranking_type=" +
                    std::to_string(type));
}

Rows RowsOf(const json& answer) {
  Rows out;
  for (const json& r : answer["ranking"]) {
    out.push_back({r["id"], r["name"], r["image"], r["point"], r["point_w"], r["point_m"], r["ranking"], r["member"]});
  }
  return out;
}

std::vector<std::string> Ids(const json& answer) {
  std::vector<std::string> out;
  for (const json& r : answer["ranking"]) out.push_back(r["id"]);
  return out;
}

std::map<std::string, std::string> Votes(const json& election) {
  std::map<std::string, std::string> out;
  for (const json& m : election["ranking"]) out[m["name"]] = m["point"];
  return out;
}

TEST(SamplePlayersTest, SeededOnceIntoANewFolderOnlyWithTheFlag) {
  TestServer server;
  auto options = server.Options();
  options.samplePlayers = true;
  server.Start(options);
  const json total = Ranking(server, 0);
  EXPECT_EQ(total["user_num"], "4");
  EXPECT_EQ(Ids(total), (std::vector<std::string>{"1", "7", "3", "2"}));
  for (const std::string& icon : {kIcon1, kIcon3}) {
    auto res = server.Client().Get(("/images/user_image/vexilora/" + icon + ".jpg").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << icon;
    EXPECT_EQ(res->body, ReadFile(server.ContentImages() / "user_image/vexilora" / (icon + ".jpg")));
  }
  // Real players get ids above the rivals', and a rival's nickname is taken.
  const std::string me = server.NewUser();
  EXPECT_EQ(me, "8");
  EXPECT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=" + me + "&user_name=" + Escape("にぼし係")), 111);
  server.Vote("朝凪 ひより", 50, me);
  server.Stop();

  // A later start with the flag adds nothing to the seeded folder.
  server.Start(options);
  EXPECT_EQ(Ids(Ranking(server, 0)), (std::vector<std::string>{"1", "7", "3", "2", "8"}));
  EXPECT_EQ(server.NewUser(), "9");
  server.Stop();

  // A new folder without the flag has no rivals, nor their icons, and a
  // later start with the flag does not bring them.
  TestServer plain;
  plain.Start();
  EXPECT_EQ(plain.NewUser(), "1");
  plain.Stop();
  auto withFlag = plain.Options();
  withFlag.samplePlayers = true;
  plain.Start(withFlag);
  // Only the asking player, who has no points, stands in the ranking.
  const json alone = Ranking(plain, 0);
  EXPECT_TRUE(alone["ranking"].empty());
  EXPECT_EQ(alone["user_ranking"], "1");
  EXPECT_EQ(alone["user_num"], "1");
  EXPECT_EQ(RawStatus(plain.Port(), "GET", "/images/user_image/vexilora/" + kIcon1 + ".jpg"), 404);
  EXPECT_FALSE(fs::exists(plain.DataDir() / "images/user_image"));
  EXPECT_EQ(plain.NewUser(), "2");
}

TEST(SamplePlayersTest, PointsBelongToTheSeedingWeekAndMonthAndAreVotesOfTheRunningElection) {
  TestServer server("2026-12-23 10:00:00");  // a Wednesday
  auto options = server.Options();
  options.samplePlayers = true;
  server.Start(options);

  const json total = Ranking(server, 0, "3");
  EXPECT_EQ(RowsOf(total), (Rows{{"1", "はためき隊長", kIcon1, "9000", "300", "1200", "1", "朝凪 ひより"},
                                 {"7", "にぼし係", "", "9000", "0", "800", "1", "夏目 りんか"},
                                 {"3", "みかん星人", kIcon3, "4000", "0", "0", "3", "朝凪 ひより"},
                                 {"2", "", "", "500", "500", "500", "4", "月見里 しずく"}}));
  EXPECT_EQ(total["user_point"], "4000");
  EXPECT_EQ(total["user_ranking"], "3");
  const json week = Ranking(server, 1);
  EXPECT_EQ(Ids(week), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(week["user_ranking"], "2");
  const json month = Ranking(server, 2, "3");
  EXPECT_EQ(Ids(month), (std::vector<std::string>{"1", "7", "2"}));
  // Player 3 earned nothing this month: after the three who did.
  EXPECT_EQ(month["user_ranking"], "4");
  EXPECT_EQ(month["user_num"], "4");
  EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=7")["user_level"], "20");

  const std::map<std::string, std::string> seeded = {
      {"朝凪 ひより", "1200"}, {"月見里 しずく", "500"}, {"柚木 ななせ", "0"}, {"氷室 あおい", "0"}, {"夏目 りんか", "800"}};
  const json now = server.Get("/get_election_now.py?app_id=vexilora");
  EXPECT_EQ(now["number"], "3");
  EXPECT_EQ(Votes(now), seeded);
  EXPECT_EQ(now["ranking"][0]["name"], "朝凪 ひより");

  // Next Monday: a new week, the same month. Nobody has points in the new
  // week: the list is empty and counts only the asking player.
  server.Server().AdvanceClock(std::chrono::hours(24 * 5));
  EXPECT_TRUE(Ranking(server, 1)["ranking"].empty());
  EXPECT_EQ(Ranking(server, 1)["user_num"], "1");
  EXPECT_EQ(Ranking(server, 2)["user_num"], "3");
  // January: a new month; the totals stay and December's election keeps the votes.
  server.Server().AdvanceClock(std::chrono::hours(24 * 4));
  EXPECT_TRUE(Ranking(server, 2)["ranking"].empty());
  EXPECT_EQ(Ranking(server, 2)["user_num"], "1");
  EXPECT_EQ(Ranking(server, 0)["user_num"], "4");
  EXPECT_EQ(Votes(server.Get("/get_election.py?app_id=vexilora&election=3")), seeded);
}

TEST(SamplePlayersTest, PlayersAPlayerCouldNotBeStopTheStart) {
  const json good = json::parse(ReadFile(FixtureContent() / "players.json"));
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"an id used twice", [](json& d) { d["players"][1]["id"] = 1; }, "used twice"},
      {"a nickname of 41 characters",
       [](json& d) {
         std::string name;
         for (int i = 0; i < 41; ++i) name += "あ";
         d["players"][0]["name"] = name;
       },
       "nickname"},
      {"a nickname twice", [](json& d) { d["players"][3]["name"] = "みかん星人"; }, "nickname"},
      {"a favourite of another group", [](json& d) { d["players"][0]["member"] = "星 ひかる"; }, "not a member"},
      {"more this week than this month", [](json& d) { d["players"][0]["point_w"] = 1300; }, "total >= month"},
      {"an icon of another player", [](json& d) { d["players"][2]["image"] = kIcon1; }, "icon"},
      {"an unknown app", [](json& d) { d["app_id"] = "nosuch"; }, "nosuch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path content = dir.Path() / "content";
    fs::create_directories(content);
    fs::copy_file(FixtureContent() / "groups.json", content / "groups.json");
    json players = good;
    c.spoil(players);
    WriteFile(content / "players.json", players.dump());
    vexilora::backend::Server server;
    vexilora::backend::ServerOptions options;
    options.dataDir = dir.Path() / "data";
    options.contentDir = content;
    options.contentImagesDir = dir.Path() / "no-pictures";
    options.samplePlayers = true;
    try {
      server.Start(options);
      ADD_FAILURE() << "seeded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace backendtest

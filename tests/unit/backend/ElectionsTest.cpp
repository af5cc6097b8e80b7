// Member and overall elections over real HTTP: the seeded past, the running
// election, votes, shared ranks, and periods that end.

#include "BackendTestSupport.h"

#include "backend/Admin.h"

#include <thread>

#include <sstream>

namespace backendtest {
namespace {

using Ranking = std::vector<std::tuple<std::string, std::string, std::string>>;  // name, point, ranking

// Checks how elections are seeded, ranked, voted in and closed, mostly by asking the server over
// HTTP and comparing whole answers. At the start, elections 1 and 2 (October and November 2026)
// are closed and election 3 (December) is running; tests then vote, move the server's clock, or
// act on its store directly. RankingOf turns a ranking into tuples in the order received, so a
// comparison covers order as well as points and shared ranks. Points and ranks stay strings, as
// they are in the JSON.
Ranking RankingOf(const json& answer) {
  Ranking out;
  for (const json& m : answer["ranking"]) out.emplace_back(m["name"], m["point"], m["ranking"]);
  return out;
}

// GoogleTest builds a new fixture, and with it a new server, for each test and store kind, so
// votes and clock moves do not carry over. The server is made with the fixture but answers only
// after SetUp has started it.
class ElectionsTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { server.Start(); }
  json Now() { return server.Get("/get_election_now.py?app_id=vexilora"); }
  TestServer server{GetParam()};  // 2026-12-23 10:00
};
VEX_FOR_EACH_STORE(ElectionsTest);

// The expected ranks follow from the points: 100 is rank 1, the two members with 50 share rank 2,
// 10 is rank 4 because three members are ahead, and 0 is rank 5. The comparison also fixes the
// order of the two tied members.
TEST_P(ElectionsTest, PastElectionsAreTheMonthsBeforeTheFirstStartWithSharedRanks) {
  const json first = server.Get("/get_election.py?app_id=vexilora&election=1");
  EXPECT_EQ(first["number"], "1");
  EXPECT_EQ(first["period"], "2026/10/01〜2026/10/31");
  // Equal points share a rank and the next rank skips; a member with no
  // votes is still listed.
  EXPECT_EQ(RankingOf(first), (Ranking{{"朝凪 ひより", "100", "1"},
                                       {"月見里 しずく", "50", "2"},
                                       {"柚木 ななせ", "50", "2"},
                                       {"氷室 あおい", "10", "4"},
                                       {"夏目 りんか", "0", "5"}}));

  const json result = server.Get("/get_election_result.py?app_id=vexilora");
  EXPECT_EQ(result["number"], "2");
  EXPECT_EQ(result["period"], "2026/11/01〜2026/11/30");
  EXPECT_EQ(std::get<0>(RankingOf(result).front()), "夏目 りんか");

  const json history = server.Get("/get_election_history_list.py?app_id=vexilora");
  EXPECT_EQ(history, json::parse(R"({"ret":1,"history":[
      {"number":"1","period":"2026/10/01〜2026/10/31","name":"朝凪 ひより"},
      {"number":"2","period":"2026/11/01〜2026/11/30","name":"夏目 りんか"}]})"));

  const json now = Now();
  EXPECT_EQ(now["number"], "3");
  EXPECT_EQ(now["period"], "2026/12/01〜2026/12/31");
  EXPECT_EQ(now["ranking"].size(), 5u);
  for (const json& m : now["ranking"]) EXPECT_EQ(m["ranking"], "1");  // nobody has votes yet

  // Numbers outside the history and text that is no number get the same code. "1;DROP" begins with
  // a valid number, so the server has to judge the whole value and not just its leading digits.
  for (const char* bad : {"99", "0", "-1", "abc", "", "1;DROP"}) {
    EXPECT_EQ(server.Ret(std::string("/get_election.py?app_id=vexilora&election=") + bad), 130) << bad;
  }
}

// The accepted votes add 10000 + 30 + 0 + 5 = 10035 points to the member. The player ends with 30,
// because the first vote names nobody and the last names another id. Had a refused vote been
// counted, the member's total would differ.
TEST_P(ElectionsTest, VotesCountForTheMemberAndThePlayerOnlyWhenValid) {
  const std::string me = server.NewUser();
  const std::string member = Escape("氷室 あおい");
  struct Case {
    std::string query;
    int ret;
  };
  // 120 stands for a wrong or absent member, 121 for bad points and 100 for a malformed player id.
  // In the last row the member and the points are fine, yet the bad user_point refuses the whole
  // vote, so the member gains nothing either.
  const Case refused[] = {
      {"name=" + Escape("星 ひかる") + "&point=10", 120},  // another group's member
      {"name=nobody&point=10", 120},
      {"point=10", 120},
      {"name=" + member + "&point=-5", 121},
      {"name=" + member + "&point=1.5", 121},
      {"name=" + member + "&point=abc", 121},
      {"name=" + member + "&point=10001", 121},  // above the ceiling
      {"name=" + member, 121},
      {"name=" + member + "&point=10&user_id=x1&user_point=10", 100},
      {"name=" + member + "&point=10&user_id=" + me + "&user_point=-1", 121},
  };
  for (const Case& c : refused) EXPECT_EQ(server.Ret("/add_point.py?app_id=vexilora&" + c.query), c.ret) << c.query;
  EXPECT_EQ(server.Ret("/add_point.py?app_id=nosuch&name=" + member + "&point=10"), 101);

  // 10000 is the highest value accepted; 10001 was refused above.
  EXPECT_EQ(server.Get("/add_point.py?app_id=vexilora&name=" + member + "&point=10000"),
            json::parse(R"({"ret":1,"ret_user":0})"));
  EXPECT_EQ(server.Get("/add_point.py?app_id=vexilora&name=" + member + "&point=30&user_id=" + me + "&user_point=30"),
            json::parse(R"({"ret":1,"ret_user":1})"));
  // A play that scored nothing is still a vote: accepted, adding nothing.
  EXPECT_EQ(server.Get("/add_point.py?app_id=vexilora&name=" + member + "&point=0&user_id=" + me + "&user_point=0"),
            json::parse(R"({"ret":1,"ret_user":1})"));
  // An unknown player's vote still counts for the member.
  EXPECT_EQ(server.Get("/add_point.py?app_id=vexilora&name=" + member + "&point=5&user_id=9999&user_point=5"),
            json::parse(R"({"ret":1,"ret_user":0})"));

  EXPECT_EQ(RankingOf(Now()).front(), std::make_tuple(std::string("氷室 あおい"), std::string("10035"), std::string("1")));
  EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=" + me)["user_point"], "30");
}

// Follows one member across the close: 70 points before it and 5 after. Election 3 must stay at 70
// although it is read only after the later vote.
TEST_P(ElectionsTest, AnEndedPeriodClosesOnceFreezesAndOpensTheNext) {
  server.Vote("月見里 しずく", 70);
  server.Server().AdvanceClock(std::chrono::hours(24 * 9));  // 2027-01-01 10:00
  const json now = Now();
  EXPECT_EQ(now["number"], "4");
  EXPECT_EQ(now["period"], "2027/01/01〜2027/01/31");
  server.Vote("月見里 しずく", 5);

  const json closed = server.Get("/get_election_result.py?app_id=vexilora");
  EXPECT_EQ(closed["number"], "3");
  EXPECT_EQ(closed["period"], "2026/12/01〜2026/12/31");
  EXPECT_EQ(std::get<1>(RankingOf(closed).front()), "70");  // the later vote went to election 4
  EXPECT_EQ(server.Get("/get_election_history_list.py?app_id=vexilora")["history"].size(), 3u);

  // Months with no request in between each close in turn.
  server.Server().AdvanceClock(std::chrono::hours(24 * 60));  // 2027-03-02
  // Elections 4 (January) and 5 (February) have both ended, so March is election 6. The history
  // then has five entries, and index 3 holds election 4.
  EXPECT_EQ(Now()["number"], "6");
  const json history = server.Get("/get_election_history_list.py?app_id=vexilora")["history"];
  ASSERT_EQ(history.size(), 5u);
  EXPECT_EQ(history[3]["period"], "2027/01/01〜2027/01/31");
  EXPECT_EQ(history[4]["period"], "2027/02/01〜2027/02/28");
}

// Reads the store through a handle of its own instead of over HTTP, because a request might itself
// be what closes the period.
TEST_P(ElectionsTest, TheTimerClosesAnEndedPeriodWithoutAnyRequest) {
  server.Server().AdvanceClock(std::chrono::hours(24 * 9));
  // Nothing asks the server; its once-a-second timer has to notice.
  const auto store = server.OpenStore();
  // Polls for at least 5 seconds, 50 waits of 100 ms, which leaves room for several ticks of the
  // timer, and stops early once the third closed election appears.
  for (int i = 0; i < 50 && store->ClosedElections().size() < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The loop also ends when time runs out, so the count is checked again before the running
  // election is read.
  ASSERT_EQ(store->ClosedElections().size(), 3u);
  EXPECT_EQ(store->RunningElection()->number, 4);
}

// The admin functions work on the store of a server that is running, and the server has to follow
// the change without a restart. The length is set before the close, so that election 4, which the
// close opens, lasts two hours.
TEST_P(ElectionsTest, AdminCanCloseEarlyAndChangeTheLengthOfElections) {
  // The admin's time is 12:00 while the server's clock still stands at about 10:00. The early
  // close therefore falls on 23 December at noon, and election 4 begins there.
  vexilora::backend::admin::Context context{server.DataDir(), FixtureContent(), "2026-12-23 12:00:00",
                                            server.Database()};
  std::ostringstream out, err;
  ASSERT_EQ(vexilora::backend::admin::Set(context, "election_period", "2h", out, err), 0) << err.str();
  // A length that cannot be read is refused, and the 2h set before it stays in force, as the end
  // of election 4 at 14:00 shows.
  EXPECT_NE(vexilora::backend::admin::Set(context, "election_period", "fortnight", out, err), 0);
  ASSERT_EQ(vexilora::backend::admin::CloseElection(context, out, err), 0) << err.str();
  EXPECT_EQ(server.Get("/get_election_result.py?app_id=vexilora")["period"], "2026/12/01〜2026/12/23");
  // The server answers 4 although its own clock has not yet reached that election's start.
  EXPECT_EQ(Now()["number"], "4");

  server.Server().AdvanceClock(std::chrono::hours(4));  // 14:00: election 4 (12:00–14:00) has ended
  EXPECT_EQ(Now()["number"], "5");
}

// A member with 0 points is listed in a closed election if others have votes, as in election 1.
// When nobody has votes the ranking is empty instead, since otherwise everyone would share rank 1
// and the first in the list would look like the winner.
TEST_P(ElectionsTest, AnElectionWithoutVotesIsAnsweredWithNoWinner) {
  // Election 3 closes with no votes at all.
  server.Server().AdvanceClock(std::chrono::hours(24 * 9));
  const json result = server.Get("/get_election_result.py?app_id=vexilora");
  EXPECT_EQ(result["number"], "3");
  EXPECT_EQ(result["period"], "2026/12/01〜2026/12/31");
  EXPECT_EQ(result["ranking"], json::array());
  EXPECT_EQ(server.Get("/get_election.py?app_id=vexilora&election=3")["ranking"], json::array());
  EXPECT_EQ(server.Get("/get_election_overall.py?app_type=idol&election=3")["ranking"], json::array());
  const json history = server.Get("/get_election_history_list.py?app_id=vexilora")["history"];
  ASSERT_EQ(history.size(), 3u);
  // The election keeps its place and number in the group's history, with an empty name.
  EXPECT_EQ(history[2], json::parse(R"({"number":"3","period":"2026/12/01〜2026/12/31","name":""})"));
  // The overall histories leave it out, so that no first person reads as its winner.
  const json overall = server.Get("/get_election_overall_histories.py?app_type=idol")["histories"];
  ASSERT_EQ(overall.size(), 2u);
  EXPECT_EQ(overall[1]["number"], "2");
  // The running election still lists every member.
  EXPECT_EQ(Now()["ranking"].size(), 5u);
}

// The eight people of both idol groups are ranked together: 120 is rank 1, 100 is rank 2, three
// people with 50 share rank 3, and 10 comes next at rank 6. Ranks are thus worked out anew across
// groups; 氷室 あおい is 4th in the group's own election but 6th here.
TEST_P(ElectionsTest, OverallRanksEveryPersonOfTheGroupsOfThatType) {
  const json overall = server.Get("/get_election_overall.py?app_type=idol&election=1");
  EXPECT_EQ(overall["number"], "1");
  EXPECT_EQ(overall["period"], "2026/10/01〜2026/10/31");
  std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows;
  for (const json& p : overall["ranking"]) rows.emplace_back(p["name"], p["group_name"], p["point"], p["ranking"]);
  // The band group is of another type and stays out.
  EXPECT_EQ(rows, (decltype(rows){{"星 ひかる", "アザーズ", "120", "1"},
                                  {"朝凪 ひより", "ヴェクシローラ", "100", "2"},
                                  {"月見里 しずく", "ヴェクシローラ", "50", "3"},
                                  {"柚木 ななせ", "ヴェクシローラ", "50", "3"},
                                  {"月 かげ", "アザーズ", "50", "3"},
                                  {"氷室 あおい", "ヴェクシローラ", "10", "6"},
                                  {"空 あお", "アザーズ", "5", "7"},
                                  {"夏目 りんか", "ヴェクシローラ", "0", "8"}}));
  EXPECT_EQ(server.Get("/get_election_overall.py?app_type=band&election=1")["ranking"].size(), 1u);
  EXPECT_EQ(server.Ret("/get_election_overall.py?app_type=idol&election=42"), 130);
  EXPECT_EQ(server.Ret("/get_election_overall.py?app_type=robots&election=1"), 101);

  const json histories = server.Get("/get_election_overall_histories.py?app_type=idol");
  ASSERT_EQ(histories["histories"].size(), 2u);
  EXPECT_EQ(histories["histories"][0]["number"], "1");
  // The entry is compared whole, so a history lists a person by name and group, without points or
  // rank.
  EXPECT_EQ(histories["histories"][0]["ranking"][0], json::parse(R"({"name":"星 ひかる","group_name":"アザーズ"})"));
  EXPECT_EQ(histories["histories"][0]["group_name"], "アザーズ");
  // The overall winner can differ from a group's own: in election 2 夏目 りんか won the group's
  // election.
  EXPECT_EQ(histories["histories"][1]["ranking"][0]["name"], "月 かげ");
}

}  // namespace
}  // namespace backendtest

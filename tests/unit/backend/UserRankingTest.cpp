// The player ranking over real HTTP: periods, the member filter, shared
// ranks, the top-100 cap and the requester's own line.

#include "BackendTestSupport.h"

namespace backendtest {
namespace {

class UserRankingTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { server.Start(); }

  std::string Player(const std::string& name, const std::string& member) {
    const std::string id = server.NewUser();
    EXPECT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=" + id + "&user_name=" + Escape(name)), 1);
    EXPECT_EQ(server.Ret("/edit_user_member.py?app_id=vexilora&user_id=" + id + "&user_member=" + Escape(member)), 1);
    return id;
  }
  json Ranking(const std::string& id, int type, const std::string& member = "") {
    return server.Get("/get_user_ranking.py?app_id=vexilora&user_id=" + id + "&user_member=" + Escape(member) +
                      "&ranking_type=" + std::to_string(type));
  }
  static std::vector<std::pair<std::string, std::string>> Names(const json& answer) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const json& r : answer["ranking"]) out.emplace_back(r["name"], r["ranking"]);
    return out;
  }

  TestServer server{GetParam(), "2026-12-27 12:00:00"};  // a Sunday
};
VEX_FOR_EACH_STORE(UserRankingTest);

TEST_P(UserRankingTest, PeriodsMemberFilterAndSharedRanks) {
  const std::string a = Player("あい", "朝凪 ひより");
  const std::string b = Player("べる", "月見里 しずく");
  const std::string c = Player("しー", "朝凪 ひより");
  const std::string idle = Player("ねむ", "朝凪 ひより");
  // Players created and never used (a game stopped before it kept the id)
  // have no points in any period, so no ranking counts them.
  for (int i = 0; i < 3; ++i) server.NewUser();
  server.Vote("朝凪 ひより", 300, a);
  server.Vote("月見里 しずく", 100, b);
  server.Vote("朝凪 ひより", 100, c);

  // Monday: a new week; still December.
  server.Server().AdvanceClock(std::chrono::hours(24));
  server.Vote("朝凪 ひより", 40, b);
  // January: a new month, and the same week.
  server.Server().AdvanceClock(std::chrono::hours(24 * 4));  // Friday 2027-01-01
  server.Vote("朝凪 ひより", 15, c);

  const json total = Ranking(a, 0);
  EXPECT_EQ(Names(total), (std::vector<std::pair<std::string, std::string>>{{"あい", "1"}, {"べる", "2"}, {"しー", "3"}}));
  EXPECT_EQ(total["user_point"], "300");
  EXPECT_EQ(total["user_ranking"], "1");
  EXPECT_EQ(total["user_num"], "3");
  const json& first = total["ranking"][0];
  EXPECT_EQ(first, json::parse(R"({"id":")" + a +
                               R"(","name":"あい","image":"","point":"300","point_w":"0","point_m":"0","ranking":"1","member":"朝凪 ひより"})"));

  const json week = Ranking(c, 1);
  EXPECT_EQ(Names(week), (std::vector<std::pair<std::string, std::string>>{{"べる", "1"}, {"しー", "2"}}));
  EXPECT_EQ(week["ranking"][0]["point_w"], "40");
  EXPECT_EQ(week["user_point"], "15");
  EXPECT_EQ(week["user_ranking"], "2");
  EXPECT_EQ(week["user_num"], "2");

  const json month = Ranking(idle, 2);
  EXPECT_EQ(Names(month), (std::vector<std::pair<std::string, std::string>>{{"しー", "1"}}));
  // A player without points in the period is not listed; their own line
  // places them after every ranked player, counted with them.
  EXPECT_EQ(month["user_point"], "0");
  EXPECT_EQ(month["user_ranking"], "2");
  EXPECT_EQ(month["user_num"], "2");
  EXPECT_EQ(Ranking(c, 2)["user_num"], "1");

  // Fans of ひより only; b voted for her but is a fan of しずく, so has no
  // place in that list at all.
  const json fans = Ranking(b, 0, "朝凪 ひより");
  EXPECT_EQ(Names(fans), (std::vector<std::pair<std::string, std::string>>{{"あい", "1"}, {"しー", "2"}}));
  EXPECT_EQ(fans["user_point"], "140");
  EXPECT_EQ(fans["user_ranking"], "-");
  EXPECT_EQ(fans["user_num"], "2");

  // c and b both have 115 / 140 in total… make a tie and see it shared.
  server.Vote("朝凪 ひより", 25, c);
  EXPECT_EQ(Names(Ranking(a, 0)),
            (std::vector<std::pair<std::string, std::string>>{{"あい", "1"}, {"べる", "2"}, {"しー", "2"}}));
  EXPECT_EQ(Ranking(c, 0)["user_ranking"], "2");
}

TEST_P(UserRankingTest, ListsTheTopHundredAndRefusesBadValues) {
  std::string last;
  for (int i = 1; i <= 105; ++i) {
    last = server.NewUser();
    server.Vote("柚木 ななせ", i, last);
  }
  const json total = Ranking(last, 0);
  ASSERT_EQ(total["ranking"].size(), 100u);
  EXPECT_EQ(total["ranking"][0]["point"], "105");
  EXPECT_EQ(total["ranking"][0]["name"], "");  // no nickname: the game shows a default
  EXPECT_EQ(total["ranking"][99]["ranking"], "100");
  EXPECT_EQ(total["user_num"], "105");
  EXPECT_EQ(Ranking("1", 0)["user_ranking"], "105");

  EXPECT_EQ(server.Ret("/get_user_ranking.py?app_id=vexilora&user_id=1&user_member=&ranking_type=3"), 100);
  EXPECT_EQ(server.Ret("/get_user_ranking.py?app_id=vexilora&user_id=1&user_member="), 100);
  EXPECT_EQ(server.Ret("/get_user_ranking.py?app_id=vexilora&user_id=1&user_member=nobody&ranking_type=0"), 120);
  EXPECT_EQ(server.Ret("/get_user_ranking.py?app_id=vexilora&user_id=a&user_member=&ranking_type=0"), 100);
}

// The rows are written out directly: names with quotes, backslashes and
// marks come through as they were stored, beside plain and non-ASCII ones.
TEST_P(UserRankingTest, NamesArriveAsStored) {
  const std::vector<std::string> names = {R"(say "hi" \ ok)", "a/b<c>&d", "ゆめ🌙", "plain"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string id = Player(names[i], "柚木 ななせ");
    server.Vote("柚木 ななせ", static_cast<int>(10 - i), id);
  }
  const json answer = Ranking("1", 0);
  ASSERT_EQ(answer["ranking"].size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(answer["ranking"][i]["name"], names[i]);
    EXPECT_EQ(answer["ranking"][i]["member"], "柚木 ななせ");
  }
}

}  // namespace
}  // namespace backendtest

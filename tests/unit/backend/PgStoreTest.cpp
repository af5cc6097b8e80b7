// The PostgreSQL store's own ways: a database made busy for real (a player's
// row locked from another connection, with a short lock_timeout) answered as
// the protocol's busy refusal and changing nothing, and the vote writers of
// two processes grouping votes for the same players without losing, doubling
// or miscounting any, and their per-score counts row for row what a count of
// the players' rows gives.

#include "BackendTestSupport.h"

#include "backend/Content.h"
#include "backend/PointCounts.h"
#include "backend/UserSecret.h"

#include <algorithm>
#include <future>

namespace backendtest {
namespace {

using namespace vexilora::backend;

// A connection of another client of the database, holding a player's row.
class RowHolder {
 public:
  RowHolder(const std::string& conninfo, const std::string& userId) : conn_(PQconnectdb(conninfo.c_str())) {
    EXPECT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
    Exec("BEGIN");
    Exec(("SELECT 1 FROM users WHERE id = " + std::to_string(std::stoll(userId)) + " FOR UPDATE").c_str());
  }
  ~RowHolder() { PQfinish(conn_); }
  void Release() { Exec("ROLLBACK"); }

 private:
  void Exec(const char* sql) {
    PGresult* r = PQexec(conn_, sql);
    EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
        << sql << ": " << PQerrorMessage(conn_);
    PQclear(r);
  }
  PGconn* conn_;
};

// The rows of user_point_counts that differ from a count of every player's
// row made afresh (rows left at 0 among them), each as its row's text.
std::vector<std::string> CountsUnlikeARecount(const std::string& conninfo) {
  const std::string recount = "SELECT app_id, member, period, period_key, level, bucket, SUM(players) FROM (" +
                              PointCountRows("users", 1) + ") r GROUP BY 1, 2, 3, 4, 5, 6";
  const std::string stored = "SELECT app_id, member, period, period_key, level, bucket, players FROM user_point_counts";
  const std::string sql = "SELECT concat_ws(' ', d.*) FROM ((" + stored + " EXCEPT ALL " + recount + ") UNION ALL (" +
                          recount + " EXCEPT ALL " + stored + ")) d";
  PGconn* conn = PQconnectdb(conninfo.c_str());
  PGresult* r = PQexec(conn, sql.c_str());
  EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(conn);
  std::vector<std::string> rows;
  for (int i = 0; i < PQntuples(r); ++i) rows.push_back(PQgetvalue(r, i, 0));
  PQclear(r);
  PQfinish(conn);
  return rows;
}

TEST(PgBusyTest, CallsMeetingALockedPlayerAnswerBusyAndChangeNothing) {
  TestServer server(StoreKind::Postgres);
  auto options = server.Options();
  // Waits for a lock end after 50 ms (a deployment would set this in the
  // database or the URL, as here).
  options.database += " options='-c lock_timeout=50ms'";
  server.Start(options);
  const std::string fan = server.NewUser();
  const std::string vote = "/add_point.py?app_id=vexilora&name=" + Escape("朝凪 ひより") + "&point=5&user_id=" + fan +
                           "&user_point=5";
  const std::string rename = "/edit_user_name.py?app_id=vexilora&user_id=" + fan + "&user_name=" + Escape("ひよりん");
  ASSERT_EQ(server.Ret(vote), 1);
  const auto store = server.OpenStore();
  const auto members = [&store] {
    std::int64_t total = 0;
    for (const RankedPerson& m : store->ElectionRanking(store->RunningElection()->number, {"vexilora"}))
      total += m.points;
    return total;
  };
  const std::int64_t before = members();

  RowHolder holder(server.Database(), fan);
  // The vote and the name change wait on the row, are retried for a moment,
  // and then answered as busy: the game may send them again.
  EXPECT_EQ(server.Get(vote), json::parse(R"({"ret":160})"));
  EXPECT_EQ(server.Ret(rename), 160);
  // What does not need the row goes on meanwhile.
  EXPECT_EQ(server.Ret("/add_point.py?app_id=vexilora&name=" + Escape("朝凪 ひより") + "&point=2"), 1);
  EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=" + fan)["user_point"], "5");
  holder.Release();

  // Nothing of the busy calls was stored; sent again, they count once.
  EXPECT_EQ(members(), before + 2);
  ASSERT_EQ(server.Ret(vote), 1);
  EXPECT_EQ(server.Ret(rename), 1);
  const json user = server.Get("/get_user.py?app_id=vexilora&user_id=" + fan);
  EXPECT_EQ(user["user_point"], "10");
  EXPECT_EQ(user["user_name"], "ひよりん");
  EXPECT_EQ(members(), before + 2 + 5);
}

// Two processes' stores on one database, each writing the votes that queue
// as groups, for the same players at once, with refused votes among them:
// every vote counts once for its member and its player, each player's last
// vote id is one of their counted votes, and the per-score counts agree with
// the players' rows, also once favourites changed and a new week's votes
// came in.
TEST(PgVoteWriterTest, TwoProcessesGroupingVotesForTheSamePlayersCountEachOnce) {
  const std::string database = pgtest::Cluster::Shared().NewDatabase();
  const LocalSeconds now = *ParseDateTime("2026-12-23 10:00:00");
  PgStore first(database);
  first.Seed(LoadSeedContent(FixtureContent(), false), now, ElectionSchedule::Monthly());
  PgStore second(database);
  Store* stores[] = {&first, &second};

  constexpr int kPlayers = 40;
  constexpr int kVotesEach = 30;
  std::vector<std::int64_t> players;
  for (int p = 0; p < kPlayers; ++p) {
    players.push_back(first.AddUser("vexilora", HashUserSecret("s" + std::to_string(p)), now));
  }
  const char* members[] = {"朝凪 ひより", "月見里 しずく", "柚木 ななせ"};

  struct Cast {
    int player;
    std::int64_t points;
    bool wrongSecret;
    std::string voteId;
    std::future<VoteResult> result;
  };
  std::vector<Cast> casts;
  // Every player's votes alternate between the stores and are cast without
  // waiting, so that both writers' groups hold the same players.
  for (int n = 0; n < kVotesEach; ++n) {
    for (int p = 0; p < kPlayers; ++p) {
      const bool wrong = (n + p) % 7 == 0;
      VoteOrder vote;
      vote.appId = "vexilora";
      vote.member = members[(n + p) % 3];
      vote.points = vote.userPoints = 1 + (n * 31 + p * 17) % 50;
      vote.userId = players[static_cast<std::size_t>(p)];
      vote.secretHash = HashUserSecret(wrong ? "not it" : "s" + std::to_string(p));
      vote.voteId = "v" + std::to_string(p) + "-" + std::to_string(n);
      vote.now = now;
      auto promise = std::make_shared<std::promise<VoteResult>>();
      casts.push_back({p, vote.points, wrong, vote.voteId, promise->get_future()});
      stores[(n + p) % 2]->CastVote(std::move(vote), [promise](const VoteResult& r, std::exception_ptr error) {
        if (error) promise->set_exception(error);
        else promise->set_value(r);
      });
    }
  }
  std::vector<std::int64_t> expected(kPlayers, 0);
  std::vector<std::vector<std::string>> counted(kPlayers);
  std::int64_t memberTotal = 0;
  for (Cast& c : casts) {
    const VoteResult r = c.result.get();
    EXPECT_EQ(r.counted, !c.wrongSecret);
    EXPECT_EQ(r.userCounted, !c.wrongSecret);
    EXPECT_EQ(r.wrongSecret, c.wrongSecret);
    if (r.counted) {
      expected[static_cast<std::size_t>(c.player)] += c.points;
      counted[static_cast<std::size_t>(c.player)].push_back(c.voteId);
      memberTotal += c.points;
    }
  }

  std::int64_t sum = 0;
  for (const RankedPerson& m : second.ElectionRanking(3, {"vexilora"})) sum += m.points;
  EXPECT_EQ(sum, memberTotal);
  for (int p = 0; p < kPlayers; ++p) {
    const auto user = first.FindUser("vexilora", players[static_cast<std::size_t>(p)], now);
    EXPECT_EQ(user->pointTotal, expected[static_cast<std::size_t>(p)]) << p;
    EXPECT_EQ(user->pointWeek, expected[static_cast<std::size_t>(p)]) << p;
    const auto& ids = counted[static_cast<std::size_t>(p)];
    EXPECT_NE(std::find(ids.begin(), ids.end(), user->lastVoteId), ids.end()) << p << " " << user->lastVoteId;
    // The rank from the counts: one above the players with more points.
    RankingQuery query;
    query.appId = "vexilora";
    query.period = RankingPeriod::Week;
    query.now = now;
    query.limit = 1;
    query.requester = players[static_cast<std::size_t>(p)];
    const UserRanking ranking = second.RankUsers(query);
    EXPECT_EQ(ranking.rankedCount, kPlayers);
    const auto more = std::count_if(expected.begin(), expected.end(),
                                    [&](std::int64_t e) { return e > expected[static_cast<std::size_t>(p)]; });
    EXPECT_EQ(ranking.requesterRank, std::optional<std::int64_t>(more + 1)) << p;
  }
  EXPECT_EQ(CountsUnlikeARecount(database), std::vector<std::string>{});

  // Fans change members (or have none), and the next week's votes restart
  // the week's points of those who cast them.
  for (int p = 0; p < kPlayers; p += 3) {
    ASSERT_TRUE(first.SetFavorite("vexilora", players[static_cast<std::size_t>(p)], p % 2 ? members[p % 3] : ""));
  }
  std::vector<std::future<VoteResult>> later;
  for (int p = 0; p < kPlayers; p += 2) {
    VoteOrder vote;
    vote.appId = "vexilora";
    vote.member = members[p % 3];
    vote.points = vote.userPoints = 1 + p;
    vote.userId = players[static_cast<std::size_t>(p)];
    vote.secretHash = HashUserSecret("s" + std::to_string(p));
    vote.now = now + std::chrono::days(7);
    auto promise = std::make_shared<std::promise<VoteResult>>();
    later.push_back(promise->get_future());
    stores[p % 4 / 2]->CastVote(std::move(vote), [promise](const VoteResult& r, std::exception_ptr error) {
      if (error) promise->set_exception(error);
      else promise->set_value(r);
    });
  }
  for (auto& r : later) EXPECT_TRUE(r.get().userCounted);
  EXPECT_EQ(CountsUnlikeARecount(database), std::vector<std::string>{});
}

}  // namespace
}  // namespace backendtest

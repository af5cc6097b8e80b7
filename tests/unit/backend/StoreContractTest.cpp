// Rules every Store keeps, whatever it stores in: each test takes a Store
// made by a factory, so another implementation joins by adding its factory
// to the instantiation at the end.

#include "BackendTestSupport.h"

#include "backend/Content.h"
#include "backend/PgStore.h"
#include "backend/Sqlite.h"
#include "backend/SqliteStore.h"
#include "backend/UserSecret.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <random>

namespace backendtest {
namespace {

using namespace vexilora::backend;

// Makes an empty store keeping its data under the given folder.
using StoreFactory = std::function<std::unique_ptr<Store>(const fs::path& dir)>;

struct NamedFactory {
  std::string name;
  StoreFactory make;
};

LocalSeconds At(const char* text) { return *ParseDateTime(text); }

class StoreContractTest : public ::testing::TestWithParam<NamedFactory> {
 protected:
  // The fixture content seeded on 2026-12-23 10:00 with monthly elections:
  // elections 1 and 2 closed, 3 running from 2026-12-01.
  Store& Seeded(std::vector<User> players = {}) {
    SeedContent content = LoadSeedContent(FixtureContent(), false);
    content.samplePlayers = std::move(players);
    store_ = GetParam().make(dir_.Path());
    store_->Seed(content, At("2026-12-23 10:00:00"), ElectionSchedule::Monthly());
    return *store_;
  }
  const ElectionSchedule monthly_ = ElectionSchedule::Monthly();

  // An anonymous vote (monthly elections).
  static VoteOrder Vote(const char* appId, const char* member, std::int64_t points, const char* at) {
    VoteOrder vote;
    vote.appId = appId;
    vote.member = member;
    vote.points = points;
    vote.now = At(at);
    return vote;
  }
  // A player's vote, with the secret it presents.
  static VoteOrder PlayerVote(std::int64_t user, const std::string& secret, std::int64_t points, const char* at,
                              bool requireSecret = false) {
    VoteOrder vote = Vote("vexilora", "朝凪 ひより", points, at);
    vote.userId = user;
    vote.userPoints = points;
    vote.secretHash = HashUserSecret(secret);
    vote.requireSecret = requireSecret;
    return vote;
  }
  // The folder of the store's files (the SQLite store's file is store.db).
  const fs::path& Dir() const { return dir_.Path(); }

 private:
  TempDir dir_;
  std::unique_ptr<Store> store_;
};

TEST_P(StoreContractTest, AnEarlyCloseAtOrBeforeTheRunningElectionsStartIsRefused) {
  Store& store = Seeded();
  for (const char* tooEarly : {"2026-11-30 23:59:59", "2026-12-01 00:00:00", "2025-01-01 00:00:00"}) {
    const ElectionClose refused = store.CloseRunningElection(At(tooEarly), monthly_);
    EXPECT_EQ(refused.outcome, ElectionClose::Outcome::BeforeStart) << tooEarly;
    EXPECT_EQ(refused.election.number, 3) << tooEarly;
    EXPECT_EQ(refused.election.starts, At("2026-12-01 00:00:00"));
  }
  // Nothing moved: no election was closed or opened by the refusals.
  EXPECT_EQ(store.ClosedElections().size(), 2u);
  EXPECT_EQ(store.RunningElection()->number, 3);

  const ElectionClose closed = store.CloseRunningElection(At("2026-12-23 12:00:00"), monthly_);
  ASSERT_EQ(closed.outcome, ElectionClose::Outcome::Closed);
  EXPECT_EQ(closed.election.number, 3);
  EXPECT_EQ(closed.election.ends, At("2026-12-23 12:00:00"));
  const auto next = store.RunningElection();
  EXPECT_EQ(next->number, 4);
  EXPECT_EQ(next->starts, At("2026-12-23 12:00:00"));
  // The next one started at the close; a close before that is refused too,
  // so no election ever repeats a period that has passed.
  EXPECT_EQ(store.CloseRunningElection(At("2026-12-23 11:00:00"), monthly_).outcome,
            ElectionClose::Outcome::BeforeStart);
  EXPECT_EQ(store.RunningElection()->number, 4);
}

TEST_P(StoreContractTest, AClosedElectionWithoutVotesHasNoWinner) {
  Store& store = Seeded();
  // Election 3 gets votes for the other group only, then closes.
  ASSERT_TRUE(store.AddVote(Vote("othergroup", "月 かげ", 7, "2026-12-23 11:00:00")).counted);
  // A play that scored nothing is a vote that adds nothing.
  ASSERT_TRUE(store.AddVote(Vote("vexilora", "柚木 ななせ", 0, "2026-12-23 11:00:00")).counted);
  // While it runs every member is listed, votes or not.
  EXPECT_EQ(store.ElectionRanking(3, {"vexilora"}).size(), 5u);
  ASSERT_EQ(store.CloseRunningElection(At("2026-12-24 00:00:00"), monthly_).outcome, ElectionClose::Outcome::Closed);

  EXPECT_TRUE(store.ElectionRanking(3, {"vexilora"}).empty());
  const auto other = store.ElectionRanking(3, {"othergroup"});
  ASSERT_EQ(other.size(), 3u);
  EXPECT_EQ(other.front().name, "月 かげ");
  // Across groups, the group without votes is listed below the winner.
  const auto overall = store.ElectionRanking(3, {"vexilora", "othergroup"});
  ASSERT_EQ(overall.size(), 8u);
  EXPECT_EQ(overall.front().name, "月 かげ");
  EXPECT_EQ(overall.back().points, 0);

  // An election nobody voted in at all.
  ASSERT_EQ(store.CloseRunningElection(At("2026-12-25 00:00:00"), monthly_).outcome, ElectionClose::Outcome::Closed);
  EXPECT_TRUE(store.ElectionRanking(4, {"vexilora", "othergroup"}).empty());
  // The seeded past is untouched: a member with 0 points is still listed.
  EXPECT_EQ(store.ElectionRanking(1, {"vexilora"}).size(), 5u);
}

// Votes cast without waiting, all at once, as the server hands them over:
// each counts once (or is refused whole), whichever of them the store
// writes together.
TEST_P(StoreContractTest, VotesCastTogetherEachCountOnceAndARefusedOneChangesNothing) {
  Store& store = Seeded();
  const LocalSeconds now = At("2026-12-23 10:00:00");
  const std::int64_t fan = store.AddUser("vexilora", HashUserSecret("fan secret"), now);
  const std::int64_t legacy = store.AddUser("vexilora", "", now);  // from before secrets
  const std::int64_t stranger = store.AddUser("othergroup", HashUserSecret("other secret"), now);
  const char* at = "2026-12-23 11:00:00";
  struct Case {
    VoteOrder vote;
    bool counted;
    bool userCounted;
  };
  std::vector<Case> cases = {
      {PlayerVote(fan, "fan secret", 10, at), true, true},
      {PlayerVote(fan, "a wrong secret", 500, at), false, false},
      {PlayerVote(fan, "fan secret", 7, at), true, true},
      {PlayerVote(fan, "", 300, at), false, false},
      {PlayerVote(legacy, "", 4, at), true, true},
      {PlayerVote(legacy, "", 200, at, true), false, false},  // require_secret refuses it
      {PlayerVote(999999, "", 3, at), true, false},           // unknown: the member's vote only
      {PlayerVote(stranger, "", 1, at), true, false},         // a player of another app
      {Vote("vexilora", "朝凪 ひより", 6, at), true, false},
      {Vote("vexilora", "no such member", 100, at), false, false},
      {PlayerVote(fan, "fan secret", 2, at), true, true},
  };
  std::vector<std::future<VoteResult>> results;
  for (const Case& c : cases) {
    auto promise = std::make_shared<std::promise<VoteResult>>();
    results.push_back(promise->get_future());
    store.CastVote(c.vote, [promise](const VoteResult& r, std::exception_ptr error) {
      if (error) promise->set_exception(error);
      else promise->set_value(r);
    });
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const VoteResult r = results[i].get();
    EXPECT_EQ(r.counted, cases[i].counted) << i;
    EXPECT_EQ(r.userCounted, cases[i].userCounted) << i;
    const bool refusedForTheSecret = cases[i].vote.userId && !cases[i].counted;
    EXPECT_EQ(r.wrongSecret, refusedForTheSecret) << i;
    if (r.counted) {
      EXPECT_EQ(r.election, 3) << i;
    }
  }
  EXPECT_EQ(store.ElectionRanking(3, {"vexilora"}).front().points, 10 + 7 + 4 + 3 + 1 + 6 + 2);
  const auto me = store.FindUser("vexilora", fan, At(at));
  EXPECT_EQ(me->pointTotal, 19);
  EXPECT_EQ(me->pointWeek, 19);
  EXPECT_EQ(me->pointMonth, 19);
  EXPECT_EQ(store.FindUser("vexilora", legacy, At(at))->pointTotal, 4);
  EXPECT_EQ(store.FindUser("othergroup", stranger, At(at))->pointTotal, 0);
}

TEST_P(StoreContractTest, NicknamesAmongAHundredThousandPlayers) {
  // The players go in with the seed, in one transaction.
  std::vector<User> players;
  players.reserve(100000);
  for (std::int64_t id = 1; id <= 100000; ++id) {
    User u;
    u.id = id;
    u.appId = "vexilora";
    u.name = id % 10 == 0 ? "" : "fan" + std::to_string(id);
    u.favorite = "朝凪 ひより";
    players.push_back(std::move(u));
  }
  Store& store = Seeded(std::move(players));
  const LocalSeconds now = At("2026-12-23 10:00:00");
  const std::int64_t me = store.AddUser("vexilora", "", now);
  EXPECT_EQ(me, 100001);

  EXPECT_EQ(store.SetUserName("vexilora", me, "fan99999"), NameChange::Taken);
  EXPECT_EQ(store.SetUserName("vexilora", me, "fan1"), NameChange::Taken);
  EXPECT_EQ(store.SetUserName("vexilora", me, "新しいファン"), NameChange::Stored);
  EXPECT_EQ(store.FindUser("vexilora", me, now)->name, "新しいファン");
  // Keeping one's own nickname is no clash; another app's players are apart.
  EXPECT_EQ(store.SetUserName("vexilora", me, "新しいファン"), NameChange::Stored);
  const std::int64_t other = store.AddUser("othergroup", "", now);
  EXPECT_EQ(store.SetUserName("othergroup", other, "fan99999"), NameChange::Stored);
  EXPECT_EQ(store.SetUserName("vexilora", 100000, "fan100000"), NameChange::Stored);  // had none
  EXPECT_EQ(store.SetUserName("vexilora", 999999, "幽霊"), NameChange::UnknownUser);
  // A nickname given up is free for the next player.
  EXPECT_EQ(store.SetUserName("vexilora", 2, "fan2-renamed"), NameChange::Stored);
  EXPECT_EQ(store.SetUserName("vexilora", me, "fan2"), NameChange::Stored);
}

// A rank and the number of ranked players, as the store answers them, against
// a count over every player: scores on either side of the counts' bucket
// edges (32, 1024, 2^30) and far above them, ties, players without points,
// players of another app, players who change their favourite, and a new week
// and month.
TEST_P(StoreContractTest, RanksAgreeWithACountOverEveryPlayer) {
  const std::vector<std::int64_t> scores = {1, 2, 31, 32, 33, 63, 64, 1023, 1024, 1025, 1055, 32767, 32768,
                                            (1 << 30) - 1, 1 << 30, (1 << 30) + 1, std::int64_t{1} << 40, 32, 1024};
  const char* members[] = {"朝凪 ひより", "月見里 しずく", ""};
  std::vector<User> seeded;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    User u;
    u.id = static_cast<std::int64_t>(i) + 1;
    u.appId = i % 7 == 6 ? "othergroup" : "vexilora";
    u.favorite = u.appId == "vexilora" ? members[i % 3] : "月 かげ";
    u.pointTotal = scores[i];
    u.pointMonth = scores[i] / 2;
    u.pointWeek = scores[i] / 3;
    seeded.push_back(u);
  }
  Store& store = Seeded(seeded);
  // Players who vote now: their rows change after they were counted.
  const char* at = "2026-12-27 12:00:00";
  std::vector<std::int64_t> voters;
  for (std::int64_t points : {31, 1, 993, 1, 0, 1024}) {
    const std::int64_t id = store.AddUser("vexilora", HashUserSecret("s"), At(at));
    if (points > 0) {
      EXPECT_TRUE(store.AddVote(PlayerVote(id, "s", points, at)).userCounted);
    }
    voters.push_back(id);
  }
  ASSERT_TRUE(store.SetFavorite("vexilora", voters[0], "朝凪 ひより"));
  ASSERT_TRUE(store.SetFavorite("vexilora", 2, "朝凪 ひより"));  // from しずく
  ASSERT_TRUE(store.SetFavorite("vexilora", 1, ""));
  EXPECT_TRUE(store.AddVote(PlayerVote(voters[0], "s", 1, at)).userCounted);  // 31 + 1 = 32, a bucket edge
  EXPECT_TRUE(store.AddVote(PlayerVote(4, "", 1, at)).userCounted);           // seeded 32 → 33

  auto check = [&](const char* when) {
    const LocalSeconds now = At(when);
    std::vector<User> players;
    for (std::int64_t id = 1; id <= voters.back(); ++id) {
      for (const char* app : {"vexilora", "othergroup"}) {
        if (auto u = store.FindUser(app, id, now)) players.push_back(*u);
      }
    }
    for (const char* app : {"vexilora", "othergroup"}) {
      for (RankingPeriod period : {RankingPeriod::Total, RankingPeriod::Week, RankingPeriod::Month}) {
        for (const char* member : {"", "朝凪 ひより", "月見里 しずく", "月 かげ"}) {
          auto points = [period](const User& u) {
            return period == RankingPeriod::Total ? u.pointTotal
                   : period == RankingPeriod::Week ? u.pointWeek
                                                   : u.pointMonth;
          };
          auto ranked = [&](const User& u) {
            return u.appId == app && points(u) > 0 && (*member == '\0' || u.favorite == member);
          };
          const auto count = std::count_if(players.begin(), players.end(), ranked);
          for (const User& me : players) {
            if (me.appId != app) continue;
            RankingQuery query;
            query.appId = app;
            query.period = period;
            query.member = member;
            query.requester = me.id;
            query.now = now;
            const UserRanking ranking = store.RankUsers(query);
            const std::string what = std::string(when) + " " + app + " period " +
                                     std::to_string(static_cast<int>(period)) + " member '" + member + "' player " +
                                     std::to_string(me.id);
            EXPECT_EQ(ranking.requesterPoints, points(me)) << what;
            if (!ranked(me)) {
              // A player of the list without points stands after everyone
              // ranked and is counted with them; a player outside the list
              // has no rank.
              if (*member == '\0' || me.favorite == member) {
                EXPECT_EQ(ranking.requesterRank, count + 1) << what;
                EXPECT_EQ(ranking.rankedCount, count + 1) << what;
              } else {
                EXPECT_FALSE(ranking.requesterRank) << what;
                EXPECT_EQ(ranking.rankedCount, count) << what;
              }
              continue;
            }
            EXPECT_EQ(ranking.rankedCount, count) << what;
            const auto above = std::count_if(players.begin(), players.end(),
                                             [&](const User& u) { return ranked(u) && points(u) > points(me); });
            EXPECT_EQ(ranking.requesterRank, above + 1) << what;
          }
        }
      }
    }
  };
  check(at);
  // A new week and month: only what is voted in them counts there.
  const char* later = "2027-01-04 09:00:00";
  EXPECT_TRUE(store.AddVote(PlayerVote(voters[2], "s", 5, later)).userCounted);
  EXPECT_TRUE(store.AddVote(PlayerVote(voters[5], "s", 5, later)).userCounted);
  check(later);
}

// The first hundred of every ranking, as the store lists them, against all
// players sorted: rankings longer than the players a store keeps at their
// head, ties, votes that lift players into the head, leaders who leave for
// another member's fans (and so empty the head of theirs), and a new week.
TEST_P(StoreContractTest, TopListsAgreeWithEveryPlayerSorted) {
  const char* members[] = {"朝凪 ひより", "月見里 しずく"};
  std::mt19937 random(7);
  std::vector<User> seeded;
  for (std::int64_t id = 1; id <= 600; ++id) {
    User u;
    u.id = id;
    u.appId = "vexilora";
    u.favorite = id % 10 == 0 ? "" : members[id % 2];
    u.pointTotal = 1 + static_cast<std::int64_t>(random() % 400);  // many ties
    u.pointMonth = u.pointTotal / 2;
    u.pointWeek = u.pointTotal / 4;
    seeded.push_back(u);
  }
  Store& store = Seeded(seeded);

  auto check = [&](const char* when) {
    const LocalSeconds now = At(when);
    std::vector<User> players;
    for (std::int64_t id = 1; id <= 600; ++id) players.push_back(*store.FindUser("vexilora", id, now));
    for (RankingPeriod period : {RankingPeriod::Total, RankingPeriod::Week, RankingPeriod::Month}) {
      auto points = [period](const User& u) {
        return period == RankingPeriod::Total  ? u.pointTotal
               : period == RankingPeriod::Week ? u.pointWeek
                                               : u.pointMonth;
      };
      for (const char* member : {"", members[0], members[1]}) {
        std::vector<User> ranked;
        std::copy_if(players.begin(), players.end(), std::back_inserter(ranked), [&](const User& u) {
          return points(u) > 0 && (*member == '\0' || u.favorite == member);
        });
        std::sort(ranked.begin(), ranked.end(), [&](const User& a, const User& b) {
          return points(a) != points(b) ? points(a) > points(b) : a.id < b.id;
        });
        for (int limit : {100, 10}) {
          RankingQuery query;
          query.appId = "vexilora";
          query.period = period;
          query.member = member;
          query.now = now;
          query.limit = limit;
          const UserRanking ranking = store.RankUsers(query);
          const std::string what = std::string(when) + " period " + std::to_string(static_cast<int>(period)) +
                                   " member '" + member + "' limit " + std::to_string(limit);
          ASSERT_EQ(ranking.top.size(), std::min<std::size_t>(ranked.size(), limit)) << what;
          for (std::size_t i = 0; i < ranking.top.size(); ++i) {
            EXPECT_EQ(ranking.top[i].user.id, ranked[i].id) << what << " place " << i;
            EXPECT_EQ(points(ranking.top[i].user), points(ranked[i])) << what << " place " << i;
            // Equal points share the place of the first of them.
            const auto first = std::find_if(ranked.begin(), ranked.end(),
                                            [&](const User& u) { return points(u) == points(ranked[i]); });
            EXPECT_EQ(ranking.top[i].rank, static_cast<int>(first - ranked.begin()) + 1) << what << " place " << i;
          }
        }
      }
    }
  };
  check("2026-12-23 10:00:00");

  // Votes cast together, as the server hands them over: players from far
  // down the rankings climb into their heads, leaders climb further.
  auto castAll = [&](const std::vector<VoteOrder>& votes) {
    std::vector<std::future<VoteResult>> results;
    for (const VoteOrder& v : votes) {
      auto promise = std::make_shared<std::promise<VoteResult>>();
      results.push_back(promise->get_future());
      store.CastVote(v, [promise](const VoteResult& r, std::exception_ptr error) {
        if (error) promise->set_exception(error);
        else promise->set_value(r);
      });
    }
    for (auto& r : results) EXPECT_TRUE(r.get().userCounted);
  };
  std::vector<VoteOrder> votes;
  auto anyone = [&] { return 1 + static_cast<std::int64_t>(random() % 600); };
  for (int i = 0; i < 300; ++i) votes.push_back(PlayerVote(anyone(), "", random() % 200, "2026-12-23 11:00:00"));
  castAll(votes);
  check("2026-12-23 11:00:00");

  // The best 200 of the second member's 300 fans turn to the first: the
  // second's head loses more than it may, and is filled up again from the rows.
  std::vector<User> fans;
  for (std::int64_t id = 1; id <= 600; ++id) {
    const User u = *store.FindUser("vexilora", id, At("2026-12-23 11:00:00"));
    if (u.favorite == members[1]) fans.push_back(u);
  }
  std::sort(fans.begin(), fans.end(), [](const User& a, const User& b) {
    return a.pointTotal != b.pointTotal ? a.pointTotal > b.pointTotal : a.id < b.id;
  });
  for (std::size_t i = 0; i < 200; ++i) ASSERT_TRUE(store.SetFavorite("vexilora", fans[i].id, members[0]));
  ASSERT_TRUE(store.SetFavorite("vexilora", fans[200].id, ""));
  check("2026-12-23 11:00:00");

  // A new week: its rankings start empty and fill with its votes only.
  votes.clear();
  for (int i = 0; i < 400; ++i) votes.push_back(PlayerVote(anyone(), "", 1 + random() % 50, "2026-12-28 09:00:00"));
  castAll(votes);
  check("2026-12-28 09:00:00");
}

// Both stores write the votes that queued meanwhile as one group, with each
// member's and each player's points added up: across a week's start and an
// election's end they land as if written one by one.
TEST_P(StoreContractTest, AGroupAcrossAWeekStartAndAnElectionEndCountsAsIfOneByOne) {
  Store& store = Seeded();
  const std::int64_t fan = store.AddUser("vexilora", HashUserSecret("s"), At("2026-12-23 10:00:00"));
  auto vote = [fan](std::int64_t points, const char* at, std::optional<std::string> secret) {
    VoteOrder v;
    v.appId = "vexilora";
    v.member = "朝凪 ひより";
    v.points = points;
    v.now = At(at);
    if (secret) {
      v.userId = fan;
      v.userPoints = points;
      v.secretHash = HashUserSecret(*secret);
    }
    return v;
  };
  // The first vote's answer holds the writer until the others have queued.
  // The SQLite store answers from a thread beside its writer, so there
  // another connection's write on the file holds the writer instead.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::optional<sql::Connection> locker;
  if (GetParam().name == "Sqlite") {
    locker.emplace(Dir() / "store.db");
    locker->Exec("BEGIN IMMEDIATE");
  }
  store.CastVote(vote(1, "2026-12-27 12:00:00", std::nullopt),
                 [released](const VoteResult&, std::exception_ptr) { released.wait(); });
  std::vector<VoteOrder> group = {
      vote(10, "2026-12-27 23:00:00", "s"),            // week of Monday 12-21
      vote(5, "2026-12-28 09:00:00", "s"),             // a new week
      vote(3, "2026-12-31 23:59:59", std::nullopt),    // election 3's last second
      vote(2, "2027-01-01 00:00:01", "s"),             // election 4, a new month
      vote(4, "2027-01-01 00:00:02", std::nullopt),
      vote(100, "2027-01-01 00:00:03", "not the secret"),
  };
  // The player's last counted vote is the one whose id is kept.
  group[0].voteId = "first";
  group[3].voteId = "last";
  group[5].voteId = "refused";
  std::vector<std::future<VoteResult>> results;
  for (const VoteOrder& v : group) {
    auto promise = std::make_shared<std::promise<VoteResult>>();
    results.push_back(promise->get_future());
    store.CastVote(v, [promise](const VoteResult& r, std::exception_ptr) { promise->set_value(r); });
  }
  if (locker) locker->Exec("COMMIT");
  release.set_value();
  const std::vector<int> elections = {3, 3, 3, 4, 4, 0};
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].get().election, elections[i]) << i;

  EXPECT_EQ(store.FindElection(3)->closed, true);
  EXPECT_EQ(store.FindElection(3)->ends, At("2027-01-01 00:00:00"));
  EXPECT_EQ(store.ElectionRanking(3, {"vexilora"}).front().points, 1 + 10 + 5 + 3);
  EXPECT_EQ(store.ElectionRanking(4, {"vexilora"}).front().points, 2 + 4);
  const auto me = store.FindUser("vexilora", fan, At("2027-01-01 00:00:03"));
  EXPECT_EQ(me->pointTotal, 17);
  EXPECT_EQ(me->pointWeek, 5 + 2);
  EXPECT_EQ(me->pointMonth, 2);
  EXPECT_EQ(me->lastVoteId, "last");
}

// A file from before the leaders were kept, and one an older server wrote to
// last: their indexes of every player's points go, and their rankings'
// leaders are found from the rows.
TEST(SqliteMigrationTest, AFileWithPointIndexesIsRankedFromItsRows) {
  TempDir dir;
  const fs::path file = dir.Path() / "store.db";
  SeedContent content = LoadSeedContent(FixtureContent(), false);
  for (std::int64_t id = 1; id <= 400; ++id) {
    User u;
    u.id = id;
    u.appId = "vexilora";
    u.favorite = "朝凪 ひより";
    u.pointTotal = (id * 37) % 401;  // 1 to 400, each once
    content.samplePlayers.push_back(u);
  }
  SqliteStore(file).Seed(content, At("2026-12-23 10:00:00"), ElectionSchedule::Monthly());
  // The best 100 are the players with 301 to 400 points, best first.
  auto check = [&](std::int64_t best) {
    SqliteStore store(file);
    {
      sql::Connection db(file);
      auto indexes = db.Prepare("SELECT COUNT(*) FROM sqlite_schema WHERE name IN ('users_total', 'users_fav_week')");
      ASSERT_TRUE(indexes.Step());
      EXPECT_EQ(indexes.Int(0), 0);
    }
    for (const char* member : {"", "朝凪 ひより"}) {
      RankingQuery query;
      query.appId = "vexilora";
      query.member = member;
      query.now = At("2026-12-23 10:00:00");
      const UserRanking ranking = store.RankUsers(query);
      ASSERT_EQ(ranking.top.size(), 100u) << member;
      EXPECT_EQ(ranking.top.front().user.id, best) << member;
      for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(ranking.top[i].user.pointTotal, 400 - static_cast<int>(i)) << i;
    }
  };
  const char* oldIndexes =
      "CREATE INDEX users_total ON users(app_id, point_total DESC, id); "
      "CREATE INDEX users_fav_week ON users(app_id, favorite, week_key, point_week DESC, id)";
  {
    sql::Connection db(file);
    db.Exec("DROP TABLE user_leaders; DROP TABLE user_leader_sets");
    db.Exec(oldIndexes);
  }
  check(65);  // 65 * 37 = 5 * 401 + 400
  // An older server's votes turned the scores round, beside leaders it did
  // not know of.
  {
    sql::Connection db(file);
    db.Exec("UPDATE users SET point_total = 401 - point_total");
    db.Exec(oldIndexes);
  }
  check(336);  // 336 * 37 = 31 * 401 + 1
}

// Two stores on one file, as a server and an admin command: what one of
// them knows of a ranking's leaders is forgotten once the other changed them.
TEST(SqliteLeadersTest, AnotherConnectionsChangesAreSeenBeforeTheNextVote) {
  TempDir dir;
  const fs::path file = dir.Path() / "store.db";
  SeedContent content = LoadSeedContent(FixtureContent(), false);
  for (std::int64_t id = 1; id <= 256; ++id) {  // as many as a ranking keeps at its head
    User u;
    u.id = id;
    u.appId = "vexilora";
    u.pointTotal = 1000 + id;
    content.samplePlayers.push_back(u);
  }
  SqliteStore server(file);
  server.Seed(content, At("2026-12-23 10:00:00"), ElectionSchedule::Monthly());
  auto vote = [](Store& store, std::int64_t id, std::int64_t points) {
    VoteOrder v;
    v.appId = "vexilora";
    v.member = "朝凪 ひより";
    v.points = points;
    v.userId = id;
    v.userPoints = points;
    v.secretHash = HashUserSecret("");
    v.now = At("2026-12-23 11:00:00");
    ASSERT_TRUE(store.AddVote(v).userCounted);
  };
  vote(server, 200, 1);  // the server learns the ranking: whole, its last is player 1
  {
    // The other one's new player takes a place: player 1 drops out.
    SqliteStore admin(file);
    vote(admin, admin.AddUser("vexilora", "", At("2026-12-23 11:00:00")), 5000);
  }
  // Player 1 comes back with as many points as player 2 (1002) and a lower
  // id, and player 2 drops out.
  vote(server, 1, 1);
  sql::Connection db(file);
  auto leaders = db.Prepare(
      "SELECT COUNT(*), SUM(user_id = 1), SUM(user_id = 2) FROM user_leaders WHERE member = '' AND period = 0");
  ASSERT_TRUE(leaders.Step());
  EXPECT_EQ(leaders.Int(0), 256);
  EXPECT_EQ(leaders.Int(1), 1);
  EXPECT_EQ(leaders.Int(2), 0);
}

// The operators' console: a token replaced or set again ends its logins, a
// login ends when it expires or is ended (taking every expired one with it),
// and a login whose token is gone no longer lets anyone in.
TEST_P(StoreContractTest, ConsoleLoginsLastUntilTheyExpireOrTheirTokenChanges) {
  Store& store = Seeded();
  const LocalSeconds now = At("2026-12-23 10:00:00");
  const auto login = [&](const char* cookie, const char* label, const char* expires) {
    store.AddConsoleSession(HashUserSecret(cookie), ConsoleSession{label, At(expires)});
  };
  const auto who = [&](const char* cookie, LocalSeconds at) -> std::string {
    const auto session = store.FindConsoleSession(HashUserSecret(cookie), at);
    return session ? session->label : "";
  };

  EXPECT_TRUE(store.ConsoleTokens().empty());
  store.SetConsoleToken("運用 b", HashUserSecret("token b"), now);
  store.SetConsoleToken("ops a", HashUserSecret("token a"), now);
  login("a1", "ops a", "2026-12-23 22:00:00");
  login("a2", "ops a", "2026-12-23 22:00:00");
  login("b1", "運用 b", "2026-12-23 11:00:00");
  login("b2", "運用 b", "2026-12-23 23:00:00");
  login("gone", "nobody", "2026-12-23 23:00:00");  // no such token

  const auto tokens = store.ConsoleTokens();
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].label, "ops a");  // by label
  EXPECT_EQ(tokens[0].hash, HashUserSecret("token a"));
  EXPECT_EQ(tokens[1].label, "運用 b");

  const auto found = store.FindConsoleSession(HashUserSecret("a1"), now);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->expires, At("2026-12-23 22:00:00"));
  EXPECT_EQ(who("b1", At("2026-12-23 10:59:59")), "運用 b");
  EXPECT_EQ(who("b1", At("2026-12-23 11:00:00")), "");  // expired at its end
  EXPECT_EQ(who("gone", now), "");
  EXPECT_EQ(who("unknown", now), "");

  // Ending one login also clears the expired ones, and no other.
  store.EndConsoleSession(HashUserSecret("a2"), At("2026-12-23 12:00:00"));
  EXPECT_EQ(who("a2", now), "");
  EXPECT_EQ(who("b1", At("2026-12-23 10:00:00")), "");
  EXPECT_EQ(who("a1", now), "ops a");
  EXPECT_EQ(who("b2", now), "運用 b");

  // A new token for a label ends that label's logins only.
  store.SetConsoleToken("ops a", HashUserSecret("token a2"), At("2026-12-23 13:00:00"));
  EXPECT_EQ(who("a1", now), "");
  EXPECT_EQ(who("b2", now), "運用 b");
  const auto replaced = store.ConsoleTokens();
  ASSERT_EQ(replaced.size(), 2u);
  EXPECT_EQ(replaced[0].hash, HashUserSecret("token a2"));
}

TEST_P(StoreContractTest, ConsoleRecordsKeepWhatWasWrittenNewestFirst) {
  Store& store = Seeded();
  // The audit log: numbered as written, listed newest first, texts as given.
  for (int i = 0; i < 4; ++i) {
    store.AddAuditEntry(AuditEntry{0, "ops", At("2026-12-23 10:00:00") + std::chrono::seconds(i),
                                   "set " + std::to_string(i), i == 0 ? "" : "before \"ひより\"\n'x'", "after"});
  }
  const auto log = store.AuditLog(3);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].what, "set 3");
  EXPECT_EQ(log[2].what, "set 1");
  EXPECT_GT(log[0].id, log[1].id);
  EXPECT_GT(log[1].id, log[2].id);
  EXPECT_EQ(log[0].who, "ops");
  EXPECT_EQ(log[0].when, At("2026-12-23 10:00:03"));
  EXPECT_EQ(log[0].before, "before \"ひより\"\n'x'");
  EXPECT_EQ(log[0].after, "after");
  EXPECT_EQ(store.AuditLog(10).back().before, "");

  // Mistake reports, newest first.
  store.AddMistakeReport("vexilora", "12", 101, At("2026-12-23 10:00:00"));
  store.AddMistakeReport("othergroup", "", 102, At("2026-12-23 11:30:00"));
  const auto reports = store.MistakeReports(10);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].quizId, 102);
  EXPECT_EQ(reports[0].appId, "othergroup");
  EXPECT_EQ(reports[0].reported, At("2026-12-23 11:30:00"));
  EXPECT_EQ(reports[1].userId, "12");
  EXPECT_EQ(store.MistakeReports(1).size(), 1u);
}

// A day's new players come from the players' rows; its active players and
// plays from what the servers recorded, added up across records.
TEST_P(StoreContractTest, PlayerDaysAddUpWhatEveryServerRecorded) {
  Store& store = Seeded();
  store.AddUser("vexilora", HashUserSecret("s1"), At("2026-12-21 09:00:00"));
  store.AddUser("vexilora", HashUserSecret("s2"), At("2026-12-22 23:59:59"));
  store.AddUser("othergroup", HashUserSecret("s3"), At("2026-12-22 00:00:00"));
  store.RecordActivity({});
  store.RecordActivity({{"2026-12-22", "vexilora", 1, 2}, {"2026-12-22", "vexilora", 0, 3}});
  store.RecordActivity({{"2026-12-22", "vexilora", 1, 4}, {"2026-12-22", "othergroup", 1, 1},
                        {"2026-12-23", "vexilora", 2, 0}, {"2026-12-20", "vexilora", 1, 9}});

  const auto days = store.PlayerDays("2026-12-21");
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0].day, "2026-12-21");
  EXPECT_EQ(days[0].created, 1);
  EXPECT_EQ(days[0].active, 0);
  EXPECT_EQ(days[1].day, "2026-12-22");
  EXPECT_EQ(days[1].created, 2);
  EXPECT_EQ(days[1].active, 2);  // player 1 in each app; 0 is no player
  EXPECT_EQ(days[1].plays, 10);
  EXPECT_EQ(days[2].day, "2026-12-23");
  EXPECT_EQ(days[2].created, 0);
  EXPECT_EQ(days[2].active, 1);
  EXPECT_EQ(days[2].plays, 0);
}

TEST_P(StoreContractTest, AVoteSampleKeepsItsHoursFirstTotalAndItsLargest) {
  Store& store = Seeded();
  const LocalSeconds ten = At("2026-12-23 10:00:00"), eleven = At("2026-12-23 11:00:00");
  store.RecordVoteSample(VoteSample{3, eleven, 50, 0});
  store.RecordVoteSample(VoteSample{3, ten, 10, 0});
  store.RecordVoteSample(VoteSample{3, ten, 30, 0});
  store.RecordVoteSample(VoteSample{3, ten, 20, 0});  // another server's older total
  store.RecordVoteSample(VoteSample{2, ten, 7, 0});

  const auto samples = store.VoteSamples(3);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].election, 3);
  EXPECT_EQ(samples[0].hour, ten);
  EXPECT_EQ(samples[0].firstPoints, 10);
  EXPECT_EQ(samples[0].points, 30);
  EXPECT_EQ(samples[1].hour, eleven);
  EXPECT_EQ(samples[1].firstPoints, 50);
  EXPECT_EQ(samples[1].points, 50);
  const auto all = store.VoteSamples(1);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].election, 2);
}

// A group that fails after some of its players were written keeps none of
// its votes, and every vote in it hears the failure; votes after it count.
TEST(SqliteVoteGroupTest, AGroupThatFailsMidwayLeavesNothingOfIt) {
  TempDir dir;
  const fs::path file = dir.Path() / "store.db";
  SeedContent content = LoadSeedContent(FixtureContent(), false);
  for (std::int64_t id = 1; id <= 3; ++id) {
    User u;
    u.id = id;
    u.appId = "vexilora";
    u.pointTotal = 10 * id;
    content.samplePlayers.push_back(u);
  }
  SqliteStore store(file);
  store.Seed(content, At("2026-12-23 10:00:00"), ElectionSchedule::Monthly());
  sql::Connection db(file);
  // Player 3's row refuses any change, as a full disk or a broken file would.
  db.Exec("CREATE TRIGGER player_3_fails BEFORE UPDATE OF point_total ON users WHEN OLD.id = 3 "
          "BEGIN SELECT RAISE(FAIL, 'player 3 is not written'); END");
  auto snapshot = [&db] {
    std::vector<std::int64_t> values;
    for (const char* sqlText : {"SELECT COALESCE(SUM(points), 0) FROM votes",
                                "SELECT COALESCE(SUM(point_total * id), 0) FROM users",
                                "SELECT COALESCE(SUM(players * (bucket + 1) * (level + 1)), 0) FROM user_point_counts",
                                "SELECT COUNT(*) FROM user_leaders"}) {
      auto q = db.Prepare(sqlText);
      EXPECT_TRUE(q.Step());
      values.push_back(q.Int(0));
    }
    return values;
  };
  auto vote = [](std::int64_t id) {
    VoteOrder v;
    v.appId = "vexilora";
    v.member = "朝凪 ひより";
    v.points = 7;
    v.userId = id;
    v.userPoints = 7;
    v.secretHash = HashUserSecret("");
    v.now = At("2026-12-23 11:00:00");
    return v;
  };
  const auto before = snapshot();
  // Another connection's write holds the writer until the group has queued.
  db.Exec("BEGIN IMMEDIATE");
  std::vector<std::future<VoteResult>> results;
  for (std::int64_t id : {1, 2, 3}) {
    auto promise = std::make_shared<std::promise<VoteResult>>();
    results.push_back(promise->get_future());
    store.CastVote(vote(id), [promise](const VoteResult& r, std::exception_ptr error) {
      if (error) promise->set_exception(error);
      else promise->set_value(r);
    });
  }
  db.Exec("COMMIT");
  for (auto& r : results) EXPECT_THROW(r.get(), std::exception);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(store.AddVote(vote(1)).userCounted);
  EXPECT_EQ(store.FindUser("vexilora", 1, At("2026-12-23 11:00:00"))->pointTotal, 17);
}

// A store closed while votes still queue answers each of them once: counted,
// or told that the store is closing.
TEST(SqliteVoteGroupTest, AStoreClosedWithVotesQueuedAnswersEachOnce) {
  TempDir dir;
  std::vector<std::atomic<int>> answers(2000);
  {
    SqliteStore store(dir.Path() / "store.db");
    store.Seed(LoadSeedContent(FixtureContent(), false), At("2026-12-23 10:00:00"), ElectionSchedule::Monthly());
    for (std::size_t i = 0; i < answers.size(); ++i) {
      VoteOrder v;
      v.appId = "vexilora";
      v.member = "朝凪 ひより";
      v.points = 1;
      v.now = At("2026-12-23 11:00:00");
      store.CastVote(v, [&answers, i](const VoteResult&, std::exception_ptr) { ++answers[i]; });
    }
  }
  for (std::size_t i = 0; i < answers.size(); ++i) ASSERT_EQ(answers[i].load(), 1) << i;
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContractTest,
                         ::testing::Values(NamedFactory{"Sqlite",
                                                        [](const fs::path& dir) -> std::unique_ptr<Store> {
                                                          return std::make_unique<SqliteStore>(dir / "store.db");
                                                        }},
                                           NamedFactory{"Postgres",
                                                        [](const fs::path&) -> std::unique_ptr<Store> {
                                                          return std::make_unique<PgStore>(
                                                              pgtest::Cluster::Shared().NewDatabase());
                                                        }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace backendtest

// Rules every Store keeps, whatever it stores in: each test takes a Store
// made by a factory, so another implementation joins by adding its factory
// to the instantiation at the end.

#include "BackendTestSupport.h"

#include "backend/Content.h"
#include "backend/PgStore.h"
#include "backend/SqliteStore.h"

#include <functional>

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

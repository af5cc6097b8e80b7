// The people of the overall plates and the texts the overall screens build
// from an answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rankings/OverallHistoryViewController.h"
#include "game/rankings/OverallViewController.h"

namespace {

using vexilora::HeaderPerson;
using vexilora::OverallEntity;
using vexilora::OverallHistory;
using vexilora::OverallHistoryViewController;
using vexilora::OverallPerson;
using vexilora::OverallViewController;
using vexilora::ResponseError;

// One finished election listing `names` in rank order.
OverallHistory Election(const std::string& number, const std::vector<std::string>& names) {
  // The number doubles as the month behind a fixed "0", so it should be a single digit.
  OverallHistory h;
  h.number = number;
  h.period = "2026/0" + number + "/01〜2026/0" + number + "/28";
  for (const auto& name : names) h.ranking.push_back({name, "G"});
  return h;
}

struct HeaderCase {
  const char* what;
  std::vector<OverallHistory> histories;  // oldest first
  std::vector<HeaderPerson> expected;
};

// The second value means wins for a winner and points for a runner-up, where a place gives 6 minus
// its number. In the first case A is second and then third, 4 + 3 = 7, and B is third and then
// second, also 7, so A stays ahead by appearing first. X was second once but has won, so it gets
// no points entry. With five winners R is left out despite six second places.
TEST(OverallHistoryHeaderTest, WinnersByWinsThenRunnersUpByPoints) {
  const std::vector<HeaderCase> cases = {
      {"winners X, Y, X: X and Y, then the rest by points, equal points in order of first appearance",
       {Election("1", {"X", "A", "B"}), Election("2", {"Y", "X", "A"}), Election("3", {"X", "B", "C"})},
       {{"X", 2}, {"Y", 1}, {"A", 7}, {"B", 7}, {"C", 3}}},
      {"equal wins keep the order of the first win",
       {Election("1", {"Y", "X"}), Election("2", {"X", "Y"}), Election("3", {"X", "Z"}), Election("4", {"Y", "Z"})},
       {{"Y", 2}, {"X", 2}, {"Z", 8}}},
      {"five or more different winners: no runners-up",
       {Election("1", {"A", "R"}), Election("2", {"B", "R"}), Election("3", {"C", "R"}),
        Election("4", {"D", "R"}), Election("5", {"E", "R"}), Election("6", {"A", "R"})},
       {{"A", 2}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}}},
      {"places 6 and 7 give 0 and -1 points",
       {Election("1", {"W", "P2", "P3", "P4", "P5", "P6", "P7"})},
       {{"W", 1}, {"P2", 4}, {"P3", 3}, {"P4", 2}, {"P5", 1}, {"P6", 0}, {"P7", -1}}},
      {"a runner-up's lower places lower the total",
       {Election("1", {"W", "Q", "x3", "x4", "x5", "x6", "L"}), Election("2", {"W", "x3", "x4", "x5", "x6", "x7", "Q", "L"})},
       {{"W", 2}, {"x3", 7}, {"x4", 5}, {"Q", 3}, {"x5", 3}, {"x6", 1}, {"x7", 0}, {"L", -3}}},
      {"no elections: nobody", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OverallHistoryViewController::HeaderRanking(c.histories), c.expected);
  }
}

TEST(OverallHistoryHeaderTest, AnElectionWithoutRankingIsRefused) {
  // One empty election fails the whole ranking, even though the other one has a winner.
  EXPECT_THROW(OverallHistoryViewController::HeaderRanking({Election("1", {"X"}), Election("2", {})}), ResponseError);
  EXPECT_THROW(OverallHistoryViewController::Winner(Election("3", {})), ResponseError);
  EXPECT_EQ(OverallHistoryViewController::Winner(Election("3", {"X", "Y"})).name, "X");
}

// The number in the text is the count of wins so far, taken from the person passed in.
TEST(OverallHistoryHeaderTest, CommentNamesTheLeaderAndTheirWins) {
  EXPECT_EQ(OverallHistoryViewController::CommentText({"X", 2}), "Xが2回目の総合優勝を獲得中！！");
  EXPECT_EQ(OverallHistoryViewController::CommentText({"白石 ゆめ", 1}), "白石 ゆめが1回目の総合優勝を獲得中！！");
}

// A person is name, group, points and rank, the last two as text just as the answer carries them.
OverallEntity Ranking(const std::vector<OverallPerson>& people) {
  OverallEntity e;
  e.ret = 1;
  e.number = "7";
  e.ranking = people;
  return e;
}

TEST(OverallRankingTest, PlateTakesEveryPersonWithTheRankAndRefusesARankThatIsNoNumber) {
  // B and C share rank 2 and D follows with 4: ranks are taken over as given, without renumbering,
  // so the second value is a rank here and not a count of wins.
  const auto e = Ranking({{"A", "G1", "900", "1"}, {"B", "G2", "800", "2"}, {"C", "G1", "800", "2"}, {"D", "G3", "10", "4"}});
  EXPECT_EQ(OverallViewController::HeaderRanking(e.ranking),
            (std::vector<HeaderPerson>{{"A", 1}, {"B", 2}, {"C", 2}, {"D", 4}}));
  // "二" means two but is not made of digits, so it is refused instead of being read as some
  // default rank.
  EXPECT_THROW(OverallViewController::HeaderRanking({{"A", "G", "1", "1"}, {"B", "G", "1", "二"}}), ResponseError);
}

// The middle sentence depends on the favourite: F, ranked 4, gets its place, A as the winner gets
// congratulations, and a name not listed or empty gets none. The sentences are separated by a
// full-width space.
TEST(OverallRankingTest, BoardTellsTheWinnerAndWhereTheFavouriteStands) {
  const std::string opening = "第7回総選挙はAの優勝で幕を閉じました！！！\u3000";
  const std::string thanks = "応援ありがとうございました！！！";
  const auto e = Ranking({{"A", "G1", "900", "1"}, {"B", "G2", "800", "2"}, {"C", "G1", "700", "3"},
                          {"F", "G1", "600", "4"}});
  EXPECT_EQ(OverallViewController::BoardText(e, "F"), opening + "Fは4位でした！！！\u3000" + thanks);
  EXPECT_EQ(OverallViewController::BoardText(e, "A"), opening + "推しメン優勝おめでとうございます！！！\u3000" + thanks);
  EXPECT_EQ(OverallViewController::BoardText(e, "Z"), opening + thanks);
  EXPECT_EQ(OverallViewController::BoardText(e, ""), opening + thanks);
  // Without a ranking there is no winner to name, so the whole text is empty, thanks included.
  EXPECT_EQ(OverallViewController::BoardText(Ranking({}), "F"), "");
}

}  // namespace

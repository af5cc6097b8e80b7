// The texts of the member election screens: the history board with the
// latest winner's wins and streak, the centre counts with their comment, and
// the ranking board of a running or a closed election.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rankings/ElectionTexts.h"
#include "game/rankings/RankingHistoryViewController.h"
#include "game/rankings/RankingViewController.h"
#include "game/server/Election.h"

namespace vexilora {
namespace {

// The members stand here in the order of the member table, which the case without elections in
// CenterCounts reads back as A, B, C, D, E.
const std::string A = "朝凪 ひより";
const std::string B = "月見里 しずく";
const std::string C = "柚木 ななせ";
const std::string D = "氷室 あおい";
const std::string E = "夏目 りんか";

// The closing of every history board but the unbeaten one.
std::string Cheers(const std::string& winner) { return winner + "ファンのみなさんおめでとうございます！！！　"; }

TEST(HistoryBoardText, CountsTheLatestWinnersWinsAndStreakNewestFirst) {
  struct Case {
    const char* what;
    std::vector<std::string> winners;  // oldest first, as the server sends them
    // All wins of the latest winner, and those in an unbroken run up to the latest election. For
    // {A, B, A, A, A} the run is 3, B ends it, and the oldest A still raises the total to 4.
    int topCount, streak;
    std::string text;
  };
  // A run of two or more wins over the total and names the run; 3 and 4 add that it goes on, and 5
  // or more swap the congratulations for the unbeaten closing. Without a run the total decides
  // between a first win and a repeated one. Only the run counts for the unbeaten text: D gets it
  // with six in a row although B won the first election. An empty latest winner gives an empty
  // board, even though the counter still reads 1 and 1.
  const std::vector<Case> cases = {
      {"a single election", {A}, 1, 1, "第1回総選挙は" + A + "の初優勝で幕を閉じました！！！　" + Cheers(A)},
      {"a first win after another's", {B, A}, 1, 1, "第2回総選挙は" + A + "の初優勝で幕を閉じました！！！　" + Cheers(A)},
      {"two in a row: no closing", {A, A}, 2, 2, "第2回総選挙は" + A + "の2連覇で幕を閉じました！！！　" + Cheers(A)},
      {"a second win, not in a row", {A, B, A}, 2, 1,
       "第3回総選挙は" + A + "の2回目の優勝で幕を閉じました！！！　" + Cheers(A)},
      {"three in a row after a break", {A, B, A, A, A}, 4, 3,
       "第5回総選挙は" + A + "の3連覇で幕を閉じました！！！　連覇継続中です！！！　" + Cheers(A)},
      {"four in a row", {B, A, A, A, A}, 4, 4,
       "第5回総選挙は" + A + "の4連覇で幕を閉じました！！！　連覇継続中です！！！　" + Cheers(A)},
      {"five in a row: unbeaten, no cheers", {A, A, A, A, A}, 5, 5,
       "第5回総選挙は" + A + "の5連覇で幕を閉じました！！！　負け知らずですね！誰が連覇を止めるのでしょうか？！！！"},
      {"six in a row", {B, D, D, D, D, D, D}, 6, 6,
       "第7回総選挙は" + D + "の6連覇で幕を閉じました！！！　負け知らずですね！誰が連覇を止めるのでしょうか？！！！"},
      // An election nobody voted in has no winner (""): it breaks a run and
      // does not start one.
      {"an election without votes in between", {B, "", A, A}, 2, 2,
       "第4回総選挙は" + A + "の2連覇で幕を閉じました！！！　" + Cheers(A)},
      {"an election without votes before a win", {A, "", A}, 2, 1,
       "第3回総選挙は" + A + "の2回目の優勝で幕を閉じました！！！　" + Cheers(A)},
      {"the latest election without votes: an empty board", {A, A, ""}, 1, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter is told whose wins to count and is then fed from the newest election back, the
    // latest one included. The order matters because the run ends at the first other name, while
    // the total goes on counting past it.
    ElectionTexts::StreakCounter streak(c.winners.back());
    for (auto it = c.winners.rbegin(); it != c.winners.rend(); ++it) streak.Add(*it);
    EXPECT_EQ(streak.topCount, c.topCount);
    EXPECT_EQ(streak.consecutiveTopCount, c.streak);
    // The number of winners doubles as the number of the latest election, so five winners give the
    // fifth.
    EXPECT_EQ(ElectionTexts::HistoryBoardText(std::to_string(c.winners.size()), c.winners.back(), streak.topCount,
                                              streak.consecutiveTopCount),
              c.text);
  }
}

TEST(CenterCounts, SortMembersByWinsKeepingTheMemberTableOrderOnTies) {
  using History = RankingHistoryViewController::ElectionHistory;
  struct Case {
    const char* what;
    std::vector<std::string> winners;
    // Every member is listed, those without a win too, so the result has five entries whatever the
    // history holds.
    std::vector<std::pair<std::string, int>> counts;
    std::string comment;
  };
  // In the first case A and D both have two wins; D won first, but A comes earlier in the table
  // and so leads. An empty winner adds to nobody's count and adds no entry of its own.
  const std::vector<Case> cases = {
      {"a tie: the earlier member in the table first", {D, A, D, A, E},
       {{A, 2}, {D, 2}, {E, 1}, {B, 0}, {C, 0}}, A + "が2回目のセンターを獲得中！！"},
      {"the most wins first", {E, B, C, E, B, C, C}, {{C, 3}, {B, 2}, {E, 2}, {A, 0}, {D, 0}},
       C + "が3回目のセンターを獲得中！！"},
      {"an election without votes counts for nobody", {"", E}, {{E, 1}, {A, 0}, {B, 0}, {C, 0}, {D, 0}},
       E + "が1回目のセンターを獲得中！！"},
      {"no elections: the table order with no wins", {}, {{A, 0}, {B, 0}, {C, 0}, {D, 0}, {E, 0}},
       A + "が0回目のセンターを獲得中！！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<History> history;
    // The size is read before the entry is added, so the elections are numbered from 1.
    for (const auto& w : c.winners) history.push_back({std::to_string(history.size() + 1), "", w});
    const auto members = RankingHistoryViewController::CenterCounts(history);
    // Stops the test on a different length, because the loop below uses one index for both lists.
    ASSERT_EQ(members.size(), c.counts.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      EXPECT_EQ(members[i].name, c.counts[i].first) << i;
      EXPECT_EQ(members[i].count, c.counts[i].second) << i;
    }
    // The comment speaks of the first entry, so the order on ties also decides who is named, and
    // with no elections it names A with 0 wins.
    EXPECT_EQ(RankingHistoryViewController::CommentText(members), c.comment);
  }
}

TEST(RankingBoardText, RunningAndClosedElectionsAsTheFavouriteReadsThem) {
  // Each entry ends with the member's rank, the number the board quotes for the favourite.
  const std::vector<MemberData> ranking = {{D, "300", "1"}, {A, "200", "2"}, {E, "150", "3"}, {B, "90", "4"}};
  // The board itself adds the 24:00 after the period, which is set below as two plain dates.
  const std::string running = "第7回総選挙開催中！！！　投票期間は2026/12/01〜2026/12/31 24:00まで！！！　";
  const std::string closed = "第7回総選挙は" + D + "の優勝で幕を閉じました！！！　";
  struct Case {
    const char* what;
    Election::Request request;
    std::vector<MemberData> ranking;
    std::string favorite;
    std::string text;
  };
  // The opening depends on the request and the rest on the favourite. A running election keeps its
  // opening even with an empty ranking, while a closed one then has no winner to name and gives an
  // empty text. A favourite who is absent or not listed drops only the sentence about the rank.
  // With a name listed twice, A at 2 and again at 3, the later entry counts and the text says 3.
  const std::vector<Case> cases = {
      {"running, the favourite second", Election::Request::Now, ranking, A,
       running + A + "は現在2位。クイズに答えて" + A + "を応援しよう！！！"},
      {"running, the favourite not listed", Election::Request::Now, ranking, C, running},
      {"running, no favourite", Election::Request::Now, ranking, "", running},
      {"running, nobody listed yet", Election::Request::Now, {}, A, running},
      {"past, won by the favourite", Election::Request::History, ranking, D,
       closed + "推しメン優勝おめでとうございます！！！　応援ありがとうございました！！！"},
      {"past, the favourite fourth", Election::Request::History, ranking, B,
       closed + B + "は4位でした！！！　応援ありがとうございました！！！"},
      {"past, the favourite not listed", Election::Request::History, ranking, C, closed + "応援ありがとうございました！！！"},
      {"past, no favourite", Election::Request::History, ranking, "", closed + "応援ありがとうございました！！！"},
      {"past, nobody listed", Election::Request::History, {}, A, ""},
      {"nothing asked for reads as a closed election", Election::Request::None, ranking, B,
       closed + B + "は4位でした！！！　応援ありがとうございました！！！"},
      {"a name listed twice: the last entry's rank", Election::Request::Now,
       {{D, "300", "1"}, {A, "200", "2"}, {A, "100", "3"}}, A,
       running + A + "は現在3位。クイズに答えて" + A + "を応援しよう！！！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The election's state is static, so each case starts from a reset. The period and the ranking
    // are written last, where neither call can overwrite them.
    Election::Reset();
    Election::InitRequestData(c.request, "7");
    Election::period = "2026/12/01〜2026/12/31";
    Election::ranking = c.ranking;
    EXPECT_EQ(RankingViewController::BoardText(c.favorite), c.text);
  }
  // Keeps the last case's election from reaching tests that run later in the same process.
  Election::Reset();
}

}  // namespace
}  // namespace vexilora

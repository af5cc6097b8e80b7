#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The texts the election screens build from an answer: the scrolling board
// messages of a running or closed election and of an election history, and
// the winner counts that the history messages talk about. Shared by the
// member election screens and the overall ones, which word them alike.
namespace vexilora::ElectionTexts {

// Counts the wins of the latest winner while a history is walked from the
// latest election back to the oldest, one Add per election: all its wins
// (topCount) and the length of its current run of wins (consecutiveTopCount).
class StreakCounter {
 public:
  explicit StreakCounter(std::string latestWinner) : mLatest(std::move(latestWinner)) {}

  // The winner of the next older election.
  void Add(const std::string& winner);

  std::int32_t topCount = 0;
  std::int32_t consecutiveTopCount = 0;

 private:
  std::string mLatest;
  std::string mPrevious;
  // Whether an election was added yet: an election without votes has the
  // empty name as its winner, so the previous name cannot tell.
  bool mFirst = true;
  bool mStreak = true;
};

// The history board about the latest election `number`, won by `winner`:
// a first win, a run of two or more (with its closing by length) or the n-th
// win. Empty when the latest election had no winner ("").
std::string HistoryBoardText(const std::string& number, const std::string& winner, std::int32_t topCount,
                             std::int32_t consecutiveTopCount);

// The board of a running election: its number and voting period, and when
// the favourite is listed (`favoriteRank` not empty) where they stand.
std::string RunningElectionBoardText(const std::string& number, const std::string& period,
                                     const std::string& favorite, const std::string& favoriteRank);

// The board of a closed election won by `winner`: congratulations when the
// favourite won, else the favourite's place when listed, then the thanks.
std::string ClosedElectionBoardText(const std::string& number, const std::string& winner,
                                    const std::string& favorite, const std::string& favoriteRank);

// The `ranking` text of the last entry named `favorite`, "" when none is.
template <typename Entry>
std::string FavoriteRank(const std::vector<Entry>& ranking, const std::string& favorite) {
  std::string rank;
  for (const auto& entry : ranking)
    if (entry.name == favorite) rank = entry.ranking;
  return rank;
}

}  // namespace vexilora::ElectionTexts

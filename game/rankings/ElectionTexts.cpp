/*
 * Builds the board sentences of running, closed and past elections by joining fixed phrases with
 * the names, numbers and counts handed in. A history walk first feeds StreakCounter one winner per
 * election, newest first, and its two totals then pick the wording in HistoryBoardText. The text
 * functions keep no state.
 */
#include "game/rankings/ElectionTexts.h"

namespace vexilora::ElectionTexts {

namespace {
constexpr const char* kSpace = "\u3000";  // ideographic space between sentences
}

// For winners A, A, B, A the totals end at topCount 3 and consecutiveTopCount 2: B clears mStreak
// for good, so the last A counts as a win but not towards the run.
void StreakCounter::Add(const std::string& winner) {
  if (winner == mLatest) ++topCount;
  if (mFirst) {
    mFirst = false;
    ++consecutiveTopCount;
  } else if (mStreak && winner == mPrevious) {
    ++consecutiveTopCount;
  } else {
    mStreak = false;
  }
  mPrevious = winner;
}

std::string HistoryBoardText(const std::string& number, const std::string& winner, std::int32_t topCount,
                             std::int32_t consecutiveTopCount) {
  // The latest election had no votes, so nobody won it: the board stays
  // empty, as the ranking board of an election without entries does.
  if (winner.empty()) return "";
  const std::string opening = "第" + number + "回総選挙は" + winner + "の";
  const std::string congratulations = winner + "ファンのみなさんおめでとうございます！！！" + kSpace;
  // A topCount of 3 with a run of 1 passes both tests below and is worded as the third win.
  if (topCount == 1) return opening + "初優勝で幕を閉じました！！！" + kSpace + congratulations;
  if (consecutiveTopCount >= 2) {
    std::string text = opening + std::to_string(consecutiveTopCount) + "連覇で幕を閉じました！！！" + kSpace;
    // A run of 5 or more ends here without the congratulations; 3 or 4 get an extra sentence
    // before them.
    if (consecutiveTopCount >= 5) return text + "負け知らずですね！誰が連覇を止めるのでしょうか？！！！";
    if (consecutiveTopCount >= 3) text += std::string("連覇継続中です！！！") + kSpace;
    return text + congratulations;
  }
  return opening + std::to_string(topCount) + "回目の優勝で幕を閉じました！！！" + kSpace + congratulations;
}

std::string RunningElectionBoardText(const std::string& number, const std::string& period,
                                     const std::string& favorite, const std::string& favoriteRank) {
  std::string text = "第" + number + "回総選挙開催中！！！" + kSpace + "投票期間は" + period + " 24:00まで！！！" + kSpace;
  if (!favoriteRank.empty())
    text += favorite + "は現在" + favoriteRank + "位。" + "クイズに答えて" + favorite + "を応援しよう！！！";
  return text;
}

std::string ClosedElectionBoardText(const std::string& number, const std::string& winner,
                                    const std::string& favorite, const std::string& favoriteRank) {
  std::string text = "第" + number + "回総選挙は" + winner + "の" + "優勝で幕を閉じました！！！" + kSpace;
  if (winner == favorite)
    text += std::string("推しメン優勝おめでとうございます！！！") + kSpace;
  else if (!favoriteRank.empty())
    text += favorite + "は" + favoriteRank + "位でした！！！" + kSpace;
  return text + "応援ありがとうございました！！！";
}

}  // namespace vexilora::ElectionTexts

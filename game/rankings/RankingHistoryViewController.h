#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rankings/RankingScreen.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class Board;
class RankingHeader;
struct ElectionHistoryResponseData;

// The member election history (scene "RankingHistory"): every finished
// election, newest first, with its winner (the centre); the plate shows the
// members by how often they were the centre, the comment the most frequent
// one, and the board the latest winner's streak. A row opens that election
// on the ranking screen, which comes back here; back leads to "Top".
//
// Layout parts, besides those of RankingScreen: "TitleBar/TitleText", "Board", "CommentCard/CommentText",
// "HistoryList/Content" (the scrolled list; its first child
// "HeaderBase/RankingHeader" is the plate, the rows follow). Rows come from the template
// "HistoryRow", each named "HistoryRow" + its index from the top.
class RankingHistoryViewController : public RankingScreen {
 public:
  // One finished election of the answer.
  struct ElectionHistory {
    std::string number;
    std::string period;
    std::string name;  // the winner
  };
  // A member and the number of elections they won.
  struct Member {
    std::string name;
    std::int32_t count = 0;
  };

  static constexpr const char* SCENE_NAME = "RankingHistory";
  static constexpr const char* HEADER_TITLE = "センター獲得回数";
  static constexpr float LIST_PADDING = 16.0f;
  static constexpr float ROW_SPACING = 8.0f;

  void OnLoad() override;

  // Sends the history request; an answer with ret 1 fills the screen.
  void LoadHistory();
  // The rows, newest first, counting the latest winner's wins and streak.
  void SetupScrollViewContent();
  // The plate and the comment from the centre counts of mHistory.
  void UpdateCenterCounts();
  void UpdateBoard();
  void OnHistoryRowClicked(const std::string& number);
  void OnBackButtonClicked() override;

  // Every member of the member table with the number of `history`
  // elections they won, most wins first; equal counts keep the table order.
  static std::vector<Member> CenterCounts(const std::vector<ElectionHistory>& history);
  // The comment about the first of `counts` (not empty).
  static std::string CommentText(const std::vector<Member>& counts);

  std::string rowTemplate = "HistoryRow";
  engine::Node* canvas = nullptr;
  Board* board = nullptr;
  engine::Node* titleText = nullptr;
  engine::Text* commentText = nullptr;
  engine::Node* contentOfScrollView = nullptr;
  RankingHeader* rankingHeader = nullptr;

  // The elections of the last answer, oldest first.
  std::vector<ElectionHistory> mHistory;
  // The latest winner's wins, and the length of their current run of wins.
  std::int32_t mTopCount = 0;
  std::int32_t mConsecutiveTopCount = 0;

 private:
  void OnScreenStart() override;
  void OnHistoryAnswer(const ElectionHistoryResponseData& answer);
};

}  // namespace vexilora

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rankings/OverallRankingHeader.h"
#include "game/rankings/RankingScreen.h"
#include "game/server/ResponseRecords.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class Board;

// The overall election history (scene "OverallHistory"): every finished
// overall election, newest first, each row opening that election's ranking
// ("Overall"); a plate with the people who won most often, a comment about
// the leader and a board about the latest winner's streak.
//
// Layout parts (props may name other paths), besides those of RankingScreen:
// "TitleBar/TitleText", "Board", "HistoryList/Content" (the scrolled list),
// whose first child "HeaderBase" holds the plate "OverallRankingHeader" and
// "CommentCard/CommentText". Rows come from the template
// "OverallHistoryRow" (props "rowTemplate"), each with "Button" (the whole
// row), its "IconImage", "NameText", "Text" and "WinnerText".
class OverallHistoryViewController : public RankingScreen {
 public:
  static constexpr const char* HEADER_TITLE = "総合優勝回数";
  // Space above the plate and below the last row, and between two rows.
  static constexpr float LIST_PADDING = 16.0f;
  static constexpr float ROW_SPACING = 12.0f;

  void OnLoad() override;

  // Sends the history request; the answer fills the screen.
  void LoadHistories();
  // Header, list and board of an accepted answer. Throws ResponseError at a
  // history without a ranking (the screen stays as far as it was built).
  void UpdateContents();
  void OnBackButtonClicked() override;

  // The people of the plate: the winners by number of wins (largest first,
  // equal counts in the order they first won), then, while there are fewer
  // than five winners, every other listed person by points (5 for a first
  // place down to 1 for a fifth, one fewer for each further place; largest
  // total first, equal totals in the order of first appearance) with the
  // total as count. Empty without histories. Throws ResponseError at a
  // history without a ranking.
  static std::vector<HeaderPerson> HeaderRanking(const std::vector<OverallHistory>& histories);
  // The comment about the plate's first person.
  static std::string CommentText(const HeaderPerson& leader);
  // The winner of one election: its first listed person.
  static const OverallHistoryPerson& Winner(const OverallHistory& history);

  std::string rowTemplate = "OverallHistoryRow";
  OverallRankingHeader* header = nullptr;
  Board* board = nullptr;
  engine::Node* titleText = nullptr;
  engine::Text* commentText = nullptr;
  engine::Node* contentOfScrollView = nullptr;

  OverallHistoriesEntity overallHistoriesData;
  std::int32_t mTopCount = 0;
  std::int32_t mConsecutiveTopCount = 0;

 private:
  void OnScreenStart() override;
  void UpdateHeader();
  void UpdateList();
  // One row of the list, for `history` won by `winner`, at `index` (0 the newest).
  void AddRow(const OverallHistory& history, const OverallHistoryPerson& winner, std::size_t index);
  void UpdateBoard();
};

}  // namespace vexilora

#pragma once

#include <string>
#include <vector>

#include "game/progression/UserModel.h"
#include "game/rankings/OverallRankingHeader.h"
#include "game/rankings/RankingScreen.h"
#include "game/server/ResponseRecords.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class Board;
class LoadingPopup;

// The overall ranking of one election (scene "Overall"), the election
// AppManager::overallRankingHistoryIdStr names: people of every group with
// their group, points and rank, the player's favourite member marked, a
// plate with the first five and a board about the winner. Back returns to
// the previous screen.
//
// Layout parts (props may name other paths), besides those of RankingScreen: "Board",
// "RankingList/Content" (the scrolled list), whose first child "HeaderBase"
// holds the plate "OverallRankingHeader" and "PeriodCard/PeriodText",
// "LoadingPopup". Rows come from the templates
// "OverallRankingRow" and, for the favourite, "OverallRankingFavoriteRow"
// (props "rowTemplate", "favoriteRowTemplate"), each with "PersonPanel" and
// its "IconImage", "GroupText", "NameText", "PointText", "RankingText",
// "RankingImage" and "CrownImage".
class OverallViewController : public RankingScreen {
 public:
  static constexpr const char* PERIOD_PREFIX = "投票期間：";
  static constexpr const char* LOADING_TITLE = "ロード中";
  // Space above the plate and below the last row, and between two rows.
  static constexpr float LIST_PADDING = 16.0f;
  static constexpr float ROW_SPACING = 12.0f;

  void OnLoad() override;

  // Sends the request for election `number` with the loading popup open;
  // the popup closes when the request ends, however it ends.
  void LoadOverall(const std::string& number);
  // Header, board and list of an accepted answer. Throws ResponseError at a
  // rank that is not a decimal number (the screen stays as far as it was
  // built).
  void UpdateContents();
  void OnBackButtonClicked() override;

  // The people of the plate: every listed person in rank order, with the
  // rank as count. Throws ResponseError at a rank that is not a decimal
  // number.
  static std::vector<HeaderPerson> HeaderRanking(const std::vector<OverallPerson>& ranking);
  // The board about a closed election: its winner, and the favourite's
  // place when listed; "" when nobody is listed.
  static std::string BoardText(const OverallEntity& election, const std::string& favorite);

  std::string rowTemplate = "OverallRankingRow";
  std::string favoriteRowTemplate = "OverallRankingFavoriteRow";
  OverallRankingHeader* header = nullptr;
  engine::Text* periodText = nullptr;
  Board* board = nullptr;
  engine::Node* contentOfScrollView = nullptr;
  LoadingPopup* loadingPopup = nullptr;

  OverallEntity overallData;

  UserModel userModel;

 private:
  void OnScreenStart() override;
  void UpdateHeader();
  void UpdateBoard();
  void UpdateList();
  void CloseLoading();
};

}  // namespace vexilora

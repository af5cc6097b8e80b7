#pragma once

#include <string>
#include <vector>

#include "game/progression/UserModel.h"
#include "game/rankings/RankingScreen.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class Board;
class RankingHeader;
struct ElectionResponseData;
struct MemberData;

// The member election ranking (scene "Ranking"): the members of one
// election, the running one or a past one as Election::request asks, with
// their points and ranks, the election plate and a scrolling message about
// the player's favourite member. The answer is kept in Election, which the
// top and results screens read afterwards. The back button returns to the
// previous screen name.
//
// Layout parts, besides those of RankingScreen: "Board",
// "PeriodCard/PeriodText", "RankingList/Content" (the scrolled list; its
// first child "HeaderBase/RankingHeader" is the plate, the rows follow). Rows come
// from the templates "RankingRow" and, for the favourite, "RankingFavoriteRow";
// each is named "RankingRow" + its index, and is drawn in the member's own
// colour with a bar for the member's share of the votes.
class RankingViewController : public RankingScreen {
 public:
  static constexpr const char* SCENE_NAME = "Ranking";
  static constexpr const char* PERIOD_PREFIX = "投票期間：";
  static constexpr const char* ROW_NAME = "RankingRow";
  static constexpr float LIST_PADDING = 16.0f;
  static constexpr float ROW_SPACING = 8.0f;

  void OnLoad() override;

  // The running election (endpoint get_election_now) or the past election
  // Election::number; both empty the shown answer first and fill the
  // screen once an answer with ret 1 arrives.
  void LoadRankingNow();
  void LoadRankingHistory();
  void UpdateHeader();
  void UpdateBoard();
  // One row per member of Election::ranking; stops at a rank that is not a
  // number (the rows before it stay) by throwing ResponseError.
  void SetupScrollViewContent();
  void OnBackButtonClicked() override;

  // The board message about the election in Election for the favourite
  // member `favorite` ("" when none is set).
  static std::string BoardText(const std::string& favorite);
  // The part of all the votes of `ranking` that `point` is (0 when there
  // are none), which the row's "ShareBar" shows.
  static float VoteShare(const std::string& point, const std::vector<MemberData>& ranking);

  std::string rowTemplate = "RankingRow";
  std::string favoriteRowTemplate = "RankingFavoriteRow";
  engine::Text* periodText = nullptr;
  Board* board = nullptr;
  engine::Node* contentOfScrollView = nullptr;
  RankingHeader* rankingHeader = nullptr;
  UserModel userModel;

 private:
  void OnScreenStart() override;
  void OnElectionAnswer(const ElectionResponseData& answer);
  void AddRow(const MemberData& member, int index);
};

}  // namespace vexilora

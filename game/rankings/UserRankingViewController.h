#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/progression/UserModel.h"
#include "game/rankings/RankingScreen.h"
#include "game/server/ResponseRecords.h"

namespace engine {
class Node;
class ScrollList;
class Text;
class Toggle;
}  // namespace engine

namespace vexilora {

class LoadingPopup;

// The player ranking (scene "UserRanking"): the players ranked by their
// points of one period (this week, this month, all time), among all players
// or among the fans of the player's favourite member
// (AppManager::userRankingType). The player's own line (nickname, icons,
// points, national rank) sits at the top of the list and stays in view
// there, drawn over the rows, while they scroll; the player's own row
// in the list is highlighted; other players' icons come from the image
// store through the image cache.
//
// Every period change (and every close of the settings dialog) starts a new
// load. Loads may overlap; only the answer of the newest one is applied, so
// the list always shows the period of the selected tab, and the loading
// indicator stays until the last load in flight has ended.
//
// Layout parts, besides those of RankingScreen: "TitleBar/SettingsButton",
// "PeriodTabs/WeekToggle", "MonthToggle", "TotalToggle" (one toggle group),
// "RankingList" (the scroll list) with "Content" holding the own line
// "HeaderCell/UserPanel" (NameText, IconImage, MemberPanel/IconImage,
// PointText, RankingText), "LoadingPopup". Rows come from
// the templates "UserRankingRow" and "UserRankingOwnRow".
class UserRankingViewController : public RankingScreen {
 public:
  enum class RankingType : std::int32_t { Total = 0, Week = 1, Month = 2 };

  static constexpr const char* ROW_TEMPLATE = "UserRankingRow";
  static constexpr const char* OWN_ROW_TEMPLATE = "UserRankingOwnRow";
  // The name of every row a rebuild adds, and so of the rows the next one
  // removes.
  static constexpr const char* ROW_NAME = "flag_cell";
  static constexpr const char* LOADING_TITLE = "ロード中";
  static constexpr const char* TITLE_ALL_PLAYERS = "ユーザーランキング";
  static constexpr const char* TITLE_FANS = "推しメンファンランキング";

  // Texts of a row and of the own line.
  // The nickname, or "ファン" + id + "番さん" for a player without one.
  static std::string DisplayName(const UserRankingData& entry);
  // The points of `type`'s period, followed by " pt".
  static std::string RowPointText(const UserRankingData& entry, RankingType type);
  // The own points followed directly by "pt".
  static std::string UserPointText(const std::string& userPoint);
  // "全国" + rank + "位 / " + number of players + "人中".
  static std::string UserRankingText(const std::string& userRanking, const std::string& userNum);

  void OnLoad() override;

  // Nickname, own icon and the favourite member's icon of the own line.
  void SetupUserPanel();
  // Sends the ranking request for mRankingType.
  void LoadRanking();
  // Replaces the rows by those of mRanking and fills the own line's points
  // and rank. Throws ResponseError at a row whose rank is not a number; the
  // rows before it stay.
  void SetupScrollViewContent(const std::string& userPoint, const std::string& userRanking,
                              const std::string& userNum);
  void OnToggleValueChanged();
  void OnUserSettingsButton();
  void OnBackButtonClicked() override;

  RankingType rankingType() const { return mRankingType; }
  // Loads sent whose answer (or failure) has not arrived yet.
  int loadsInFlight() const { return mLoadsInFlight; }

  // Widgets (found in OnLoad; null when the layout has none).
  engine::Node* canvas = nullptr;
  engine::Node* contentOfScrollView = nullptr;
  engine::Text* userNameText = nullptr;
  engine::Node* userIconImage = nullptr;
  engine::Node* memberIconImage = nullptr;
  engine::Toggle* weekToggle = nullptr;
  engine::Toggle* monthToggle = nullptr;
  engine::Toggle* totalToggle = nullptr;
  LoadingPopup* loadingPopup = nullptr;

  UserModel userModel;

 private:
  void OnScreenStart() override;
  // The period of the first toggle that is on (week, month, total) and a
  // load of it; nothing when none is on.
  void ChoosePeriodAndLoad();
  void ApplyAnswer(const UserRankingResponseData& data);
  void EndLoad();
  class RowPictures;
  void AddRow(const UserRankingData& entry, bool own, RowPictures& pictures);
  // Stacks the own line and the rows from the top of the list and sizes the
  // list's content to them.
  void LayoutContent();
  // Keeps the own line at the top of the list's view, whatever the scroll.
  void PinOwnLine();

  RankingType mRankingType = RankingType::Week;
  std::vector<UserRankingData> mRanking;
  engine::Text* mUserPointText = nullptr;
  engine::Text* mUserRankingText = nullptr;
  // The own nickname's font size in the layout, the largest it is drawn at.
  float mUserNameSize = 0.0f;
  engine::Node* mOwnLine = nullptr;  // "HeaderCell", the own line's cell
  engine::ScrollList* mList = nullptr;
  // Where the stacking places the own line, with the list at rest.
  float mOwnLineRestY = 0.0f;
  // Number of the newest load; an answer of an older one is dropped.
  std::uint64_t mLoadSequence = 0;
  int mLoadsInFlight = 0;
};

}  // namespace vexilora

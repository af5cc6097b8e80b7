#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Tween.h"
#include "game/progression/UserModel.h"
#include "game/screens/top/PlayerStart.h"
#include "game/screens/top/TopBonuses.h"
#include "game/screens/top/TopElectionPresenter.h"
#include "game/screens/top/TopMusic.h"
#include "game/screens/top/TopOverlays.h"
#include "game/screens/top/UpdateCheck.h"
#include "game/server/NetworUtils.h"
#include "game/ui/AppLog.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class FavoriteSettingButton;
class Header;
class LoadingPopup;

// The top screen (scene "Top"), the first screen of the app and the hub the
// other areas return to. Each visit makes sure the player exists on the
// server (PlayerStart), runs the once-a-day update check (UpdateCheck) with
// its daily bonuses (TopBonuses), shows the latest election result
// (TopElectionPresenter), expires the picture cache (ImageCacheExpiry) and
// plays the top music (TopMusic); this controller wires them in that order
// and owns the header, the favourite member and the buttons. The play
// button downloads the quiz catalogue when needed and opens level select;
// the back key quits the game. While the no-network notice is up, the
// overlays the visit brings wait until the player has closed it
// (TopOverlays). Arriving right after the member screen made another member
// the favourite, the favourite card greets them once: the card and the face
// pop, the card flashes in the member's colour and a few sparkles burst from
// the face; nothing waits for it.
//
// Layout children it looks for (each optional, so a layout may leave one
// out): "Header", "FavoriteSettingButton", "FavoriteCard/FavoriteNameText",
// "FavoriteCard/Flash", "FavoriteSparkles" (the sparkles, children placed
// where they fly to),
// "LoadingPopup", "LevelButton" (the pulsing play button),
// "UserMemberButton", "StoreButton", the round buttons "RankingButtons/" +
// "RankingButton", "RankingHistoryButton", "UserRankingButton",
// "UserMemberRankingButton" and "OverallRankingButton"; and those of its
// parts.
class TopViewController : public engine::Behaviour {
 public:
  static constexpr const char* SCENE_NAME = "Top";
  // The previous-screen marker of a trip to "Member" forced by the play
  // button while no favourite member is set.
  static constexpr const char* TOP_POPUP = "TopPopup";
  static constexpr const char* LOADING_TITLE = "ロード中";
  static constexpr const char* NO_FAVORITE_TEXT = "未設定";
  // Title of the nickname dialog a player without a nickname meets before
  // the player ranking.
  static constexpr const char* NICKNAME_FOR_RANKING_TITLE = "ニックネームを入力すると見れます";
  static constexpr float LEVEL_BUTTON_PULSE_SCALE = 1.05f;
  static constexpr double LEVEL_BUTTON_PULSE_DURATION = 1.0;
  // The greeting of a new favourite: the face grows by this much and back
  // within the pop's duration, the card, almost as wide as the screen, by
  // half as much; the flash peaks at this opacity; the sparkles fly out and
  // fade within their duration.
  static constexpr float FAVORITE_POP_SCALE = 1.08f;
  static constexpr float FAVORITE_CARD_POP_SCALE = 1.04f;
  static constexpr double FAVORITE_POP_DURATION = 0.35;
  static constexpr float FAVORITE_FLASH_OPACITY = 0.35f;
  static constexpr double FAVORITE_FLASH_DURATION = 0.5;
  static constexpr double FAVORITE_SPARKLE_DURATION = 0.6;

  void OnLoad() override;
  void OnStart() override;
  void OnFrame(double dt) override;
  void OnPause(bool paused) override;
  void OnDestroy() override;

  // The screen's buttons.
  void DidTapLevel();
  void DidTapUserMember();
  void DidTapStore();
  void DidTapRanking();
  void DidTapRankingHistory();
  void DidTapUserRanking();
  void DidTapUserMemberRanking();
  void DidTapOverallRanking();

  const UpdateCheck& updateCheck() const { return mUpdateCheck; }

 private:
  // The favourite member's icon and name; greets a new favourite the first
  // time it shows them.
  void ShowFavorite();
  void GreetFavorite(const std::string& member);
  // The header and the favourite again, after the record changed.
  void ShowUser();
  void DownloadQuizData();
  void CheckFavorite();
  // The player ranking (after userRankingType is set): a favourite is
  // needed, and a nickname, asked for first when missing.
  void OpenUserRanking();
  void ConnectButtons();
  void StartLevelButtonPulse();

  Header* mHeader = nullptr;
  // The favourite member's name beside the icon ("未設定" while none is set).
  engine::Text* mFavoriteNameText = nullptr;
  FavoriteSettingButton* mFavoriteSettingButton = nullptr;
  engine::Node* mFavoriteCard = nullptr;
  engine::Node* mFavoriteSparkles = nullptr;
  // The member the member screen has just made the favourite, until the
  // card has greeted them; "" on an ordinary visit.
  std::string mNewFavorite;
  LoadingPopup* mLoadingPopup = nullptr;
  engine::Node* mLevelButton = nullptr;
  engine::Node* mStoreButton = nullptr;

  UserModel mUserModel;
  NetworUtils mNetworkUtils;
  AppLog mAppLog;
  TopOverlays mOverlays;
  PlayerStart mPlayerStart{*this, mUserModel, mNetworkUtils, mOverlays, [this] { ShowUser(); }};
  TopBonuses mBonuses{*this, mUserModel, mOverlays};
  TopElectionPresenter mElection{*this, mUserModel, mNetworkUtils};
  UpdateCheck mUpdateCheck{*this, mUserModel, mNetworkUtils, mOverlays,
                           {[this] {
                              mElection.UpdateElectionTexts();
                              ShowFavorite();
                            },
                            [this](const std::string& now) { mBonuses.Offer(now); }}};
  TopMusic mMusic;
  engine::Tween mLevelButtonPulse;
};

}  // namespace vexilora

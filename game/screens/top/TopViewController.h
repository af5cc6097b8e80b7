#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Tween.h"
#include "game/profile/SoundModel.h"
#include "game/progression/DailyHeartGiftModel.h"
#include "game/progression/LoginBonusModel.h"
#include "game/progression/UserModel.h"
#include "game/server/NetworUtils.h"
#include "game/server/ResponseRecords.h"
#include "game/ui/AppLog.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class Board;
class FavoriteSettingButton;
class Header;
class LoadingPopup;
class LoginBonusScreen;
class NetworkPopup;
class RankingHeader;
struct CheckUpdateResponseData;

// The top screen (scene "Top"), the first screen of the app and the hub the
// other areas return to. Each visit makes sure the player exists on the
// server (creating them on the first start), refreshes the local record from
// the server, runs the once-a-day update check with its daily bonuses, shows
// the latest election result, expires the picture cache and plays the top
// music. The play button downloads the quiz catalogue when needed and opens
// level select; the back key quits the game. While the no-network notice is
// up, the overlays the visit brings (the login bonus, the heart gift, the
// screen's dialogs) wait until the player has closed it.
//
// Layout children it looks for (each optional, so a layout may leave one
// out): "Header", "CommentText", "RankingHeader", "Board",
// "ElectionPlaceholder" (the shimmer over the election plate until a result
// is shown), "FavoriteSettingButton", "FavoriteCard/FavoriteNameText", "LoadingPopup", "NetworkPopup", "LevelButton"
// (the pulsing play button, which is also `levelButtonObj`),
// "UserMemberButton", "StoreButton", the round buttons "RankingButtons/" +
// "RankingButton", "RankingHistoryButton", "UserRankingButton",
// "UserMemberRankingButton" and "OverallRankingButton", "LoginBonusScreen".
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
  // Seconds between granting the heart gift and showing its popup.
  static constexpr double HEART_GIFT_POPUP_DELAY = 0.1;
  static constexpr float LEVEL_BUTTON_PULSE_SCALE = 1.05f;
  static constexpr double LEVEL_BUTTON_PULSE_DURATION = 1.0;
  // The placeholder's shimmer: its shapes breathe between this opacity and
  // full in this many seconds; it fades out in PLACEHOLDER_FADE once a
  // result is shown.
  static constexpr float PLACEHOLDER_SHIMMER_LOW = 0.45f;
  static constexpr double PLACEHOLDER_SHIMMER_DURATION = 0.9;
  static constexpr double PLACEHOLDER_FADE = 0.3;
  // Days after which the picture cache is emptied.
  static constexpr std::int64_t IMAGE_CACHE_DAYS = 2;

  // A version text as one integer: the part at position i of n parts times
  // 10^(n - 1 - i) (the power in single precision, cut to an integer), summed.
  // "1.2.3" gives 123. Throws ResponseError when a part is not a number.
  static std::int32_t VersionNumber(const std::string& version);
  // The app's own version text (a build setting).
  static std::string AppVersion();
  // Whether an update check passed on the local calendar day of `now`.
  static bool IsUpdateCheckedToday(engine::LocalDateTime now);

  void OnLoad() override;
  void OnStart() override;
  void OnFrame(double dt) override;
  void OnPause(bool paused) override;
  void OnDestroy() override;

  // Steps of the visit, also reachable by the screen's buttons.
  void CreateUser();
  void RefreshUser();
  void CheckUpdate();
  void LoadElectionResult();
  void UpdateElectionTexts();
  void ExpireImageCache();
  void DidTapLevel();
  void DidTapUserMember();
  void DidTapStore();
  void DidTapRanking();
  void DidTapRankingHistory();
  void DidTapUserRanking();
  void DidTapUserMemberRanking();
  void DidTapOverallRanking();

  std::int32_t ServerQuizUpdateId() const { return mServerQuizUpdateId; }

  // Widgets (found in OnLoad; null when the layout has none).
  engine::Node* canvas = nullptr;
  Header* header = nullptr;
  engine::Text* commentText = nullptr;
  // The favourite member's name beside the icon ("未設定" while none is set).
  engine::Text* favoriteNameText = nullptr;
  RankingHeader* rankingHeader = nullptr;
  engine::Node* electionPlaceholder = nullptr;
  Board* board = nullptr;
  FavoriteSettingButton* favoriteSettingButton = nullptr;
  LoadingPopup* loadingPopup = nullptr;
  NetworkPopup* networkPopup = nullptr;
  engine::Node* levelButtonObj = nullptr;
  engine::Node* rankingButton = nullptr;
  engine::Node* rankingHistoryButton = nullptr;
  engine::Node* userRankingButton = nullptr;
  engine::Node* userMemberRankingButton = nullptr;
  engine::Node* overallRankingButton = nullptr;
  engine::Node* levelButton = nullptr;
  engine::Node* userMemberButton = nullptr;
  engine::Node* storeButton = nullptr;
  LoginBonusScreen* loginBonusScreen = nullptr;

  // Models of this visit.
  UserModel userModel;
  LoginBonusModel loginBonusModel;
  DailyHeartGiftModel dailyHeartGiftModel;
  SoundModel soundModel;
  NetworUtils networkUtils;
  AppLog appLog;

 private:
  void ShowCreateUserError(std::int32_t code);
  // The election texts of one result, and the placeholder taken away.
  void ShowElection(const std::string& number, const std::vector<MemberData>& ranking);
  // Until a result is shown: the last one this screen showed, or the shimmer.
  void ShowLastElection();
  // The favourite member's icon and name.
  void ShowFavorite();
  void OnCheckUpdate(const CheckUpdateResponseData& answer);
  // The log entry now, the popup HEART_GIFT_POPUP_DELAY later.
  void AnnounceDailyHeartGift();
  void DownloadQuizData();
  void CheckFavorite();
  // The player ranking (after userRankingType is set): a favourite is
  // needed, and a nickname, asked for first when missing.
  void OpenUserRanking();
  void ConnectButtons();
  void StartLevelButtonPulse();
  void PlayClickSound();
  void OpenYesPopup(const std::string& title, std::function<void()> onClosed = nullptr);
  // Opens an overlay of this screen: at once, or, while the network notice
  // is up, once the player has closed it (in the order asked), so that the
  // notice is never buried under the bonuses or dialogs that arrive with it.
  void AfterNetworkNotice(std::function<void()> open);

  std::int32_t mServerQuizUpdateId = 0;
  std::vector<std::function<void()>> mAfterNetworkNotice;
  engine::Tween mLevelButtonPulse;
  engine::Tween mPlaceholderShimmer;
};

}  // namespace vexilora

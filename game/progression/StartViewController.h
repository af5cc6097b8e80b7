#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/media/AudioSource.h"
#include "game/play/PlayModel.h"
#include "game/progression/ChallengeModel.h"
#include "game/progression/RecoverCounter.h"
#include "game/progression/UserModel.h"
#include "game/progression/WeekChallengeModel.h"
#include "game/server/NetworUtils.h"

namespace engine {
class Image;
class Node;
class Text;
class Toggle;
}  // namespace engine

namespace vexilora {

class ChallengeView;
class Header;
class HeartCountView;
class LoadingPopup;
class NetworkPopup;
class PlayItemCountView;
class RewardMovie;

// The "Start" screen between level select and the quiz: the hearts with the
// recovery countdown, the current daily or weekly challenge, and the eight
// play items the player may switch on for the next play (seven used from
// stock or paid in coins, the no-ad item paid in gems). Start spends a heart
// and the chosen items, draws the play and downloads its pictures, then
// opens "Quiz"; back opens "Level". This screen is where each process first
// learns the server's clock, which anchors the heart recovery, expires the
// no-ad item and redraws the challenges.
//
// Layout parts (props may name other paths): "Header", "NoticeText",
// "ItemPanel/Item1" … "Item8" (switches, item id + 1, each with its count
// view "Count" for items 1 … 7), "ChallengePanel" (its picture is the panel
// background; "ChallengePanel/ChallengeView"), "HeartCountView" (its
// "Button" opens the heart exchange), "StartButton", "TitleBar/BackButton",
// "NetworkPopup", and the rewarded video ("RewardUtility", "RewardMovie").
// Clips: props "itemToggleOnClip", "itemToggleOffClip", "startClip",
// "closeClip".
class StartViewController : public engine::Behaviour {
 public:
  static constexpr int ITEM_NO_AD = 7;
  static constexpr int COUNTED_ITEM_NUM = 7;
  static constexpr int NO_AD_GEM_NUM = 20;
  static constexpr const char* DEFAULT_NOTICE = "使用するアイテムを選択してください";
  static constexpr const char* LOADING_TITLE = "ロード中";
  static constexpr const char* SERVER_TIME_FAILED = "サーバー時間取得失敗1";
  static constexpr const char* SERVER_TIME_REFUSED = "サーバー時間取得失敗2";
  static constexpr const char* DAILY_PANEL_SPRITE = "StartViewController/itemselect_base";
  static constexpr const char* WEEKLY_PANEL_SPRITE = "StartViewController/itemselect_weekly_base";

  void OnLoad() override;
  void OnStart() override;
  void OnFrame(double dt) override;
  void OnPause(bool paused) override;
  void OnBackKey() override;
  void OnDestroy() override;

  // Whether the chosen counted items that are not in stock can all be paid.
  bool CanBuyItems();
  // Whether `itemId` can be added to the chosen items: in stock, or its price
  // on top of the chosen items' fits in the coins held.
  bool CanBuyItem(int itemId);
  // The coins the chosen counted items without stock would cost.
  std::int64_t ChosenItemsCoinCost();

  void UpdatePlayItemViews();
  void UpdateNoAdView();
  void UpdateHeartView();
  void UpdateChallengeView();

  // A switch changed (the switch shows the new state already).
  void DidTapItem(int itemId, bool isOn);
  void DidTapStart();
  void DidTapBack();
  void DidTapHeart();
  // Spends the heart and the items and opens the quiz.
  void WillStartPlay();

  // The answer of "/get_datetime.py" when the screen starts.
  void ApplyServerTime(const std::string& datetimeNow);
  void ServerTimeFailed(const std::string& message);

  // True from a start until the quiz opens or the start ends in an error.
  bool IsStarting() const { return mStarting; }

  engine::Node* canvas = nullptr;
  Header* header = nullptr;
  engine::Text* noticeText = nullptr;
  std::vector<engine::Toggle*> playItemToggles;
  engine::Image* baseImage = nullptr;
  std::vector<PlayItemCountView*> playItemCountViews;
  HeartCountView* heartCountView = nullptr;
  ChallengeView* challengeView = nullptr;
  engine::Node* startButton = nullptr;
  engine::Node* heartButton = nullptr;
  engine::Node* backButton = nullptr;
  engine::Node* loadingIndicator = nullptr;
  NetworkPopup* networkPopup = nullptr;
  RewardMovie* rewardMovie = nullptr;
  engine::AudioClip itemToggleOnClip;
  engine::AudioClip itemToggleOffClip;
  engine::AudioClip startClip;
  engine::AudioClip closeClip;

  NetworUtils networkUtils;
  UserModel userModel;
  PlayModel playModel;
  ChallengeModel challengeModel;
  WeekChallengeModel weekChallengeModel;
  RecoverCounter recoverCounter;

 private:
  bool IsWeek() const { return playModel.IsWeekChallenge(); }
  void OpenExchangeCoin();
  void OpenExchangeHeart();
  void OpenNoCoinPopup();
  void RequestServerTime();
  void ImagesLoaded();
  void ImagesFailed();
  void BuyNoAdAndStart();
  void StartFailed();
  void ChargeItems();
  void LocalRecoveryCheck();
  void SetNotice(int itemId, bool isOn);
  LoadingPopup* Loading() const;

  bool mStarting = false;
  bool mLoadingImages = false;
};

}  // namespace vexilora

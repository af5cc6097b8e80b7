/*
 * Runs the screen before a play, where the player picks items, checks hearts and the challenge,
 * and starts the quiz. Loading finds the layout parts, reads the records and restores the chosen
 * items; starting asks for the server's time, which then refreshes the no-ad state, the heart
 * counter and the challenge. A tap on start passes through several checks, draws the quiz, loads
 * its pictures, buys the no-ad item if chosen, and last takes the heart and the items. The item
 * choice lives in playModel and the stock, coins, gems and hearts in userModel, so the views are
 * redrawn after either changes.
 */
#include "game/progression/StartViewController.h"

#include <exception>
#include <string>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/SoundManager.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/DateTimeUtils.h"
#include "game/foundation/RecordTransaction.h"
#include "game/play/ItemValue.h"
#include "game/progression/AppReviewRequest.h"
#include "game/progression/ChallengeView.h"
#include "game/progression/ExchangeCoinScreen.h"
#include "game/progression/ExchangeHeartScreen.h"
#include "game/progression/Header.h"
#include "game/progression/HeartCountView.h"
#include "game/progression/PlayItemCountView.h"
#include "game/progression/ToggleExt.h"
#include "game/quiz/QuizImages.h"
#include "game/quiz/QuizModel.h"
#include "game/server/Endpoints.h"
#include "game/server/InternetAccess.h"
#include "game/ui/DialogParts.h"
#include "game/ui/LoadingPopup.h"
#include "game/ui/NetworkPopup.h"
#include "game/ui/Popup.h"
#include "game/ui/RewardMovie.h"
#include "game/ui/SaveFailureNotice.h"

namespace vexilora {

// --- load ---

void StartViewController::OnLoad() {
  engine::Node& root = node();
  canvas = &root;  // the controller sits on the scene's canvas
  header = views::BehaviourAt<Header>(root, views::Prop(props(), "header", "Header"));
  noticeText = views::TextAt(root, views::Prop(props(), "noticeText", "NoticeText"));

  const std::string items = views::Prop(props(), "items", "ItemPanel");
  // Both lists get their full length first, so an item missing from the layout leaves a null at
  // its own index and the others keep index equal to item id. Code that reads a slot must expect
  // null.
  playItemToggles.assign(ITEM_TYPE_NUM, nullptr);
  playItemCountViews.assign(COUNTED_ITEM_NUM, nullptr);
  for (int i = 0; i < ITEM_TYPE_NUM; ++i) {
    // The layout counts from one and the code from zero: item 0 is the node "Item1".
    engine::Node* item = root.Find(items + "/Item" + std::to_string(i + 1));
    if (!item || !item->toggle()) {
      engine::Log::Error("pre-play: the layout has no switch for item {}", i);
      continue;
    }
    playItemToggles[i] = item->toggle();
    if (i < COUNTED_ITEM_NUM) playItemCountViews[i] = views::BehaviourAt<PlayItemCountView>(*item, "Count");
  }

  if (auto* panel = root.Find(views::Prop(props(), "challengePanel", "ChallengePanel"))) {
    baseImage = panel->image() ? panel->image() : &panel->AddImage();
    challengeView = panel->FindBehaviourInChildren<ChallengeView>();
  }
  heartCountView = views::BehaviourAt<HeartCountView>(root, views::Prop(props(), "heartCountView", "HeartCountView"));
  heartButton = heartCountView ? heartCountView->button : nullptr;
  startButton = root.Find(views::Prop(props(), "startButton", "StartButton"));
  backButton = root.Find(views::Prop(props(), "backButton", "TitleBar/BackButton"));
  networkPopup = views::BehaviourAt<NetworkPopup>(root, views::Prop(props(), "networkPopup", "NetworkPopup"));
  rewardMovie = root.FindBehaviourInChildren<RewardMovie>();

  itemToggleOnClip = DialogParts::ClipProp(*this, "itemToggleOnClip", "sounds/on");
  itemToggleOffClip = DialogParts::ClipProp(*this, "itemToggleOffClip", "sounds/off");
  startClip = DialogParts::ClipProp(*this, "startClip", "sounds/start");
  closeClip = DialogParts::ClipProp(*this, "closeClip", "sounds/off");

  loadingIndicator = &Popup::CreateLoadingIndicator(*canvas);

  // The player's record comes first: the recovery check and the coin check below both work on
  // userModel.
  userModel.Load();
  recoverCounter.Load();
  LocalRecoveryCheck();
  // Only the challenge of the current mode is loaded, so every later use of the two models has to
  // branch on IsWeek() in the same way.
  if (IsWeek())
    weekChallengeModel.Load();
  else
    challengeModel.Load();

  // A choice remembered from an earlier play that the coins no longer pay
  // for is dropped as a whole.
  if (!CanBuyItems()) {
    playModel.ResetItems();
    OpenNoCoinPopup();
  }
  // The switches are set without their callback and connected only at the end, so restoring a
  // choice neither plays the tap sound nor runs the price checks of DidTapItem.
  for (int i = 0; i < COUNTED_ITEM_NUM; ++i)
    ToggleExt::SetIsOnWithoutCallback(playItemToggles[i], playModel.IsItemSelected(i));
  UpdateNoAdView();
  for (int i = 0; i < ITEM_TYPE_NUM; ++i)
    if (auto* toggle = playItemToggles[i])
      toggle->onValueChanged.Connect([this, i](bool isOn) { DidTapItem(i, isOn); });
}

// --- start ---

void StartViewController::OnStart() {
  if (rewardMovie) {
    // The first callback grants the heart for the movie; the second only tells the player that
    // there is no movie to show.
    rewardMovie->Setup(
        [this] {
          userModel.IncrementHeart();
          UpdateHeartView();
        },
        [this] { Popup::OpenYesPopup(*canvas, Popup::RewardMovieNoAd); });
  }

  if (auto* sound = SoundManager::Instance()) sound->StartBgm(SoundManager::BGM_SELECT);
  if (InternetAccess::NotActive() && networkPopup) networkPopup->Show();

  AppReviewRequest::RequestIfNeeded(networkUtils, Token());
  RequestServerTime();
  playModel.Reset();

  views::SetText(noticeText, DEFAULT_NOTICE);
  UpdatePlayItemViews();
  UpdateHeartView();
  UpdateChallengeView();
  if (header) header->UpdateParams();

  views::Bind(startButton, [this] { DidTapStart(); });
  views::Bind(backButton, [this] { DidTapBack(); });
  views::Bind(heartButton, [this] { DidTapHeart(); });
}

// Runs on every frame, so the heart view is redrawn only when CountFrame reports a change.
void StartViewController::OnFrame(double /*dt*/) {
  if (recoverCounter.IsInitialized() && recoverCounter.CountFrame(userModel)) UpdateHeartView();
}

void StartViewController::OnPause(bool paused) {
  if (!paused) LocalRecoveryCheck();
}

void StartViewController::OnBackKey() { DidTapBack(); }

// The picture storage is shared and outlives this screen. ImagesLoaded clears the flag before the
// quiz scene is loaded, so a successful start keeps its pictures and only a load still under way
// is cancelled.
void StartViewController::OnDestroy() {
  // Pictures still on their way belong to a start that will not happen.
  if (mLoadingImages) QuizModel::quizImageStorage.Cancel();
  mLoadingImages = false;
}

// Called at load and on each return from pause, to catch up on recovery from the time that passed
// without frames.
void StartViewController::LocalRecoveryCheck() {
  if (recoverCounter.IsInitialized() && recoverCounter.CheckLocalRecovery(userModel)) UpdateHeartView();
}

// --- server time ---

void StartViewController::RequestServerTime() {
  // Passing Token() binds the callbacks to this screen, so they can use its members without a
  // check of their own. A refusal by the server and a missing answer show different messages.
  networkUtils.Request<DateTimeResponseData>(
      "get_datetime", Endpoints::DateTime(),
      [this](const DateTimeResponseData& data) {
        if (data.ret == 1)
          ApplyServerTime(data.datetime_now);
        else
          ServerTimeFailed(SERVER_TIME_REFUSED);
      },
      [this] { ServerTimeFailed(SERVER_TIME_FAILED); }, Token());
}

void StartViewController::ApplyServerTime(const std::string& datetimeNow) {
  // A date-time that does not read throws here, before anything changed, and
  // ends the request in its failure path.
  userModel.UpdateNoAd(datetimeNow);
  UpdateNoAdView();
  // A counter that is already running keeps its own state; the server's time only sets up one that
  // is not initialized yet.
  if (!recoverCounter.IsInitialized()) recoverCounter.ReceiveServerTime(datetimeNow, userModel);
  UpdateHeartView();
  if (IsWeek()) {
    if (weekChallengeModel.CanReset(datetimeNow)) weekChallengeModel.ChallengeReset();
  } else if (challengeModel.CanReset(datetimeNow)) {
    challengeModel.ChallengeReset();
  }
  UpdateChallengeView();
}

void StartViewController::ServerTimeFailed(const std::string& message) {
  if (challengeView) challengeView->NetworkErrorUI();
  Popup::OpenYesPopup(*canvas, message);
}

// --- items ---

std::int64_t StartViewController::ChosenItemsCoinCost() {
  // An item in stock costs no coins. With two chosen items priced 100 and 200, and stocks of 0 and
  // 3, the sum is 100.
  std::int64_t sum = 0;
  for (int i = 0; i < COUNTED_ITEM_NUM; ++i)
    if (playModel.IsItemSelected(i) && userModel.GetItemNum(i) <= 0) sum += ItemValue::needCoinNum[i];
  return sum;
}

bool StartViewController::CanBuyItems() { return ChosenItemsCoinCost() <= userModel.Entity().coinNum; }

// Expects an item that is not selected yet, since ChosenItemsCoinCost() would otherwise count its
// price twice. With 200 coins already bound by other items, one priced 100 needs at least 300
// coins. Ids outside the counted items are refused.
bool StartViewController::CanBuyItem(int itemId) {
  if (itemId < 0 || itemId >= COUNTED_ITEM_NUM) return false;
  if (userModel.GetItemNum(itemId) >= 1) return true;
  return userModel.Entity().coinNum >= ChosenItemsCoinCost() + ItemValue::needCoinNum[itemId];
}

void StartViewController::UpdatePlayItemViews() {
  for (int i = 0; i < COUNTED_ITEM_NUM; ++i) {
    auto* view = playItemCountViews[i];
    if (!view) continue;
    const std::int32_t stock = userModel.GetItemNum(i);
    // Shows what would be left after this play: a stock of 3 becomes 2 when the item is selected,
    // while a stock of 0 stays 0 because coins pay for it.
    const std::int32_t left = stock > 0 && playModel.IsItemSelected(i) ? stock - 1 : stock;
    view->SetItemNum(stock, left, ItemValue::needCoinNum[i]);
  }
}

void StartViewController::UpdateNoAdView() {
  engine::Toggle* toggle = playItemToggles.size() > ITEM_NO_AD ? playItemToggles[ITEM_NO_AD] : nullptr;
  if (!toggle) return;
  // While a no-ad period runs, the switch is off and locked, so a second one cannot be bought on
  // top of it.
  if (userModel.IsNoAd()) {
    ToggleExt::SetIsOnWithoutCallback(toggle, false);
    toggle->interactable = false;
  } else {
    ToggleExt::SetIsOnWithoutCallback(toggle, playModel.IsItemSelected(ITEM_NO_AD));
    toggle->interactable = true;
  }
}

void StartViewController::SetNotice(int itemId, bool isOn) {
  views::SetText(noticeText, isOn ? ItemValue::descriptions[itemId] : std::string(DEFAULT_NOTICE));
}

// A refused tap puts the switch back without its callback, which would otherwise enter this method
// again, and returns before playModel changes. Nothing is paid here: gems are taken in
// BuyNoAdAndStart, stock and coins in ChargeItems.
void StartViewController::DidTapItem(int itemId, bool isOn) {
  if (itemId < 0 || itemId >= ITEM_TYPE_NUM) return;
  if (itemId == ITEM_NO_AD) {
    if (userModel.IsNoAd()) {
      UpdateNoAdView();
      return;
    }
    if (isOn && userModel.Entity().gemNum < NO_AD_GEM_NUM) {
      ToggleExt::SetIsOnWithoutCallback(playItemToggles[itemId], false);
      Popup::OpenNoGemPopup(*canvas, nullptr);
      return;
    }
  } else if (isOn && !CanBuyItem(itemId)) {
    ToggleExt::SetIsOnWithoutCallback(playItemToggles[itemId], false);
    OpenNoCoinPopup();
    return;
  }
  DialogParts::PlaySe(isOn ? itemToggleOnClip : itemToggleOffClip);
  // The selection must be stored before the item views are updated, because they read it to work
  // out the remaining stock.
  playModel.SetItemSelected(itemId, isOn);
  SetNotice(itemId, isOn);
  UpdatePlayItemViews();
}

// --- hearts, challenge ---

void StartViewController::UpdateHeartView() {
  if (heartCountView)
    heartCountView->UpdateItems(userModel.Entity().heartNum, recoverCounter.GetRemainingTimeStr());
}

void StartViewController::UpdateChallengeView() {
  // The panel's picture is set before the check for the challenge view, since the layout may have
  // one without the other.
  if (baseImage) baseImage->sprite = IsWeek() ? WEEKLY_PANEL_SPRITE : DAILY_PANEL_SPRITE;
  if (!challengeView) return;
  challengeView->SetupUI(IsWeek());
  if (IsWeek())
    challengeView->UpdateUI(true, weekChallengeModel.CurrentStepTitle(), weekChallengeModel.CurrentStepId());
  else
    challengeView->UpdateUI(false, challengeModel.CurrentStepTitle(), challengeModel.CurrentStepId());
}

// --- popups and exchanges ---

void StartViewController::OpenExchangeCoin() {
  ExchangeCoinScreen::Open(*canvas, [this] {
    if (header) header->UpdateParams();
  });
}

void StartViewController::OpenExchangeHeart() {
  ExchangeHeartScreen::Open(
      *canvas,
      [this] {
        UpdateHeartView();
        if (header) header->UpdateParams();
      },
      [this] {
        if (rewardMovie) rewardMovie->PlayCM();
      });
}

void StartViewController::OpenNoCoinPopup() {
  Popup::OpenNoCoinPopup(*canvas, [this] { OpenExchangeCoin(); });
}

void StartViewController::DidTapHeart() {
  views::PlayPopupOpen();
  OpenExchangeHeart();
}

void StartViewController::DidTapBack() {
  DialogParts::PlaySe(closeClip);
  engine::SceneManager::Load("Level");
}

// --- start ---

LoadingPopup* StartViewController::Loading() const {
  return loadingIndicator ? loadingIndicator->Get<LoadingPopup>() : nullptr;
}

void StartViewController::DidTapStart() {
  // Stays set from the accepted tap until the start fails or the gems run short, so a second tap
  // cannot charge twice. The checks below return before it is set, which lets the player try
  // again.
  if (mStarting) return;
  // A play whose results cannot be saved would be lost at exit: it waits
  // until the data folder takes files again.
  if (DataDirectory::SavesFailing() && !DataDirectory::CheckWritable()) {
    SaveFailureNotice::Show(*canvas);
    return;
  }
  engine::Toggle* noAd = playItemToggles.size() > ITEM_NO_AD ? playItemToggles[ITEM_NO_AD] : nullptr;
  // Gems are checked here again because the switch may be on from a remembered choice, which never
  // passed through DidTapItem.
  if (noAd && noAd->isOn() && userModel.Entity().gemNum < NO_AD_GEM_NUM) {
    ToggleExt::SetIsOnWithoutCallback(noAd, false);
    playModel.SetItemSelected(ITEM_NO_AD, false);
    Popup::OpenNoGemPopup(*canvas, nullptr);
    return;
  }
  if (userModel.IsNoHeart()) {
    Popup::OpenNoHeartPopup(
        *canvas, [this] { OpenExchangeHeart(); },
        [this] {
          if (rewardMovie) rewardMovie->PlayCM();
        });
    return;
  }

  DialogParts::PlaySe(startClip);
  try {
    QuizModel::SetupPlayQuiz(playModel.GetPlayLevel());
  } catch (const std::exception& e) {
    // No catalogue in memory, or one that cannot fill this level.
    engine::Log::Warn("pre-play: the play of level {} cannot be drawn: {}", playModel.GetPlayLevel(), e.what());
    Popup::OpenYesPopup(*canvas, Popup::DataFetchError);
    return;
  }
  // Both flags are set before the pictures are requested, so a callback that runs at once can
  // clear them and is not overwritten afterwards.
  mStarting = true;
  mLoadingImages = true;
  if (auto* loading = Loading()) loading->Open(LOADING_TITLE);
  // This request takes no token, so each callback has to test whether the screen is still alive
  // before it touches a member.
  const engine::LifeToken self = Token();
  QuizModel::SetupPlayQuizImages(
      [this, self] {
        if (!engine::IsExpired(self)) ImagesLoaded();
      },
      [this, self] {
        if (!engine::IsExpired(self)) ImagesFailed();
      });
}

void StartViewController::ImagesFailed() {
  mLoadingImages = false;
  if (auto* loading = Loading()) loading->Close();
  StartFailed();
}

// Clearing mStarting makes the start button work again after a failure.
void StartViewController::StartFailed() {
  mStarting = false;
  Popup::OpenYesPopup(*canvas, Popup::DataFetchError);
}

void StartViewController::ImagesLoaded() {
  mLoadingImages = false;
  if (auto* loading = Loading()) loading->Close();
  // A running no-ad period wins over a selected no-ad item, so a leftover choice does not cost
  // gems again.
  if (userModel.IsNoAd() || !playModel.IsItemSelected(ITEM_NO_AD)) {
    WillStartPlay();
    return;
  }
  BuyNoAdAndStart();
}

void StartViewController::BuyNoAdAndStart() {
  networkUtils.Request<DateTimeResponseData>(
      "get_datetime", Endpoints::DateTime(),
      [this](const DateTimeResponseData& data) {
        // The item is dated with this time: without a readable one it would
        // take the gems and never be active.
        if (data.ret != 1 || !DateTimeUtils::TryParse(data.datetime_now)) {
          StartFailed();
          return;
        }
        if (userModel.Entity().gemNum < NO_AD_GEM_NUM) {
          // The gems went elsewhere while the pictures loaded.
          mStarting = false;
          ToggleExt::SetIsOnWithoutCallback(playItemToggles[ITEM_NO_AD], false);
          playModel.SetItemSelected(ITEM_NO_AD, false);
          Popup::OpenNoGemPopup(*canvas, nullptr);
          return;
        }
        {
          // The dated item and its price are committed together, so the gems are not taken without
          // the item, nor the item given without the gems.
          RecordTransaction transaction;
          userModel.SetNoAd(data.datetime_now);
          userModel.DecrementGems(NO_AD_GEM_NUM);
          transaction.Commit();
        }
        // The choice is used up by the purchase; left selected, it would be bought again once the
        // period has ended.
        playModel.SetItemSelected(ITEM_NO_AD, false);
        UpdateNoAdView();
        WillStartPlay();
      },
      [this] { StartFailed(); }, Token());
}

// Items are charged in id order, stock before coins. With 150 coins and two chosen items out of
// stock at 100 each, the first is paid, and the second is deselected when DecrementCoin refuses
// it.
void StartViewController::ChargeItems() {
  for (int i = 0; i < COUNTED_ITEM_NUM; ++i) {
    if (!playModel.IsItemSelected(i)) continue;
    if (userModel.GetItemNum(i) > 0)
      userModel.DecrementItem(i);
    else if (!userModel.DecrementCoin(ItemValue::needCoinNum[i]))
      playModel.SetItemSelected(i, false);  // the play runs without it
  }
}

void StartViewController::WillStartPlay() {
  // The item charge is handed to the heart spending so that both belong to one step. It has to be
  // done before PlayStart, because ChargeItems may still drop an item from the selection.
  recoverCounter.SpendHeartForPlay(userModel, [this] { ChargeItems(); });
  UpdateHeartView();
  playModel.PlayStart();
  if (IsWeek())
    weekChallengeModel.ChallengeStart();
  else
    challengeModel.ChallengeStart();
  if (header) header->UpdateParams();
  AppManager::SetPrevSceneName("Start");
  engine::SceneManager::Load("Quiz");
}

}  // namespace vexilora

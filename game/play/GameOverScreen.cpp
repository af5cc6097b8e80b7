/*
 * Runs the screen that offers to continue for a heart after a game over. OnLoad finds the parts,
 * wires the buttons and loads the heart data; ScreenStart and ScreenExit then show and hide the
 * background and panel. mOpen stays true until the closing animation has finished, and mExiting
 * marks that last stretch, in which taps are ignored. The heart count and its countdown come from
 * userModel and recoverCounter, which are brought up to date per frame, on resume and at each
 * start.
 */
#include "game/play/GameOverScreen.h"

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/SoundManager.h"
#include "game/common/ViewHelpers.h"
#include "game/progression/ExchangeHeartScreen.h"
#include "game/progression/HeartCountView.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/FallAnimation.h"
#include "game/ui/Popup.h"
#include "game/ui/RewardMovie.h"

namespace vexilora {

void GameOverScreen::OnLoad() {
  engine::Node& root = node();
  const std::string panel = views::Prop(props(), "panel", "Panel");
  mBackground = root.Find(views::Prop(props(), "background", "Background"));
  mPanel = root.Find(panel);
  if (mBackground) bgImageAnim = mBackground->Get<FadeAnimation>();
  // The panel gets an image if it has none, because ScreenStart sets the panel sprite through
  // popupImage.
  if (mPanel) {
    viewAnim = mPanel->Get<FallAnimation>();
    popupImage = mPanel->image() ? mPanel->image() : &mPanel->AddImage();
  }
  if (auto* n = root.Find(views::Prop(props(), "heartCountView", panel + "/HeartCountView")))
    heartCountView = n->Get<HeartCountView>();
  yesButton = root.Find(views::Prop(props(), "yesButton", panel + "/YesButton"));
  cmButton = root.Find(views::Prop(props(), "cmButton", panel + "/CMButton"));
  heartButton = root.Find(views::Prop(props(), "heartButton", panel + "/HeartButton"));
  closeButton = root.Find(views::Prop(props(), "closeButton", panel + "/CloseButton"));
  rewardMovie = root.FindBehaviourInChildren<RewardMovie>();
  continueClip = DialogParts::ClipProp(*this, "continueClip", "sounds/continue");

  DialogParts::WireThrottled(yesButton, [this] { DidTapYes(); });
  DialogParts::WireThrottled(cmButton, [this] { DidTapCM(); });
  DialogParts::WireThrottled(heartButton, [this] { DidTapHeart(); });
  DialogParts::WireThrottled(closeButton, [this] { DidTapClose(); });
  // The heart view's own "+" leads to the same exchange.
  if (heartCountView) DialogParts::WireThrottled(heartCountView->button, [this] { DidTapHeart(); });

  userModel.Load();
  recoverCounter.Load();
  // Only the background and panel are hidden; this node's own active state is left alone.
  ShowParts(false);
}

void GameOverScreen::OnStart() {
  if (rewardMovie) {
    // Set up once for every route that plays the movie: the CM button, the no-heart popup and the
    // exchange screen. The first callback credits the heart and redraws the count, so those routes
    // need no reward code of their own.
    rewardMovie->Setup(
        [this] {
          userModel.IncrementHeart();
          UpdateHeartView();
        },
        [this] { Popup::OpenYesPopup(Canvas(), Popup::RewardMovieNoAd); });
  }
  if (auto* sound = SoundManager::Instance()) sound->StartBgm(SoundManager::BGM_PLAY);
}

void GameOverScreen::OnFrame(double /*dt*/) {
  // Counts only while the screen is open, which includes the closing animation. The view is
  // redrawn on every such frame because the remaining time changes even when the heart count does
  // not.
  if (!mOpen || !recoverCounter.IsInitialized()) return;
  recoverCounter.CountFrame(userModel);
  UpdateHeartView();
}

void GameOverScreen::OnPause(bool paused) {
  // A closed screen needs no check on resume, since ScreenStart makes its own.
  if (!paused && mOpen) RecoveryCheck();
}

engine::Node& GameOverScreen::Canvas() const { return engine::SceneManager::Canvas(); }

void GameOverScreen::ShowParts(bool shown) {
  if (mBackground) mBackground->SetActive(shown);
  if (mPanel) mPanel->SetActive(shown);
}

void GameOverScreen::RecoveryCheck() {
  if (recoverCounter.IsInitialized() && recoverCounter.CheckLocalRecovery(userModel)) UpdateHeartView();
}

void GameOverScreen::UpdateHeartView() {
  if (heartCountView)
    heartCountView->UpdateItems(userModel.Entity().heartNum, recoverCounter.GetRemainingTimeStr());
}

void GameOverScreen::ScreenStart() {
  mOpen = true;
  mExiting = false;
  // Checked before the view is filled and shown, so the first count the player sees includes
  // hearts recovered while the screen was closed.
  RecoveryCheck();
  if (auto* sound = SoundManager::Instance()) sound->StopBgm();
  if (popupImage) popupImage->sprite = PANEL_SPRITE;
  if (yesButton) yesButton->SetActive(true);
  UpdateHeartView();
  ShowParts(true);
  if (bgImageAnim) bgImageAnim->Open();
  auto done = [this] {
    if (onStartComplete) onStartComplete();
  };
  if (viewAnim)
    viewAnim->Open(done);
  else
    done();
}

void GameOverScreen::ScreenExit() {
  // A second call during the closing animation is dropped, so onExitComplete is called once per
  // exit.
  if (!mOpen || mExiting) return;
  mExiting = true;
  if (bgImageAnim) bgImageAnim->Close();
  auto done = [this] {
    // The flags are reset and the parts hidden before onExitComplete, so its handler finds the
    // screen closed. The music resumes after the handler returns.
    mOpen = false;
    mExiting = false;
    ShowParts(false);
    if (onExitComplete) onExitComplete();
    if (auto* sound = SoundManager::Instance()) sound->StartBgm(SoundManager::BGM_PLAY);
  };
  if (viewAnim)
    viewAnim->Close(done);
  else
    done();
}

void GameOverScreen::DidTapYes() {
  if (!mOpen || mExiting) return;
  // Without a heart nothing is spent and the screen stays open; the popup offers the exchange or
  // the movie instead.
  if (userModel.IsNoHeart()) {
    Popup::OpenNoHeartPopup(
        Canvas(), [this] { DidTapHeart(); },
        [this] {
          if (rewardMovie) rewardMovie->PlayCM();
        });
    return;
  }
  DialogParts::PlaySe(continueClip);
  // The heart is spent before onTapContinue, so the handler finds it already taken. ScreenExit
  // then blocks further taps, so one continue cannot spend two hearts.
  recoverCounter.SpendHeartForContinue(userModel);
  UpdateHeartView();
  if (onTapContinue) onTapContinue();
  ScreenExit();
}

void GameOverScreen::DidTapCM() {
  if (!mOpen || mExiting) return;
  if (rewardMovie) rewardMovie->PlayCM();
  if (onTapCM) onTapCM();
}

// Also reached from the heart view's button and the no-heart popup. The guard therefore covers a
// popup answered after this screen began to close.
void GameOverScreen::DidTapHeart() {
  if (!mOpen || mExiting) return;
  views::PlayPopupOpen();
  ExchangeHeartScreen::Open(
      Canvas(), [this] { UpdateHeartView(); },
      [this] {
        if (rewardMovie) rewardMovie->PlayCM();
      });
  if (onTapHeart) onTapHeart();
}

// Only reports the tap: the screen stays open until its owner calls ScreenExit.
void GameOverScreen::DidTapClose() {
  if (!mOpen || mExiting) return;
  if (onTapRetry) onTapRetry();
}

}  // namespace vexilora

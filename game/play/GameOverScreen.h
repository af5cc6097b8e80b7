#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/media/AudioSource.h"
#include "game/progression/RecoverCounter.h"
#include "game/progression/UserModel.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace vexilora {

class FadeAnimation;
class FallAnimation;
class HeartCountView;
class RewardMovie;

// The overlay of the quiz screen after the last life was lost (template
// "GameOverScreen"): continue for one heart, watch a video for a heart, get
// hearts in the exchange, or give up. Its node stays active so that it can
// start the "Play" music when the quiz screen loads; its parts are shown
// only while it is open.
//
// Parts (props may name other paths): "Background" (FadeAnimation), "Panel"
// (FallAnimation, the panel picture), "Panel/HeartCountView",
// "Panel/YesButton", "Panel/CMButton", "Panel/HeartButton",
// "Panel/CloseButton", "RewardMovie". Clip: prop "continueClip" (default
// "sounds/continue").
class GameOverScreen : public engine::Behaviour {
 public:
  static constexpr const char* PANEL_SPRITE = "answer/continue_base";

  std::function<void()> onStartComplete;
  std::function<void()> onExitComplete;
  std::function<void()> onTapContinue;
  std::function<void()> onTapCM;
  std::function<void()> onTapRetry;
  std::function<void()> onTapHeart;

  FallAnimation* viewAnim = nullptr;
  FadeAnimation* bgImageAnim = nullptr;
  engine::Image* popupImage = nullptr;
  engine::Node* yesButton = nullptr;
  engine::Node* cmButton = nullptr;
  engine::Node* heartButton = nullptr;
  engine::Node* closeButton = nullptr;
  HeartCountView* heartCountView = nullptr;
  engine::AudioClip continueClip;
  RewardMovie* rewardMovie = nullptr;
  UserModel userModel;
  RecoverCounter recoverCounter;

  void OnLoad() override;
  void OnStart() override;
  void OnFrame(double dt) override;
  void OnPause(bool paused) override;

  void ScreenStart();
  void ScreenExit();

  // Continue: with no heart the no-heart notice; otherwise one heart is
  // spent, onTapContinue runs and the screen closes.
  void DidTapYes();
  void DidTapCM();
  void DidTapHeart();
  void DidTapClose();

  void UpdateHeartView();
  bool IsOpen() const { return mOpen; }

 private:
  void RecoveryCheck();
  void ShowParts(bool shown);
  engine::Node& Canvas() const;

  engine::Node* mBackground = nullptr;
  engine::Node* mPanel = nullptr;
  bool mOpen = false;
  bool mExiting = false;
};

}  // namespace vexilora

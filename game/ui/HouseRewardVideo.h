#pragma once

#include <string>

#include "engine/core/Scheduler.h"
#include "engine/core/Tween.h"
#include "game/ui/RewardVideoClient.h"

namespace engine {
class Node;
}

namespace vexilora {

// The game's own rewarded-video service: a house video of the game itself,
// with no advertising network behind it. A load prepares the video a short
// moment later; playing shows it as a full-screen clip over the scene (the
// node "RewardVideo" on the scene's canvas) with a countdown and a close
// button ("RewardVideo/CloseButton"). The clip runs on frame time, so under
// headless automation and in tests it ends on virtual time.
//
// With videos switched off (--ads off) it is never ready: every load is
// reported as not prepared.
class HouseRewardVideo : public RewardVideoClient {
 public:
  static constexpr double kPrepareSeconds = 0.5;
  static constexpr double kClipSeconds = 5.0;
  static constexpr const char* kNetworkKey = "house";
  static constexpr const char* kOverlayName = "RewardVideo";

  // Process-wide switch of the service (on at start).
  static void SetAdsEnabled(bool enabled);
  static bool AdsEnabled();

  void Initialize(const std::string& placement) override;
  void Load() override;
  bool IsPrepared() const override { return mPrepared; }
  void Play() override;
  void OnDestroy() override;

  bool IsPlaying() const { return mPlaying; }
  // The clip on screen, or null.
  engine::Node* overlay() const;
  // Whole seconds left, as the countdown shows them.
  int SecondsLeft() const;

 private:
  void BuildOverlay();
  void UpdateCountdown(float remaining);
  void Finish();
  void CloseEarly();
  void RemoveOverlay();

  std::string mPlacement;
  bool mInitialized = false;
  bool mLoading = false;
  bool mPrepared = false;
  float mRemaining = 0.0f;
  bool mPlaying = false;
  engine::Node* mOverlay = nullptr;
  engine::LifeToken mOverlayToken;  // expires when the clip's node is freed
  engine::TimerHandle mLoadTimer;
  engine::Tween mClip;
};

}  // namespace vexilora

#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Lifetime.h"

namespace vexilora {

class RewardVideoClient;

// The rewarded video of a screen that offers a heart for watching it. Set up
// once when the screen loads, it finds the screen's rewarded-video object,
// has it prepare a video, plays it on request and tells the screen whether
// to grant the reward or that no video is available.
//
// The reward is granted only when a video this component started was watched
// to the end; a video closed early grants nothing. After either the next
// video is prepared at once. A play that fails is
// retried at once, at most MAX_PLAY_RETRIES times in a row; after that the
// request ends like one with no video ready.
class RewardMovie : public engine::Behaviour {
 public:
  static constexpr int MAX_PLAY_RETRIES = 3;

  // Run when a video was watched to the end (may be absent).
  std::function<void()> onReward;
  // Run when the player asks for a video and none can be shown (may be
  // absent); the screens show Popup.RewardMovieNoAd from it.
  std::function<void()> onFailedReward;
  // The screen's rewarded-video object, found by Setup (null when the screen
  // has none).
  RewardVideoClient* rewardUtility = nullptr;

  void Setup(std::function<void()> onRewardAction, std::function<void()> onFailedRewardAction);
  void PlayCM();

  void OnRewardPrepareSuccess(const std::string& appId);
  void OnRewardNotPrepared(const std::string& appId, const std::string& errorCode);
  void OnRewardStartPlaying(const std::string& appId, const std::string& adnetworkKey);
  void OnRewardFinishPlaying(const std::string& appId, const std::string& adnetworkKey);
  void OnRewardFailedPlaying(const std::string& appId, const std::string& adnetworkKey);
  void OnRewardCloseAd(const std::string& appId, const std::string& adnetworkKey);

  void OnDestroy() override;

  // A play this component asked for has not ended yet.
  bool Watching() const { return mWatching; }

 private:
  void Unsubscribe();
  void Fail();

  engine::LifeToken mClientToken;
  int mConnections[6] = {0, 0, 0, 0, 0, 0};
  bool mWatching = false;
  int mRetries = 0;
};

}  // namespace vexilora

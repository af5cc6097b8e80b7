/*
 * Connects a screen's reward callbacks to its rewarded-video object. Setup finds the object,
 * subscribes to its six events and asks for a first video; PlayCM plays it, and the events that
 * follow lead to onReward, another try or onFailedReward. mWatching marks a play requested by this
 * component, because the object may be shared. After Setup, the object is used only while
 * mClientToken has not expired, since it may be freed before this component.
 */
#include "game/ui/RewardMovie.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/ui/RewardVideoClient.h"

namespace vexilora {

void RewardMovie::Setup(std::function<void()> onRewardAction,
                        std::function<void()> onFailedRewardAction) {
  // Runs before rewardUtility and mClientToken are replaced, because it needs the old ones to
  // disconnect. Without it a second Setup on the same object would handle each event twice.
  Unsubscribe();
  onReward = std::move(onRewardAction);
  onFailedReward = std::move(onFailedRewardAction);
  mWatching = false;
  mRetries = 0;

  rewardUtility = node().Root().FindBehaviourInChildren<RewardVideoClient>();
  if (!rewardUtility) {
    engine::Log::Error("RewardMovie: no rewarded-video object in the screen");
    return;
  }
  mClientToken = rewardUtility->Token();
  rewardUtility->Initialize(rewardUtility->placementId);

  // The handlers stop once this component is gone, whichever of the two is
  // freed first.
  const engine::LifeToken self = Token();
  // The token is captured by value, so the check does not touch this, which may already be gone
  // when an event arrives.
  auto alive = [self] { return !engine::IsExpired(self); };
  RewardVideoClient& c = *rewardUtility;
  mConnections[0] = c.onPrepareSuccess.Connect([this, alive](const std::string& id) {
    if (alive()) OnRewardPrepareSuccess(id);
  });
  mConnections[1] = c.onNotPrepared.Connect([this, alive](const std::string& id, const std::string& code) {
    if (alive()) OnRewardNotPrepared(id, code);
  });
  mConnections[2] = c.onStartPlaying.Connect([this, alive](const std::string& id, const std::string& key) {
    if (alive()) OnRewardStartPlaying(id, key);
  });
  mConnections[3] = c.onFinishPlaying.Connect([this, alive](const std::string& id, const std::string& key) {
    if (alive()) OnRewardFinishPlaying(id, key);
  });
  mConnections[4] = c.onFailedPlaying.Connect([this, alive](const std::string& id, const std::string& key) {
    if (alive()) OnRewardFailedPlaying(id, key);
  });
  mConnections[5] = c.onCloseAd.Connect([this, alive](const std::string& id, const std::string& key) {
    if (alive()) OnRewardCloseAd(id, key);
  });
  // Comes after the connections, so a result reported during Load itself still reaches the
  // handlers.
  rewardUtility->Load();
}

void RewardMovie::PlayCM() {
  if (rewardUtility && !engine::IsExpired(mClientToken) && rewardUtility->IsPrepared()) {
    // Set before Play, so that an event raised inside Play already counts as belonging to this
    // component.
    mWatching = true;
    mRetries = 0;
    rewardUtility->Play();
    return;
  }
  engine::Log::Debug("RewardMovie: no video ready");
  if (onFailedReward) onFailedReward();
}

void RewardMovie::OnRewardPrepareSuccess(const std::string& appId) {
  engine::Log::Debug("RewardMovie: video prepared ({})", appId);
}

void RewardMovie::OnRewardNotPrepared(const std::string& appId, const std::string& errorCode) {
  engine::Log::Debug("RewardMovie: video not prepared ({}, error {})", appId, errorCode);
}

void RewardMovie::OnRewardStartPlaying(const std::string& appId, const std::string& adnetworkKey) {
  // A video that starts ends the run of failures, so the full number of retries is available
  // again.
  mRetries = 0;
  engine::Log::Debug("RewardMovie: video started ({}, {})", appId, adnetworkKey);
}

void RewardMovie::OnRewardFinishPlaying(const std::string& appId, const std::string& adnetworkKey) {
  engine::Log::Debug("RewardMovie: video finished ({}, {})", appId, adnetworkKey);
  // Another component of the screen may share the object; only the one that
  // started the video grants its reward.
  const bool mine = mWatching;
  // Cleared before onReward runs, so a callback that calls PlayCM again keeps its new request
  // marked.
  mWatching = false;
  // Loads whoever started the video, unlike OnRewardCloseAd, which loads only for this component's
  // own play.
  if (rewardUtility && !engine::IsExpired(mClientToken)) rewardUtility->Load();
  if (mine && onReward) onReward();
}

void RewardMovie::OnRewardFailedPlaying(const std::string& appId, const std::string& adnetworkKey) {
  engine::Log::Warn("RewardMovie: video failed to play ({}, {})", appId, adnetworkKey);
  if (!mWatching) return;
  // With MAX_PLAY_RETRIES at 3, the first three failures in a row raise mRetries to 1, 2 and 3 and
  // play again; the fourth goes to Fail.
  if (mRetries < MAX_PLAY_RETRIES && rewardUtility && !engine::IsExpired(mClientToken)) {
    // Counted before Play, so a failure reported from inside Play still runs into the limit.
    ++mRetries;
    rewardUtility->Play();
    return;
  }
  Fail();
}

void RewardMovie::OnRewardCloseAd(const std::string& appId, const std::string& adnetworkKey) {
  engine::Log::Debug("RewardMovie: video closed ({}, {})", appId, adnetworkKey);
  // The closed video is used up; without a new one every later request on
  // this screen would find none.
  const bool mine = mWatching;
  // OnRewardFinishPlaying clears this flag too, so a close event that follows a finished video
  // does not load a second time.
  mWatching = false;
  if (mine && rewardUtility && !engine::IsExpired(mClientToken)) rewardUtility->Load();
}

void RewardMovie::Fail() {
  engine::Log::Warn("RewardMovie: giving up after {} retries", mRetries);
  // The state is reset before onFailedReward runs, because that callback may start a new request.
  mWatching = false;
  mRetries = 0;
  // The video could not be shown: prepare another for the next request and
  // tell the player now, as when none was ready.
  if (rewardUtility && !engine::IsExpired(mClientToken)) rewardUtility->Load();
  if (onFailedReward) onFailedReward();
}

void RewardMovie::Unsubscribe() {
  if (rewardUtility && !engine::IsExpired(mClientToken)) {
    RewardVideoClient& c = *rewardUtility;
    // Each id must go back to the signal that issued it, so the indexes here follow the order used
    // in Setup.
    c.onPrepareSuccess.Disconnect(mConnections[0]);
    c.onNotPrepared.Disconnect(mConnections[1]);
    c.onStartPlaying.Disconnect(mConnections[2]);
    c.onFinishPlaying.Disconnect(mConnections[3]);
    c.onFailedPlaying.Disconnect(mConnections[4]);
    c.onCloseAd.Disconnect(mConnections[5]);
  }
  // Also done when the client is gone: its signals were freed with it, and the old ids mean
  // nothing to another client.
  for (int& id : mConnections) id = 0;
}

void RewardMovie::OnDestroy() {
  // Must come before the pointer is cleared, as the signals are reached through it.
  Unsubscribe();
  rewardUtility = nullptr;
}

}  // namespace vexilora

#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Signal.h"

namespace vexilora {

namespace AppSettings {
// Placement of the rewarded video that gives a heart.
inline const std::string kRewardPlacementId = "vexilora_reward_heart";
}  // namespace AppSettings

// What the game asks of a rewarded-video service: the object placed in each
// screen that offers videos. It is initialised with its placement, loads a
// video in the background, says whether one is prepared and plays it. Its
// six events come on the UI thread; the first argument is the placement id.
class RewardVideoClient : public engine::Behaviour {
 public:
  // The placement the object carries (the layout's "placementId" property,
  // or the build setting).
  std::string placementId = AppSettings::kRewardPlacementId;

  void OnLoad() override {
    if (props().is_object())
      if (auto it = props().find("placementId"); it != props().end() && it->is_string())
        placementId = it->get<std::string>();
  }

  virtual void Initialize(const std::string& placement) = 0;
  // Starts preparing a video; reported by onPrepareSuccess or onNotPrepared.
  virtual void Load() = 0;
  virtual bool IsPrepared() const = 0;
  // Plays the prepared video: onStartPlaying, then onFinishPlaying when it was
  // watched to the end or onCloseAd when the player closed it before;
  // onFailedPlaying when it cannot be played.
  virtual void Play() = 0;

  engine::Signal<const std::string&> onPrepareSuccess;
  engine::Signal<const std::string&, const std::string&> onNotPrepared;  // placement, error code
  // placement, network key
  engine::Signal<const std::string&, const std::string&> onStartPlaying;
  engine::Signal<const std::string&, const std::string&> onFinishPlaying;
  engine::Signal<const std::string&, const std::string&> onFailedPlaying;
  engine::Signal<const std::string&, const std::string&> onCloseAd;
};

}  // namespace vexilora

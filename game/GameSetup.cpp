#include "game/GameSetup.h"

#include "engine/core/Behaviour.h"
#include "game/foundation/FoundationState.h"
#include "game/foundation/LocalStorage.h"
#include "game/profile/SoundManager.h"
#include "game/progression/ProgressionState.h"
#include "game/quiz/QuizImage.h"
#include "game/quiz/QuizImages.h"
#include "game/quiz/QuizPlayState.h"
#include "game/server/Election.h"
#include "game/ui/BgImage.h"
#include "game/ui/HouseRewardVideo.h"
#include "game/ui/RewardMovie.h"

namespace vexilora {

void RegisterBehaviours() {
  // One line per behaviour, grouped by area.
  VEX_REGISTER_BEHAVIOUR(LocalStorage);
  VEX_REGISTER_BEHAVIOUR(SoundManager);
  VEX_REGISTER_BEHAVIOUR(BgImage);
  VEX_REGISTER_BEHAVIOUR(QuizImage);
  VEX_REGISTER_BEHAVIOUR(HouseRewardVideo);
  VEX_REGISTER_BEHAVIOUR(RewardMovie);
}

void ResetAllState() {
  ResetFoundationState();
  ResetProgressionState();
  ResetQuizPlayState();
  ResetQuizImageState();
  HouseRewardVideo::SetAdsEnabled(true);
  Election::Reset();
}

}  // namespace vexilora

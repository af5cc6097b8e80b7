/*
 * Applies the stored effect and music switches to SoundManager before starting the top track, so
 * the track starts under the player's own settings.
 */
#include "game/screens/top/TopMusic.h"

#include "game/common/SoundManager.h"

namespace vexilora {

void TopMusic::Start() const {
  SoundManager::SetPlaySe(mSoundModel.IsSeOn());
  SoundManager::SetPlayBgm(mSoundModel.IsBgmOn());
  if (auto* sound = SoundManager::Instance()) sound->StartBgm(SoundManager::BGM_TOP);
}

}  // namespace vexilora

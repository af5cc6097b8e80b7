#pragma once

#include "game/common/SoundModel.h"

namespace vexilora {

// The top screen's music: the player's stored sound switches applied to the
// sound player, then the top track.
class TopMusic {
 public:
  void Start() const;

 private:
  SoundModel mSoundModel;
};

}  // namespace vexilora

#pragma once

#include "game/common/SoundRepository.h"

namespace vexilora {

// The player's sound switches, stored on the phone. A switch never stored is on.
class SoundModel {
 public:
  bool IsSeOn() const;
  void SetSeOn(bool isOn) const;
  bool IsBgmOn() const;
  void SetBgmOn(bool isOn) const;

  SoundRepository repository;
};

}  // namespace vexilora

#pragma once

#include "game/ui/TransitionAnimation.h"

namespace vexilora {

// A panel that drops in from high above its resting place with an overshoot
// and is thrown back up with a wind-up, over Anime::doubleDuration. Continues
// from wherever the panel is.
class FallAnimation : public TransitionAnimation {
 public:
  // The local Y the panel falls from and returns to.
  static constexpr float startPosY = 1500.0f;
  void Open(Action onComplete = nullptr) override;
  void Close(Action onComplete = nullptr) override;

 protected:
  void ApplyStartState() override;
};

}  // namespace vexilora

#pragma once

#include "game/ui/TransitionAnimation.h"

namespace vexilora {

// The combo badge of the answer panel: springs in over one second with an
// elastic scale and a linear fade, and shrinks out with a wind-up over one
// second. Continues from wherever the badge is; completion follows the scale.
class ComboAnimation : public TransitionAnimation {
 public:
  static constexpr float DURATION = 1.0f;
  void Open(Action onComplete = nullptr) override;
  void Close(Action onComplete = nullptr) override;

 protected:
  void ApplyStartState() override;
};

}  // namespace vexilora

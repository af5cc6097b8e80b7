#pragma once

#include "game/ui/TransitionAnimation.h"

namespace vexilora {

// The bonus label of the answer panel: pops in like a dialog panel (scale
// out-back and a linear fade over Anime::duration) from wherever it is, and
// pops out again. Completion follows the scale.
class AdditionalAnimation : public TransitionAnimation {
 public:
  void Open(Action onComplete = nullptr) override;
  void Close(Action onComplete = nullptr) override;

 protected:
  void ApplyStartState() override;
};

}  // namespace vexilora

#pragma once

#include "game/ui/TransitionAnimation.h"

namespace vexilora {

// A dialog panel's entrance and exit: it grows from an invisible point to its
// natural size with an overshoot while fading in, and shrinks back to a point
// with a wind-up while fading out, both over Anime::duration. Completion
// follows the scale. Every Open starts again from the hidden state.
class PopupAnimation : public TransitionAnimation {
 public:
  // Hidden: scale 0, opacity 0.
  void Init();
  void Open(Action onComplete = nullptr) override;
  void Close(Action onComplete = nullptr) override;

 protected:
  void ApplyStartState() override;
};

}  // namespace vexilora
